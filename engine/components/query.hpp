#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/components/base_sql_processor.hpp"
#include "engine/components/data_set.hpp"
#include "platform/dataset/params.hpp"

namespace kes {

/// A dataset that runs an SQL text. Every Open and every ExecSQL runs the whole text; Open then shows the result of the
/// last statement, and raises 20001 when that has none.
class TKESQuery : public TKESDataSet {
public:
    explicit TKESQuery(TComponent* owner = nullptr) : TKESDataSet(owner) {}
    explicit TKESQuery(std::string databaseName, std::string sql = {});
    ~TKESQuery() override;

    const std::string& SQL() const { return FSQL; }
    /// Another text closes and unprepares the query. With ParamCheck it also gives Params one parameter for each of
    /// its markers, and those whose names stay keep their values.
    void SetSQL(std::string sql);
    bool ParamCheck = true;
    /// Asks for a result that can be edited, which a plain selection from one table can give.
    bool RequestLive = false;

    platform::TParams& Params() { return FParams; }
    int ParamCount() const { return FParams.Count(); }
    platform::TParam& ParamByName(std::string_view name) { return FParams.ParamByName(name); }

    /// Runs the text for its effects. Needs a closed query; raises 20034 without a text.
    void ExecSQL();
    /// The sum over the statements of the last run; -1 before the first, and after an Open that has been closed.
    std::int64_t RowsAffected() const { return FStmtHandle ? FStmtHandle->RowsAffected() : FRowsAffected; }

    /// Keeps the database open and the statement processor alive between runs. Raises 30141 on an open query and
    /// 30142 without a text.
    void Prepare();
    /// Closes the query too.
    void UnPrepare();
    bool Prepared() const { return FStmtHandle != nullptr; }
    /// The statement processor, or null unless the query is prepared.
    TKESBaseSQLProcessor* StmtHandle() const { return FStmtHandle.get(); }
    void Disconnect() override;

    /// A query with a master fills the parameters that are not bound from the master's fields of their names, and
    /// opens again whenever the master moves.
    platform::TDataSource* DataSource() const override { return FDataLink.DataSource(); }
    void SetDataSource(platform::TDataSource* source);
    struct TLinkFields {
        std::vector<platform::TField*> MasterFields;
        std::vector<platform::TField*> DetailFields;
    };
    /// The master's fields that are named by parameters, and the query's own fields of those names.
    TLinkFields GetDetailLinkFields() const;

    // For a provider.

    void PSExecute() { ExecSQL(); }
    platform::TParams& PSGetParams() { return FParams; }
    void PSSetParams(const platform::TParams& params);
    void PSSetCommandText(std::string commandText);
    /// The first table after FROM, and the fields after ORDER BY.
    std::string PSGetTableName() const;
    std::optional<platform::TIndexDef> PSGetDefaultOrder() const;

private:
    class TKESQueryDataLink final : public platform::TDataLink {
    public:
        explicit TKESQueryDataLink(TKESQuery& query) : LQuery(query) {}

    private:
        void ActiveChanged() override { LQuery.RefreshFromMaster(); }
        void RecordChanged(platform::TField* field) override;
        void CheckBrowseMode() override;

        TKESQuery& LQuery;
    };

    TKESCursor& CreateHandle() override;
    void DestroyHandle() override { EndRun(); }
    void InternalRefresh() override;

    void CreateStmtHandle();
    void FreeStmtHandle();
    /// Prepares if need be, and returns the values of the parameters.
    TKESSQLParams BeginRun();
    void EndRun();
    void SetParamsFromMaster();
    void RefreshFromMaster();

    std::string FSQL;
    platform::TParams FParams;
    TKESQueryDataLink FDataLink{*this};
    /// Both are held while the query is prepared.
    std::shared_ptr<TKESDatabaseUse> FPreparedUse;
    std::unique_ptr<TKESBaseSQLProcessor> FStmtHandle;
    bool FPreparedByProgram = false;
    std::int64_t FRowsAffected = -1;
    bool FCheckRowsAffected = false;
};

}  // namespace kes
