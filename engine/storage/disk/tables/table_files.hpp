#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/storage/disk/locks/table_locks_file.hpp"
#include "engine/storage/disk/system/table_list_file.hpp"
#include "engine/storage/disk/system/transacted_file.hpp"

namespace kes {

/// The three internal files of a disk table.
class TKESTableFiles {
public:
    /// Makes them, empty, among the changes of the system session.
    static TKESTableListItem CreateTableFiles(TKESDiskPageManager& pageManager, std::string tableName,
                                              TObjectID tableID, int maxSessionCount);

    /// Reads nothing.
    TKESTableFiles(TKESDiskPageManager& pageManager, TKESTableListItem item);

    const TKESTableListItem& Item() const { return FItem; }
    /// Compressed with zlib: the definitions of the fields, the indexes and the constraints, then the root of the
    /// record page index and that of the BLOB page index (-1 without BLOB fields), 4 bytes each.
    TKESInternalDBTransactedAccessFile Metadata() const {
        return {LPageManager, TKESPageType::TableMetaData, FItem.MetaDataFilePageNo};
    }
    /// What changes with every record: the auto-increment counters, then TableState and RecordCount, 4 bytes each.
    TKESInternalDBTransactedAccessFile MostUpdated() const {
        return {LPageManager, TKESPageType::TableMostUpdated, FItem.MostUpdatedFilePageNo};
    }
    /// Opened at the first call.
    const std::shared_ptr<const TKESTableLocksFile>& Locks();

    /// The pages of all three.
    std::vector<TPageNo> Pages(TSessionID sessionID);

private:
    TKESDiskPageManager& LPageManager;
    TKESTableListItem FItem;
    std::shared_ptr<const TKESTableLocksFile> FLocks;
};

}  // namespace kes
