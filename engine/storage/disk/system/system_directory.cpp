#include "engine/storage/disk/system/system_directory.hpp"

#include <array>

#include "engine/foundation/exception.hpp"
#include "engine/storage/disk/system/direct_file.hpp"
#include "engine/storage/disk/system/transacted_file.hpp"

namespace kes {
namespace {

enum TKESDBFileType : std::uint8_t { dbftUnknown, dbftTablesList, dbftActiveSessionsList };

constexpr std::size_t EntrySize = 5;

TKESInternalDBTransactedAccessFile DirectoryFile(TKESDiskPageManager& pageManager) {
    return {pageManager, TKESPageType::SystemDirectory, TKESSystemDirectory::StartPageNo};
}

void StoreEntry(platform::TMutableBytes entries, std::size_t index, TKESDBFileType fileType, TPageNo firstPageNo) {
    platform::Store<TKESDBFileType>(entries, index * EntrySize, fileType);
    platform::Store<TPageNo>(entries, index * EntrySize + 1, firstPageNo);
}

TPageNo GetFileFirstPageNo(platform::TBytes entries, TKESDBFileType fileType) {
    for (; entries.size() >= EntrySize; entries = entries.subspan(EntrySize)) {
        if (platform::Load<TKESDBFileType>(entries) == fileType) return platform::Load<TPageNo>(entries, 1);
    }
    return InvalidPageNo;
}

}  // namespace

void TKESSystemDirectory::CreateDirectory(TKESDiskPageManager& pageManager, int maxSessionCount) {
    const TPageNo pageNo =
        TKESInternalDBTransactedAccessFile::CreateFile(pageManager, SystemSessionID, TKESPageType::SystemDirectory);
    if (pageNo != StartPageNo) {
        throw EKESException(30392, "Error Creating SystemDirectory. SystemDirectoryPageNo=%d. Real PageNo=%d.", pageNo,
                            StartPageNo);
    }
    std::array<std::byte, 2 * EntrySize> entries;
    StoreEntry(
        entries, 0, dbftActiveSessionsList,
        TKESInternalDBDirectAccessFile::CreateFile(pageManager, TKESPageType::ActiveSessionList, maxSessionCount));
    StoreEntry(entries, 1, dbftTablesList,
               TKESInternalDBTransactedAccessFile::CreateFile(pageManager, SystemSessionID, TKESPageType::TableList));
    DirectoryFile(pageManager).WriteFile(SystemSessionID, entries);
}

TKESSystemDirectory TKESSystemDirectory::LoadDirectory(TKESDiskPageManager& pageManager) {
    const platform::TByteVector entries = DirectoryFile(pageManager).ReadFile(SystemSessionID);
    return {GetFileFirstPageNo(entries, dbftActiveSessionsList), GetFileFirstPageNo(entries, dbftTablesList)};
}

}  // namespace kes
