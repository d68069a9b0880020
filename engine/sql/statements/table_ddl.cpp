#include "engine/sql/statements/table_ddl.hpp"

#include <functional>

#include "engine/components/table.hpp"
#include "engine/foundation/exception.hpp"
#include "engine/sql/statements/index_ddl.hpp"

namespace kes {
namespace {

/// Moves past the optional word TABLE, which must not end the command.
void SkipTableWord(TKESLexer& lexer, int blankCode) {
    lexer.Accept(rwTABLE);
    if (lexer.AtEnd()) throw EKESException(blankCode, "Blank SQL command");
}

void RequireEnd(const TKESLexer& lexer) {
    if (!lexer.AtEnd()) lexer.RaiseUnexpectedToken(30246);
}

/// One more token may follow the name, such as the CASCADE that other dialects want.
TKESTableName ParseTableNameAtEnd(TKESLexer& lexer) {
    TKESTableName name = ParseTableName(lexer);
    lexer.TakeToken();
    RequireEnd(lexer);
    return name;
}

/// Runs `work`, and raises its failure as "Error `doing` table" with `code`.
void ReportAs(int code, std::string_view doing, const std::function<void()>& work) {
    try {
        work();
    } catch (const platform::EException& error) {
        throw EKESException(code, "Error %s table: '%s'", doing, error.Message());
    }
}

void AssignFieldDef(const TSQLFieldDef& source, TKESAdvFieldDef& target) {
    const auto assign = [](auto& member, const auto& given) {
        if (given) member = *given;
    };
    target.Name = source.FieldName;
    target.DataType = source.FieldType;
    assign(target.Size, source.Length);
    assign(target.Required, source.Required);
    assign(target.AutoincIncrement, source.AutoincIncrement);
    assign(target.AutoincInitialValue, source.AutoincLastValue);
    assign(target.AutoincMinValue, source.AutoincMinValue);
    assign(target.AutoincMaxValue, source.AutoincMaxValue);
    assign(target.AutoincCycled, source.AutoincCycled);
    assign(target.BLOBBlockSize, source.BlobBlockSize);
    assign(target.BLOBCompressionAlgorithm, source.BlobCompressionAlgorithm);
    assign(target.BLOBCompressionMode, source.BlobCompressionMode);
    assign(target.DefaultValue, source.DefaultValue);
    assign(target.MinValue, source.MinValue);
    assign(target.MaxValue, source.MaxValue);
}

void AddFieldDef(const TSQLFieldDef& source, TKESAdvFieldDefs& defs) {
    TKESAdvFieldDef def;
    AssignFieldDef(source, def);
    defs.Add(def);
}

}  // namespace

TKESDDLCreateTable::TKESDDLCreateTable(TKESLexer& lexer, TKESQuery& query) : TKESSQLCommand(query) {
    SkipTableWord(lexer, 30249);
    FCreateIfNotExists = CheckIfNotExists(lexer, 30486, 30487);
    FTable = ParseTableName(lexer);
    FDefinition = ParseTableDefinition(lexer);
    RequireEnd(lexer);
}

void TKESDDLCreateTable::ExecSQL() {
    const auto table = FContext.CreateTableComponent(FTable);
    if (table->TableExists()) {
        if (FCreateIfNotExists) return;
        throw EKESException(30247, "Cannot create table. Table '%s' already exists", FTable.TableName);
    }
    ReportAs(30248, "creating", [&] {
        for (const TSQLFieldDef& field : FDefinition.SQLFieldDefs) AddFieldDef(field, table->AdvFieldDefs());
        for (const TKESIndex& index : FDefinition.Indexes) table->AdvIndexDefs().Add(BuildIndexDef(index));
        table->CreateTable();
    });
}

TKESDDLDropTable::TKESDDLDropTable(TKESLexer& lexer, TKESQuery& query) : TKESSQLCommand(query) {
    SkipTableWord(lexer, 30251);
    if (lexer.Accept(rwIF)) lexer.Expect(rwEXISTS, 30485);
    FTable = ParseTableNameAtEnd(lexer);
}

void TKESDDLDropTable::ExecSQL() {
    ReportAs(30250, "dropping", [this] {
        const auto table = FContext.CreateTableComponent(FTable);
        if (table->TableExists()) table->DeleteTable();
    });
}

TKESDDLTruncateTable::TKESDDLTruncateTable(TKESLexer& lexer, TKESQuery& query) : TKESSQLCommand(query) {
    SkipTableWord(lexer, 30490);
    FTable = ParseTableNameAtEnd(lexer);
}

void TKESDDLTruncateTable::ExecSQL() {
    ReportAs(30491, "truncating", [this] { FContext.CreateTableComponent(FTable)->EmptyTable(); });
}

TKESDDLAlterTable::TKESDDLAlterTable(TKESLexer& lexer, TKESQuery& query) : TKESSQLCommand(query) {
    SkipTableWord(lexer, 30261);
    FTable = ParseTableName(lexer);
    ParseAction(lexer);
}

void TKESDDLAlterTable::ParseAction(TKESLexer& lexer) {
    if (lexer.At(rwADD) || lexer.At(rwMODIFY)) {
        FAlterType = lexer.TakeToken().Is(rwADD) ? atAdd : atModify;
        FDefinition = ParseTableDefinition(lexer);
    } else if (lexer.Accept(rwRENAME)) {
        ParseRename(lexer);
    } else if (lexer.Accept(rwDROP) && (lexer.Accept(rwCOLUMN) || lexer.Accept(tktLeftParenthesis))) {
        FAlterType = atDrop;
        FColumnNames = ParseNameList(lexer);
    } else {
        lexer.RaiseMissing(lexer.At(tktReservedWord) ? 30252 : 30253, "ADD, DROP or MODIFY keyword");
    }
}

void TKESDDLAlterTable::ParseRename(TKESLexer& lexer) {
    if (lexer.Accept(rwTO)) {
        FAlterType = atRenameTable;
        FNewName = ParseTableNamePart(lexer, 30230);
        return;
    }
    FAlterType = atRenameColumn;
    lexer.Accept(rwCOLUMN);
    FColumnNames = {ParseName(lexer, 30227, "Field name")};
    lexer.Expect(rwTO, 30352);
    FNewName = ParseName(lexer, 30227, "Field name");
}

void TKESDDLAlterTable::ExecSQL() {
    ReportAs(30265, "altering", [this] {
        const auto table = FContext.CreateTableComponent(FTable);
        // Reads the present structure.
        table->Open();
        table->Close();
        switch (FAlterType) {
            case atRenameTable: return table->RenameTable(FNewName);
            case atRenameColumn: return table->RenameField(FColumnNames.front(), FNewName);
            default: return Restructure(*table);
        }
    });
}

void TKESDDLAlterTable::Restructure(TKESTable& table) const {
    TKESAdvFieldDefs& defs = table.RestructureFieldDefs();
    for (const std::string& name : FColumnNames) defs.DeleteFieldDef(name);
    for (const TSQLFieldDef& field : FDefinition.SQLFieldDefs) {
        TKESAdvFieldDef* existing = defs.Find(field.FieldName);
        if (FAlterType == atModify) {
            if (!existing) throw EKESException(30259, "Field '%s' not found", field.FieldName);
            AssignFieldDef(field, *existing);
        } else if (!existing) {
            AddFieldDef(field, defs);
        } else if (!field.CreateIfNotExists) {
            throw EKESException(30351, "Field by name '%s' already exists", field.FieldName);
        }
    }
    for (const TKESIndex& index : FDefinition.Indexes) table.RestructureIndexDefs().Add(BuildIndexDef(index));

    std::string log;
    if (!table.RestructureTable(log)) throw EKESException(30347, "Restructure table error: '%s'", log);
}

TKESDDLRenameTable::TKESDDLRenameTable(TKESLexer& lexer, TKESQuery& query) : TKESDDLAlterTable(query) {
    lexer.RequireToken(30353);
    SkipTableWord(lexer, 30354);
    FTable = ParseTableName(lexer);
    lexer.Expect(rwTO, 30355);
    FNewName = ParseTableNamePart(lexer, 30230);
    RequireEndOfCommand(lexer);
}

}  // namespace kes
