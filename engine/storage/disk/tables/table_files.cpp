#include "engine/storage/disk/tables/table_files.hpp"

#include <utility>

namespace kes {

TKESTableListItem TKESTableFiles::CreateTableFiles(TKESDiskPageManager& pageManager, std::string tableName,
                                                   TObjectID tableID, int maxSessionCount) {
    TKESTableListItem item{std::move(tableName), tableID};
    item.LocksFilePageNo = TKESTableLocksFile::CreateFile(pageManager, maxSessionCount);
    item.MetaDataFilePageNo =
        TKESInternalDBTransactedAccessFile::CreateFile(pageManager, SystemSessionID, TKESPageType::TableMetaData);
    item.MostUpdatedFilePageNo =
        TKESInternalDBTransactedAccessFile::CreateFile(pageManager, SystemSessionID, TKESPageType::TableMostUpdated);
    return item;
}

TKESTableFiles::TKESTableFiles(TKESDiskPageManager& pageManager, TKESTableListItem item)
    : LPageManager(pageManager), FItem(std::move(item)) {}

const std::shared_ptr<const TKESTableLocksFile>& TKESTableFiles::Locks() {
    if (!FLocks) FLocks = std::make_shared<TKESTableLocksFile>(LPageManager.PageFile(), FItem.LocksFilePageNo);
    return FLocks;
}

std::vector<TPageNo> TKESTableFiles::Pages(TSessionID sessionID) {
    std::vector<TPageNo> pageNumbers = Locks()->Pages();
    for (const auto& file : {Metadata(), MostUpdated()}) {
        const std::vector<TPageNo> chain = file.Pages(sessionID);
        pageNumbers.insert(pageNumbers.end(), chain.begin(), chain.end());
    }
    return pageNumbers;
}

}  // namespace kes
