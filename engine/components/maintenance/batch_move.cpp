#include <algorithm>
#include <optional>
#include <vector>

#include "engine/components/def_conversions.hpp"
#include "engine/components/maintenance/column_copy.hpp"
#include "engine/components/maintenance/record_copy.hpp"
#include "engine/components/maintenance/table_scopes.hpp"
#include "engine/components/table.hpp"
#include "engine/foundation/exception.hpp"
#include "engine/foundation/unique_name.hpp"
#include "platform/base/scope.hpp"

namespace kes {
namespace {

using platform::TField;

/// An index of an open table that gives some order. If it had to be built, it is dropped with this object.
class TIndexForOrder {
public:
    TIndexForOrder(TKESTable& table, const TKESOrder& order) : LTable(table), FIndex(table.FindOrCreateIndex(order)) {}
    TIndexForOrder(const TIndexForOrder&) = delete;
    TIndexForOrder& operator=(const TIndexForOrder&) = delete;
    ~TIndexForOrder() {
        // Through the cursor: the index is temporary, so an open transaction is no obstacle.
        platform::Quietly([this] {
            if (!FIndex.IsCreated || !LTable.Active()) return;
            LTable.Handle()->DeleteIndex(FIndex.Name);
            LTable.UpdateIndexDefs();
        });
    }

    const std::string& Name() const { return FIndex.Name; }

private:
    TKESTable& LTable;
    TKESFoundIndex FIndex;
};

/// Carries the active record of another dataset into the fields of a table's index.
class TKeyCopy {
public:
    TKeyCopy(const TKESDataSet& other, TKESTable& table) : LTable(table) {
        for (int i = 0; i < table.IndexFieldCount(); ++i) {
            TField& keyField = table.GetIndexKeyField(i);
            FKey.emplace_back(other.FieldByName(keyField.FieldName()), keyField);
        }
    }

    /// Goes to the table's record with that key; false when there is none.
    bool Find() const {
        LTable.SetKey();
        CopyValues();
        return LTable.GotoKey();
    }

    /// Adds a record with that key.
    void Insert() const {
        LTable.Insert();
        CopyValues();
        LTable.Post();
    }

private:
    void CopyValues() const {
        for (const TKESColumnCopy& column : FKey) column.CopyValue();
    }

    TKESTable& LTable;
    std::vector<TKESColumnCopy> FKey;
};

/// A temporary table with the columns and the order of the index that another table is using, and nothing else.
class TKeyTable : public TKESTable {
public:
    explicit TKeyTable(const TKESTable& pattern) {
        const TKESCursor& cursor = *pattern.Handle();
        const TKESIndexDef* index = cursor.IndexDefs().GetDefByObjectId(cursor.IndexID());
        if (!index) throw platform::EDatabaseError("No index currently active", pattern);
        for (const TKESIndexColumn& keyColumn : index->Columns) {
            if (AdvFieldDefs().Find(keyColumn.FieldName)) continue;
            const TKESFieldDef& column = *cursor.FieldDefs().GetDefByName(keyColumn.FieldName);
            AdvFieldDefs().Add(
                {column.Name,
                 column.IsAutoinc() ? BaseFieldTypeToAdvancedFieldType(column.BaseFieldType) : column.AdvancedFieldType,
                 column.FieldSize});
        }
        const TKESAdvIndexDef order = ConvertKESIndexDefToAdvIndexDef(*index);
        AdvIndexDefs().Add({.Name = "key", .Fields = order.Fields, .CaseInsFields = order.CaseInsFields});

        SetSessionName(pattern.SessionName());
        SetTemporary(true);
        SetTableName(MakeUniqueName("BatchMoveKeys"));
        SetIndexName("key");
        DisableTempFiles = cursor.Options().DisableTempFiles;
        CreateTable();
    }
    ~TKeyTable() override {
        platform::Quietly([this] { DeleteTable(); });
    }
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
        const TKeyCopy sourceKey(LSource, LDest);
        for (LSource.First(); !LSource.Eof(); LSource.Next()) {
            if (!ReportNextRecord()) return false;
            if (FMoveType == bmtCopy || !sourceKey.Find()) {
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

    /// The source's keys are converted as they were on their way into the destination, so that each meets its record.
    void DeleteWhatSourceLacks() {
        CountRecords();
        TKeyTable sourceKeys(LDest);
        sourceKeys.Open();
        CollectSourceKeys(sourceKeys);
        const TKeyCopy destKey(LDest, sourceKeys);
        for (LDest.First(); !LDest.Eof() && ReportNextRecord();) {
            if (destKey.Find()) {
                LDest.Next();
            } else {
                LDest.Delete();
            }
        }
    }

    /// Also those of the records that a master hides.
    void CollectSourceKeys(TKESTable& keys) {
        std::optional<TKESUnlinkedTable> unlinked;
        if (auto* table = dynamic_cast<TKESTable*>(&LSource)) unlinked.emplace(*table);
        const TKeyCopy sourceKey(LSource, keys);
        for (LSource.First(); !LSource.Eof(); LSource.Next()) sourceKey.Insert();
    }

    void CountRecords() { FTotal = LSource.RecordCount() + (FMoveType == bmtSynchronize ? LDest.RecordCount() : 0); }

    bool ReportNextRecord() {
        if (!LReport(PercentDone(++FRecordNo, FTotal))) return false;
        // Had the handler closed one of them, its fields would be gone.
        LSource.CheckActive();
        LDest.CheckActive();
        return true;
    }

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
    Guarded([&] {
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
    });
}

}  // namespace kes
