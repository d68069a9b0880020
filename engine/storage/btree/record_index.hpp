#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/foundation/navigation.hpp"
#include "engine/foundation/schema/field_defs.hpp"
#include "engine/foundation/schema/index_defs.hpp"
#include "engine/storage/btree/btree.hpp"
#include "engine/storage/btree/key_path.hpp"
#include "engine/storage/btree/record_key_ref.hpp"
#include "engine/storage/btree/record_source.hpp"
#include "engine/storage/btree/running_total.hpp"

namespace kes {

/// Why the records of a table do not fit a unique or primary index.
enum class TKESIndexViolation : std::uint8_t { DuplicateKey, NullPrimaryKey };

/// An index of a table: a B-tree with an entry for each record, in the order of (key, record id).
///
/// Records are passed in their memory form. The index reads the table's records only to settle ties of cut texts, so
/// every record but the one that is being inserted or deleted must be stored with the key that it is indexed under.
/// Positions are good until the index changes. Without a root, operations raise one of 20119 to 20127.
class TKESBTreeRecordIndex {
public:
    /// Opens the index at the definition's root; nothing is read. Raises for a key that cannot be made, as
    /// TKESRecordKeyRef says. The page manager and the records must outlive the index.
    TKESBTreeRecordIndex(const TKESIndexDef& indexDef, const TKESFieldDefs& fieldDefs, TKESPageManager& pageManager,
                         TKESRecordSource& records);

    /// The root stays the same from CreateIndex to DropIndex; the owner stores it in the definition.
    TPageNo RootPageNo() const { return FRootPageNo; }
    int ColumnCount() const { return FKeyRef.PartCount(); }

    /// Gives the index a new root and an entry for every record. Raises 20020 for a key too long for the pages, and
    /// 20170 when a record cannot be read. Uniqueness is not tested.
    void CreateIndex(TSessionID sessionID);
    /// Builds the entries anew under the same root.
    void RebuildTemporaryIndex(TSessionID sessionID);
    void EmptyIndex(TSessionID sessionID);
    void DropIndex(TSessionID sessionID);
    /// Nothing for an index that is neither unique nor primary.
    std::optional<TKESIndexViolation> FindViolation(TSessionID sessionID) const;

    /// False when the index is unique or primary and holds the record's key. Two NULLs are equal. An insertion that
    /// follows at once starts where the search ended.
    bool CanInsertRecord(TSessionID sessionID, platform::TBytes record) const;
    bool CanUpdateRecord(TSessionID sessionID, platform::TBytes oldRecord, platform::TBytes newRecord) const;
    void InsertRecord(TSessionID sessionID, TKESPageItemID recordID, platform::TBytes record);
    /// Raises 20027 when there is no such entry.
    void DeleteRecord(TSessionID sessionID, TKESPageItemID recordID, platform::TBytes record);
    /// Moves the record's entry if its key changes; it does not matter which version of it is stored at the time.
    /// Raises 20250 when there is no entry for the old key.
    void UpdateRecord(TSessionID sessionID, TKESPageItemID recordID, platform::TBytes oldRecord,
                      platform::TBytes newRecord);

    /// False when the index is empty.
    bool GotoFirstPosition(TSessionID sessionID, TKESKeyPath& position) const {
        return Tree(sessionID, 20121).GotoEnd(TKESSide::Left, position);
    }
    bool GotoLastPosition(TSessionID sessionID, TKESKeyPath& position) const {
        return Tree(sessionID, 20122).GotoEnd(TKESSide::Right, position);
    }
    /// False at the end of the index, and the position stays.
    bool GotoNextPosition(TSessionID sessionID, TKESKeyPath& position) const {
        return Tree(sessionID, 20123).GotoNeighbour(TKESSide::Right, position);
    }
    bool GotoPriorPosition(TSessionID sessionID, TKESKeyPath& position) const {
        return Tree(sessionID, 20123).GotoNeighbour(TKESSide::Left, position);
    }
    /// The entry of a record; false when there is none with that key and id.
    bool GetIndexPosition(TSessionID sessionID, TKESPageItemID recordID, platform::TBytes record,
                          TKESKeyPath& position) const;
    /// The first (Left) or last (Right) entry whose leading `fieldCount` columns stand to those of `keyRecord` as the
    /// condition says, in the order of the index; false when there is none.
    bool FindByCondition(TSessionID sessionID, TKESSide side, TKESSearchCondition condition, platform::TBytes keyRecord,
                         int fieldCount, TKESKeyPath& position) const;
    TKESPageItemID GetRecordIDByIndexPosition(TSessionID sessionID, const TKESKeyPath& position) const;

