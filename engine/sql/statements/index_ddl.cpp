#include "engine/sql/statements/index_ddl.hpp"

#include <utility>

#include "engine/components/table.hpp"

namespace kes {

TKESDDLCreateIndex::TKESDDLCreateIndex(TKESLexer& lexer, TKESQuery& query) : TKESSQLCommand(query) {
    FIndex.Unique = lexer.Accept(rwUNIQUE);
    ExpectIndexKeyword(lexer);
    FIndex.IndexName = ParseName(lexer, 30269, "index name");
    Require(lexer, lexer.At(rwON), lexer.At(tktReservedWord) ? 30271 : 30270, "'ON' keyword");
    lexer.TakeToken();
    FTable = ParseTableName(lexer);
    if (!lexer.Accept(tktLeftParenthesis)) lexer.RaiseMissing(30273, "'(' symbol");
    do {
        ParseItem(lexer);
    } while (lexer.Accept(tktComma));
    RequireParenthesis(lexer, tktRightParenthesis, 30276);
    RequireEndOfCommand(lexer);
}

void TKESDDLCreateIndex::ParseItem(TKESLexer& lexer) {
    if (lexer.At(rwPASSWORD)) {
        FTable.Password = CheckPassword(lexer, 30275);
        return;
    }
    FIndex.IndexFields.push_back({ParseName(lexer, 30274, "Field name")});
    while (!lexer.AtEnd() && !lexer.At(tktComma) && !lexer.At(tktRightParenthesis)) {
        if (!CheckIndexColumnOption(lexer, FIndex.IndexFields.back())) lexer.TakeToken();
    }
}

void TKESDDLCreateIndex::ExecSQL() {
    const TKESAdvIndexDef def = BuildIndexDef(FIndex);
    FContext.CreateTableComponent(FTable)->AddIndex(def.Name, def.Fields, def.Options, def.DescFields,
                                                    def.CaseInsFields);
}

TKESDDLDropIndex::TKESDDLDropIndex(TKESLexer& lexer, TKESQuery& query) : TKESSQLCommand(query) {
    lexer.TakeToken();
    lexer.RequireToken(30278);
    if (!lexer.LookNextToken().Is(tktDot)) lexer.RaiseMissing(30498, "Table name");
    FIndexName = TakeText(lexer);
    for (int dots = 0; dots < 2 && lexer.Accept(tktDot); ++dots) {
        lexer.RequireToken(30281);
        FTable.DatabaseName = std::exchange(FTable.TableName, std::exchange(FIndexName, TakeText(lexer)));
    }
    FTable.Password = CheckPassword(lexer, 30282);
    RequireEndOfCommand(lexer);
}

void TKESDDLDropIndex::ExecSQL() {
    FContext.CreateTableComponent(FTable)->DeleteIndex(FIndexName);
}

TKESAdvIndexDef BuildIndexDef(const TKESIndex& index) {
    const auto append = [](std::string& list, const std::string& name) { list += list.empty() ? name : ";" + name; };
    TKESAdvIndexDef def = {.Name = index.IndexName};
    for (const TKESIndexColumn& column : index.IndexFields) {
        append(def.Fields, column.FieldName);
        if (column.Descending) append(def.DescFields, column.FieldName);
        if (column.CaseInsensitive) append(def.CaseInsFields, column.FieldName);
    }
    if (index.Primary) def.Options = {platform::ixPrimary};
    if (index.Unique) def.Options = {platform::ixUnique};
    return def;
}

}  // namespace kes
