#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/storage/btree/btree.hpp"
#include "engine/storage/btree/running_total.hpp"
#include "engine/storage/pages/page_manager.hpp"

namespace kes {

/// A table's list of pages of one kind, by ascending number, with how much of each is in use. It is a B-tree whose
/// keys are page numbers (4 bytes) and whose references are the usage counters (2 bytes). A page is listed for exactly
/// as long as its counter is not 0. An index without a root raises one of 20110 to 20118.
class TKESBTreePageIndex {
public:
    struct TEntry {
        TPageNo PageNo;
        int Usage;
    };

    explicit TKESBTreePageIndex(TKESPageManager& pageManager) : LPageManager(pageManager) {}
    virtual ~TKESBTreePageIndex() = default;

    /// InvalidPageNo before CreateIndex or OpenIndex, and after DropIndex.
    TPageNo RootPageNo() const { return FRootPageNo; }

    void CreateIndex(TSessionID sessionID);
    void OpenIndex(TPageNo rootPageNo) {
        FRoom.reset();
        FRootPageNo = rootPageNo;
    }
    void DropIndex(TSessionID sessionID);
    void EmptyIndex(TSessionID sessionID);

    bool Contains(TSessionID sessionID, TPageNo pageNo) const { return FindUsage(sessionID, pageNo).has_value(); }
    std::vector<TEntry> Entries(TSessionID sessionID) const;
    /// Tests the tree and answers the pages that it is made of.
    std::vector<TPageNo> CheckIntegrity(TSessionID sessionID) const;

protected:
    /// The counters below this leave room for `amount` more.
    virtual int UsageLimit(int amount) const = 0;

    TKESBTree Tree(TSessionID sessionID, int errorCode) const;
    bool FindPage(TSessionID sessionID, TPageNo pageNo, TKESKeyPath& position) const;
    /// The page of the entry at `position`, which a search must find too: a scan takes a page that a search does not
    /// find for one that has just been emptied, and starts again from the end.
    TPageNo FindablePageNoAt(const TKESBTree& tree, const TKESKeyPath& position) const;
    std::optional<int> FindUsage(TSessionID sessionID, TPageNo pageNo) const;
    /// AddUsage of the page that this answers starts at its entry.
    std::optional<TPageNo> FindPageWithRoom(TSessionID sessionID, int amount) const;
    void AddUsage(TSessionID sessionID, TPageNo pageNo, int amount);
    /// Takes `amount` off the counter, unless a new value is given.
    void RemoveUsage(TSessionID sessionID, TPageNo pageNo, int amount, std::optional<int> newUsage);

    TKESPageManager& LPageManager;

private:
    /// The entry that FindPageWithRoom answered, for the AddUsage of that page that follows. It holds while the index
    /// stays as it was, for every change of the index forgets it, and while the store's Generation does.
    struct TRoom {
        TSessionID SessionID;
        std::uint64_t Generation;
        TPageNo PageNo;
        TKESKeyPath Position;
    };

    /// Every change of the tree goes through here.
    TKESBTree ChangingTree(TSessionID sessionID, int errorCode) {
        FRoom.reset();
        return Tree(sessionID, errorCode);
    }
    /// Sets `position` to the remembered entry when it is that page's and still holds.
    bool Recall(const std::optional<TRoom>& room, const TKESBTree& tree, TPageNo pageNo, TKESKeyPath& position) const;

    TPageNo FRootPageNo = InvalidPageNo;
    mutable std::optional<TRoom> FRoom;
};

/// The record pages of a table, with the number of records on each.
class TKESBTreeRecordPageIndex final : public TKESBTreePageIndex {
public:
    struct TRecordPlace {
        TPageNo PageNo;
        /// How many records of the page come before this one.
        int RecNoOnPage;
    };

    explicit TKESBTreeRecordPageIndex(TKESPageManager& pageManager);

    void SetMaxRecordsOnPage(int count) { FMaxRecordsOnPage = count; }

