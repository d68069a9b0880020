#include "engine/storage/local/database_file_check.hpp"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>

#include "engine/foundation/exception.hpp"
#include "engine/storage/btree/record_index.hpp"
#include "engine/storage/disk/file/free_space_manager.hpp"
#include "engine/storage/disk/file/space_maps.hpp"
#include "engine/storage/disk/system/direct_file.hpp"
#include "engine/storage/disk/system/system_directory.hpp"
#include "engine/storage/disk/tables/disk_table_data.hpp"
#include "engine/storage/disk/tables/small_blob_page.hpp"
#include "engine/storage/local/local_cursor.hpp"
#include "engine/storage/table/table_access.hpp"
#include "platform/base/format.hpp"

namespace kes {
namespace {

template <typename... TArguments>
[[noreturn]] void RaiseDamage(const char* format, const TArguments&... arguments) {
    throw EKESException(20320, "Database file is damaged: %s", platform::Format(format, arguments...));
}

/// The page map, read from the file under the header lock, with the header that goes with it.
struct TUsage {
    TKESDBHeaderState Header;
    /// Of every page that the header counts, the map pages too.
    std::vector<bool> IsUsed;
    /// The whole pages that the file holds beyond those, which a cut that broke off leaves.
    std::int64_t PagesBeyondHeader = 0;
    /// The header's last page in use is ahead of the page map's, or an extent with room is called full.
    bool IsMapBehind = false;
};

/// Reads the maps, one page at a time, and raises unless they and the header agree with the file and each other.
TUsage ReadUsage(TKESPageFile& file) {
    const TKESByteLock headerLock = file.LockDBHeader(20236);
    TUsage usage{file.HeaderState(), {}};
    const TKESDBHeaderState& header = usage.Header;
    // An older version is one to rebuild, and with it the checks of the pages differ; a later one is not ours to read.
    if (const double version = file.DBHeader().Version; version != CurrentFormatVersion) {
        RaiseDamage("the header gives the format version %.2n, and this engine writes %.2n", version,
                    CurrentFormatVersion);
    }
    if (header.WriteChangesState != TKESDBHeaderState::Written) RaiseDamage("a commit was cut short");
    const std::int64_t fileSize = file.DatabaseFile().Size();
    const std::int64_t sizeByHeader = file.PageOffset(0) + std::int64_t{file.PageSize()} * header.TotalPageCount;
    const std::int64_t bytesBeyond = fileSize - sizeByHeader;
    if (header.TotalPageCount <= TKESSystemDirectory::StartPageNo || bytesBeyond < 0 ||
        bytesBeyond % file.PageSize() != 0) {
        RaiseDamage("the header counts %d pages, that is %d bytes, and the file has %d bytes", header.TotalPageCount,
                    sizeByHeader, fileSize);
    }

    usage.PagesBeyondHeader = bytesBeyond / file.PageSize();

    const TKESMapGeometry geometry(file.PageDataSize(), file.DBHeader().PageCountInExtent);
    const std::int64_t pageCount = header.TotalPageCount;
    usage.IsUsed.resize(pageCount);
    platform::TByteVector bytes(file.PageSize());
    TPageNo lastUsed = InvalidPageNo;
    for (std::int64_t mapNo = 0; mapNo < pageCount; mapNo += geometry.PagesPerPFS()) {
        file.ReadPages(static_cast<TPageNo>(mapNo), bytes);
        const TKESMapPage map(bytes);
        CheckPageType(map.Type(), TKESPageType::PFS, 20320);
        for (std::int64_t index = 0; index < geometry.PagesPerPFS(); ++index) {
            const std::int64_t pageNo = mapNo + index;
            const bool isUsed = map.Entry(index) != 0;
            if (geometry.IsSystemPage(pageNo) && pageNo < pageCount && !isUsed) {
                RaiseDamage("the page map calls map page %d free", pageNo);
            }
            if (!isUsed || geometry.IsSystemPage(pageNo)) continue;
            lastUsed = static_cast<TPageNo>(pageNo);
            if (pageNo >= pageCount) RaiseDamage("the page map has page %d in use, of %d pages", pageNo, pageCount);
            usage.IsUsed[pageNo] = true;
        }
        usage.IsUsed[mapNo] = true;
    }
    // The header is written before the maps when pages are taken, and after them when pages are given back: a kill in
    // between leaves it a little ahead, which costs a look at the pages between.
    if (lastUsed > header.LastUsedPageNo) {
        RaiseDamage("the header has %d as the last page in use, and the page map %d", header.LastUsedPageNo, lastUsed);
    }
    usage.IsMapBehind = lastUsed < header.LastUsedPageNo;

    const int extentSize = geometry.PageCountInExtent();
    for (std::int64_t groupStart = 0; groupStart < pageCount; groupStart += geometry.PagesPerEAM()) {
        const std::int64_t mapNo = geometry.EAMPageOf(groupStart);
        file.ReadPages(static_cast<TPageNo>(mapNo), bytes);
        const TKESMapPage map(bytes);
        CheckPageType(map.Type(), TKESPageType::EAM, 20320);
        if (mapNo < pageCount) usage.IsUsed[mapNo] = true;
        // The extent map is written before the page map when pages are taken, and after it when they are given back,
        // so a kill leaves an extent called full that has room, which costs its free pages until the next change
        // there. One that is full and said to have room, or an entry that the allocator passes over beyond the end of
        // the file, which would stay so when the file grows there, the engine never writes.
        for (std::int64_t first = groupStart; first < groupStart + geometry.PagesPerEAM(); first += extentSize) {
            const bool isInFile = first < pageCount;
            bool isFull = isInFile;
            for (std::int64_t pageNo = first; pageNo < first + extentSize && isFull; ++pageNo) {
                isFull = pageNo < pageCount && usage.IsUsed[pageNo];
            }
            const unsigned entry = map.Entry((first - groupStart) / extentSize);
            usage.IsMapBehind |= isInFile && !isFull && entry == ExtentIsFull;
            if (isFull && entry != ExtentIsFull) {
                RaiseDamage("the extent map calls the extent of pages %d to %d not full", first,
                            first + extentSize - 1);
            }
            if (!isInFile && entry > ExtentHasRoom) {
                RaiseDamage("the extent map calls the extent of pages %d to %d full, beyond the end of the file", first,
                            first + extentSize - 1);
            }
        }
    }
    return usage;
}

/// Which object owns each page of the file. Four bytes a page: an index into the names of the owners.
class TPageOwners {
public:
    TPageOwners(std::int64_t pageCount, TKESDiskPageManager& store) : FOwnerOf(pageCount, NoOwner), LStore(store) {}

