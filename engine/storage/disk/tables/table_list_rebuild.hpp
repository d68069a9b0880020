#pragma once

#include <string>
#include <vector>

#include "engine/storage/disk/system/table_list_file.hpp"

namespace kes {

/// What a repair finds of the tables when it reads the table list's pages as they lie in the file.
///
/// A commit that is cut short in the middle of the write of a list page leaves its first blocks new and the rest as
/// they were: an encrypted page then fails its CRC, and a plain one parses, perhaps with the wrong count of entries.
/// The entries themselves are as the new list or the old one has them, and the bytes behind the stored size still hold
/// the entries that a drop has moved down. So every entry that the pages hold, inside the stored size or behind it, is
/// taken whose table's files are there and whole (the definitions read, the counters and the locks are pages of their
/// kind) and belong to no entry taken before it. An entry found behind the stored size loses what a restructure noted
/// in it. Where two entries have one name, the constraints in the definitions, which keep the name that a table was
/// created under, decide which keeps it. Nothing else in the file names a table, so a table whose entry is gone cannot
/// be brought back.
struct TKESFoundTables {
    std::vector<TKESTableListItem> Tables;
    /// One line for each table that is back in the list, that is renamed, or that the list names and is left out.
    std::string Log;
    /// The list as it reads differs from Tables, or does not read at all.
    bool ListNeedsRewrite = false;
};

/// Reads, and writes nothing. Raises only for a failure of the file.
TKESFoundTables FindTables(TKESDiskPageManager& pageManager, TPageNo listPageNo);

/// For a repair, which has the file to itself: puts the tables that FindTables finds in the place of the list among the
/// changes of the system session, when they are not what the list says already. Answers the lines for the log. Raises
/// 20306, and writes nothing, where the list would have to be written outside the file's own pages.
std::string RebuildTableList(TKESDiskPageManager& pageManager, TKESTableListFile& tableList, TPageNo listPageNo);

}  // namespace kes
