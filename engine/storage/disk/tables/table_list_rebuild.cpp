#include "engine/storage/disk/tables/table_list_rebuild.hpp"

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <utility>

#include "engine/codecs/streams/memory_stream.hpp"
#include "engine/foundation/exception.hpp"
#include "engine/foundation/schema/table_defs.hpp"
#include "engine/storage/disk/system/internal_file_header.hpp"
#include "platform/base/format.hpp"

namespace kes {
namespace {

using platform::Format;

struct TStoredList {
    /// The data of the pages of the chain, from the first entry on, as they decipher.
    platform::TByteVector Bytes;
    /// The same, with the part of each torn page that is older than the tear deciphered as it was: see OlderPart.
    platform::TByteVector Older;
    /// As the first page says, in entries; -1 when it cannot be true.
    std::int64_t StoredCount = -1;
    bool IsWhole = true;
};

/// The cipher chains each block to all blocks before it by XOR, so that the blocks behind a tear, which are as they
/// were, decipher as they were XORed with one pattern of a block's length: the XOR of the blocks before the tear, old
/// and new. The end of a list page that has never been reached holds zeros, and so deciphers to that pattern. Answers
/// the data with the pattern taken off, or nothing when the end of the page does not show one.
std::optional<platform::TByteVector> OlderPart(platform::TBytes data) {
    constexpr std::size_t blockSizes[] = {8, 16, 32};
    // The last blocks are stolen from each other when the data is not a whole number of blocks.
    constexpr std::size_t tail = 64;
    constexpr std::size_t span = 128;
    if (data.size() < tail + span) return std::nullopt;
    for (const std::size_t blockSize : blockSizes) {
        const std::size_t end = (data.size() - tail) / blockSize * blockSize;
        const platform::TBytes pattern = data.subspan(end - blockSize, blockSize);
        bool repeats = std::ranges::any_of(pattern, [](std::byte value) { return value != std::byte{0}; });
        for (std::size_t at = end - span; repeats && at < end; at += blockSize) {
            repeats = std::ranges::equal(data.subspan(at, blockSize), pattern);
        }
        if (!repeats) continue;
        platform::TByteVector older(data.begin(), data.end());
        for (std::size_t at = 0; at < older.size(); ++at) older[at] ^= pattern[at % blockSize];
        return older;
    }
    return std::nullopt;
}

/// The list's chain of pages as the file holds them. The walk ends at a page of another type, and before it could go
/// round.
TStoredList ReadStoredList(TKESDiskPageManager& pageManager, TPageNo firstPageNo) {
    TStoredList list;
    platform::TByteVector page(pageManager.PageSize());
    std::set<TPageNo> visited;
    const std::int64_t pageCount = pageManager.PageFile().StoredPageCount();
    for (TPageNo pageNo = firstPageNo; pageManager.IsOrdinaryPage(pageNo) && pageNo < pageCount;) {
        if (!visited.insert(pageNo).second) break;
        const bool isWhole = pageManager.ReadStoredPage(pageNo, page);
        if (TKESDiskPageHeader::PageType.Get(page) != TKESPageType::TableList ||
            TKESDiskPageHeader::State.Get(page) == RemovedPageState) {
            list.IsWhole = false;
            break;
        }
        list.IsWhole = list.IsWhole && isWhole;
        const platform::TBytes data = platform::TBytes(page).subspan(TKESDiskPageHeader::Size);
        const std::optional<platform::TByteVector> older = isWhole ? std::nullopt : OlderPart(data);
        const std::size_t skipped = pageNo == firstPageNo ? TKESInternalFileHeader::Size : 0;
        if (pageNo == firstPageNo) {
            const auto header = TKESInternalFileHeader::Load(data);
            if (platform::Load<std::uint8_t>(data) == TKESInternalFileHeader::Size && header.StoredSize >= 0 &&
                header.StoredSize % TKESTableListFile::ItemSize == 0) {
                list.StoredCount = header.StoredSize / TKESTableListFile::ItemSize;
            }
        }
        list.Bytes.insert(list.Bytes.end(), data.begin() + skipped, data.end());
        const platform::TBytes olderData = older ? platform::TBytes(*older) : data;
        list.Older.insert(list.Older.end(), olderData.begin() + skipped, olderData.end());
        pageNo = TKESDiskPageHeader::NextPageNo.Get(page);
    }
    return list;
}

/// No character of a name that the list stores is a control character.
bool IsPlausibleName(std::string_view name) {
    return !name.empty() && std::ranges::none_of(name, [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

/// The entry's files are there and whole: the definitions read, and the other two are pages of their kind.
bool HasItsFiles(TKESDiskPageManager& pageManager, const TKESTableListItem& item) {
    const std::int64_t pageCount = pageManager.PageFile().StoredPageCount();
    const TPageNo pages[] = {item.MetaDataFilePageNo, item.MostUpdatedFilePageNo, item.LocksFilePageNo};
    for (const TPageNo pageNo : pages) {
        if (!pageManager.IsOrdinaryPage(pageNo) || pageNo >= pageCount) return false;
    }
    if (pages[0] == pages[1] || pages[0] == pages[2] || pages[1] == pages[2]) return false;
    if (!pageManager.IsPageOf(SystemSessionID, item.MostUpdatedFilePageNo, TKESPageType::TableMostUpdated) ||
        !pageManager.IsPageOf(SystemSessionID, item.LocksFilePageNo, TKESPageType::TableLocks)) {
        return false;
    }
    try {
        TKESInternalDBTransactedAccessFile(pageManager, TKESPageType::TableMetaData, item.MetaDataFilePageNo)
            .ReadFile(SystemSessionID);
        return true;
    } catch (const EKESException& error) {
        if (IsOutOfMemory(error)) throw;
        return false;
    }
}

/// The name that the constraints in the table's definitions give it, which they keep from its creation on; empty when
/// they give none or disagree, or the definitions do not read.
std::string NameInDefinitions(TKESDiskPageManager& pageManager, const TKESTableListItem& item) {
    try {
        TKESMemoryStream stream;
        stream.WriteBuffer(
            TKESInternalDBTransactedAccessFile(pageManager, TKESPageType::TableMetaData, item.MetaDataFilePageNo)
                .ReadFile(SystemSessionID));
        stream.SetPosition(0);
        TKESTableDefs defs;
        defs.FieldDefs.LoadFromStream(stream);
        defs.IndexDefs.LoadFromStream(stream);
        defs.ConstraintDefs.LoadFromStream(stream);
        std::string name;
        for (const TKESConstraintDef& constraint : defs.ConstraintDefs) {
            if (name.empty()) name = constraint.TableName;
            if (!TKESTableListFile::IsSameTableName(name, constraint.TableName)) return {};
        }
        return name;
    } catch (const platform::EException& error) {
        if (IsOutOfMemory(error)) throw;
        return {};
    }
}

/// The entry at `offset` in either form of the list, or with its name from one form and its numbers from the other,
/// as a tear inside it leaves it; the first whose name is plausible and whose files are there.
std::optional<TKESTableListItem> FindEntry(TKESDiskPageManager& pageManager, const TStoredList& stored,
                                           std::size_t offset) {
    constexpr std::size_t numbersOffset = 256;
    const platform::TBytes forms[] = {platform::TBytes(stored.Bytes).subspan(offset, TKESTableListFile::ItemSize),
                                      platform::TBytes(stored.Older).subspan(offset, TKESTableListFile::ItemSize)};
    std::vector<platform::TByteVector> candidates;
    for (const auto& [name, numbers] : {std::pair{0, 0}, {1, 1}, {0, 1}, {1, 0}}) {
        platform::TByteVector entry(forms[name].begin(), forms[name].begin() + numbersOffset);
        entry.insert(entry.end(), forms[numbers].begin() + numbersOffset, forms[numbers].end());
        if (std::ranges::find(candidates, entry) == candidates.end()) candidates.push_back(std::move(entry));
    }
    for (const platform::TByteVector& entry : candidates) {
        TKESTableListItem item = TKESTableListFile::ParseItem(entry);
        if (IsPlausibleName(item.TableName) && item.TableID > 0 && HasItsFiles(pageManager, item)) return item;
    }
    return std::nullopt;
}

/// Two entries have one name, as a tear through an entry can leave it: the new name beside the old files. The one whose
/// definitions bear the name out keeps it, and the other takes the name in its definitions, where that is free, or
/// else the name with its TableID appended.
void GiveOtherName(TKESDiskPageManager& pageManager, TKESFoundTables& found, TKESTableListItem& item,
                   const std::function<bool(std::string_view)>& isTaken) {
    TKESTableListItem& namesake = *std::ranges::find_if(found.Tables, [&](const TKESTableListItem& table) {
        return TKESTableListFile::IsSameTableName(table.TableName, item.TableName);
    });
    const std::string name = item.TableName;
    const bool namesakeBearsItOut = TKESTableListFile::IsSameTableName(NameInDefinitions(pageManager, namesake), name);
    const bool itemBearsItOut = TKESTableListFile::IsSameTableName(NameInDefinitions(pageManager, item), name);
    TKESTableListItem& renamed = itemBearsItOut && !namesakeBearsItOut ? namesake : item;
    const std::string ownName = NameInDefinitions(pageManager, renamed);
    renamed.TableName =
        IsPlausibleName(ownName) && !isTaken(ownName) && !TKESTableListFile::IsSameTableName(ownName, name)
            ? ownName
            : Format("%s_%d", name, renamed.TableID);
    found.Log += Format("Table '%s' (%d) is kept as '%s': another table of the list has its name\r\n", name,
                        renamed.TableID, renamed.TableName);
}

}  // namespace

TKESFoundTables FindTables(TKESDiskPageManager& pageManager, TPageNo listPageNo) {
    const TStoredList stored = ReadStoredList(pageManager, listPageNo);
    TKESFoundTables found;
    found.ListNeedsRewrite = !stored.IsWhole || stored.StoredCount < 0;
    std::set<TPageNo> pagesTaken;
    std::set<TObjectID> idsTaken;
    const std::int64_t entryCount = std::ssize(stored.Bytes) / std::int64_t{TKESTableListFile::ItemSize};
    for (std::int64_t i = 0; i < entryCount; ++i) {
        const bool isListed = i < stored.StoredCount;
        const std::size_t offset = i * TKESTableListFile::ItemSize;
        // An entry of a list that reads is taken as it is: a table whose files are damaged is the copy's to report.
        std::optional<TKESTableListItem> entry =
            isListed && stored.IsWhole ? TKESTableListFile::ParseItem(platform::TBytes(stored.Bytes).subspan(offset))
                                       : FindEntry(pageManager, stored, offset);
        const bool isEntry =
            entry && !idsTaken.contains(entry->TableID) && !pagesTaken.contains(entry->MetaDataFilePageNo) &&
            !pagesTaken.contains(entry->MostUpdatedFilePageNo) && !pagesTaken.contains(entry->LocksFilePageNo);
        if (!isEntry) {
            if (!isListed) continue;
            found.ListNeedsRewrite = true;
            const TKESTableListItem listed =
                entry ? *entry : TKESTableListFile::ParseItem(platform::TBytes(stored.Bytes).subspan(offset));
            if (entry) {
                found.Log +=
                    Format("Table '%s' is left out: another table of the list has its files\r\n", listed.TableName);
            } else if (IsPlausibleName(listed.TableName)) {
                found.Log += Format("Table '%s' is left out: the table list names it, but its files are not there\r\n",
                                    listed.TableName);
            } else {
                found.Log +=
                    Format("Entry %d of the table list does not read, and names no table that is there\r\n", i + 1);
            }
            continue;
        }
        TKESTableListItem& item = *entry;
        // What a restructure noted beside a table that the list had lost is not taken on trust: it stays as it is.
        if (!isListed) {
            item.SetAside = TKESSetAside::No;
            item.NewTableID = InvalidObjectID;
        }
        const auto isTaken = [&](std::string_view name) {
            return std::ranges::any_of(found.Tables, [&](const TKESTableListItem& table) {
                return TKESTableListFile::IsSameTableName(table.TableName, name);
            });
        };
        if (isTaken(item.TableName)) {
            found.ListNeedsRewrite = true;
            GiveOtherName(pageManager, found, item, isTaken);
        } else if (!isListed) {
            found.Log += Format("Table '%s' is back in the table list, which had lost it\r\n", item.TableName);
            found.ListNeedsRewrite = true;
        }
        idsTaken.insert(item.TableID);
        pagesTaken.insert({item.MetaDataFilePageNo, item.MostUpdatedFilePageNo, item.LocksFilePageNo});
        found.Tables.push_back(std::move(item));
    }
    return found;
}

std::string RebuildTableList(TKESDiskPageManager& pageManager, TKESTableListFile& tableList, TPageNo listPageNo) {
    TKESFoundTables found = FindTables(pageManager, listPageNo);
    if (!found.ListNeedsRewrite) return {};
    // The list is written where the directory says that it begins.
    if (!pageManager.IsPageOfFile(listPageNo)) {
        throw EKESException(20306, "The table list cannot be rebuilt: its first page %d is not a page of the file",
                            listPageNo);
    }
    // The old pages of the list may not read. Those behind the first stay in use until the copy leaves them behind.
    TKESInternalFileHeader().Store(
        pageManager.RenewPage(SystemSessionID, listPageNo, TKESPageType::TableList).DataForWriting());
    tableList.Replace(found.Tables);
    pageManager.ApplyChanges(SystemSessionID);
    return found.Log;
}

}  // namespace kes