    void Claim(const std::vector<TPageNo>& pages, std::string owner) {
        const auto ownerNo = static_cast<std::int32_t>(FOwners.size());
        FOwners.push_back(std::move(owner));
        for (const TPageNo pageNo : pages) {
            if (pageNo < 0 || pageNo >= std::ssize(FOwnerOf)) {
                RaiseDamage("page %d of %s lies beyond the end of the file", pageNo, FOwners.back());
            }
            std::int32_t& claim = FOwnerOf[pageNo];
            if (claim != NoOwner)
                RaiseDamage("page %d belongs to %s and to %s", pageNo, FOwners[claim], FOwners.back());
            claim = ownerNo;
        }
    }

    void ClaimMaps(const std::vector<bool>& isUsed) {
        const TKESMapGeometry geometry(LStore.PageDataSize(), LStore.PageFile().DBHeader().PageCountInExtent);
        std::vector<TPageNo> maps;
        for (TPageNo pageNo = 0; pageNo < std::ssize(isUsed); ++pageNo) {
            if (geometry.IsSystemPage(pageNo)) maps.push_back(pageNo);
        }
        Claim(maps, "the free-space maps");
    }

    void ClaimSystemFiles() {
        const auto directory = TKESSystemDirectory::LoadDirectory(LStore);
        const TKESInternalDBDirectAccessFile slots(LStore.PageFile(), TKESPageType::ActiveSessionList,
                                                   directory.ActiveSessionsPageNo);
        const TKESInternalDBTransactedAccessFile list(LStore, TKESPageType::TableList, directory.TablesListPageNo);
        Claim({TKESSystemDirectory::StartPageNo}, "the directory");
        Claim(slots.Pages(), "the sessions file");
        Claim(list.Pages(SystemSessionID), "the table list");
    }

