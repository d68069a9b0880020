#include <algorithm>
#include <optional>
#include <vector>

#include "engine/components/def_conversions.hpp"
#include "engine/components/maintenance/column_copy.hpp"
#include "engine/components/maintenance/record_copy.hpp"
#include "engine/components/maintenance/table_scopes.hpp"
#include "engine/components/table.hpp"
#include "engine/foundation/exception.hpp"
#include "platform/base/scope.hpp"

namespace kes {
namespace {

using platform::TField;

/// An index of an open dataset that gives some order. If it had to be built, it is dropped with this object.
class TIndexForOrder {
public:
    TIndexForOrder(TKESDataSet& dataSet, const TKESOrder& order)
        : LDataSet(dataSet), FIndex(dataSet.Handle()->FindOrCreateIndex(order)) {}
    TIndexForOrder(const TIndexForOrder&) = delete;
    TIndexForOrder& operator=(const TIndexForOrder&) = delete;
    ~TIndexForOrder() {
        // Through the cursor: the index is temporary, so an open transaction is no obstacle.
        platform::Quietly([this] {
            if (!FIndex.IsCreated || !LDataSet.Active()) return;
            LDataSet.Handle()->DeleteIndex(FIndex.Name);
            if (auto* table = dynamic_cast<TKESTable*>(&LDataSet)) table->UpdateIndexDefs();
        });
    }

    const std::string& Name() const { return FIndex.Name; }

private:
    TKESDataSet& LDataSet;
    TKESFoundIndex FIndex;
};

/// Searches a table, by the leading fields of its index, for the active record of another dataset.
class TKeySearch {
public:
    TKeySearch(TKESTable& table, int keyFieldCount, const TKESDataSet& other) : LTable(table) {
        for (int i = 0; i < keyFieldCount; ++i) {
            TField& keyField = table.GetIndexKeyField(i);
            FKey.emplace_back(other.FieldByName(keyField.FieldName()), keyField);
        }
    }

    bool operator()() const {
        LTable.SetKey();
        for (const TKESColumnCopy& column : FKey) column.CopyValue();
        LTable.SetKeyFieldCount(static_cast<int>(FKey.size()));
        return LTable.GotoKey();
    }

private:
    TKESTable& LTable;
    std::vector<TKESColumnCopy> FKey;
};

/// The two passes of a batch move between open datasets. The destination is ordered by the index that matches records.
class TBatchMove {
public:
    TBatchMove(TKESDataSet& source, TKESTable& dest, TKESBatchMoveType moveType, const TKESProgressReport& report)
        : LSource(source), LDest(dest), FMoveType(moveType), LReport(report) {
        for (const TField* field : source.Fields()) {
            if (!dest.FieldDefs().Find(field->FieldName())) continue;
            FColumns.emplace_back(*field, dest.FieldByName(field->FieldName()));
        }
    }

    void Run() {
        if (MoveRecords() && FMoveType == bmtSynchronize) DeleteWhatSourceLacks();
    }

private:
    /// False when it was stopped.
    bool MoveRecords() {
        CountRecords();
        std::optional<TKeySearch> findInDest;
        if (FMoveType != bmtCopy) findInDest.emplace(LDest, LDest.IndexFieldCount(), LSource);
        for (LSource.First(); !LSource.Eof(); LSource.Next()) {
            if (!ReportNextRecord()) return false;
            if (!findInDest || !(*findInDest)()) {
                if (FMoveType != bmtDelete && FMoveType != bmtUpdate) InsertRecord();
            } else if (FMoveType == bmtDelete) {
                LDest.Delete();
            } else if (FMoveType != bmtAppend) {
                LDest.Edit();
                CopyAndPost();
            }
        }
        return true;
    }

    void InsertRecord() {
        LDest.Insert();
        try {
            CopyAndPost();
        } catch (const platform::EException& error) {
            if (!IsFaultOfRecord(error)) throw;
            LDest.Cancel();
        }
    }

    void CopyAndPost() {
        for (const TKESColumnCopy& column : FColumns) column.CopyValue();
        LDest.Post();
    }

