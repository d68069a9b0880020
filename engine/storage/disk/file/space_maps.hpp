#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "engine/storage/disk/file/page_file.hpp"

namespace kes {

/// The states of an extent in its EAM page. The third, 0, is that of an extent that was never touched.
constexpr unsigned ExtentHasRoom = 1;
constexpr unsigned ExtentIsFull = 3;

/// Marks the file as a commit cut short does, as far as it can be written, so that the next open offers the repair: for
/// a refusal that damage to the maps, the header or a table's list of its pages makes.
void MarkFileDamaged(TKESPageFile& file) noexcept;

/// Where the pages of the two free-space maps stand.
///
/// A PFS page has a bit for each page of its group, 1 for "in use", and is the first page of that group. An EAM page
/// has two bits for each extent of its group, and is the first page of the group that is no PFS page.
class TKESMapGeometry {
public:
    TKESMapGeometry(int pageDataSize, int pageCountInExtent)
        : FPageCountInExtent(pageCountInExtent),
          FPagesPerPFS(std::int64_t{pageDataSize} * 8),
          FPagesPerEAM(std::int64_t{pageDataSize} * 4 * pageCountInExtent) {}

    int PageCountInExtent() const { return FPageCountInExtent; }
    std::int64_t PagesPerPFS() const { return FPagesPerPFS; }
    std::int64_t PagesPerEAM() const { return FPagesPerEAM; }

    std::int64_t PFSPageOf(std::int64_t pageNo) const { return pageNo - pageNo % FPagesPerPFS; }
    std::int64_t EAMGroupStartOf(std::int64_t pageNo) const { return pageNo - pageNo % FPagesPerEAM; }
    std::int64_t EAMPageOf(std::int64_t pageNo) const {
        const std::int64_t start = EAMGroupStartOf(pageNo);
        return start == PFSPageOf(start) ? start + 1 : start;
    }
    bool IsSystemPage(std::int64_t pageNo) const { return pageNo == PFSPageOf(pageNo) || pageNo == EAMPageOf(pageNo); }

private:
    int FPageCountInExtent;
    std::int64_t FPagesPerPFS;
    std::int64_t FPagesPerEAM;
};

/// One PFS or EAM page in memory: an array of entries of one or two bits, lowest bits first.
class TKESMapPage {
public:
    /// `bytes` is the whole page.
    explicit TKESMapPage(platform::TByteVector bytes);

    TKESPageType Type() const { return TKESDiskPageHeader::PageType.Get(FBytes); }
    unsigned Entry(std::int64_t index) const;
    /// Counts as one write in the page's State when the value is new.
    void SetEntry(std::int64_t index, unsigned value);
    /// The first entry whose highest bit is clear: a free page, or an extent that is not full.
    std::optional<std::int64_t> FindOpenEntry();

    /// Unless the file has the page as it is.
    void Write(TKESPageFile& file, TPageNo pageNo);
    bool IsChanged() const { return FIsChanged; }
    /// Whether Write has written the page since the last KeepWritten.
    bool IsWritten() const { return FIsWritten; }
    /// Writes the page back as it was before the first Write since the last KeepWritten. The page in memory is then
    /// no longer what the file has.
    void WriteBack(TKESPageFile& file, TPageNo pageNo) const;
    /// What Write has written counts as what the file had before. Takes no memory.
    void KeepWritten();

private:
    platform::TMutableBytes Data() { return platform::TMutableBytes(FBytes).subspan(TKESDiskPageHeader::Size); }

    platform::TByteVector FBytes;
    /// The page as the file had it before the first Write since the last KeepWritten: of the same size as FBytes, so
    /// that keeping a write takes no memory. All zero for a page that the file did not have.
    platform::TByteVector FStored;
    int FEntryBits;
    bool FIsChanged = false;
    bool FIsWritten = false;
    /// No data byte before this one holds an open entry.
    std::size_t FSearchStart = 0;
};

/// The map pages that the free-space manager has read or made. They go neither through the page cache nor through a
/// transaction, and are never enciphered.
class TKESSpaceMaps {
public:
    explicit TKESSpaceMaps(TKESPageFile& file) : LFile(file) {}

    /// Raises `errorCode` when the file has a page of another type there.
    TKESMapPage& Page(std::int64_t pageNo, TKESPageType type, int errorCode);
    /// A map page whose first entry is 1: the PFS page's own bit, or the state of a group's first extent.
    void CreatePage(std::int64_t pageNo, TKESPageType type);

    /// Writes the changed pages of that type from `firstPageNo` on. Each one that is written is remembered, in order,
    /// for WriteBack.
    void WriteChanged(TKESPageType type, TPageNo firstPageNo = 0);
    /// Makes room for remembering a write of every page that is held, so that neither WriteChanged nor WriteBack
    /// needs memory.
    void ReserveWrites();
    /// After a write that failed: writes the pages that were written since the last KeepWritten back as they were, in
    /// the reverse order, those below `pageCount` only, and forgets all pages.
    void WriteBack(TPageNo pageCount);
    /// The writes are done: the file has the pages as they are now.
    void KeepWritten();
    /// Forgets the pages from `firstPageNo` on, with their changes.
    void Forget(TPageNo firstPageNo = 0) { FPages.erase(FPages.lower_bound(firstPageNo), FPages.end()); }

private:
    TKESPageFile& LFile;
    std::map<std::int64_t, TKESMapPage> FPages;
    /// The pages written since the last KeepWritten, in order.
    std::vector<std::int64_t> FWritten;
};

}  // namespace kes