    void ClaimTable(TKESDiskTableData& table, TSessionID sessionID) {
        const TKESReadScope reading(table, sessionID, 20214);
        const std::string of = " of '" + table.TableName() + "'";
        Claim(table.Files().Pages(sessionID), "the files" + of);

        TKESDiskRecordManager& records = table.DiskRecordManager();
        records.ValidateRecordPageIndex(sessionID);
        Claim(records.RecordPageIndex().CheckIntegrity(sessionID), "the record page index" + of);
        std::vector<TPageNo> recordPages;
        for (const auto& entry : records.RecordPageIndex().Entries(sessionID)) recordPages.push_back(entry.PageNo);
        Claim(recordPages, "the records" + of);

        if (table.FieldManager().BlobFieldsPresent()) {
            Claim(table.DiskBlobManager().BlobPageIndex().CheckIntegrity(sessionID), "the BLOB page index" + of);
            std::vector<TPageNo> blobPages = table.DiskBlobManager().ValuePages(sessionID);
            Claim(blobPages, "the BLOBs" + of);
            CheckBlobPages(table, sessionID, std::move(blobPages));
        }
        for (const TKESIndexDef& index : table.IndexManager().IndexDefs()) {
            if (index.Temporary) continue;
            Claim(table.IndexManager().OpenIndex(sessionID, index.ObjectID).CheckIntegrity(sessionID),
                  "index '" + index.Name + "'" + of);
        }
    }

    /// Raises for a claimed page that the map calls free. Answers the used pages that nobody claims, and those beyond
    /// the header's count.
    std::vector<TPageNo> Unclaimed(const TUsage& usage) const {
        const std::vector<bool>& isUsed = usage.IsUsed;
        std::vector<TPageNo> unclaimed;
        for (TPageNo pageNo = 0; pageNo < std::ssize(isUsed); ++pageNo) {
            const std::int32_t owner = FOwnerOf[pageNo];
            if (owner != NoOwner && !isUsed[pageNo]) {
                RaiseDamage("the page map calls page %d of %s free", pageNo, FOwners[owner]);
            }
            if (owner == NoOwner && isUsed[pageNo]) unclaimed.push_back(pageNo);
        }
        for (std::int64_t beyond = 0; beyond < usage.PagesBeyondHeader; ++beyond) {
            unclaimed.push_back(static_cast<TPageNo>(std::ssize(isUsed) + beyond));
        }
        return unclaimed;
    }

private:
    static constexpr std::int32_t NoOwner = -1;

    /// Reads the pages of the BLOB values, which nothing else reads whole, in runs. Each must be a BLOB page, and one
    /// that values share must hold at least one, and as many bytes as the index of those pages says.
    void CheckBlobPages(TKESDiskTableData& table, TSessionID sessionID, std::vector<TPageNo> pages) const {
        constexpr int countSize = 2;
        std::map<TPageNo, int> usageOfShared;
        for (const auto& entry : table.DiskBlobManager().BlobPageIndex().Entries(sessionID)) {
            usageOfShared.emplace(entry.PageNo, entry.Usage);
        }
        std::ranges::sort(pages);
        auto pageNo = pages.begin();
        LStore.VisitPages(sessionID, pages, [&](platform::TBytes page) {
            CheckPageType(TKESDiskPageHeader::PageType.Get(page), TKESPageType::Blob, 20320);
            const auto shared = usageOfShared.find(*pageNo++);
            if (shared == usageOfShared.end()) return;
            const TKESSmallBlobPage blobs(page.subspan(TKESDiskPageHeader::Size));
            if (blobs.BlobCount() == 0 || blobs.EndOffset() - countSize != shared->second) {
                RaiseDamage("BLOB page %d of '%s' holds %d values in %d bytes, and its index says %d bytes",
                            shared->first, table.TableName(), blobs.BlobCount(), blobs.EndOffset() - countSize,
                            shared->second);
            }
        });
    }

