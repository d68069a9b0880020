#pragma once

#include "engine/storage/disk/file/disk_page_manager.hpp"

namespace kes {

/// The root of a database: says where the sessions file and the table list begin. It is a transacted file that starts
/// on page 2 and is written once. Each entry is:
///
///   offset  size  field
///        0     1  FileID       1 for the table list, 2 for the sessions file
///        1     4  FirstPageNo
struct TKESSystemDirectory {
    static constexpr TPageNo StartPageNo = 2;

    /// Makes the directory, the sessions file and an empty table list among the changes of the system session. Raises
    /// 30392 unless they are the first pages of the file.
    static void CreateDirectory(TKESDiskPageManager& pageManager, int maxSessionCount);
    /// A file that the directory does not list gets InvalidPageNo.
    static TKESSystemDirectory LoadDirectory(TKESDiskPageManager& pageManager);

    TPageNo ActiveSessionsPageNo = InvalidPageNo;
    TPageNo TablesListPageNo = InvalidPageNo;
};

}  // namespace kes
