#pragma once

#include <vector>

#include "engine/storage/local/local_session.hpp"
#include "engine/storage/pages/page_header.hpp"

namespace kes {

/// Checks the whole file that the session is connected to, as the session sees it, and raises 20320 for the first
/// fault it finds, or the error of the page that does not read:
/// - the header agrees with the file: its size, the pages it counts, the last page in use, and no commit cut short;
///   whole pages beyond those that it counts are not a fault but are answered as pages that no object owns;
/// - every page is in use by exactly one object (the free-space maps, the system files, and the files, record pages,
///   BLOB pages and trees of each table), or is free, and the page map says so, and the extent map says which extents
///   are full;
/// - every page of an object reads and passes its own checks (type, checksum, owner), the trees hold together, and the
///   list of the record pages and that of the BLOB pages are true.
///
/// Reads each page once, free pages not at all, and writes nothing. Beyond the page cache it takes a few pages and
/// four bytes for each page of the file. Answers the pages that are in use and that no object owns: none, unless a
/// session has changes pending or a kill has leaked them.
std::vector<TPageNo> CheckDatabaseFile(TKESLocalSession& session);

}  // namespace kes
