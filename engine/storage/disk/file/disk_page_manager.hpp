#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/foundation/session.hpp"
#include "engine/storage/disk/file/file_soundness.hpp"
#include "engine/storage/disk/file/free_space_manager.hpp"
#include "engine/storage/disk/file/page_encryption.hpp"
#include "engine/storage/disk/file/page_file.hpp"
#include "engine/storage/disk/file/table_pages_cache_manager.hpp"
#include "engine/storage/pages/page_manager.hpp"

namespace kes {

/// The page store of a database file: the page cache on top of the file, its free-space maps and its cipher.
///
/// A commit is bracketed by two writes of the file header, so that one that was cut short shows at the next open, and
/// to those who had the file open before, at their next read or change. A file that needs repair takes no change but
/// the repair's. A commit whose write fails writes back what the pages
/// held and the release of the pages it removed, and leaves the file as it was. Only when that fails too, or when the
/// release has cut pages off the end of the file, does the mark stay, until the database is repaired, and the session
/// is stopped.
class TKESDiskPageManager final : public TKESPageManager {
public:
    /// A new file without pages, open exclusively. Raises 20237, before anything is touched, for a page size or an
    /// extent size that the format cannot hold.
    static TKESDiskPageManager CreateAndOpenDatabase(const TKESSessionSettings& settings);
    /// Opens the file in just the mode that ReadOnly, Exclusive and MultiUser ask for. Without MultiUser the caller has
    /// to keep other writers out, or else to call RefuseWrites.
    static TKESDiskPageManager OpenDatabase(const TKESSessionSettings& settings);

    TKESPageFile& PageFile() { return FFile; }
    const TKESPageFile& PageFile() const { return FFile; }
    TKESDiskTablePagesCacheManager& TablePagesCacheManager() { return FTablePagesCacheManager; }
    /// The file was found with an interrupted commit, or is of an old format.
    bool RepairNeeded() const { return FSoundness.RepairNeeded(); }
    /// For a file that is whole, but holds work that its writer left between two commits: it is marked, as far as it
    /// can be written, and taken as if it had been found marked.
    void MarkLeftUnfinished() noexcept;

    /// Not negative, and neither a PFS nor an EAM page.
    bool IsOrdinaryPage(TPageNo pageNo) const {
        return pageNo >= 0 && !FDatabaseFreeSpaceManager.Geometry().IsSystemPage(pageNo);
    }
    /// An ordinary page inside the file. A repair writes a page anew without reading it only when its number, which
    /// comes from a file that may be damaged, passes this: never over a map page, nor far beyond the end.
    bool IsPageOfFile(TPageNo pageNo) { return IsOrdinaryPage(pageNo) && pageNo < FFile.StoredPageCount(); }
    /// GetPage, but raises 20153 for a cached page of another type too. For numbers that come from the file.
    TKESPageHandle GetCheckedPage(TSessionID sessionID, TPageNo pageNo, TKESPageType type);
    /// Whether the page's header, which is all that is read, has that type and ObjectID. To be asked before a number
    /// from the file is freed unread: if the number is damaged, the page is somebody else's.
    bool IsPageOf(TSessionID sessionID, TPageNo pageNo, TKESPageType type, std::int32_t objectID = -1);
    /// Shows `visit` each of the pages, header and all, as the session sees it. They are read in runs and around the
    /// cache.
    void VisitPages(TSessionID sessionID, std::span<const TPageNo> pageNumbers,
                    const std::function<void(platform::TBytes page)>& visit);

    /// Reads into the cache, in one call, those of the pages that GetPage would read, in ascending order and less than
    /// ReadAheadSpan after the first; the pages between them are read too, and left. Of them, only the pages that pass
    /// the checks of a read by GetPage with that type, and have that ObjectID, enter the cache; GetPage reads the
    /// others itself, and raises what it finds then. Raises nothing.
    void ReadAhead(TSessionID sessionID, std::span<const TPageNo> pageNumbers, TKESPageType type,
                   std::int32_t objectID) noexcept;
    /// A run's length, and a small share of the cache.
    std::int64_t ReadAheadSpan() const { return static_cast<std::int64_t>(std::min(MaxRunLength(), ReadAheadLimit())); }

    /// Raises 30434 for a PFS or EAM page.
    void RemovePage(TSessionID sessionID, TPageNo pageNo) override;
    /// Raises 20213 when the header stays locked, and 20302, with nothing written, when the file needs repair: a commit
    /// has been cut short since the file was opened, or it was found so and is not being repaired. A failure leaves the
    /// file as it was or, failing that, stops the session.
    void ApplyChanges(TSessionID sessionID) override;
    void CancelChanges(TSessionID sessionID) override;

