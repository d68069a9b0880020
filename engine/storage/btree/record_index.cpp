#include "engine/storage/btree/record_index.hpp"

#include <algorithm>
#include <utility>

#include "engine/foundation/exception.hpp"

namespace kes {

using platform::TBytes;
using platform::TByteVector;
using platform::TMutableBytes;

TKESBTreeRecordIndex::TKESBTreeRecordIndex(const TKESIndexDef& indexDef, const TKESFieldDefs& fieldDefs,
                                           TKESPageManager& pageManager, TKESRecordSource& records)
    : LPageManager(pageManager),
      LRecords(records),
      FKeyRef(indexDef, fieldDefs, records),
      FPrimary(indexDef.Primary),
      FUnique(indexDef.Unique || indexDef.Primary),
      FRootPageNo(indexDef.RootPageNo),
      FEntry(FKeyRef.ShortKeySize() + FKeyRef.ReferenceSize()),
      FRunningTotal([](const TKESBTreePage& leaf) -> std::int64_t { return leaf.EntryCount(); }) {}

void TKESBTreeRecordIndex::CreateIndex(TSessionID sessionID) {
    FInsertPlace.reset();
    FRootPageNo = TKESBTree::Create(LPageManager, FKeyRef, sessionID);
    Fill(sessionID);
}

void TKESBTreeRecordIndex::RebuildTemporaryIndex(TSessionID sessionID) {
    EmptyIndex(sessionID);
    Fill(sessionID);
}

void TKESBTreeRecordIndex::EmptyIndex(TSessionID sessionID) {
    FRunningTotal.Forget();
    ChangingTree(sessionID, 20120).Empty();
}

void TKESBTreeRecordIndex::DropIndex(TSessionID sessionID) {
    FRunningTotal.Forget();
    ChangingTree(sessionID, 20119).FreeAllPages();
    FRootPageNo = InvalidPageNo;
}

template <class TVisitor>
void TKESBTreeRecordIndex::ForEachRecord(TSessionID sessionID, TVisitor visit) {
    TByteVector record(FKeyRef.RecordSize());
    TKESNavigationInfo navigation{.GetRecordMode = grmNext, .RecordBuffer = record, .FirstPosition = true};
    for (;;) {
        LRecords.GetRecordBuffer(sessionID, navigation);
        if (navigation.GetRecordResult == grrEOF) return;
        if (navigation.GetRecordResult != grrOK) RaiseRecordMissing();
        visit(navigation.RecordID, record);
    }
}

void TKESBTreeRecordIndex::Fill(TSessionID sessionID) {
    // The pages of a database file are those that one insertion after the other gives.
    if (LPageManager.Changes() == TKESPageChanges::InPlace) return SortAndLoad(sessionID);
    ForEachRecord(sessionID,
                  [&](TKESPageItemID recordID, TBytes record) { InsertRecord(sessionID, recordID, record); });
}

void TKESBTreeRecordIndex::SortAndLoad(TSessionID sessionID) {
    struct TSortItem {
        std::uint64_t Prefix;
        std::size_t Offset;
    };

    TByteVector entries;
    std::vector<TSortItem> items;
    ForEachRecord(sessionID, [&](TKESPageItemID recordID, TBytes record) {
        items.push_back({FKeyRef.MakeSortPrefix(record), entries.size()});
        MakeEntry(record, recordID);
        entries.insert(entries.end(), FEntry.begin(), FEntry.end());
    });

    // The records came in the order of their ids, which a stable sort keeps among equal keys.
    std::ranges::stable_sort(items, [&](const TSortItem& a, const TSortItem& b) {
        if (a.Prefix != b.Prefix) return a.Prefix < b.Prefix;
        return FKeyRef.CompareEntryKeys(sessionID, &entries[a.Offset], &entries[b.Offset]) < 0;
    });

    std::vector<const std::byte*> sorted(items.size());
    std::ranges::transform(items, sorted.begin(), [&](const TSortItem& item) { return &entries[item.Offset]; });
    ChangingTree(sessionID, 20127).Load(sorted);
}

std::optional<TKESIndexViolation> TKESBTreeRecordIndex::FindViolation(TSessionID sessionID) const {
    if (!FUnique) return std::nullopt;
    const TKESBTree tree = Tree(sessionID, 20121);
    TByteVector previous;
    TKESKeyPath position;
    for (bool more = tree.GotoEnd(TKESSide::Left, position); more;
         more = tree.GotoNeighbour(TKESSide::Right, position)) {
        const auto leaf = tree.GetLeaf(position);
        const std::byte* entry = leaf.GetPKey(position.Leaf().EntryNo);
        if (FPrimary && FKeyRef.IsAllNull(entry)) return TKESIndexViolation::NullPrimaryKey;
        if (!previous.empty() && FKeyRef.CompareEntryKeys(sessionID, previous.data(), entry) == 0)
            return TKESIndexViolation::DuplicateKey;
        previous.assign(entry, entry + leaf.EntrySize());
    }
    return std::nullopt;
}

bool TKESBTreeRecordIndex::CanInsertRecord(TSessionID sessionID, TBytes record) const {
    const TKESBTree tree = Tree(sessionID, 20126);
    if (!FUnique) return true;
    TKESKeyPath position;
    if (tree.FindByCondition(TKESSide::Left, scEqual, MakeKey(record, FKeyRef.PartCount()), position)) return false;
    FInsertPlace = {.SessionID = sessionID, .Generation = LPageManager.Generation(), .Position = position};
    return true;
}

bool TKESBTreeRecordIndex::CanUpdateRecord(TSessionID sessionID, TBytes oldRecord, TBytes newRecord) const {
    return HaveSameKey(oldRecord, newRecord) || CanInsertRecord(sessionID, newRecord);
}

void TKESBTreeRecordIndex::InsertRecord(TSessionID sessionID, TKESPageItemID recordID, TBytes record) {
    const std::optional place = std::exchange(FInsertPlace, std::nullopt);
    TKESBTree tree = ChangingTree(sessionID, 20127);
    const TKESSearchKey entry = MakeEntry(record, recordID);
    const bool placeHolds = place && place->SessionID == sessionID && place->Generation == LPageManager.Generation();
    FRunningTotal.ForgetUnlessAt(placeHolds ? tree.InsertLeafEntry(entry, place->Position)
                                            : tree.InsertLeafEntry(entry));
}

void TKESBTreeRecordIndex::DeleteRecord(TSessionID sessionID, TKESPageItemID recordID, TBytes record) {
    DeleteEntry(sessionID, recordID, record, 20027);
}

void TKESBTreeRecordIndex::UpdateRecord(TSessionID sessionID, TKESPageItemID recordID, TBytes oldRecord,
                                        TBytes newRecord) {
    if (HaveSameKey(oldRecord, newRecord)) return;
    DeleteEntry(sessionID, recordID, oldRecord, 20250);
    InsertRecord(sessionID, recordID, newRecord);
}

bool TKESBTreeRecordIndex::GetIndexPosition(TSessionID sessionID, TKESPageItemID recordID, TBytes record,
                                            TKESKeyPath& position) const {
    return Tree(sessionID, 20124).FindEntry(MakeEntry(record, recordID), position);
}

bool TKESBTreeRecordIndex::FindByCondition(TSessionID sessionID, TKESSide side, TKESSearchCondition condition,
                                           TBytes keyRecord, int fieldCount, TKESKeyPath& position) const {
    return Tree(sessionID, 20125).FindByCondition(side, condition, MakeKey(keyRecord, fieldCount), position);
}

TKESPageItemID TKESBTreeRecordIndex::GetRecordIDByIndexPosition(TSessionID sessionID,
                                                                const TKESKeyPath& position) const {
    const auto leaf = Tree(sessionID, 20123).GetLeaf(position);
    return RecordIDAt(leaf.GetPReference(position.Leaf().EntryNo));
}

std::int64_t TKESBTreeRecordIndex::GetRecNoByRecordID(TSessionID sessionID, std::uint64_t outdatedAt,
                                                      TKESPageItemID recordID, TBytes record) const {
    TKESKeyPath position;
    if (!GetIndexPosition(sessionID, recordID, record, position)) return -1;
    return FRunningTotal.RecordsBeforeLeaf(Tree(sessionID, 20124), outdatedAt, position) + position.Leaf().EntryNo + 1;
}

TKESPageItemID TKESBTreeRecordIndex::GetRecordIDByRecNo(TSessionID sessionID, std::uint64_t outdatedAt,
                                                        std::int64_t recNo) const {
    const std::int64_t recordsBefore = std::max<std::int64_t>(recNo, 1) - 1;
    auto leaf = FRunningTotal.FindLeaf(Tree(sessionID, 20121), outdatedAt, recordsBefore);
    if (!leaf) {
        TKESKeyPath first;
        if (!GotoFirstPosition(sessionID, first)) throw EKESException(20074, "Cannot retrieve record from empty index");
        throw EKESException(20075, "Cannot set RecNo greater than RecordCount");
    }
    leaf->Position.Leaf().EntryNo = static_cast<int>(recordsBefore - leaf->RecordsBefore);
    return GetRecordIDByIndexPosition(sessionID, leaf->Position);
}

void TKESBTreeRecordIndex::RaiseNoRoot(int errorCode) {
    throw EKESException(errorCode, "Invalid page number");
}

TKESSearchKey TKESBTreeRecordIndex::MakeKey(TBytes record, int fieldCount) const {
    const TMutableBytes key = TMutableBytes(FEntry).first(FKeyRef.ShortKeySize());
    FKeyRef.MakeShortKeyFromRecordBuffer(record, key);
    return {.ShortKey = key, .FieldCount = std::min(fieldCount, FKeyRef.PartCount()), .Record = record};
}

TKESSearchKey TKESBTreeRecordIndex::MakeEntry(TBytes record, TKESPageItemID recordID) const {
    TKESSearchKey key = MakeKey(record, FKeyRef.PartCount());
    const TMutableBytes reference = TMutableBytes(FEntry).subspan(FKeyRef.ShortKeySize());
    recordID.Store(reference);
    key.Reference = reference;
    return key;
}

bool TKESBTreeRecordIndex::HaveSameKey(TBytes record1, TBytes record2) const {
    return FKeyRef.CompareRecords(record1, record2, FKeyRef.PartCount()) == 0;
}

void TKESBTreeRecordIndex::DeleteEntry(TSessionID sessionID, TKESPageItemID recordID, TBytes record, int errorCode) {
    TKESBTree tree = ChangingTree(sessionID, 20124);
    TKESKeyPath position;
    if (!tree.FindEntry(MakeEntry(record, recordID), position)) {
        throw EKESException(errorCode, "Index error: cannot delete entry. Entry not found");
    }
    FRunningTotal.ForgetUnlessAt(tree.DeleteLeafEntry(position));
}

}  // namespace kes
