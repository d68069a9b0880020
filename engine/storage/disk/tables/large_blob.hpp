#pragma once

#include <vector>

#include "engine/storage/disk/file/disk_page_manager.hpp"
#include "engine/storage/disk/tables/blob_header.hpp"
#include "platform/base/stream.hpp"

namespace kes {

/// A stored BLOB value that has pages of its own. The data of the first is:
///
///   offset  size  field
///        0    22  a TKESDiskBLOBHeader
///       22     4  ListPageNo  the page where the page list begins
///       26     2  ListOffset  and where in its data
///       28     4  ListCount   the number of data pages
///       32        the stored bytes, which go on through the whole data of the other data pages
///
/// The page list has the numbers of all data pages, 4 bytes each. It begins behind the last stored byte, or on a new
/// page when that fills its page, and goes on through pages that NextPageNo chains.
class TKESLargeBlob {
public:
    /// Stores the `header.DataSize` bytes at the position of `source`, and returns the first page.
    static TPageNo Write(TKESDiskPageManager& pageManager, TSessionID sessionID, const TKESDiskBLOBHeader& header,
                         platform::TStream& source);

    /// Reads the header and the page list. Raises 20248 unless they fit each other and the file.
    TKESLargeBlob(TKESDiskPageManager& pageManager, TSessionID sessionID, TPageNo firstPageNo);

    const TKESDiskBLOBHeader& Header() const { return FHeader; }
    /// The data pages in order, then the pages that hold nothing but the list.
    const std::vector<TPageNo>& Pages() const { return FPages; }
    /// Writes the stored bytes to `target`. The pages do not go through the cache.
    void CopyTo(platform::TStream& target) const;

private:
    void ReadPageList(TPageNo listPageNo, int listOffset);

    TKESDiskPageManager& LPageManager;
    TSessionID FSessionID;
    TKESDiskBLOBHeader FHeader;
    std::size_t FDataPageCount = 0;
    std::vector<TPageNo> FPages;
};

/// A page that a BLOB's location or page list names. Raises 20248 when it is no BLOB page.
TKESPageHandle GetBlobPage(TKESDiskPageManager& pageManager, TSessionID sessionID, TPageNo pageNo);

}  // namespace kes
