#include "engine/storage/disk/file/free_space_manager.hpp"

#include <algorithm>
#include <functional>

#include "engine/foundation/exception.hpp"
#include "platform/base/scope.hpp"

namespace kes {
namespace {

constexpr TPageNo FirstPagesStep = 6;
/// The most that one read moves when pages are checked or surveyed.
constexpr std::size_t MaxRunSize = 256 * 1024;

/// What an allocation raises for maps or header counts that cannot be true: 20237 for the counts, then a map page that
/// is none (30423, 30424, 30428, 30432), and a free page that the map calls used (30425).
constexpr int DamageCodes[] = {20237, 30423, 30424, 30425, 30428, 30432};

/// The first multiple of `step` that is not below `value`.
std::int64_t RoundUp(std::int64_t value, std::int64_t step) {
    return (value + step - 1) / step * step;
}

}  // namespace

TKESDatabaseFreeSpaceManager::TKESDatabaseFreeSpaceManager(TKESPageFile& file)
    : LFile(file), FGeometry(file.PageDataSize(), file.DBHeader().PageCountInExtent), FMaps(file) {}

void TKESDatabaseFreeSpaceManager::CheckPageNoForSystemPages(TPageNo pageNo) const {
    if (pageNo >= 0 && FGeometry.IsSystemPage(pageNo)) {
        throw EKESException(30434, "Cannot delete PFS or EAM page. PageNo=%d", pageNo);
    }
}

void TKESDatabaseFreeSpaceManager::CheckPageIsAddressable(TPageNo pageNo) const {
    const TPageNo total = LFile.HeaderState().TotalPageCount;
    if (pageNo < 0 || pageNo >= total) {
        throw EKESException(30430, "Page: %d cannot be addressed. TotalPageCount=%d", pageNo, total);
    }
}

// Every write gives a page its whole header, so one whose header is all zero was never written: the data need not be
// looked at.
bool IsFreeInFile(platform::TBytes page) {
    const platform::TBytes header = page.first(TKESDiskPageHeader::Size);
    return TKESDiskPageHeader::State.Get(header) == RemovedPageState ||
           std::ranges::all_of(header, [](std::byte b) { return b == std::byte{0}; });
}

// What an allocation or a release has changed lives in memory only until it is saved, and is forgotten with the maps.
void TKESDatabaseFreeSpaceManager::MarkDamaged() noexcept {
    FMaps.Forget();
    FMapsAreCurrent = false;
    MarkFileDamaged(LFile);
}

// An allocation that damage to the maps or to the header's counts refuses marks the file, so that the next open offers
// the repair, which makes the maps anew.
std::vector<TPageNo> TKESDatabaseFreeSpaceManager::GetPages(int count) {
    const auto take = [&] {
        Reload();
        const TPageNo lastUsedPageNo = FState.LastUsedPageNo;
        std::vector<TPageNo> pageNumbers(count);
        std::ranges::generate(pageNumbers, [&] { return GetPage(); });
        // The maps are neither enciphered nor checked, so a damaged one would hand out pages that others hold. The
        // header knows the last page in use, and the pages behind it are checked by nobody: reading them would cost a
        // large BLOB twice its writing.
        const auto firstBeyond =
            std::ranges::find_if(pageNumbers, [&](TPageNo pageNo) { return pageNo > lastUsedPageNo; });
        CheckPagesAreFree(std::span(pageNumbers.begin(), firstBeyond));
        SaveAllocation();
        return pageNumbers;
    };
    try {
        return take();
    } catch (const EKESException& error) {
        if (std::ranges::find(DamageCodes, error.NativeError()) != std::end(DamageCodes)) MarkDamaged();
        throw;
    }
}

void TKESDatabaseFreeSpaceManager::CheckPagesInUse(std::span<const TPageNo> pageNumbers) {
    for (const TPageNo pageNo : pageNumbers) CheckPageIsAddressable(pageNo);
    Reload();
    for (const TPageNo pageNo : pageNumbers) {
        if (!GetPageUsageFromPFS(pageNo)) throw EKESException(30427, "Page: %d already free", pageNo);
    }
    FMapsAreCurrent = LFile.IsSoleWriter();
}

void TKESDatabaseFreeSpaceManager::FreePages(std::vector<TPageNo>& pageNumbers) {
    Reload();
    std::vector<TPageNo> freedHere(pageNumbers.begin(), pageNumbers.end());
    std::ranges::sort(freedHere);
    FState.LastUsedPageNo = LastUsedPage(FState.TotalPageCount - 1, freedHere);
    for (const TPageNo pageNo : pageNumbers) {
        CheckPageIsAddressable(pageNo);
        SetPageUsage(pageNo, false);
        if (pageNo == FState.LastUsedPageNo) FState.LastUsedPageNo = LastUsedPage(pageNo, freedHere);
        const TPageNo freeTail = FState.TotalPageCount - FState.LastUsedPageNo - 1;
        if (freeTail >= PagesStep()) Shrink(FState.TotalPageCount - freeTail / PagesStep() * PagesStep());
    }
    SaveRelease();
    pageNumbers.clear();
}

void TKESDatabaseFreeSpaceManager::ReclaimPages(std::span<const TPageNo> pageNumbers, const TKESDBHeaderState& before) {
    Reload();
    FState.TotalPageCount = before.TotalPageCount;
    FState.LastUsedPageNo = before.LastUsedPageNo;
    for (const TPageNo pageNo : pageNumbers) {
        if (!GetPageUsageFromPFS(pageNo)) SetPageUsage(pageNo, true);
    }
    SaveAllocation();
}

std::vector<TPageNo> TKESDatabaseFreeSpaceManager::UsedPages() {
    // Unlike the other operations this one serves a damaged file too, as far as its pages go.
    FMaps.Forget();
    FState.TotalPageCount = static_cast<TPageNo>(LFile.StoredPageCount());
    std::vector<TPageNo> pageNumbers;
    for (TPageNo pageNo = 0; pageNo < FState.TotalPageCount; ++pageNo) {
        if (!FGeometry.IsSystemPage(pageNo) && GetPageUsageFromPFS(pageNo)) pageNumbers.push_back(pageNo);
    }
    return pageNumbers;
}

void TKESDatabaseFreeSpaceManager::TruncateFile() {
    Reload();
    FState.LastUsedPageNo = LastUsedPage(FState.TotalPageCount - 1, {});
    Shrink(FState.LastUsedPageNo + 1);
    SaveRelease();
}

void TKESDatabaseFreeSpaceManager::RebuildFromPages() {
    FMaps.Forget();
    FMapsAreCurrent = false;
    FIsLeftHalfWritten = false;
    FState = LFile.HeaderState();
    FState.TotalPageCount = static_cast<TPageNo>(LFile.StoredPageCount());
    while (FState.TotalPageCount > 0 && FGeometry.IsSystemPage(FState.TotalPageCount - 1)) ++FState.TotalPageCount;
    FState.LastUsedPageNo = InvalidPageNo;

    const TPageNo total = FState.TotalPageCount;
    for (std::int64_t map = 0; map < total; map += FGeometry.PagesPerPFS()) FMaps.CreatePage(map, TKESPageType::PFS);
    for (std::int64_t group = 0; group < total; group += FGeometry.PagesPerEAM()) {
        const std::int64_t map = FGeometry.EAMPageOf(group);
        FMaps.CreatePage(map, TKESPageType::EAM);
        FMaps.Page(FGeometry.PFSPageOf(map), TKESPageType::PFS, 30424).SetEntry(map % FGeometry.PagesPerPFS(), 1);
    }
    for (TPageNo first = 0; first < total;) {
        const auto count = static_cast<TPageNo>(std::min<std::int64_t>(MaxRunLength(), total - first));
        const platform::TBytes run = ReadRun(first, count);
        for (TPageNo pageNo = first; pageNo < first + count; ++pageNo) {
            const platform::TBytes page = run.subspan(std::size_t(pageNo - first) * LFile.PageSize(), LFile.PageSize());
            if (FGeometry.IsSystemPage(pageNo) || IsFreeInFile(page)) continue;
            const std::int64_t map = FGeometry.PFSPageOf(pageNo);
            FMaps.Page(map, TKESPageType::PFS, 30424).SetEntry(pageNo - map, 1);
            FState.LastUsedPageNo = pageNo;
        }
        first += count;
    }
    for (std::int64_t extent = 0; extent < total; extent += FGeometry.PageCountInExtent()) UpdateExtentState(extent);

    if (total > LFile.StoredPageCount()) LFile.SetStoredPageCount(total);
    FMaps.WriteChanged(TKESPageType::PFS);
    FMaps.WriteChanged(TKESPageType::EAM);
    LFile.WriteHeaderState(FState);
    FMaps.KeepWritten();
    FMaps.Forget();
}

void TKESDatabaseFreeSpaceManager::Reload() {
    if (!FMapsAreCurrent) FMaps.Forget();
    FMapsAreCurrent = false;
    FState = LFile.HeaderState();
    if (FState.LastUsedPageNo < InvalidPageNo || FState.LastUsedPageNo >= FState.TotalPageCount) RaiseInvalidFormat();
}

void TKESDatabaseFreeSpaceManager::SaveAllocation() {
    FMaps.ReserveWrites();
    const TKESDBHeaderState before = LFile.HeaderState();
    const std::int64_t storedPageCount = LFile.StoredPageCount();
    try {
        if (FState.TotalPageCount > before.TotalPageCount) {
            LFile.SetStoredPageCount(FState.TotalPageCount);
            FMaps.WriteChanged(TKESPageType::PFS, before.TotalPageCount);
            FMaps.WriteChanged(TKESPageType::EAM, before.TotalPageCount);
        }
        if (FState != before) LFile.WriteHeaderState(FState);
        // An extent that wrongly counts as full costs a few pages; one that wrongly has room would hide all later
        // extents.
        FMaps.WriteChanged(TKESPageType::EAM);
        FMaps.WriteChanged(TKESPageType::PFS);
    } catch (const std::exception&) {
        WriteBack(before, storedPageCount, true);
        throw;
    }
    FMaps.KeepWritten();
    FMapsAreCurrent = LFile.IsSoleWriter();
}

void TKESDatabaseFreeSpaceManager::SaveRelease() {
    FMaps.ReserveWrites();
    const TKESDBHeaderState before = LFile.HeaderState();
    const std::int64_t storedPageCount = LFile.StoredPageCount();
    try {
        FMaps.WriteChanged(TKESPageType::PFS);
        FMaps.WriteChanged(TKESPageType::EAM);
        if (FState != before) LFile.WriteHeaderState(FState);
        if (FState.TotalPageCount < before.TotalPageCount) LFile.SetStoredPageCount(FState.TotalPageCount);
    } catch (const std::exception&) {
        WriteBack(before, storedPageCount, false);
        throw;
    }
    FMaps.KeepWritten();
    FMapsAreCurrent = LFile.IsSoleWriter();
}

// In the reverse order of the writes, so that a kill in the middle still only leaks pages: an allocation wrote the
// header before the maps, and a release the maps before the header.
void TKESDatabaseFreeSpaceManager::WriteBack(const TKESDBHeaderState& before, std::int64_t storedPageCount,
                                             bool mapsFirst) noexcept {
    FMapsAreCurrent = false;
    // Whatever failed has changed nothing.
    if (LFile.DatabaseFile().IsReadOnly()) return FMaps.WriteBack(0);
    try {
        if (mapsFirst) FMaps.WriteBack(before.TotalPageCount);
        if (!mapsFirst && LFile.StoredPageCount() != storedPageCount) LFile.SetStoredPageCount(storedPageCount);
        LFile.WriteHeaderState(before);
        if (!mapsFirst) FMaps.WriteBack(before.TotalPageCount);
        if (mapsFirst && LFile.StoredPageCount() != storedPageCount) LFile.SetStoredPageCount(storedPageCount);
    } catch (const std::exception&) {
        FMaps.Forget();
        FIsLeftHalfWritten = true;
        TKESDBHeaderState marked = before;
        marked.WriteChangesState = TKESDBHeaderState::Writing;
        platform::Quietly([&] { LFile.WriteHeaderState(marked); });
    }
}

TPageNo TKESDatabaseFreeSpaceManager::PagesStep() const {
    if (FState.TotalPageCount == 0) return FirstPagesStep;
    return std::max(FState.TotalPageCount / 10, FGeometry.PageCountInExtent());
}

bool TKESDatabaseFreeSpaceManager::GetPageUsageFromPFS(std::int64_t pageNo) {
    const std::int64_t map = FGeometry.PFSPageOf(pageNo);
    return map < FState.TotalPageCount && FMaps.Page(map, TKESPageType::PFS, 30432).Entry(pageNo - map) != 0;
}

void TKESDatabaseFreeSpaceManager::SetPageUsage(TPageNo pageNo, bool used) {
    const std::int64_t mapNo = FGeometry.PFSPageOf(pageNo);
    TKESMapPage& map = FMaps.Page(mapNo, TKESPageType::PFS, 30424);
    const bool wasUsed = map.Entry(pageNo - mapNo) != 0;
    if (used && wasUsed) throw EKESException(30425, "Page: %d already used", pageNo);
    if (!used && !wasUsed) throw EKESException(30427, "Page: %d already free", pageNo);
    map.SetEntry(pageNo - mapNo, used ? 1 : 0);
    UpdateExtentState(pageNo);
}

void TKESDatabaseFreeSpaceManager::UpdateExtentState(std::int64_t pageNo) {
    const int extentSize = FGeometry.PageCountInExtent();
    const std::int64_t first = pageNo - pageNo % extentSize;
    // Extents fill from the front, so a free page is soonest met from the back.
    std::int64_t last = first + extentSize - 1;
    while (last >= first && GetPageUsageFromPFS(last)) --last;
    FMaps.Page(FGeometry.EAMPageOf(pageNo), TKESPageType::EAM, 30428)
        .SetEntry((first - FGeometry.EAMGroupStartOf(pageNo)) / extentSize,
                  last < first ? ExtentIsFull : ExtentHasRoom);
}

TPageNo TKESDatabaseFreeSpaceManager::GetPage() {
    TPageNo pageNo = FindFreePage().value_or(FState.LastUsedPageNo + 1);
    while (FGeometry.IsSystemPage(pageNo)) ++pageNo;
    if (pageNo >= FState.TotalPageCount) ExtendBeyond(pageNo);
    SetPageUsage(pageNo, true);
    FState.LastUsedPageNo = std::max(FState.LastUsedPageNo, pageNo);
    return pageNo;
}

std::optional<TPageNo> TKESDatabaseFreeSpaceManager::FindFreePage() {
    if (FState.LastUsedPageNo == InvalidPageNo) return std::nullopt;
    const std::int64_t lastGroup = FGeometry.EAMGroupStartOf(FState.TotalPageCount - 1);
    auto pageNo = FindFreePageInGroup(lastGroup);
    for (std::int64_t group = 0; !pageNo && group < lastGroup; group += FGeometry.PagesPerEAM()) {
        pageNo = FindFreePageInGroup(group);
    }
    return pageNo;
}

// The page need not lie in the extent that led to it: it is the first free one of that extent's PFS page. Page numbers
// are the order of a table's rows, so this choice must not change.
std::optional<TPageNo> TKESDatabaseFreeSpaceManager::FindFreePageInGroup(std::int64_t groupStart) {
    const auto extent = FMaps.Page(FGeometry.EAMPageOf(groupStart), TKESPageType::EAM, 30423).FindOpenEntry();
    if (!extent) return std::nullopt;
    const std::int64_t first = groupStart + *extent * FGeometry.PageCountInExtent();
    const std::int64_t end = std::min<std::int64_t>(first + FGeometry.PageCountInExtent(), FState.TotalPageCount);
    for (std::int64_t mapNo = FGeometry.PFSPageOf(first); mapNo < end; mapNo += FGeometry.PagesPerPFS()) {
        TKESMapPage& map = FMaps.Page(mapNo, TKESPageType::PFS, 30423);
        while (const auto entry = map.FindOpenEntry()) {
            const std::int64_t pageNo = mapNo + *entry;
            if (pageNo >= FState.TotalPageCount) return std::nullopt;
            if (!FGeometry.IsSystemPage(pageNo)) return static_cast<TPageNo>(pageNo);
            // A kill came between the making of an EAM page and the setting of its bit.
            map.SetEntry(*entry, 1);
        }
    }
    return std::nullopt;
}

void TKESDatabaseFreeSpaceManager::ExtendBeyond(TPageNo pageNo) {
    // A file that has lost its tail may grow, so that it can be repaired; a wild count in the header would fill the
    // disk.
    const TPageNo oldCount = FState.TotalPageCount;
    if (oldCount == LFile.HeaderState().TotalPageCount && oldCount > 2 * LFile.StoredPageCount()) RaiseInvalidFormat();

    TPageNo newCount = std::max(oldCount + PagesStep(), pageNo + 1);
    while (FGeometry.IsSystemPage(newCount - 1)) ++newCount;
    FState.TotalPageCount = newCount;

    const std::int64_t pfsStep = FGeometry.PagesPerPFS();
    const std::int64_t eamStep = FGeometry.PagesPerEAM();
    for (std::int64_t map = RoundUp(oldCount, pfsStep); map < newCount; map += pfsStep) {
        FMaps.CreatePage(map, TKESPageType::PFS);
    }
    for (std::int64_t group = RoundUp(oldCount, eamStep); group < newCount; group += eamStep) {
        const std::int64_t map = FGeometry.EAMPageOf(group);
        FMaps.CreatePage(map, TKESPageType::EAM);
        // The bit may be set already: it stays when a shrink cuts off the EAM page and keeps the PFS page.
        const std::int64_t usageMap = FGeometry.PFSPageOf(map);
        FMaps.Page(usageMap, TKESPageType::PFS, 30424).SetEntry(map - usageMap, 1);
    }
    for (std::int64_t map = RoundUp(oldCount, pfsStep); map < newCount; map += pfsStep) UpdateExtentState(map);
}

void TKESDatabaseFreeSpaceManager::CheckPagesAreFree(std::span<const TPageNo> pageNumbers) {
    std::optional<TPageNo> inUse;
    VisitPages(pageNumbers, [&](TPageNo pageNo, platform::TBytes page) {
        if (!IsFreeInFile(page)) inUse = pageNo;
        return !inUse;
    });
    if (!inUse) return;
    MarkDamaged();
    throw EKESException(30426, "Page: %d is in use, but the free-space map calls it free. Database needs repair",
                        *inUse);
}

void TKESDatabaseFreeSpaceManager::VisitPages(std::span<const TPageNo> pageNumbers,
                                              const std::function<bool(TPageNo, platform::TBytes)>& visit) {
    const std::size_t pageSize = LFile.PageSize();
    while (!pageNumbers.empty()) {
        const std::size_t limit = std::min(pageNumbers.size(), MaxRunLength());
        std::size_t count = 1;
        while (count < limit && pageNumbers[count] == pageNumbers[count - 1] + 1) ++count;
        const platform::TBytes run = ReadRun(pageNumbers.front(), count);
        for (std::size_t i = 0; i < count; ++i) {
            if (!visit(pageNumbers[i], run.subspan(i * pageSize, pageSize))) return;
        }
        pageNumbers = pageNumbers.subspan(count);
    }
}

platform::TBytes TKESDatabaseFreeSpaceManager::ReadRun(TPageNo first, std::size_t count) {
    FPagesRead.resize(count * LFile.PageSize());
    LFile.ReadPages(first, FPagesRead);
    return FPagesRead;
}

std::size_t TKESDatabaseFreeSpaceManager::MaxRunLength() const {
    return std::max<std::size_t>(MaxRunSize / LFile.PageSize(), 1);
}

// A damaged map that calls pages in use free would lower LastUsedPageNo below them, and the next allocation would then
// take them unread, or a shrink cut them off the file. So the pages that the drop passes say themselves whether they
// are free. The file keeps no page behind its end, and the pages that this release frees are free.
TPageNo TKESDatabaseFreeSpaceManager::LastUsedPage(TPageNo from, std::span<const TPageNo> freedHere) {
    TPageNo last = FindLastUsedPage(from);
    const TPageNo passedEnd =
        static_cast<TPageNo>(std::min<std::int64_t>(FState.LastUsedPageNo, LFile.StoredPageCount() - 1));
    std::vector<TPageNo> passed;
    for (TPageNo pageNo = last + 1; pageNo <= passedEnd; ++pageNo) {
        if (!FGeometry.IsSystemPage(pageNo) && !std::ranges::binary_search(freedHere, pageNo)) passed.push_back(pageNo);
    }
    VisitPages(passed, [&](TPageNo pageNo, platform::TBytes page) {
        if (!IsFreeInFile(page)) last = pageNo;
        return true;
    });
    return last;
}

TPageNo TKESDatabaseFreeSpaceManager::FindLastUsedPage(TPageNo from) {
    while (from >= 0) {
        const std::int64_t mapNo = FGeometry.PFSPageOf(from);
        const TKESMapPage& map = FMaps.Page(mapNo, TKESPageType::PFS, 30432);
        for (; from >= mapNo; --from) {
            if (map.Entry(from - mapNo) != 0 && !FGeometry.IsSystemPage(from)) return from;
        }
    }
    return InvalidPageNo;
}

void TKESDatabaseFreeSpaceManager::Shrink(TPageNo newPageCount) {
    // A group that keeps its PFS page and loses the EAM page behind it could never be searched again.
    if (newPageCount > 0 && FGeometry.EAMPageOf(newPageCount - 1) >= newPageCount) --newPageCount;
    FState.TotalPageCount = newPageCount;
    FMaps.Forget(newPageCount);
}

}  // namespace kes
