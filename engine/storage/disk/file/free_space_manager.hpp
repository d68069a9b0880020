#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "engine/storage/disk/file/page_file.hpp"
#include "engine/storage/disk/file/space_maps.hpp"

namespace kes {

/// Hands out and takes back the pages of a database file, which it grows and shrinks by a tenth at a time. Its work is
/// in the file at once, outside any transaction. All operations but the first two need the header lock.
///
/// The writes come in such an order that a kill between any two of them can only leak pages: the header never counts a
/// page that the file lacks, and no page behind LastUsedPageNo is marked as used. When one of them fails, the maps, the
/// header and the file's size are written back as they were before the operation, with no memory taken; when that
/// fails too, the file is marked, as far as it can be written, and IsLeftHalfWritten says so.
class TKESDatabaseFreeSpaceManager {
public:
    explicit TKESDatabaseFreeSpaceManager(TKESPageFile& file);

    const TKESMapGeometry& Geometry() const { return FGeometry; }
    /// Raises 30434 for a PFS or EAM page.
    void CheckPageNoForSystemPages(TPageNo pageNo) const;
    /// Raises 30430 for a page that the file does not have.
    void CheckPageIsAddressable(TPageNo pageNo) const;
    /// An operation that failed could not write back what it had changed: the maps or the header may disagree with
    /// the file, and only the repair may change it now.
    bool IsLeftHalfWritten() const { return FIsLeftHalfWritten; }

    /// The pages that as many single requests would get. On failure the caller gets none. Before a page up to the
    /// header's LastUsedPageNo is handed out, its own bytes must show it free: removed, or never written. Otherwise the
    /// maps are damaged, and the file is marked for repair and 30426 raised, with nothing else written.
    std::vector<TPageNo> GetPages(int count);
    /// Raises 30430 for a page that the file does not have, and 30427 for one that is free already.
    void CheckPagesInUse(std::span<const TPageNo> pageNumbers);
    /// Raises 30427, and frees nothing, when one of the pages is free already. Empties the list when it is done: after
    /// a failure nothing is freed and the list may be freed again, unless IsLeftHalfWritten. LastUsedPageNo, and with
    /// it the file, stays above every page that the maps call free while its own bytes show it in use: the allocation
    /// that comes to such a page refuses it.
    void FreePages(std::vector<TPageNo>& pageNumbers);
    /// After a FreePages that broke off: marks the pages as used again, and the header's counts as `before` had them.
    void ReclaimPages(std::span<const TPageNo> pageNumbers, const TKESDBHeaderState& before);
    /// The ordinary pages that are in use, by ascending number.
    std::vector<TPageNo> UsedPages();
    /// Cuts off all the free pages at the end of the file, and none that the maps call free while its own bytes show it
    /// in use.
    void TruncateFile();
    /// For a repair: makes the maps anew from what the pages themselves say, and the header's counts with them. The
    /// file keeps the pages that it has.
    void RebuildFromPages();

private:
    void Reload();
    void SaveAllocation();
    void SaveRelease();
    /// After a failed write of SaveAllocation or SaveRelease.
    void WriteBack(const TKESDBHeaderState& before, std::int64_t storedPageCount, bool mapsFirst) noexcept;

    TPageNo PagesStep() const;
    bool GetPageUsageFromPFS(std::int64_t pageNo);
    void SetPageUsage(TPageNo pageNo, bool used);
    void UpdateExtentState(std::int64_t pageNo);

    TPageNo GetPage();
    std::optional<TPageNo> FindFreePage();
    std::optional<TPageNo> FindFreePageInGroup(std::int64_t groupStart);
    void ExtendBeyond(TPageNo pageNo);

    /// Raises 30426, after marking the file, for the first of the pages that is not free in the file.
    void CheckPagesAreFree(std::span<const TPageNo> pageNumbers);
    /// Before a refusal that damage to the maps or the header makes: forgets what the maps hold in memory, and marks
    /// the file as a commit cut short does, as far as it can be written, so that the next open offers the repair.
    void MarkDamaged() noexcept;
    /// Calls `visit` with each of the pages, which ascend, and the bytes that the file has for it, read in runs of
    /// adjacent pages, until it answers false.
    void VisitPages(std::span<const TPageNo> pageNumbers, const std::function<bool(TPageNo, platform::TBytes)>& visit);
    /// `count` pages from `first` on, as the file has them, in one read. Valid until the next call.
    platform::TBytes ReadRun(TPageNo first, std::size_t count);
    /// The most pages that ReadRun is asked for.
    std::size_t MaxRunLength() const;

    /// The last page in use up to `from`: by the map, or above that, up to LastUsedPageNo, by the page's own bytes.
    /// `freedHere`, in ascending order, are not looked at.
    TPageNo LastUsedPage(TPageNo from, std::span<const TPageNo> freedHere);
    /// The last page in use up to `from` by the map.
    TPageNo FindLastUsedPage(TPageNo from);
    void Shrink(TPageNo newPageCount);

    TKESPageFile& LFile;
    TKESMapGeometry FGeometry;
    TKESSpaceMaps FMaps;
    /// The header as the running operation will leave it.
    TKESDBHeaderState FState;
    /// False from the start of an operation to its end, and for good when others write to the file too.
    bool FMapsAreCurrent = false;
    bool FIsLeftHalfWritten = false;
    platform::TByteVector FPagesRead;
};

/// Whether a page's own bytes say that it is free: it was removed, or it was never written. Its header tells.
bool IsFreeInFile(platform::TBytes page);

}  // namespace kes