    /// Looks only at the pages that the last and the first leaf list, which decides where records come to lie.
    std::optional<TPageNo> FindPageForNewRecord(TSessionID sessionID) const { return FindPageWithRoom(sessionID, 1); }
    /// Raises 20106 when the page is listed and full.
    void AddRecord(TSessionID sessionID, TPageNo pageNo, int addCount = 1) {
        FRunningTotal.Forget();
        AddUsage(sessionID, pageNo, addCount);
    }
    /// Sets the page's count of records. Raises 20111 when it is not listed.
    void DeleteRecord(TSessionID sessionID, TPageNo pageNo, int newItemCount) {
        FRunningTotal.Forget();
        RemoveUsage(sessionID, pageNo, 1, newItemCount);
    }

    std::optional<TPageNo> GetFirstRecordPage(TSessionID sessionID) const {
        return GetEndPage(sessionID, TKESSide::Left);
    }
    std::optional<TPageNo> GetLastRecordPage(TSessionID sessionID) const {
        return GetEndPage(sessionID, TKESSide::Right);
    }
    /// Nothing at the end; 20104 and 20105 for a page that is not listed.
    std::optional<TPageNo> GetNextRecordPage(TSessionID sessionID, TPageNo pageNo) const {
        return GetNeighbourPage(sessionID, pageNo, TKESSide::Right);
    }
    std::optional<TPageNo> GetPriorRecordPage(TSessionID sessionID, TPageNo pageNo) const {
        return GetNeighbourPage(sessionID, pageNo, TKESSide::Left);
    }
    /// The listed pages from `pageNo` on that lie less than `span` pages after it, in ascending order. Nothing for a
    /// page that is not listed.
    std::vector<TPageNo> GetRecordPagesWithin(TSessionID sessionID, TPageNo pageNo, std::int64_t span) const;

    /// Record numbers count from 0. `outdatedAt` must differ whenever the index may have changed behind this object.
    /// Until the index changes, numbers near the last one are cheap. Raises 20113 beyond the last record.
    TRecordPlace GetRecordByRecNo(TSessionID sessionID, std::uint64_t outdatedAt, std::int64_t recNo) const;
    /// Raises 20114 for a page that is not listed.
    std::int64_t GetRecNoByRecord(TSessionID sessionID, std::uint64_t outdatedAt, TRecordPlace place) const;

    /// Raises 20292 unless the counters add up to that.
    void Validate(TSessionID sessionID, std::int64_t storedRecordCount) const;

private:
    int UsageLimit(int /*amount*/) const override { return FMaxRecordsOnPage; }
    std::optional<TPageNo> GetEndPage(TSessionID sessionID, TKESSide side) const;
    std::optional<TPageNo> GetNeighbourPage(TSessionID sessionID, TPageNo pageNo, TKESSide side) const;

    int FMaxRecordsOnPage = 0;
    mutable TKESRunningTotal FRunningTotal;
};

/// The pages that the small BLOBs of a table share, with the bytes in use on each.
class TKESBTreeBlobPageIndex final : public TKESBTreePageIndex {
public:
    using TKESBTreePageIndex::TKESBTreePageIndex;

    std::optional<TPageNo> FindPageForNewBlob(TSessionID sessionID, int blobSize) const {
        return FindPageWithRoom(sessionID, blobSize);
    }
    /// Raises 20106 when the page is listed and has no room.
    void AddBlob(TSessionID sessionID, TPageNo pageNo, int blobSize) { AddUsage(sessionID, pageNo, blobSize); }
    /// Raises 20111 when the page is not listed.
    void DeleteBlob(TSessionID sessionID, TPageNo pageNo, int blobSize) {
        RemoveUsage(sessionID, pageNo, blobSize, std::nullopt);
    }
    /// Nothing when the page is not listed.
    std::optional<int> GetBlobPageAllocatedSpace(TSessionID sessionID, TPageNo pageNo) const {
        return FindUsage(sessionID, pageNo);
    }

private:
    int UsageLimit(int amount) const override { return LPageManager.PageDataSize() - 2 - amount; }
};

}  // namespace kes
