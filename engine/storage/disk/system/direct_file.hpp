#pragma once

#include <cstdint>
#include <vector>

#include "engine/storage/disk/file/disk_page_manager.hpp"

namespace kes {

/// A file of the engine's own inside the database, of a fixed size, whose bytes are there to be locked. It is used
/// around the page cache and is never enciphered. A position beyond its end raises 20159.
class TKESInternalDBDirectAccessFile {
public:
    /// Makes a file of zeros among the changes of the system session, and returns its first page. It can be opened once
    /// those are applied.
    static TPageNo CreateFile(TKESDiskPageManager& pageManager, TKESPageType pageType, std::int32_t size);

    /// Walks the chain. Raises 20155 at a page of another type, and 20237 for a size that cannot be true.
    TKESInternalDBDirectAccessFile(TKESPageFile& file, TKESPageType pageType, TPageNo startPageNo);

    int Size() const { return FFileSize; }
    const std::vector<TPageNo>& Pages() const { return FFilePages; }

    void ReadBuffer(platform::TMutableBytes buffer, int position) const;
    /// Raises 20158 when the bytes would pass the end.
    void WriteBuffer(platform::TBytes buffer, int position) const;

    /// The lock that makes a test of some bytes and the locking of others one step: the first byte of the first page.
    TKESByteLock LockFile(TKESPatience patience) const { return {LFile.DatabaseFile(), FileLockOffset(), patience}; }
    /// Ends a LockFile that was kept.
    bool UnlockFile() const { return LFile.DatabaseFile().UnlockByte({FileLockOffset()}); }

    /// False when it is locked already, also by this process.
    bool LockByte(int position) const { return LFile.DatabaseFile().LockByte(Locate(position, 1)); }
    bool UnlockByte(int position) const { return LFile.DatabaseFile().UnlockByte(Locate(position, 1)); }
    /// Locks the whole file until the database file is closed, or nothing when any byte is taken.
    bool LockAllBytes() const;

    bool IsRegionLocked(int position, int count) const;
    /// The positions in the region that are locked, in no particular order.
    std::vector<int> LockedBytes(int position, int count) const;

private:
    std::int64_t FileLockOffset() const { return LFile.PageOffset(FFilePages.front()); }
    /// Where the region starts in the database file, with as much of it as lies on that page.
    platform::TByteRange Locate(int position, int count) const;
    /// Calls `visit(range, position)` for each piece of the region that lies on one page, until it answers false.
    template <class TVisit>
    bool ForEachPiece(int position, int count, TVisit visit) const;

    TKESPageFile& LFile;
    int FFileSize = 0;
    std::vector<TPageNo> FFilePages;
};

}  // namespace kes
