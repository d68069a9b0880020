#pragma once

#include <cstdint>
#include <vector>

#include "engine/storage/disk/file/disk_page_manager.hpp"
#include "engine/storage/disk/system/internal_file_header.hpp"

namespace kes {

/// A file of the engine's own inside the database, read and written as a whole and through the page cache, so that its
/// changes are part of the session's. The object only names the file, and holds nothing.
class TKESInternalDBTransactedAccessFile {
public:
    /// Makes an empty file, and returns its first page.
    static TPageNo CreateFile(TKESDiskPageManager& pageManager, TSessionID sessionID, TKESPageType pageType);

    TKESInternalDBTransactedAccessFile(TKESDiskPageManager& pageManager, TKESPageType pageType, TPageNo startPageNo)
        : LPageManager(pageManager), FPageTypeID(pageType), FStartPageNo(startPageNo) {}

    /// Raises 30388 when the chain does not hold the stored size, and 20189 when the bytes do not decompress.
    platform::TByteVector ReadFile(TSessionID sessionID) const;
    /// Raises 20187 when the bytes do not compress, and 20300 when the chain is shorter than its header says.
    void WriteFile(TSessionID sessionID, platform::TBytes content, TKESCompressionAlgorithm algorithm = acaNone,
                   std::uint8_t compressionMode = 0) const;
    /// Makes the file empty and gives up all its pages but the first. What is written next then goes to new pages, so
    /// that a commit which is cut short leaves the old content or the new, never a mixture.
    void Clear(TSessionID sessionID) const { WriteFile(sessionID, {}); }
    /// Makes the file empty without looking at what it held.
    void InitFileHeader(TSessionID sessionID) const;

    /// Every write of the file changes its first page. So a stamp left there is still there exactly when the session
    /// sees the same content, or that which this process has written since.
    TKESPageHandle FirstPage(TSessionID sessionID) const { return GetPage(sessionID, FStartPageNo); }
    /// The pages of the chain, in order.
    std::vector<TPageNo> Pages(TSessionID sessionID) const;

private:
    TKESPageHandle GetPage(TSessionID sessionID, TPageNo pageNo) const {
        return LPageManager.GetCheckedPage(sessionID, pageNo, FPageTypeID);
    }
    TKESPageHandle GetNextPage(TSessionID sessionID, const TKESPageHandle& page, int index) const;
    int PageCount(const TKESPageHandle& firstPage) const;
    void WriteChain(TSessionID sessionID, const TKESInternalFileHeader& header, platform::TBytes stored) const;

    TKESDiskPageManager& LPageManager;
    TKESPageType FPageTypeID;
    TPageNo FStartPageNo;
};

}  // namespace kes
