#pragma once

#include <vector>

#include "engine/storage/local/local_session.hpp"
#include "engine/storage/pages/page_header.hpp"

namespace kes {

/// Checks the whole file that the session is connected to, as the session sees it, and raises 20320 for the first
/// fault it finds, or the error of the page that does not read:
/// - the header agrees with the file: the format version that this engine writes, its size, the pages it counts, and
///   no commit cut short; whole pages beyond those that it counts are not a fault but are answered as pages that no
///   object owns;
/// - every page is in use by exactly one object (the free-space maps, the system files, and the files, record pages,
///   BLOB pages and trees of each table), or is free, and the page map says so;
/// - every page of an object reads and passes its own checks (type, checksum, owner), the trees hold together, and the
///   list of the record pages and that of the BLOB pages are true;
/// - no page in use lies behind the header's last page in use, and the extent map calls every full extent full and
///   none beyond the end of the file.
/// What a kill between the writes of the maps and the header leaves is no fault: the header's last page in use a
/// little ahead of the page map's, and an extent called full that has room.
///
/// Reads each page once, free pages not at all, and writes nothing. Beyond the page cache it takes a few pages and
/// four bytes for each page of the file. Answers the pages that are in use and that no object owns: none, unless a
/// session has changes pending or a kill has leaked them.
std::vector<TPageNo> CheckDatabaseFile(TKESLocalSession& session);

/// For a file that the session holds alone, with no changes pending, and that CheckDatabaseFile finds whole: gives back
/// what a kill can leave behind, so that the file is as if the kill had come a moment later or not at all:
/// - the pages in use that no object owns are freed, in one commit;
/// - whole pages beyond those that the header counts are cut off;
/// - a free page up to the last in use whose own bytes say that it is in use is marked removed, so that the allocator
///   takes it;
/// - when any of that was found, or the header's last page in use ahead of the page map's, or an extent with room
///   called full, the free-space maps and the header's counts are made anew from the pages, as the repair makes them.
/// A file without any of these is left byte for byte as it was.
/// Raises what CheckDatabaseFile raises, and 20320 with nothing written when others may write to the file. Answers the
/// number of pages given back. Reads the whole file twice, and the free pages before the last in use once more. The
/// maps are written outside a commit: a kill in the middle leaves the file to the repair.
std::int64_t ReclaimUnownedPages(TKESLocalSession& session);

}  // namespace kes