    /// Record numbers count from 1. `outdatedAt` must differ whenever the index may have changed behind this object.
    /// Numbers near the last one are cheap, also after changes near it. -1 for a record that is not in the index.
    std::int64_t GetRecNoByRecordID(TSessionID sessionID, std::uint64_t outdatedAt, TKESPageItemID recordID,
                                    platform::TBytes record) const;
    /// A number below 1 counts as 1. Raises 20074 for an empty index and 20075 beyond the last record.
    TKESPageItemID GetRecordIDByRecNo(TSessionID sessionID, std::uint64_t outdatedAt, std::int64_t recNo) const;

    /// -1, 0 or 1, by the first `fieldCount` columns and in the order of the index.
    int CompareRecordBuffersByIndex(platform::TBytes record1, platform::TBytes record2, int fieldCount) const {
        return FKeyRef.CompareRecords(record1, record2, fieldCount);
    }

    /// Tests the tree, as far as its short keys tell, and answers the pages that it is made of.
    std::vector<TPageNo> CheckIntegrity(TSessionID sessionID) const { return Tree(sessionID, 20121).CheckIntegrity(); }

private:
    TKESBTree Tree(TSessionID sessionID, int errorCode) const {
        if (FRootPageNo == InvalidPageNo) RaiseNoRoot(errorCode);
        return {LPageManager, FKeyRef, sessionID, FRootPageNo};
    }
    /// Every change of the tree goes through here.
    TKESBTree ChangingTree(TSessionID sessionID, int errorCode) {
        FInsertPlace.reset();
        return Tree(sessionID, errorCode);
    }
    [[noreturn]] static void RaiseNoRoot(int errorCode);

    /// The answer is good until the next one is made.
    TKESSearchKey MakeKey(platform::TBytes record, int fieldCount) const;
    TKESSearchKey MakeEntry(platform::TBytes record, TKESPageItemID recordID) const;
    bool HaveSameKey(platform::TBytes record1, platform::TBytes record2) const;
    void DeleteEntry(TSessionID sessionID, TKESPageItemID recordID, platform::TBytes record, int errorCode);
    template <class TVisitor>
    void ForEachRecord(TSessionID sessionID, TVisitor visit);
    void Fill(TSessionID sessionID);
    void SortAndLoad(TSessionID sessionID);

    TKESPageManager& LPageManager;
    TKESRecordSource& LRecords;
    const TKESRecordKeyRef FKeyRef;
    const bool FPrimary;
    const bool FUnique;
    TPageNo FRootPageNo;
    /// Where the last search for a free key ended, for the InsertRecord that follows. It holds while the index stays as
    /// it was, for every change of the index forgets it, and while the store's Generation does, and only for the
    /// session that searched: its leaf is in that session's tree, and may be a page that only that session can read.
    /// It is a guess all the same, not a call order, and so it needs no key: the insertion takes it only where the
    /// leaf's own entries show that the new one belongs there (TKESBTree::InsertLeafEntry), so the insertion of another
    /// record than the one checked goes where the tree says.
    struct TInsertPlace {
        TSessionID SessionID;
        std::uint64_t Generation;
        TKESKeyPath Position;
    };

    /// The short key and the reference of the operation in progress.
    mutable platform::TByteVector FEntry;
    mutable TKESRunningTotal FRunningTotal;
    mutable std::optional<TInsertPlace> FInsertPlace;
};

}  // namespace kes
