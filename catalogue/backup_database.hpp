#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

#include "engine/engine.hpp"

namespace zorvan {

/// Both are called many times a second while their step runs.
struct TBackupProgress {
    std::function<void(std::int64_t done, std::int64_t total)> OnCopy;
    std::function<void(std::int64_t done, std::int64_t total)> OnArchive;
};

/// Writes "Zorvan_backup.unc" into `folder`: a 7z archive, under the database's password, of the file that gmdbs.dat
/// names. The database's datasets are closed; the database itself is connected again afterwards, also after a failure.
/// An earlier backup is replaced only by a complete one, and the backup is a new owner-only file of its own: a link of
/// that name, or anything but a file, is refused and left as it was. Fails while another program has the file open for
/// writing. First it removes what a killed backup left behind: its staged copy, and its unfinished archive in `folder`.
///
/// The copy is checked as Restore checks a backup (CheckGamesDatabase), and one that Restore would refuse is not
/// archived: the database is marked, so that its next open offers the repair, and the message says why and what to do.
/// Pages that a killed writer left without an owner are no reason; Restore gives them back.
void BackUpDatabase(kes::TKESDatabase& database, const std::filesystem::path& folder, const TBackupProgress& progress);

}  // namespace zorvan
