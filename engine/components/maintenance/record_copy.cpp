#include "engine/components/maintenance/record_copy.hpp"

#include <algorithm>
#include <vector>

#include "engine/components/maintenance/column_copy.hpp"
#include "engine/components/query.hpp"
#include "engine/components/table.hpp"
#include "engine/foundation/exception.hpp"
#include "platform/base/format.hpp"
#include "platform/base/scope.hpp"

namespace kes {
namespace {

using platform::Format;
using platform::Quietly;
using platform::TDataSet;
using platform::TField;

constexpr std::int64_t MaxRecordsBetweenReports = 30;
constexpr std::int64_t RecordsInBatch = 1000;

/// For each column of the source, the destination's field that has its object id, or null.
std::vector<TField*> MatchByObjectID(TDataSet& source, const TDataSet& dest, const TKESAdvFieldDefs* destColumns) {
    std::vector<TField*> matches(source.FieldDefs().Count());
    if (!destColumns) return matches;
    const TKESAdvFieldDefs& sourceColumns = dynamic_cast<TKESDataSet&>(source).AdvFieldDefs();
    for (int i = 0; i < sourceColumns.Count(); ++i) {
        const auto match = std::ranges::find(*destColumns, sourceColumns[i].ObjectID, &TKESAdvFieldDef::ObjectID);
        if (match == destColumns->end()) continue;
        matches[i] = dest.FieldByNumber(static_cast<int>(match - destColumns->begin()) + 1);
    }
    return matches;
}

/// One run of CopyDataSetRecords.
class TRecordCopy {
public:
    TRecordCopy(TDataSet& source, TDataSet& dest, std::string& log, const TKESRecordCopyOptions& options)
        : LSource(source), LDest(dest), LLog(log), LOptions(options) {
        MatchColumns();
        // A batch is held in memory, and a record with BLOBs may be of any size.
        if (options.PrivateDestination && std::ranges::none_of(dest.Fields(), &TField::IsBlob)) {
            LBatchDest = &dynamic_cast<TKESDataSet&>(dest);
        }
    }

    TKESCopyResult Run() {
        try {
            CopyRecords();
        } catch (const EKESDestinationError&) {
            if (IsBatching()) LBatchDest->Handle()->CancelBatchUpdate();
            throw;
        } catch (const std::exception&) {
            Quietly([this] { LDest.Cancel(); });
            EndBatch();
            throw;
        }
        EndBatch();
        return FResult;
    }

private:
    void MatchColumns() {
        const std::vector<TField*> claimed = MatchByObjectID(LSource, LDest, LOptions.MatchByObjectID);
        for (int i = 0; i < LSource.FieldDefs().Count(); ++i) {
            const std::string& name = LSource.FieldDefs()[i].Name;
            const TField* field = LSource.FieldByNumber(i + 1);
            TField* namesake = LDest.FindField(name);
            if (!field) {
                FColumnsWithoutField.push_back(name);
            } else if (claimed[i]) {
                FColumns.emplace_back(*field, *claimed[i]);
            } else if (namesake && std::ranges::find(claimed, namesake) == claimed.end()) {
                FColumns.emplace_back(*field, *namesake);
            }
        }
    }

    void CopyRecords() {
        const std::int64_t total = LSource.RecordCount();
        const int range = LOptions.MaxProgress - LOptions.MinProgress;
        const std::int64_t step =
            range > 0 ? std::clamp<std::int64_t>(total / range + 1, 1, MaxRecordsBetweenReports) : 1;
        for (LSource.First(); !LSource.Eof(); ++FRecordNo) {
            if (IsBatching() && FRecordNo % RecordsInBatch == 1) {
                EndBatch();
                LBatchDest->Handle()->BeginBatchUpdate();
            }
            CopyRecord();
            LSource.Next();
            if ((FRecordNo - 1) % step == 0 && LOptions.OnProgress &&
                !LOptions.OnProgress(PercentDone(FRecordNo, total, LOptions.MinProgress, LOptions.MaxProgress))) {
                LLog += "Terminated by User.\r\n";
                FResult = TKESCopyResult::Stopped;
                return;
            }
        }
        // A dataset that a handler has closed is at its end too.
        LSource.CheckActive();
        LDest.CheckActive();
    }

    void CopyRecord() {
        LDest.Insert();
        for (const std::string& name : FColumnsWithoutField) ReportMissingField(name);
        for (const TKESColumnCopy& column : FColumns) CopyValue(column);
        try {
            LDest.Post();
        } catch (const platform::EException& error) {
            Quietly([this] { LDest.Cancel(); });
            if (LOptions.PrivateDestination && !IsFaultOfRecord(error)) throw EKESDestinationError(error.Message());
            LogError(Format("Error copying table \"%s\". Record #%d was not imported due to error: %s\r\n\r\n",
                            LOptions.OwnerName, FRecordNo, error.what()));
            if (!LOptions.IgnoreErrors) throw;
        }
    }

    void CopyValue(const TKESColumnCopy& column) {
        try {
            column.CopyValue();
        } catch (const platform::EException& error) {
            LogError(Format(
                "Error copying table \"%s\". Record #%d, field '%s' was copied with Null value due to error: %s\r\n",
                LOptions.OwnerName, FRecordNo, column.Source().FieldName(), error.what()));
            Quietly([&] { column.Dest().Clear(); });
            if (!LOptions.IgnoreErrors) throw;
        }
    }

    void ReportMissingField(const std::string& name) {
        const auto* table = dynamic_cast<const TKESTable*>(&LSource);
        const std::string text = Format(
            "Field type not supported in this version. Use higher version or change field data type. "
            "Table name: \"%s\", field name: \"%s\"",
            table ? table->TableName() : "unknown", name);
        LogError(text);
        if (!LOptions.IgnoreErrors) throw EKESException(10499, text);
    }

    void LogError(const std::string& entry) {
        LLog += entry;
        FResult = TKESCopyResult::ErrorsLogged;
    }

    bool IsBatching() const { return LBatchDest && LBatchDest->Active(); }

    void EndBatch() {
        try {
            if (IsBatching()) LBatchDest->Handle()->EndBatchUpdate();
        } catch (const platform::EException& error) {
            throw EKESDestinationError(error.Message());
        }
    }

    TDataSet& LSource;
    TDataSet& LDest;
    std::string& LLog;
    const TKESRecordCopyOptions& LOptions;
    /// Null when each record is committed by itself.
    TKESDataSet* LBatchDest = nullptr;
    std::vector<TKESColumnCopy> FColumns;
    std::vector<std::string> FColumnsWithoutField;
    std::int64_t FRecordNo = 1;
    TKESCopyResult FResult = TKESCopyResult::Complete;
};

}  // namespace

TKESCopyResult CopyDataSetRecords(TDataSet& source, TDataSet& dest, std::string& log,
                                  const TKESRecordCopyOptions& options) {
    source.CheckBrowseMode();
    // Refreshing a query would run its statements a second time.
    if (!dynamic_cast<TKESQuery*>(&source)) Quietly([&] { source.Refresh(); });
    const platform::TScopeExit goBack([&, bookmark = source.GetBookmark()] { ReturnToBookmark(source, bookmark); });
    return TRecordCopy(source, dest, log, options).Run();
}

void ReturnToBookmark(TDataSet& dataSet, const platform::TBookmark& bookmark) noexcept {
    Quietly([&] { dataSet.GotoBookmark(bookmark); });
}

}  // namespace kes
