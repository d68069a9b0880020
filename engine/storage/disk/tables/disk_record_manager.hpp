#pragma once

#include <optional>

#include "engine/storage/btree/page_index.hpp"
#include "engine/storage/disk/file/disk_page_manager.hpp"
#include "engine/storage/disk/tables/record_page.hpp"
#include "engine/storage/table/field_manager.hpp"
#include "engine/storage/table/record_manager.hpp"

namespace kes {

class TKESDiskDatabaseData;

/// The records of a disk table, in the slots of record pages. A record id is the page and the slot. The record page
/// index lists exactly the pages that hold a record; a page that loses its last one goes back to the file.
class TKESDiskRecordManager final : public TKESBaseRecordManager {
public:
    /// The page index is yet to be created or opened. Raises 20174 when a record does not fit a page.
    TKESDiskRecordManager(TKESDiskDatabaseData& databaseData, const TKESBaseFieldManager& fieldManager,
                          TObjectID tableID);

    TKESBTreeRecordPageIndex& RecordPageIndex() { return FRecordPageIndex; }

    /// A listed page that is not the table's is left alone.
    void Empty(TSessionID sessionID) override;
    TKESPageItemID AddRecord(TSessionID sessionID, platform::TBytes record) override;
    bool UpdateRecord(TSessionID sessionID, platform::TBytes record, TKESPageItemID recordID) override;
    bool DeleteRecord(TSessionID sessionID, TKESPageItemID recordID) override;

    bool ReadRecord(TSessionID sessionID, TKESPageItemID recordID, platform::TMutableBytes record) override;
    /// From a record whose page is gone, the next is the end and the prior is the table's last record.
    void GetRecordBuffer(TSessionID sessionID, TKESNavigationInfo& info) override;
    std::int64_t GetRecNo(TSessionID sessionID, TKESPageItemID recordID) override;
    TKESPageItemID GetRecordIDByRecNo(TSessionID sessionID, std::int64_t recNo) override;

    /// Raises unless the page index, the pages that it lists and the record count all agree.
    void ValidateRecordPageIndex(TSessionID sessionID);
    /// Makes a new page index, and the record count, from those pages of the file that can be read and are the table's.
    /// Answers the pages whose header says that they hold the table's records, and whose records cannot be read.
    std::vector<TPageNo> RebuildRecordPageIndex(TSessionID sessionID);

private:
    /// A run ends with the page of its first record.
    void ExtendRun(TSessionID sessionID, TKESRecordRun& run) override;

    /// Raises 20153 for a page of another type, and 20303 for a record page of another table.
    TKESPageHandle GetRecordPage(TSessionID sessionID, TPageNo pageNo) {
        TKESPageHandle page = LPageManager.GetCheckedPage(sessionID, pageNo, TKESPageType::Record);
        if (TKESDiskPageHeader::ObjectID.Get(page.Header()) != FTableID && !TakesAnyPage()) RaiseForeignPage(pageNo);
        return page;
    }
    [[noreturn]] static void RaiseForeignPage(TPageNo pageNo);
    /// The page of the record page index that has room, for a new record. A page of another table there is damage that
    /// refuses every new record, and marks the file, so that the next open offers the repair.
    TKESPageHandle GetPageWithRoom(TSessionID sessionID, TPageNo pageNo);
    /// Nothing unless the page is still one of the table's record pages. Any number may be asked for.
    std::optional<TKESPageHandle> FindRecordPage(TSessionID sessionID, TPageNo pageNo);
    bool IsOwnRecordPage(const TKESPageHandle& page) const;
    /// Old formats did not mark their pages. Any other file, even one under repair, gives a table its own pages only,
    /// and never another table's rows.
    bool TakesAnyPage() const;

    /// Before a forward walk reaches the page: brings it into the cache with the record pages that follow it closely.
    void ReadAheadFrom(TSessionID sessionID, TPageNo pageNo);
    TKESGetRecordResult MoveToEnd(TSessionID sessionID, TKESNavigationInfo& info);
    TKESGetRecordResult MoveToNeighbour(TSessionID sessionID, TKESNavigationInfo& info);
    TKESGetRecordResult MoveOntoPage(const TKESPageHandle& page, TKESNavigationInfo& info) const;
    TKESGetRecordResult MoveToSlot(const TKESPageHandle& page, int slot, TKESNavigationInfo& info) const;

    const TKESDiskDatabaseData& LDatabaseData;
    TKESDiskPageManager& LPageManager;
    const TKESBaseFieldManager& LFieldManager;
    TObjectID FTableID;
    TKESSmallRecordPage FLayout;
    TKESBTreeRecordPageIndex FRecordPageIndex;
};

}  // namespace kes