    /// The session's changes are half done: until they are cancelled, CheckChanges and ApplyChanges raise `failure`.
    void FailChanges(TSessionID sessionID, const std::exception_ptr& failure) { FFailures.emplace(sessionID, failure); }
    /// Raises what keeps the session from changing the file, as far as it is known without a look at the file: 20302
    /// for a file that needs repair, until the repair.
    void CheckChanges(TSessionID sessionID) const {
        FSoundness.CheckRule();
        if (!FFailures.empty() || FSoundness.StopsAnySession() || FSoundness.RefusesChanges() || IsLeftHalfWritten()) {
            RaiseFailure(sessionID);
        }
    }
    /// Raises 20302 once what the session would see may be half written: it has left the file so itself, or another
    /// process has, as CheckOthersCommits found.
    void CheckSound(TSessionID sessionID) const {
        FSoundness.CheckRule();
        if (FSoundness.StopsAnySession() || IsLeftHalfWritten()) RaiseIfLeftHalfWritten(sessionID);
    }
    /// With others at the file, to be asked under a lock that keeps them from changing a table, before the table is
    /// asked whether they have. Reads the file's header, and raises 20302 when one of them has died inside a commit: a
    /// mark under a header lock that is free. Otherwise answers a number that stays the same for as long as none of
    /// them commits, so that a table that was current when it was last answered still is.
    std::uint64_t CheckOthersCommits();
    /// A file that was found marked takes changes only while it is being repaired.
    void SetRepairing(bool repairing) {
        FSoundness.CheckRule();
        FSoundness.SetRepairing(repairing);
    }
    /// Marks the file as a commit cut short does, as far as it can be written, and stops the session as CheckSound
    /// says.
    void MarkRepairNeeded(TSessionID sessionID) noexcept;
    /// The session is gone, and its id may be given to another.
    void ForgetSession(TSessionID sessionID);

    /// The pages that are allocated, by ascending number.
    std::vector<TPageNo> UsedPages();
    /// Cuts the unused pages off the end of the file. Raises 20302 for a file that needs repair.
    void TruncateDatabase();
    /// For a repair: makes the free-space maps anew from what the pages say of themselves.
    void RebuildSpaceMaps();
    /// For a repair: the page as the file holds it, deciphered also where its CRC says that it is not what was written.
    /// Answers whether it is whole. A page beyond the end of the file reads as zeros.
    bool ReadStoredPage(TPageNo pageNo, platform::TMutableBytes page);

protected:
    std::vector<TPageNo> InternalAddPages(int count) override;
    void InternalRemovePages(std::vector<TPageNo>& pageNumbers) override;
    void InternalReadPage(TKESPage& page) override;
    void InternalWritePages(std::span<TKESPage* const> pages) override;
    bool IsCachedPageCurrent(TKESPage& page) override;
    void PageCreated(TKESPage& page) override;

private:
    struct TRelease {
        std::vector<TPageNo> PageNumbers;
        /// The stored State of each page.
        std::vector<std::int32_t> PageStates;
        TKESDBHeaderState HeaderState;
        std::int64_t StoredPageCount = 0;
    };

    TKESDiskPageManager(TKESDatabaseFile file, const TKESPassword& password, bool multiUser);

    /// A writer of another process, or a failed write of the free-space maps of this one, has left the file half
    /// written, which stops all sessions.
    bool IsLeftHalfWritten() const { return FSoundness.WriterDied() || FDatabaseFreeSpaceManager.IsLeftHalfWritten(); }
    /// Raise what CheckChanges and CheckSound find, if anything.
    void RaiseFailure(TSessionID sessionID) const;
    void RaiseIfLeftHalfWritten(TSessionID sessionID) const;
    /// Counts a commit of others when the header's State is not the last that this object has seen.
    void NoteCommitCount(std::uint32_t state);
    void Commit(TSessionID sessionID);
    void ReleasePages(std::vector<TPageNo>& pageNumbers);
    void OpenCommit();
    void CloseCommit(std::uint8_t writeChangesState);
    /// `changed` are the session's ChangedPages, as they were before the commit began to write.
    void WriteBackOriginals(TSessionID sessionID, std::span<TKESPage* const> changed,
                            std::uint8_t writeChangesState) noexcept;
    TRelease NoteRelease(TSessionID sessionID);
    /// `isReleased`: the release of the pages is in the maps, and what failed came after it.
    bool TakeBackRelease(const TRelease& release, bool isReleased) noexcept;
    void LeaveHalfWritten(TSessionID sessionID) noexcept;
    void ReleaseLeftovers() noexcept;

    void ReadRun(TPageNo first, platform::TMutableBytes pages);
    /// What every read makes of a page as the file holds it: one that is free or was never written is blank, and one
    /// that is enciphered is deciphered. Raises 30446 for one whose CRC shows it to be damaged.
    void TakeStoredPage(TPageNo pageNo, platform::TMutableBytes page);
    void WriteInRuns(std::span<TKESPage* const> pages);
    void WriteRun(std::span<TKESPage* const> pages);
    std::size_t MaxRunLength() const;
    platform::TMutableBytes RunBuffer(std::size_t pageCount);

    TKESPageFile FFile;
    TKESDatabaseFreeSpaceManager FDatabaseFreeSpaceManager;
    std::optional<TKESPageEncryption> FEncryption;
    TKESDiskTablePagesCacheManager FTablePagesCacheManager;
    /// Found as the constructor reads the header.
    TKESFileSoundness FSoundness{true, false};
    std::optional<std::uint32_t> FLastCommitCount;
    std::uint64_t FOthersCommitCount = 0;
    bool FHoldsHeaderLock = false;
    std::map<TSessionID, std::exception_ptr> FFailures;
    /// Pages that a release which broke off has left in use, and that nothing refers to. The next release takes them.
    std::vector<TPageNo> FLeftoverPages;
    platform::TByteVector FRunBuffer;
    std::vector<platform::TBytes> FRunPieces;
    std::vector<std::unique_ptr<TKESPage>> FPagesReadAhead;
    std::vector<platform::TMutableBytes> FReadAheadBuffers;
};

}  // namespace kes
