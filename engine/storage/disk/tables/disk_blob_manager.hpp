#pragma once

#include <span>
#include <vector>

#include "engine/storage/btree/page_index.hpp"
#include "engine/storage/disk/file/disk_page_manager.hpp"
#include "engine/storage/disk/tables/blob_header.hpp"
#include "engine/storage/table/blob_manager.hpp"

namespace kes {

class TKESTableData;

/// The BLOB values of a disk table. Small ones share pages, which the BLOB page index lists with the bytes in use; the
/// location of one is its page and its item number. A large one is a TKESLargeBlob, located by its first page.
class TKESDiskBlobManager final : public TKESBaseBLOBManager {
public:
    /// The page index is yet to be created or opened.
    TKESDiskBlobManager(TKESDiskPageManager& pageManager, const TKESTableData& tableData)
        : LPageManager(pageManager), LTableData(tableData), FBlobPageIndex(pageManager) {}

    TKESBTreeBlobPageIndex& BlobPageIndex() { return FBlobPageIndex; }

    /// A small value that has gone from its page reads as empty. Raises 20248 when the location leads to no BLOB.
    TKESStoredBLOB Read(TSessionID sessionID, TKESPageItemID location) override;
    std::int64_t SizeOf(TSessionID sessionID, TKESPageItemID location) override;
    TKESPageItemID Write(TSessionID sessionID, const TKESStoredBLOB& value) override;
    /// Raises 20171 when a small value has gone from its page. Both raise 20248 for a page that is no BLOB page.
    void Delete(TSessionID sessionID, TKESPageItemID location) override;
    void Empty(TSessionID sessionID) override;

    /// The pages that hold the values: those of the large ones in the order of their records, then the shared ones.
    std::vector<TPageNo> ValuePages(TSessionID sessionID) const;

private:
    void RemovePages(TSessionID sessionID, std::span<const TPageNo> pageNumbers);
    bool IsLarge(TSessionID sessionID, TKESPageItemID location) const;
    TKESDiskBLOBHeader ReadSmall(TSessionID sessionID, TKESPageItemID location, platform::TStream& target);
    TKESPageItemID WriteSmall(TSessionID sessionID, TKESDiskBLOBHeader header, platform::TStream& source);
    void DeleteSmall(TSessionID sessionID, TKESPageItemID location);

    TKESDiskPageManager& LPageManager;
    const TKESTableData& LTableData;
    TKESBTreeBlobPageIndex FBlobPageIndex;
};

}  // namespace kes
