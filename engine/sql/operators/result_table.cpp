#include "engine/sql/operators/result_table.hpp"

#include "engine/components/engine_error.hpp"
#include "engine/foundation/unique_name.hpp"
#include "platform/base/scope.hpp"

namespace kes {
namespace {

TKESTableDefs DefinitionsOf(const TKESNamedFields& columns) {
    TKESTableDefs defs;
    for (const auto& [name, link] : columns) {
        TKESFieldDef& field = defs.FieldDefs.AddField(name, link->FieldType(), link->FieldSize());
        if (const TKESFieldDef* source = link->TableField()) {
            field.BLOBCompressionAlgorithm = source->BLOBCompressionAlgorithm;
            field.BLOBCompressionMode = source->BLOBCompressionMode;
            field.BLOBBlockSize = source->BLOBBlockSize;
        }
    }
    return defs;
}

}  // namespace

TKESResultTable::TKESResultTable(const TKESNamedFields& columns, bool disableTempFiles)
    : LFields(FieldsOf(columns)),
      FSession({.DatabaseName = std::string(TemporaryDatabaseName)}),
      FCursor(FSession, MakeUniqueName("TEMPORARY_TABLE_"), {.Temporary = true, .DisableTempFiles = disableTempFiles}) {
    for (TKESFieldLink* field : LFields) field->MarkUsed();
    FSession.SetConnected(true);
    FCursor.CreateTable(DefinitionsOf(columns));
    const platform::TScopeFail drop([this] { FCursor.DeleteTable(); });
    FCursor.OpenTable();
}

TKESResultTable::~TKESResultTable() {
    platform::Quietly([this] { FCursor.DeleteTable(); });
}

void TKESResultTable::Materialize(TKESAO& root) {
    for (root.Execute(); root.Next();) {
        auto link = LFields.begin();
        for (const TKESFieldDef& field : FCursor.FieldDefs()) (*link++)->CopyFieldValue(FCursor, field);
        RaiseEngineError(FCursor.InternalPost(true), FCursor.ErrorMessage());
    }
    FCursor.InternalFirst();
}

}  // namespace kes
