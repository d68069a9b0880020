#include "engine/components/query.hpp"

#include <utility>

#include "engine/components/database.hpp"
#include "engine/foundation/exception.hpp"
#include "platform/base/scope.hpp"
#include "platform/dataset/sql_text.hpp"

namespace kes {
namespace {

using platform::TParam;

TKESVariant EngineValueOf(const TParam& param) {
    if (param.DataType == platform::ftUnknown) return TKESVariant();
    TKESVariant value(AdvancedFieldTypeToBaseFieldType(FieldTypeToAdvancedFieldType(param.DataType)));
    if (param.Value.IsNull()) return value;

    switch (param.DataType) {
        case platform::ftTime: value.SetAsTTime(param.Value.AsDateTime()); break;
        case platform::ftBytes:
        case platform::ftVarBytes:
        case platform::ftBlob:
        case platform::ftGraphic: value.SetData(param.Value.AsBytes(), bftBlob); break;
        case platform::ftMemo:
        case platform::ftFmtMemo:
            value.Clear(bftVarchar);
            value.SetAsAnsiString(param.Value.AsAnsiString());
            break;
        case platform::ftWideMemo:
            value.Clear(bftWideVarchar);
            value.SetAsWideString(param.Value.AsWideString());
            break;
        default: value.SetAsVariant(param.Value);
    }
    return value;
}

}  // namespace

TKESQuery::TKESQuery(std::string databaseName, std::string sql) : TKESQuery() {
    SetDatabaseName(std::move(databaseName));
    SetSQL(std::move(sql));
}

TKESQuery::~TKESQuery() {
    CloseQuietly();
    FreeStmtHandle();
}

void TKESQuery::SetSQL(std::string sql) {
    Guarded([&] {
        if (sql == FSQL) return;
        UnPrepare();
        FSQL = std::move(sql);
        if (ParamCheck) {
            auto params = platform::TParams::Parse(FSQL);
            params.AssignValues(FParams);
            FParams = std::move(params);
        }
        DataEvent(platform::dePropertyChange);
    });
}

void TKESQuery::Prepare() {
    if (Active()) throw EKESException(30141, "Cannot perform this operation on an open dataset");
    if (FSQL.empty()) throw EKESException(30142, "No SQL statement available");
    CreateStmtHandle();
    FPreparedByProgram = true;
}

void TKESQuery::UnPrepare() {
    Close();
    FPreparedByProgram = false;
    FreeStmtHandle();
}

void TKESQuery::Disconnect() {
    FPreparedByProgram = false;
    const platform::TScopeExit unprepare([this] { FreeStmtHandle(); });
    TKESDataSet::Disconnect();
}

void TKESQuery::CreateStmtHandle() {
    if (Prepared()) return;
    auto use = AttachDatabase();
    FStmtHandle = CreateSQLProcessor(*this);
    FPreparedUse = std::move(use);
    FRowsAffected = -1;
    FCheckRowsAffected = true;
}

void TKESQuery::FreeStmtHandle() {
    if (Prepared() && FCheckRowsAffected) FRowsAffected = FStmtHandle->RowsAffected();
    FStmtHandle.reset();
    FPreparedUse.reset();
}

TKESSQLParams TKESQuery::BeginRun() {
    if (FSQL.empty()) throw EKESException(20034, "No SQL statement available");
    CreateStmtHandle();
    FCheckRowsAffected = true;
    SetParamsFromMaster();
    TKESSQLParams values;
    for (const TParam& param : FParams) values.push_back({param.Name, EngineValueOf(param)});
    return values;
}

void TKESQuery::EndRun() {
    if (!FPreparedByProgram) FreeStmtHandle();
}

void TKESQuery::ExecSQL() {
    CheckInactive();
    const platform::TScopeExit endRun([this] { EndRun(); });
    RaisingOutOfMemory([this] {
        const TKESSQLParams values = BeginRun();
        FStmtHandle->ExecuteQuery(FSQL, values);
    });
}

TKESCursor& TKESQuery::CreateHandle() {
    const auto use = AttachDatabase();
    TKESDatabase& database = use->Database();
    const TKESSQLParams values = BeginRun();
    const platform::TScopedValue silent(database.SilentMode, true);
    const TKESQueryResult result = RaisingOutOfMemory([&] { return FStmtHandle->OpenQuery(FSQL, values); });
    if (!result.Cursor) throw EKESException(20001, "Error creating table handle");
    FCheckRowsAffected = false;
    ReadOnly = result.ReadOnly || database.ReadOnly;
    return *result.Cursor;
}

void TKESQuery::InternalRefresh() {
    // Opening anew would destroy the field that is at work.
    if (!ReadOnly || IsRefreshing()) return TKESDataSet::InternalRefresh();
    PSReset();
}

void TKESQuery::SetDataSource(platform::TDataSource* source) {
    CheckNotCircular(source);
    FDataLink.SetDataSource(source);
}

void TKESQuery::SetParamsFromMaster() {
    const TDataSet* master = FDataLink.DataSet();
    if (!master) return;
    for (TParam& param : FParams) {
        // Of several markers with one name, the first counts.
        if (param.Bound || FParams.Find(param.Name)->Bound) continue;
        // A closed master has no current record, and may have no fields either.
        param.Value = platform::TVariant::Null();
        if (master->Active()) param.AssignField(master->FieldByName(param.Name));
        if (param.Value.IsNull()) param.DataType = platform::ftInteger;
        param.Bound = false;
    }
}

void TKESQuery::RefreshFromMaster() {
    if (!Active() || !FDataLink.Active() || FDataLink.DataSet()->State() == platform::dsSetKey) return;
    const platform::TDisabledControls disabled(*this);
    PSReset();
}

void TKESQuery::TKESQueryDataLink::RecordChanged(platform::TField* field) {
    if (!field) LQuery.RefreshFromMaster();
}

void TKESQuery::TKESQueryDataLink::CheckBrowseMode() {
    if (LQuery.Active()) LQuery.CheckBrowseMode();
}

TKESQuery::TLinkFields TKESQuery::GetDetailLinkFields() const {
    TLinkFields link;
    const TDataSet* master = FDataLink.DataSet();
    if (!master) return link;
    for (const TParam& param : FParams) {
        platform::TField* masterField = master->FindField(param.Name);
        if (!masterField) continue;
        link.MasterFields.push_back(masterField);
        if (platform::TField* detailField = FindField(param.Name)) link.DetailFields.push_back(detailField);
    }
    return link;
}

void TKESQuery::PSSetParams(const platform::TParams& params) {
    if (!params.IsEmpty()) FParams = params;
    Close();
}

void TKESQuery::PSSetCommandText(std::string commandText) {
    if (!commandText.empty()) SetSQL(std::move(commandText));
}

std::string TKESQuery::PSGetTableName() const {
    return platform::GetTableNameFromSQL(FSQL);
}

std::optional<platform::TIndexDef> TKESQuery::PSGetDefaultOrder() const {
    return platform::GetOrderFromSQL(FSQL);
}

}  // namespace kes