    void DeleteWhatSourceLacks() {
        CountRecords();
        const TKESCursor& cursor = *LDest.Handle();
        const TKESIndexDef* matchingIndex = cursor.IndexDefs().GetDefByObjectId(cursor.IndexID());
        if (!matchingIndex) throw platform::EDatabaseError("No index currently active", LDest);
        const std::string keyFields = ConvertKESIndexDefToAdvIndexDef(*matchingIndex).Fields;
        TKESOrder order;
        for (const TKESIndexColumn& column : matchingIndex->Columns) {
            order.push_back({column.FieldName, column.Descending, column.CaseInsensitive});
        }

        // Locate finds its way to the index by itself.
        const TIndexForOrder index(LSource, order);
        auto* table = dynamic_cast<TKESTable*>(&LSource);
        if (!table) return DeleteUnless([&] { return LSource.Locate(keyFields, LDest.FieldValues(keyFields)); });
        const TKESUnlinkedTable unlinked(*table);
        table->SetIndexName(index.Name());
        DeleteUnless(TKeySearch(*table, static_cast<int>(order.size()), LDest));
    }

    void DeleteUnless(const std::function<bool()>& findInSource) {
        for (LDest.First(); !LDest.Eof() && ReportNextRecord();) {
            if (findInSource()) {
                LDest.Next();
            } else {
                LDest.Delete();
            }
        }
    }

    void CountRecords() { FTotal = LSource.RecordCount() + (FMoveType == bmtSynchronize ? LDest.RecordCount() : 0); }
    bool ReportNextRecord() { return LReport(PercentDone(++FRecordNo, FTotal)); }

    TKESDataSet& LSource;
    TKESTable& LDest;
    TKESBatchMoveType FMoveType;
    const TKESProgressReport& LReport;
    std::vector<TKESColumnCopy> FColumns;
    std::int64_t FRecordNo = 0;
    std::int64_t FTotal = 0;
};

void CreateLike(TKESTable& table, TKESDataSet& source) {
    if (&table == &source) {
        throw EKESException(30447, "Cannot copy table '%s.%s' into it self", table.DatabaseName(), table.TableName());
    }
    table.Close();
    table.AdvFieldDefs().Clear();
    table.AdvIndexDefs().Clear();
    table.FieldDefs() = source.FieldDefs();
    table.IndexDefs() = ConvertAdvIndexDefsToIndexDefs(source.AdvIndexDefs().WithoutTemporaryIndexes());
    table.CreateTable();
}

/// Empty when there is none.
std::string PrimaryIndexName(TKESTable& table) {
    const auto primary = std::ranges::find_if(
        table.IndexDefs(), [](const platform::TIndexDef& index) { return index.Options.Has(platform::ixPrimary); });
    return primary == table.IndexDefs().end() ? std::string() : primary->Name;
}

TKESOrder OrderOfCommonFields(const TKESDataSet& source, const TKESTable& dest) {
    TKESOrder order;
    for (const TField* field : source.Fields()) {
        if (dest.FieldDefs().Find(field->FieldName())) order.push_back({field->FieldName(), false, false});
    }
    if (order.empty()) throw EKESException(20049, "Cannot find index field '%s'", "");
    return order;
}

}  // namespace

void TKESTable::BatchMove(TKESDataSet& source, TKESBatchMoveType moveType, const std::string& indexName) {
    const platform::TDisabledControls quietSource(source);
    const platform::TDisabledControls quietDest(*this);
    const auto use = AttachDatabase();
    const platform::TScopeExit goBack([&, sourceBookmark = source.GetBookmark(), bookmark = GetBookmark()] {
        ReturnToBookmark(source, sourceBookmark);
        if (moveType != bmtCopy) ReturnToBookmark(*this, bookmark);
    });
    // Outlives the unlinking, since the table has to leave the index before it is dropped.
    std::optional<TIndexForOrder> commonIndex;
    const TKESUnlinkedTable unlinked(*this);

    source.Open();
    if (moveType == bmtCopy || !TableExists()) CreateLike(*this, source);
    Open();
    if (moveType != bmtCopy) {
        std::string name = indexName.empty() ? PrimaryIndexName(*this) : indexName;
        if (name.empty()) name = commonIndex.emplace(*this, OrderOfCommonFields(source, *this)).Name();
        SetIndexName(std::move(name));
    }
    TKESLongOperation{SentBy(source, BeforeBatchMove), SentBy(source, OnBatchMoveProgress),
                      SentBy(source, AfterBatchMove), "Batch Moving...", IsSilent(*this)}
        .Run([&](const TKESProgressReport& report) { TBatchMove(source, *this, moveType, report).Run(); });
}

}  // namespace kes
