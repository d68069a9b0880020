#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

// Where the programs keep their files:
//
//     zorvan.ini             the password of the databases and the backup
//     gmdbs.dat              where the games database is
//     database/              gmdbs.ner and ftp.ner, as installed
//     download/GAME/         a game's archive, while it is downloaded
//     upload.lock            held by the program that publishes a game
//     upload/                upload.dat, GAME\.zip and GAME/, while a game is published
//     HTML/GAME/             the snippets generated for a game

namespace zorvan {

/// The file name of the games database, which is also its name in a backup.
inline constexpr const char* GamesDatabaseName = "gmdbs.ner";
inline constexpr const char* FtpDatabaseName = "ftp.ner";
/// The hand-off file, in the upload folder beside the games' folders.
inline constexpr const char* HandOffFileName = "upload.dat";

std::filesystem::path ProductFolder();
std::filesystem::path DatabaseFolder();
std::filesystem::path UploadFolder();

/// A game's folder name, from its record or from upload.dat, and the places that are named after it. Those are later
/// deleted with all that is in them, so no other text ever becomes part of their paths.
class TGameFolder {
public:
    /// Raises unless `name` is one plain path component: not empty, ".", ".." or the name of the hand-off file, and
    /// without a slash of either kind or a control character.
    explicit TGameFolder(std::string name);

    const std::string& Name() const { return FName; }

    std::filesystem::path DownloadFolder() const;
    std::filesystem::path DownloadedArchive() const;
    /// The copy of the stored archive that is unpacked for the upload, beside the unpacked folder. No folder name can
    /// give its path.
    std::filesystem::path ArchiveCopy() const;
    std::filesystem::path UnpackedFolder() const;
    std::filesystem::path HtmlFolder() const;

private:
    std::string FName;
};

/// Deletes a folder with all that is in it; a link is removed and never followed. For each file that cannot be deleted
/// `showMessage` is given a message, and the work goes on. A folder that does not exist is no error.
void DeleteDirectory(const std::filesystem::path& folder, const std::function<void(std::string_view)>& showMessage);

}  // namespace zorvan
