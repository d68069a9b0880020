#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

// What a program tells the maintenance operations of a table.

namespace kes {

struct TKESCopyTableOptions {
    /// An existing database file, "MEMORY", or empty for the table's own database.
    std::filesystem::path DestDatabaseFileName;
    std::string DestDatabasePassword;
    /// Log a failure instead of raising it, and go on with the next field or record.
    bool IgnoreErrors = false;
    bool OverwriteExistingTable = false;
    bool CopyIndexes = true;
    /// The percentages between which the progress moves.
    int MinProgress = 0;
    int MaxProgress = 100;
};

enum TKESBatchMoveType : std::uint8_t {
    bmtAppend,        ///< inserts the records that the table lacks
    bmtAppendUpdate,  ///< and updates those that it has
    bmtCopy,          ///< creates the table anew and inserts all
    bmtDelete,        ///< deletes the records that the source has too
    bmtUpdate,        ///< only updates
    bmtSynchronize,   ///< bmtAppendUpdate, and then deletes the records that the source lacks
};

struct TKESExportToSqlOptions {
    /// CREATE TABLE, with DROP TABLE before it and with the storage settings of the BLOB columns.
    bool Structure = true;
    bool AddDropTable = true;
    bool BlobSettings = false;
    /// An INSERT for every record, with the names of the columns.
    bool Data = false;
    bool FieldNamesInInserts = false;
};

}  // namespace kes