    std::vector<std::int32_t> FOwnerOf;
    std::vector<std::string> FOwners;
    TKESDiskPageManager& LStore;
};

/// What CheckDatabaseFile finds.
struct TFinding {
    std::vector<TPageNo> Unowned;
    bool IsMapBehind = false;
};

TFinding CheckFile(TKESLocalSession& session) {
    TKESDiskDatabaseData* database = session.DiskDatabaseData();
    if (!database) throw EKESException(20320, "Database file is damaged: %s", "the session has no file");
    TKESDiskPageManager& store = database->PageManager();
    const TUsage usage = ReadUsage(store.PageFile());
    TPageOwners owners(usage.Header.TotalPageCount, store);
    owners.ClaimMaps(usage.IsUsed);
    owners.ClaimSystemFiles();
    for (const std::string& name : session.GetTablesList()) {
        TKESLocalCursor cursor(session, name);
        cursor.OpenTable();
        owners.ClaimTable(dynamic_cast<TKESDiskTableData&>(cursor.TableData()), session.SessionID());
    }
    return {owners.Unclaimed(usage), usage.IsMapBehind};
}

}  // namespace

std::vector<TPageNo> CheckDatabaseFile(TKESLocalSession& session) {
    return CheckFile(session).Unowned;
}

std::int64_t ReclaimUnownedPages(TKESLocalSession& session) {
    const TFinding finding = CheckFile(session);
    const std::vector<TPageNo>& unowned = finding.Unowned;
    TKESDiskPageManager& store = session.DiskDatabaseData()->PageManager();
    TKESPageFile& file = store.PageFile();
    if (!file.IsSoleWriter() || store.HasChanges(session.SessionID())) {
        throw EKESException(20320, "Database file is damaged: %s", "the session does not hold the file alone");
    }
    const TPageNo counted = file.HeaderState().TotalPageCount;
    const auto beyond = std::ranges::find_if(unowned, [&](TPageNo pageNo) { return pageNo >= counted; });
    // The release of a commit: it marks each page removed, and then the maps.
    for (auto pageNo = unowned.begin(); pageNo != beyond; ++pageNo) store.RemovePage(session.SessionID(), *pageNo);
    store.ApplyChanges(session.SessionID());

    if (beyond != unowned.end()) {
        const TKESByteLock headerLock = file.LockDBHeader(20236);
        file.SetStoredPageCount(file.HeaderState().TotalPageCount);
    }
    // The allocator hands out a free page up to the last in use only when the page itself says that it is free.
    const std::vector<TPageNo> used = store.UsedPages();
    const TKESMapGeometry geometry(file.PageDataSize(), file.DBHeader().PageCountInExtent);
    std::int64_t mended = std::ssize(unowned);
    platform::TByteVector page(file.PageSize());
    {
        const TKESByteLock headerLock = file.LockDBHeader(20236);
        for (TPageNo pageNo = 0; pageNo <= file.HeaderState().LastUsedPageNo; ++pageNo) {
            if (geometry.IsSystemPage(pageNo) || std::ranges::binary_search(used, pageNo)) continue;
            file.ReadPages(pageNo, page);
            if (IsFreeInFile(page)) continue;
            file.WritePageState(pageNo, RemovedPageState);
            ++mended;
        }
    }
    // Now that every page says of itself what the page map says of it, the maps made anew from the pages are the same,
    // and with them the extent map and the header's last page in use are true again.
    if (mended > 0 || finding.IsMapBehind) store.RebuildSpaceMaps();
    return mended;
}

}  // namespace kes
