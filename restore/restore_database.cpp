#include "restore/restore_database.hpp"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <utility>

#include "platform/archive/archive.hpp"
#include "platform/base/format.hpp"
#include "platform/system/clock.hpp"
#include "platform/system/file.hpp"
#include "platform/system/file_replacement.hpp"
#include "platform/system/folders.hpp"
#include "platform/system/os_error.hpp"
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

/// The reason, in Czech, why an archive does not give back the database.
std::string ReasonOf(const platform::EArchiveError& error) {
    using enum platform::TArchiveFault;
    switch (error.Fault()) {
        case NotOpened: return "Soubor není archivem 7z, nebo je poškozený.";
        case DamagedOrWrongPassword: return "Archiv je poškozený, nebo je zašifrován jiným heslem, než dává katalog.";
        case UnsafeName: return "Archiv obsahuje odkaz nebo jméno, které vede mimo jeho složku.";
        case MissingEntry: return Format("V archivu chybí soubor \"%s\".", GamesDatabaseName);
        case NotEncrypted: return Format("Soubor \"%s\" není v archivu zašifrován heslem katalogu.", GamesDatabaseName);
        case TooLarge: return "Databáze v záloze je větší, než kolik místa zbývá na disku s databází.";
        case Other: break;
    }
    return Format("Archiv nelze přečíst: %s", error.what());
}

std::string ReasonOf(const platform::EOSError& error) {
    if (error.ErrorCode() == ENOSPC) return "Na disku s databází došlo místo.";
    return Format("Soubor nelze zapsat ani přečíst: %s", error.what());
}

/// Runs `step`, and raises what it raises as the reason why `backup` is refused.
void RefuseOnFailure(const std::filesystem::path& backup, const std::function<void()>& step) {
    const auto refuse = [&](const std::string& reason) {
        throw EException(Format("Zálohu \"%s\" nelze obnovit. Databáze zůstala, jak byla.\n\n%s", backup, reason));
    };
    try {
        step();
    } catch (const platform::EArchiveError& error) {
        refuse(ReasonOf(error));
    } catch (const platform::EOSError& error) {
        refuse(ReasonOf(error));
    } catch (const platform::EAbort&) {
        throw;
    } catch (const EException& error) {
        refuse(error.what());
    }
}

/// The most that a new file may take: the free space of the disk that it goes to, which it must not fill.
std::int64_t RoomFor(const std::filesystem::path& file) {
    std::error_code unknown;
    const std::filesystem::space_info space = std::filesystem::space(file.parent_path(), unknown);
    if (unknown) return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(
        std::min<std::uintmax_t>(space.available, std::numeric_limits<std::int64_t>::max()));
}

}  // namespace

void RestoreDatabase(const std::filesystem::path& backup,
                     const std::function<void(std::int64_t, std::int64_t)>& onProgress) {
    const TDatabaseSettings settings = DatabaseSettings();
    const std::filesystem::path& database = settings.DatabasePath;
    std::pair<std::int64_t, std::int64_t> extracted;
    platform::TArchiveOptions options{DatabasePassword(), [&](std::int64_t done, std::int64_t total) {
                                          extracted = {done, total};
                                          onProgress(done, total);
                                      }};
    const auto guard = OpenExclusively(database, [&] { onProgress(0, 0); });
    platform::CreateFolders(database.parent_path());
    RemoveStagedBackupCopy(settings);
    platform::RemoveAbandonedReplacements(database);
    platform::TFileReplacement replacement(database);
    // Beside the file that the database's name leads to, which may lie on another disk.
    options.MaxEntrySize = RoomFor(replacement.Path());
    RefuseOnFailure(backup, [&] {
        ExtractArchiveEntry(platform::TArchiveFormat::SevenZip, backup, GamesDatabaseName, replacement.Path(), options);
        // The copy is ours alone: what a kill left in the database is given back before it takes the database's place.
        CheckGamesDatabase(replacement.Path(), [&] { onProgress(extracted.first, extracted.second); },
                           {.GiveBackLeftovers = true});
    });
    replacement.Commit();
}

}  // namespace zorvan
