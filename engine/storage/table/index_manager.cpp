#include "engine/storage/table/index_manager.hpp"

#include <utility>

#include "engine/foundation/exception.hpp"
#include "engine/foundation/unique_name.hpp"
#include "engine/storage/table/table_data.hpp"
#include "platform/base/letter_case.hpp"
#include "platform/base/scope.hpp"

namespace kes {

using platform::TBytes;

TKESBaseIndexManager::TKESBaseIndexManager(TKESTableData& tableData, TKESIndexDefs indexDefs)
    : LTableData(tableData), FIndexDefs(std::move(indexDefs)) {}

void TKESBaseIndexManager::SetIndexDefs(TKESIndexDefs indexDefs) {
    FOpenIndexes.clear();
    FIndexDefs = std::move(indexDefs);
    DiscardTemporaryIndexes();
}

void TKESBaseIndexManager::RenameField(std::string_view fieldName, std::string_view newFieldName) {
    for (TKESIndexDef& indexDef : FIndexDefs) {
        for (TKESIndexColumn& column : indexDef.Columns) {
            if (platform::SameText(column.FieldName, fieldName)) column.FieldName = newFieldName;
        }
    }
}

TKESBTreeRecordIndex& TKESBaseIndexManager::OpenIndex(TSessionID sessionID, TObjectID indexID) {
    TKESIndexDef& indexDef = DefOf(indexID);
    if (IsDiscarded(indexDef)) Build(sessionID, indexDef);
    TOpenIndex& open = Open(indexDef);
    if (const std::uint64_t now = LTableData.RecordManager().ChangeCount();
        indexDef.Temporary && open.ChangeCount != now) {
        const platform::TScopeFail discard([&] { Discard(indexDef); });
        open.Index->RebuildTemporaryIndex(sessionID);
        open.ChangeCount = now;
    }
    return *open.Index;
}

void TKESBaseIndexManager::CreateIndexesByIndexDefs(TSessionID sessionID) {
    for (TKESIndexDef& indexDef : FIndexDefs) {
        indexDef.SessionID = sessionID;
        Build(sessionID, indexDef);
    }
}

TObjectID TKESBaseIndexManager::CreateIndex(TSessionID sessionID, TKESIndexDef indexDef) {
    indexDef.ObjectID = LTableData.DatabaseData().GetNewObjectId();
    indexDef.SessionID = sessionID;
    Build(sessionID, indexDef);
    return FIndexDefs.Add(std::move(indexDef)).ObjectID;
}

TObjectID TKESBaseIndexManager::CreateTemporaryIndex(TSessionID sessionID, const TKESOrder& order) {
    TKESIndexDef indexDef{{.Name = MakeUniqueName("TEMPORARY_INDEX_")}};
    indexDef.Temporary = true;
    indexDef.AssignByNames(order);
    return CreateIndex(sessionID, std::move(indexDef));
}

void TKESBaseIndexManager::DropIndex(TSessionID sessionID, TObjectID indexID) {
    const TKESIndexDef& indexDef = DefOf(indexID);
    if (!IsDiscarded(indexDef)) Open(indexDef).Index->DropIndex(sessionID);
    CloseIndex(indexID);
    FIndexDefs.Delete(FIndexDefs.GetDefNumberByObjectId(indexID));
}

void TKESBaseIndexManager::DropAllIndexes(TSessionID sessionID) {
    DropTemporaryIndexes();
    while (!FIndexDefs.IsEmpty()) DropIndex(sessionID, FIndexDefs[0].ObjectID);
}

void TKESBaseIndexManager::DropTemporaryIndexes() {
    DiscardTemporaryIndexes();
    for (int position = FIndexDefs.Count() - 1; position >= 0; --position) {
        if (FIndexDefs[position].Temporary) FIndexDefs.Delete(position);
    }
}

void TKESBaseIndexManager::EmptyAllIndexes(TSessionID sessionID) {
    DiscardTemporaryIndexes();
    for (const TKESIndexDef& indexDef : FIndexDefs) {
        if (!IsDiscarded(indexDef)) Open(indexDef).Index->EmptyIndex(sessionID);
    }
}

void TKESBaseIndexManager::DiscardTemporaryIndexes() {
    for (TKESIndexDef& indexDef : FIndexDefs) {
        if (indexDef.Temporary) Discard(indexDef);
    }
    FTemporaryPageManager.reset();
}

void TKESBaseIndexManager::DiscardAllIndexes() {
    for (TKESIndexDef& indexDef : FIndexDefs) Discard(indexDef);
    FTemporaryPageManager.reset();
}

template <class TChange>
void TKESBaseIndexManager::FollowChange(TSessionID sessionID, TChange change) {
    const std::uint64_t now = LTableData.RecordManager().ChangeCount();
    try {
        for (const TKESIndexDef& indexDef : FIndexDefs) {
            if (IsDiscarded(indexDef) || !indexDef.IsVisibleTo(sessionID)) continue;
            TOpenIndex& open = Open(indexDef);
            if (indexDef.Temporary && open.ChangeCount + 1 != now) continue;
            change(*open.Index);
            open.ChangeCount = now;
        }
    } catch (const std::exception&) {
        if (LTableData.Kind() == TKESDatabaseKind::Disk) throw;
        LTableData.AbandonChange(sessionID, false, std::current_exception());
    }
}

void TKESBaseIndexManager::InsertRecord(TSessionID sessionID, TKESPageItemID recordID, TBytes record) {
    FollowChange(sessionID, [&](TKESBTreeRecordIndex& index) { index.InsertRecord(sessionID, recordID, record); });
}

void TKESBaseIndexManager::UpdateRecord(TSessionID sessionID, TKESPageItemID recordID, TBytes oldRecord,
                                        TBytes newRecord) {
    FollowChange(sessionID,
                 [&](TKESBTreeRecordIndex& index) { index.UpdateRecord(sessionID, recordID, oldRecord, newRecord); });
}

void TKESBaseIndexManager::DeleteRecord(TSessionID sessionID, TKESPageItemID recordID, TBytes record) {
    FollowChange(sessionID, [&](TKESBTreeRecordIndex& index) { index.DeleteRecord(sessionID, recordID, record); });
}

TKESIndexDef& TKESBaseIndexManager::DefOf(TObjectID indexID) {
    TKESIndexDef* indexDef = FIndexDefs.GetDefByObjectId(indexID);
    if (!indexDef) throw EKESException(20018, "Index not found");
    return *indexDef;
}

TKESBaseIndexManager::TOpenIndex& TKESBaseIndexManager::Open(const TKESIndexDef& indexDef) {
    for (TOpenIndex& open : FOpenIndexes) {
        if (open.IndexID == indexDef.ObjectID) return open;
    }
    auto index = std::make_unique<TKESBTreeRecordIndex>(indexDef, LTableData.FieldManager().FieldDefs(),
                                                        GetPageManager(indexDef), LTableData.RecordManager());
    return FOpenIndexes.emplace_back(TOpenIndex{indexDef.ObjectID, std::move(index)});
}

void TKESBaseIndexManager::CloseIndex(TObjectID indexID) {
    std::erase_if(FOpenIndexes, [indexID](const TOpenIndex& open) { return open.IndexID == indexID; });
}

TKESPageManager& TKESBaseIndexManager::GetPageManager(const TKESIndexDef& indexDef) {
    if (!indexDef.Temporary) return LTableData.PageManager();
    if (!FTemporaryPageManager) FTemporaryPageManager = LTableData.CreateTemporaryPageManager();
    return *FTemporaryPageManager;
}

void TKESBaseIndexManager::Build(TSessionID sessionID, TKESIndexDef& indexDef) {
    const platform::TScopeFail discard([&] { Discard(indexDef); });
    TOpenIndex& open = Open(indexDef);
    open.Index->CreateIndex(sessionID);
    open.ChangeCount = LTableData.RecordManager().ChangeCount();
    indexDef.RootPageNo = open.Index->RootPageNo();
}

void TKESBaseIndexManager::Discard(TKESIndexDef& indexDef) {
    CloseIndex(indexDef.ObjectID);
    indexDef.RootPageNo = InvalidPageNo;
}

/// A stored index without a root is not discarded but damaged, and raises when it is used.
bool TKESBaseIndexManager::IsDiscarded(const TKESIndexDef& indexDef) const {
    return indexDef.RootPageNo == InvalidPageNo && (indexDef.Temporary || LTableData.Kind() != TKESDatabaseKind::Disk);
}

}  // namespace kes
