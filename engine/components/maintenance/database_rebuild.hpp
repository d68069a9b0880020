#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "engine/components/maintenance/file_settings.hpp"
#include "engine/components/maintenance/long_operation.hpp"

namespace kes {

class TKESDatabase;

struct TKESRebuildOptions {
    /// Without one, the new file takes the place of the old, and the component gets its password and cipher.
    std::optional<std::filesystem::path> NewDatabaseFileName;
    TKESFileSettings Settings;
    /// Mend what can be mended in each table, and leave out, with an entry in the log, what cannot be read.
    bool IgnoreErrors = false;
    /// The rebuild is the repair, the one rebuild that takes a file that needs a repair. The others refuse it with
    /// 20302 and leave it as it is, still needing the repair.
    bool Repairs = false;
};

/// Copies every table of the closed `database` into a new file, and makes `log` the log of that.
///
/// It fails by raising or by returning false: after a stop, and with IgnoreErrors when the new file cannot be created
/// or written. There is no new file then, and the old one is in its place.
bool RebuildDatabase(TKESDatabase& database, const TKESRebuildOptions& options, const TKESLongOperation& operation,
                     std::string& log);

/// Raises EDatabaseError when writing `target` would destroy `source`.
void CheckDifferentFiles(const std::filesystem::path& source, const std::filesystem::path& target);

}  // namespace kes
