#pragma once

#include <cstdint>
#include <span>

#include "engine/storage/disk/file/byte_lock.hpp"
#include "engine/storage/disk/file/database_file.hpp"
#include "engine/storage/disk/file/file_format.hpp"

namespace kes {

/// A database file seen as its preamble and an array of pages, whose bytes it moves as they are.
class TKESPageFile {
public:
    /// Writes the preamble of a database without pages into an empty file.
    static void WritePreamble(TKESDatabaseFile& file, const TKESDBHeader& header, const TKESCryptoHeader& cryptoHeader);

    /// Finds the database and reads its preamble. Raises 10470 for a foreign file and 20237 for impossible sizes.
    explicit TKESPageFile(TKESDatabaseFile file);
    TKESPageFile(const TKESPageFile&) = delete;
    TKESPageFile& operator=(const TKESPageFile&) = delete;

    TKESDatabaseFile& DatabaseFile() { return FDatabaseFile; }
    const TKESDatabaseFile& DatabaseFile() const { return FDatabaseFile; }
    const TKESDBHeader& DBHeader() const { return FDBHeader; }
    const TKESCryptoHeader& CryptoHeader() const { return FCryptoHeader; }
    int PageSize() const { return FDBHeader.PageSize; }
    int PageDataSize() const { return PageSize() - TKESDiskPageHeader::Size; }

    /// Says that nobody else writes to the file from now on, so what is read after this need not be read twice.
    void SetSoleWriter() { FIsSoleWriter = true; }
    bool IsSoleWriter() const { return FIsSoleWriter; }

    /// Waits for the header lock, or raises `errorCode`, and brings HeaderState up to date. It is not re-entrant.
    TKESByteLock LockDBHeader(int errorCode);
    const TKESDBHeaderState& HeaderState() const { return FHeaderState; }
    /// The header as it stands, without its lock: a writer may be changing it.
    TKESDBHeaderState ReadHeaderStateUnlocked();
    /// Under the header lock.
    void WriteHeaderState(const TKESDBHeaderState& state);

    /// Waits for the lock of the table list, or raises 20210. It is not re-entrant.
    TKESByteLock LockTables();

    /// Raises 30401 when the counter stays locked. A file that cannot be written gives ids that are likely to differ.
    std::int32_t GetNextObjectID();

    /// Raises 10471 for a negative page number.
    std::int64_t PageOffset(TPageNo pageNo) const;
    /// The whole pages that the file holds, whatever the header says: the bound for sizes read from the file.
    std::int64_t StoredPageCount();
    void SetStoredPageCount(TPageNo count) { FDatabaseFile.SetSize(PageOffset(count)); }

    /// Fills `pages` with the pages from `first` on, or raises 20299. A page that the file does not hold in full comes
    /// back blank.
    void ReadPages(TPageNo first, std::span<const platform::TMutableBytes> pages);
    void ReadPages(TPageNo first, platform::TMutableBytes pages) { ReadPages(first, std::span(&pages, 1)); }
    /// Writes whole pages from `first` on.
    void WritePages(TPageNo first, std::span<const platform::TBytes> pages);

    /// RemovedPageState for a page beyond the end of the file.
    std::int32_t ReadPageState(TPageNo pageNo);
    void WritePageState(TPageNo pageNo, std::int32_t state);

private:
    void ReadPreamble();

    TKESDatabaseFile FDatabaseFile;
    TKESDBHeader FDBHeader;
    TKESCryptoHeader FCryptoHeader;
    TKESDBHeaderState FHeaderState;
    bool FIsSoleWriter = false;
    bool FHeaderStateIsCurrent = false;
    std::int64_t FOffsetToDBHeader;
    std::int64_t FOffsetToLockedBytes = 0;
    std::int64_t FOffsetToLastObjectID = 0;
    std::int64_t FOffsetToFirstPage = 0;
};

/// Makes `page` what stands for a page that was removed or never written: no type, no data, and RemovedPageState.
void MakeBlankPage(platform::TMutableBytes page);

/// Counts one more write in the page's State.
void AdvancePageState(platform::TMutableBytes page);

}  // namespace kes
