#include "restore/restore_database.hpp"

#include <cerrno>
#include <utility>

#include "platform/archive/archive.hpp"
#include "platform/base/format.hpp"
#include "platform/system/clock.hpp"
#include "platform/system/file.hpp"
#include "platform/system/file_replacement.hpp"
#include "platform/system/folders.hpp"
#include "suite/games_database_check.hpp"
#include "suite/product_folder.hpp"
#include "suite/settings.hpp"

namespace zorvan {

using platform::Clock;
using platform::EException;
using platform::Format;

namespace {

/// The catalogue that has started us may take a moment to end.
constexpr std::chrono::seconds WaitForDatabase{5};
constexpr std::chrono::milliseconds PauseBetweenTries{50};

TDatabaseSettings DatabaseSettings() {
    auto settings = LoadDatabaseSettings();
    if (!settings || settings->DatabasePath.empty()) {
        throw EException(
            Format("Umístění databáze není známo: soubor \"%s\" chybí, nebo je neuvádí.", DatabaseSettingsFile()));
    }
    return *std::move(settings);
}

/// Keeps everyone else out of the database for as long as the result lives. A database that is lost needs no guard.
std::unique_ptr<platform::TFile> OpenExclusively(const std::filesystem::path& database,
                                                 const std::function<void()>& whileWaiting) {
    const auto deadline = Clock().TickCount() + WaitForDatabase;
    do {
        try {
            return platform::FileSystem().Open(database, platform::TFileAccess::ReadOnly,
                                               platform::TFileShare::Exclusive);
        } catch (const platform::EOSError& error) {
            if (error.ErrorCode() == ENOENT) return nullptr;
            if (error.ErrorCode() != EBUSY) throw;
        }
        whileWaiting();
        Clock().Sleep(PauseBetweenTries);
    } while (Clock().TickCount() < deadline);
    throw EException(Format("Databáze \"%s\" je otevřena v jiném programu.", database));
}

/// Runs `step`, and raises what it raises as the reason why `backup` is refused.
template <typename TError>
void RefuseOnFailure(const std::filesystem::path& backup, const std::function<void()>& step) {
    try {
        step();
    } catch (const TError& error) {
        throw EException(
            Format("Soubor \"%s\" není zálohou katalogu her. Databáze zůstala, jak byla.\n\n%s", backup, error.what()));
    }
}

}  // namespace

void RestoreDatabase(const std::filesystem::path& backup,
                     const std::function<void(std::int64_t, std::int64_t)>& onProgress) {
    const TDatabaseSettings settings = DatabaseSettings();
    const std::filesystem::path& database = settings.DatabasePath;
    std::pair<std::int64_t, std::int64_t> extracted;
    const platform::TArchiveOptions options{DatabasePassword(), [&](std::int64_t done, std::int64_t total) {
                                                extracted = {done, total};
                                                onProgress(done, total);
                                            }};
    const auto guard = OpenExclusively(database, [&] { onProgress(0, 0); });
    platform::CreateFolders(database.parent_path());
    RemoveStagedBackupCopy(settings);
    platform::RemoveAbandonedReplacements(database);

    platform::TFileReplacement replacement(database);
    // A full disk or a file that cannot be written is no fault of the backup's, and says so itself.
    RefuseOnFailure<platform::EArchiveError>(backup, [&] {
        ExtractArchiveEntry(platform::TArchiveFormat::SevenZip, backup, GamesDatabaseName, replacement.Path(), options);
    });
    RefuseOnFailure<EException>(backup, [&] {
        CheckGamesDatabase(replacement.Path(), [&] { onProgress(extracted.first, extracted.second); });
    });
    replacement.Commit();
}

}  // namespace zorvan
