#pragma once

#include <vector>

#include "engine/storage/local/local_session.hpp"
#include "engine/storage/pages/page_header.hpp"

namespace kes {

/// Checks the whole file that the session is connected to, as the session sees it, and raises 20320 for the first
/// fault it finds, or the error of the page that does not read:
/// - the header agrees with the file: the format version that this engine writes, its size, the pages it counts, the last page in use, and no commit cut short;
///   whole pages beyond those that it counts are not a fault but are answered as pages that no object owns;
/// - every page is in use by exactly one object (the free-space maps, the system files, and the files, record pages,
///   BLOB pages and trees of each table), or is free, and the page map says so, and the extent map says which extents
///   are full;
/// - every page of an object reads and passes its own checks (type, checksum, owner), the trees hold together, and the
///   list of the record pages and that of the BLOB pages are true;
/// - the extent map calls no extent beyond the end of the file full.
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
///   takes it.
/// Raises what CheckDatabaseFile raises, and 20320 with nothing written when others may write to the file. Answers the
/// number of pages given back. Reads the whole file once, and the free pages before the last in use once more.
std::int64_t ReclaimUnownedPages(TKESLocalSession& session);

}  // namespace kes
