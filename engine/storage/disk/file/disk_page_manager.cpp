#include "engine/storage/disk/file/disk_page_manager.hpp"

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>

#include "engine/foundation/exception.hpp"
#include "platform/base/scope.hpp"

namespace kes {
namespace {

using platform::TBytes;
using platform::TFileAccess;
using platform::TFileShare;
using platform::TMutableBytes;

/// The most that one system call moves: enough to make the call's own cost vanish, and still within the processor's
/// cache.
constexpr std::size_t MaxRunSize = 256 * 1024;

/// Those of the pages of that type to which no other of them leads.
std::vector<TKESPage*> FirstPagesOfFiles(std::span<TKESPage* const> pages, TKESPageType type) {
    std::vector<TKESPage*> found;
    std::vector<TPageNo> followers;
    for (TKESPage* page : pages) {
        if (TKESDiskPageHeader::PageType.Get(page->PageBuffer()) != type) continue;
        found.push_back(page);
        followers.push_back(TKESDiskPageHeader::NextPageNo.Get(page->PageBuffer()));
    }
    std::erase_if(found, [&](const TKESPage* page) { return std::ranges::count(followers, page->PageNo()) > 0; });
    return found;
}

[[noreturn]] void RaiseRepairNeeded() {
    throw EKESException(20302, "Database needs repair. Changes to it were not completely written");
}

}  // namespace

TKESDiskPageManager TKESDiskPageManager::CreateAndOpenDatabase(const TKESSessionSettings& settings) {
    if (settings.PageSize < MinPageSize || settings.PageSize > MaxPageSize || settings.PageCountInExtent < 1 ||
        settings.PageCountInExtent > MaxPageCountInExtent) {
        RaiseInvalidFormat();
    }
    const TKESDBHeader header{.PageSize = static_cast<std::uint16_t>(settings.PageSize),
                              .PageCountInExtent = static_cast<std::uint16_t>(settings.PageCountInExtent),
                              .Encrypted = !settings.Password.Password.empty()};
    const TKESCryptoHeader cryptoHeader =
        header.Encrypted ? TKESPageEncryption::MakeCryptoHeader(settings.Password) : TKESCryptoHeader();

    TKESDatabaseFile file = TKESDatabaseFile::CreateAndOpenFile(settings.DatabaseFileName);
    TKESPageFile::WritePreamble(file, header, cryptoHeader);
    return {std::move(file), settings.Password, false};
}

TKESDiskPageManager TKESDiskPageManager::OpenDatabase(const TKESSessionSettings& settings) {
    const bool exclusive = settings.Exclusive && !settings.ReadOnly;
    return {TKESDatabaseFile::OpenFile(settings.DatabaseFileName,
                                       settings.ReadOnly ? TFileAccess::ReadOnly : TFileAccess::ReadWrite,
                                       exclusive ? TFileShare::Exclusive : TFileShare::DenyNone),
            settings.Password, settings.MultiUser && !exclusive};
}

TKESDiskPageManager::TKESDiskPageManager(TKESDatabaseFile file, const TKESPassword& password, bool multiUser)
    : TKESPageManager(TKESPageChanges::PerSession), FFile(std::move(file)), FDatabaseFreeSpaceManager(FFile) {
    SetPageSize(FFile.PageSize(), TKESDiskPageHeader::Size, DefaultCacheCapacity(FFile.PageSize()));
    SetMultiUser(multiUser);
    if (FFile.DBHeader().Encrypted) FEncryption.emplace(FFile.CryptoHeader(), password.Password);

    const TKESByteLock headerLock = FFile.LockDBHeader(20230);
    FSoundness = TKESFileSoundness(FFile.HeaderState().WriteChangesState == TKESDBHeaderState::Written,
                                   FFile.DBHeader().Version < OldestUsableFormatVersion);
    if (!multiUser) FFile.SetSoleWriter();
}

TKESPageHandle TKESDiskPageManager::GetCheckedPage(TSessionID sessionID, TPageNo pageNo, TKESPageType type) {
    FSoundness.CheckRule();
    TKESPageHandle page = GetPage(sessionID, pageNo, type);
    CheckPageType(TKESDiskPageHeader::PageType.Get(page.Header()), type, 20153);
    return page;
}

bool TKESDiskPageManager::IsPageOf(TSessionID sessionID, TPageNo pageNo, TKESPageType type, std::int32_t objectID) {
    FSoundness.CheckRule();
    if (!IsOrdinaryPage(pageNo)) return false;
    std::array<std::byte, TKESDiskPageHeader::Size> stored{};
    const TKESPage* changed = FindChangedPage(sessionID, pageNo);
    if (!changed) FFile.DatabaseFile().ReadBuffer(stored, FFile.PageOffset(pageNo), 20299);
    const TBytes header = changed ? changed->PageBuffer() : stored;
    return TKESDiskPageHeader::State.Get(header) != RemovedPageState &&
           TKESDiskPageHeader::PageType.Get(header) == type && TKESDiskPageHeader::ObjectID.Get(header) == objectID;
}

void TKESDiskPageManager::VisitPages(TSessionID sessionID, std::span<const TPageNo> pageNumbers,
                                     const std::function<void(TBytes page)>& visit) {
    FSoundness.CheckRule();
    while (!pageNumbers.empty()) {
        const TPageNo first = pageNumbers.front();
        std::size_t count = 1;
        if (const TKESPage* changed = FindChangedPage(sessionID, first)) {
            visit(changed->PageBuffer());
        } else {
            const std::size_t limit = std::min(pageNumbers.size(), MaxRunLength());
            while (count < limit && pageNumbers[count] == first + std::int64_t(count) &&
                   !FindChangedPage(sessionID, pageNumbers[count])) {
                ++count;
            }
            const TMutableBytes run = RunBuffer(count);
            ReadRun(first, run);
            for (std::size_t i = 0; i < count; ++i) visit(run.subspan(i * PageSize(), PageSize()));
        }
        pageNumbers = pageNumbers.subspan(count);
    }
}

void TKESDiskPageManager::ReadAhead(TSessionID sessionID, std::span<const TPageNo> pageNumbers, TKESPageType type,
                                    std::int32_t objectID) noexcept {
    FSoundness.CheckRule();
    FPagesReadAhead.clear();
    try {
        for (const TPageNo pageNo : pageNumbers) {
            if (!IsOrdinaryPage(pageNo) || pageNo - std::int64_t{pageNumbers.front()} >= ReadAheadSpan()) break;
            if (std::unique_ptr<TKESPage> page = NewPageToReadAhead(sessionID, pageNo)) {
                FPagesReadAhead.push_back(std::move(page));
            }
        }
        // A single page is read as well when it is asked for.
        if (FPagesReadAhead.size() < 2) return;
        // Adjacent pages come in one read, straight into their buffers. A page between them that is not wanted would
        // cost more to copy than a read of its own.
        for (std::size_t begin = 0, end = 0; begin < FPagesReadAhead.size(); begin = end) {
            const TPageNo first = FPagesReadAhead[begin]->PageNo();
            FReadAheadBuffers.clear();
            for (TPageNo next = first; end < FPagesReadAhead.size() && FPagesReadAhead[end]->PageNo() == next; ++next) {
                FReadAheadBuffers.push_back(FPagesReadAhead[end++]->PageBuffer());
            }
            FFile.ReadPages(first, FReadAheadBuffers);
        }
        for (std::unique_ptr<TKESPage>& page : FPagesReadAhead) {
            try {
                TakeStoredPage(page->PageNo(), page->PageBuffer());
                if (TKESDiskPageHeader::ObjectID.Get(page->PageBuffer()) != objectID) continue;
                FTablePagesCacheManager.NoteCurrent(*page);
                KeepPageReadAhead(std::move(page), type);
            } catch (const EKESException&) {
                // A read by GetPage raises this for the page.
            }
        }
    } catch (const std::exception&) {
        // What was not read ahead is read when it is asked for, and a page that cannot be read fails then.
    }
    FPagesReadAhead.clear();
}

void TKESDiskPageManager::RemovePage(TSessionID sessionID, TPageNo pageNo) {
    FSoundness.CheckRule();
    FDatabaseFreeSpaceManager.CheckPageNoForSystemPages(pageNo);
    TKESPageManager::RemovePage(sessionID, pageNo);
}

void TKESDiskPageManager::ApplyChanges(TSessionID sessionID) {
    CheckChanges(sessionID);
    if (!HasChanges(sessionID)) return;
    CheckPagesReleased(sessionID);
    Commit(sessionID);
    if (!FLeftoverPages.empty()) ReleaseLeftovers();
}

void TKESDiskPageManager::Commit(TSessionID sessionID) {
    const TKESByteLock headerLock = FFile.LockDBHeader(20213);
    const platform::TScopedValue holdsHeaderLock(FHoldsHeaderLock, true);
    // A commit of its own is none of others': the cache has what it writes. After a failure the State kept may be
    // behind the file's, which only costs a look at the pages.
    NoteCommitCount(FFile.HeaderState().State);
    const platform::TScopeExit ownCommit([this] { FLastCommitCount = FFile.HeaderState().State; });
    // Unless the file was marked when it was opened, and its user chose to go on, the mark is that of a writer who died
    // in the middle, and the pages may be anything.
    const std::uint8_t before = FFile.HeaderState().WriteChangesState;
    if (before != TKESDBHeaderState::Written && FSoundness.WasWrittenAtOpen()) {
        FSoundness.NoteWriterDied();
        RaiseRepairNeeded();
    }

    const bool releases = !RemovedPages(sessionID).empty();
    if (releases) FDatabaseFreeSpaceManager.CheckPagesInUse(RemovedPages(sessionID));
    const TRelease release = releases ? NoteRelease(sessionID) : TRelease();
    // What a failure needs is taken before the first write: putting the pages back takes no memory.
    const std::vector<TKESPage*> changed = ChangedPages(sessionID);
    if (FEncryption) RunBuffer(1);
    OpenCommit();
    std::vector<TKESPage*> written;
    try {
        written = WriteChangedPages(sessionID);
        if (!releases) CloseCommit(before);
    } catch (const std::exception&) {
        WriteBackOriginals(sessionID, changed, before);
        throw;
    }
    if (releases) {
        bool isReleased = false;
        try {
            ReleaseRemovedPages(sessionID);
            isReleased = true;
            CloseCommit(before);
        } catch (const std::exception&) {
            if (TakeBackRelease(release, isReleased)) {
                WriteBackOriginals(sessionID, changed, before);
            } else {
                LeaveHalfWritten(sessionID);
            }
            throw;
        }
    }
    KeepChanges(sessionID, written);
}

// A release of the added pages that breaks off leaves them to the next release, which is tried at once: a failure that
// passes then leaks nothing.
void TKESDiskPageManager::CancelChanges(TSessionID sessionID) {
    FSoundness.CheckRule();
    FFailures.erase(sessionID);
    const platform::TScopeExit releaseLeftovers([this] {
        if (!FLeftoverPages.empty()) ReleaseLeftovers();
    });
    TKESPageManager::CancelChanges(sessionID);
}

void TKESDiskPageManager::MarkRepairNeeded(TSessionID sessionID) noexcept {
    FSoundness.CheckRule();
    platform::Quietly([&] {
        const TKESByteLock headerLock = FFile.LockDBHeader(20213);
        OpenCommit();
    });
    LeaveHalfWritten(sessionID);
}

void TKESDiskPageManager::MarkLeftUnfinished() noexcept {
    FSoundness.CheckRule();
    FSoundness.TakeAsMarked();
    platform::Quietly([&] {
        const TKESByteLock headerLock = FFile.LockDBHeader(20213);
        OpenCommit();
    });
}

void TKESDiskPageManager::RaiseFailure(TSessionID sessionID) const {
    if (FSoundness.RefusesChanges() || IsLeftHalfWritten()) RaiseRepairNeeded();
    RaiseIfLeftHalfWritten(sessionID);
    if (const auto failure = FFailures.find(sessionID); failure != FFailures.end()) {
        std::rethrow_exception(failure->second);
    }
}

void TKESDiskPageManager::RaiseIfLeftHalfWritten(TSessionID sessionID) const {
    if (IsLeftHalfWritten() || FSoundness.IsLeftHalfWritten(sessionID)) RaiseRepairNeeded();
}

// In a file that was marked when it was opened nothing can be told from the mark. A live writer's mark means a wait for
// the end of its commit.
std::uint64_t TKESDiskPageManager::CheckOthersCommits() {
    FSoundness.CheckRule();
    if (IsLeftHalfWritten()) RaiseRepairNeeded();
    if (!MultiUser() || FHoldsHeaderLock) return FOthersCommitCount;
    TKESDBHeaderState state = FFile.ReadHeaderStateUnlocked();
    if (state.WriteChangesState != TKESDBHeaderState::Written && FSoundness.WasWrittenAtOpen()) {
        const TKESByteLock headerLock = FFile.LockDBHeader(20236);
        state = FFile.HeaderState();
        if (state.WriteChangesState != TKESDBHeaderState::Written) {
            FSoundness.NoteWriterDied();
            RaiseRepairNeeded();
        }
    }
    NoteCommitCount(state.State);
    return FOthersCommitCount;
}

void TKESDiskPageManager::NoteCommitCount(std::uint32_t state) {
    if (FLastCommitCount == state) return;
    FLastCommitCount = state;
    ++FOthersCommitCount;
}

void TKESDiskPageManager::ForgetSession(TSessionID sessionID) {
    FSoundness.CheckRule();
    FFailures.erase(sessionID);
    FSoundness.ForgetSession(sessionID);
}

std::vector<TPageNo> TKESDiskPageManager::UsedPages() {
    FSoundness.CheckRule();
    const TKESByteLock headerLock = FFile.LockDBHeader(20236);
    return FDatabaseFreeSpaceManager.UsedPages();
}

void TKESDiskPageManager::TruncateDatabase() {
    FSoundness.CheckRule();
    if (FSoundness.RefusesChanges() || IsLeftHalfWritten()) RaiseRepairNeeded();
    const TKESByteLock headerLock = FFile.LockDBHeader(20232);
    FDatabaseFreeSpaceManager.TruncateFile();
}

bool TKESDiskPageManager::ReadStoredPage(TPageNo pageNo, TMutableBytes page) {
    FSoundness.CheckRule();
    std::ranges::fill(page, std::byte{0});
    FFile.ReadPages(pageNo, page);
    const TKESPageType type = TKESDiskPageHeader::PageType.Get(page);
    if (!FEncryption || type == TKESPageType::Unknown || !TKESPageEncryption::IsEnciphered(type)) return true;
    return FEncryption->TryDecrypt(page);
}

void TKESDiskPageManager::RebuildSpaceMaps() {
    FSoundness.CheckRule();
    const TKESByteLock headerLock = FFile.LockDBHeader(20231);
    FDatabaseFreeSpaceManager.RebuildFromPages();
}

// The file would grow, and its maps change, before the commit that refuses.
std::vector<TPageNo> TKESDiskPageManager::InternalAddPages(int count) {
    FSoundness.CheckRule();
    if (FSoundness.RefusesChanges() || IsLeftHalfWritten()) RaiseRepairNeeded();
    const TKESByteLock headerLock = FFile.LockDBHeader(20231);
    return FDatabaseFreeSpaceManager.GetPages(count);
}

// Inside a commit a release that breaks off is taken back with the commit. Outside, the pages stay in use for the next
// release, which takes no memory: a release that breaks off has freed none of them, unless it has left the maps half
// written, and then the file is marked and nothing is released any more.
void TKESDiskPageManager::InternalRemovePages(std::vector<TPageNo>& pageNumbers) {
    if (FHoldsHeaderLock) return ReleasePages(pageNumbers);
    const TKESByteLock headerLock = FFile.LockDBHeader(20232);
    if (pageNumbers.empty()) {
        pageNumbers.swap(FLeftoverPages);
    } else {
        pageNumbers.insert(pageNumbers.end(), FLeftoverPages.begin(), FLeftoverPages.end());
        FLeftoverPages.clear();
    }
    try {
        ReleasePages(pageNumbers);
    } catch (const std::exception&) {
        if (!FDatabaseFreeSpaceManager.IsLeftHalfWritten()) FLeftoverPages.swap(pageNumbers);
        pageNumbers.clear();
        throw;
    }
}

void TKESDiskPageManager::ReleasePages(std::vector<TPageNo>& pageNumbers) {
    FDatabaseFreeSpaceManager.CheckPagesInUse(pageNumbers);
    // What a damaged file lacks reads as removed already, and writing there could make the file of any length.
    const std::int64_t storedCount = FFile.StoredPageCount();
    for (const TPageNo pageNo : pageNumbers) {
        if (pageNo < storedCount) FFile.WritePageState(pageNo, RemovedPageState);
    }
    // The caller decides what becomes of pages whose release breaks off.
    FDatabaseFreeSpaceManager.FreePages(pageNumbers);
}

void TKESDiskPageManager::InternalReadPage(TKESPage& page) {
    FDatabaseFreeSpaceManager.CheckPageNoForSystemPages(page.PageNo());
    ReadRun(page.PageNo(), page.PageBuffer());
    FTablePagesCacheManager.NoteCurrent(page);
}

// The first page of a table's definitions, and after it that of the table list, is written when all that it leads to
// is in the file. So a change of structure that is cut short has either happened or not, and spoils no other table.
void TKESDiskPageManager::InternalWritePages(std::span<TKESPage* const> pages) {
    std::vector<TKESPage*> last = FirstPagesOfFiles(pages, TKESPageType::TableMetaData);
    std::ranges::copy(FirstPagesOfFiles(pages, TKESPageType::TableList), std::back_inserter(last));
    if (last.empty()) return WriteInRuns(pages);

    std::vector<TKESPage*> others(pages.begin(), pages.end());
    for (TKESPage* page : last) std::erase(others, page);
    WriteInRuns(others);
    WriteInRuns(last);
}

void TKESDiskPageManager::WriteInRuns(std::span<TKESPage* const> pages) {
    while (!pages.empty()) {
        const std::size_t limit = std::min(pages.size(), MaxRunLength());
        std::size_t count = 1;
        while (count < limit && pages[count]->PageNo() == pages[count - 1]->PageNo() + 1) ++count;
        WriteRun(pages.first(count));
        pages = pages.subspan(count);
    }
}

bool TKESDiskPageManager::IsCachedPageCurrent(TKESPage& page) {
    if (FTablePagesCacheManager.IsTrusted(page)) return true;
    if (FFile.ReadPageState(page.PageNo()) != TKESDiskPageHeader::State.Get(page.PageBuffer())) return false;
    FTablePagesCacheManager.NoteCurrent(page);
    return true;
}

// The page is the session's until its commit writes it, and from then on it is what the file holds.
void TKESDiskPageManager::PageCreated(TKESPage& page) {
    FTablePagesCacheManager.NoteCurrent(page);
}

void TKESDiskPageManager::ReadRun(TPageNo first, TMutableBytes pages) {
    FFile.ReadPages(first, pages);
    for (int i = 0; i < std::ssize(pages) / PageSize(); ++i)
        TakeStoredPage(first + i, pages.subspan(i * PageSize(), PageSize()));
}

void TKESDiskPageManager::TakeStoredPage(TPageNo pageNo, TMutableBytes page) {
    const TKESPageType type = TKESDiskPageHeader::PageType.Get(page);
    // An old record id may lead to a page that is free or was never written. That is no damage, whatever it holds.
    if (type == TKESPageType::Unknown || TKESDiskPageHeader::State.Get(page) == RemovedPageState) {
        MakeBlankPage(page);
    } else if (FEncryption && TKESPageEncryption::IsEnciphered(type)) {
        FEncryption->Decrypt(pageNo, page);
    }
}

void TKESDiskPageManager::WriteRun(std::span<TKESPage* const> pages) {
    const TMutableBytes scratch = RunBuffer(FEncryption ? pages.size() : 0);
    FRunPieces.clear();
    for (TKESPage* page : pages) {
        TMutableBytes bytes = page->PageBuffer();
        AdvancePageState(bytes);
        if (FEncryption && TKESPageEncryption::IsEnciphered(TKESDiskPageHeader::PageType.Get(bytes))) {
            bytes = scratch.subspan(FRunPieces.size() * PageSize(), PageSize());
            FEncryption->Encrypt(page->PageBuffer(), bytes);
        }
        FRunPieces.push_back(bytes);
    }
    FFile.WritePages(pages.front()->PageNo(), FRunPieces);
}

void TKESDiskPageManager::OpenCommit() {
    TKESDBHeaderState state = FFile.HeaderState();
    state.WriteChangesState = TKESDBHeaderState::Writing;
    FFile.WriteHeaderState(state);
}

/// Puts the mark back as it was before the commit, with a new State, which tells those who cache the file's pages that
/// they may have changed.
void TKESDiskPageManager::CloseCommit(std::uint8_t writeChangesState) {
    TKESDBHeaderState state = FFile.HeaderState();
    ++state.State;
    state.WriteChangesState = writeChangesState;
    FFile.WriteHeaderState(state);
}

/// After a failed write of the session's pages: puts back what they held, which is all that the commit has changed, and
/// then the header's mark as it was.
void TKESDiskPageManager::WriteBackOriginals(TSessionID sessionID, std::span<TKESPage* const> changed,
                                             std::uint8_t writeChangesState) noexcept {
    try {
        for (const TKESPage* page : changed) {
            TBytes original = page->Original();
            if (original.empty()) continue;
            if (FEncryption && TKESPageEncryption::IsEnciphered(TKESDiskPageHeader::PageType.Get(original))) {
                const TMutableBytes stored = RunBuffer(1);
                FEncryption->Encrypt(original, stored);
                original = stored;
            }
            FFile.WritePages(page->PageNo(), {&original, 1});
        }
        CloseCommit(writeChangesState);
    } catch (const std::exception&) {
        LeaveHalfWritten(sessionID);
    }
}

/// What the release of the session's removed pages changes in the file, as it was before.
TKESDiskPageManager::TRelease TKESDiskPageManager::NoteRelease(TSessionID sessionID) {
    TRelease release{.PageNumbers = RemovedPages(sessionID),
                     .HeaderState = FFile.HeaderState(),
                     .StoredPageCount = FFile.StoredPageCount()};
    for (const TPageNo pageNo : release.PageNumbers) {
        const TKESPage* changed = FindChangedPage(sessionID, pageNo);
        const TKESPage* cached = FFile.IsSoleWriter() ? FindCachedPage(pageNo) : nullptr;
        if (pageNo >= release.StoredPageCount) {
            release.PageStates.push_back(RemovedPageState);
        } else if (changed && !changed->Original().empty()) {
            release.PageStates.push_back(TKESDiskPageHeader::State.Get(changed->Original()));
        } else if (cached) {
            release.PageStates.push_back(TKESDiskPageHeader::State.Get(cached->PageBuffer()));
        } else {
            release.PageStates.push_back(FFile.ReadPageState(pageNo));
        }
    }
    return release;
}

/// Whether the pages and the maps are as they were before the release. They are not when the file has been cut short,
/// since that took pages that the file refers to again. A release that broke off has left the maps as they were, and
/// then this takes no memory.
bool TKESDiskPageManager::TakeBackRelease(const TRelease& release, bool isReleased) noexcept {
    try {
        if (FDatabaseFreeSpaceManager.IsLeftHalfWritten()) return false;
        if (FFile.StoredPageCount() < release.StoredPageCount) return false;
        for (std::size_t i = 0; i < release.PageNumbers.size(); ++i) {
            if (release.PageNumbers[i] < release.StoredPageCount) {
                FFile.WritePageState(release.PageNumbers[i], release.PageStates[i]);
            }
        }
        if (isReleased) FDatabaseFreeSpaceManager.ReclaimPages(release.PageNumbers, release.HeaderState);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

/// The file stays marked. What the session has added may be referred to by now, so it must never be released. Without
/// the memory to name the session, all of them are stopped, as the mark in the file stops everybody's next commit.
void TKESDiskPageManager::LeaveHalfWritten(TSessionID sessionID) noexcept {
    FSoundness.LeaveHalfWritten(sessionID);
    ForgetAddedPages(sessionID);
}

void TKESDiskPageManager::ReleaseLeftovers() noexcept {
    std::vector<TPageNo> none;
    platform::Quietly([&] { InternalRemovePages(none); });
}

std::size_t TKESDiskPageManager::MaxRunLength() const {
    return MaxRunSize / PageSize();
}

TMutableBytes TKESDiskPageManager::RunBuffer(std::size_t pageCount) {
    const std::size_t size = pageCount * PageSize();
    if (FRunBuffer.size() < size) FRunBuffer.resize(size);
    return TMutableBytes(FRunBuffer).first(size);
}

}  // namespace kes
