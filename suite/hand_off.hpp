#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/system/file.hpp"

// upload.dat carries a game from the catalogue through the uploader to the generator. Of each text only the first line
// is kept. The file holds the FTP password, so only its owner may read it.
//
// Two catalogues may run at once, so each publication has an identity of its own, which the catalogue writes into
// upload.dat and passes on to Upload and Generator as their argument. Every function below that reads, changes or
// deletes the file for a publication first checks that the file is still that publication's, and raises when it is
// not. Only one publication runs at a time: the program of it that runs holds TPublicationLock, and while one program
// hands over to the next the file says so for a short while (NoteHandOver, IsBeingHandedOver).

namespace zorvan {

/// What the catalogue hands over.
struct THandOff {
    std::string User;
    std::string Server;
    /// The start directory on the server.
    std::string Directory;
    std::string Password;
    /// The game's folder name; see TGameFolder.
    std::string Folder;
    std::string Name;
    std::string Description;
    std::string Instructions;
    /// The folder of the games below the root of the web site.
    std::string WebFolder;
    std::string Height;
    std::string Width;
    /// The identity of the publication; NewPublication gives one.
    std::string Publication;
};

/// What the uploader adds: the names of the uploaded files that the snippets refer to, empty where there is none.
struct TUploadedFiles {
    bool operator==(const TUploadedFiles&) const = default;

    std::string LargePicture;
    std::string MediumPicture;
    std::string SmallPicture;
    std::string Game;
};

/// How long a program waits for the one that started it to let go of the lock, and how long a hand-over keeps the
/// lock's place.
inline constexpr std::chrono::seconds HandOverTime{30};

/// Held by the catalogue that prepares a publication, then by its Upload and then by its Generator, each for as long
/// as it runs. The system drops it when a program dies, so a chain that died blocks nobody.
class TPublicationLock {
public:
    /// Nothing while another program, or another object of this one, holds it.
    static std::optional<TPublicationLock> TryTake();
    /// Tries for up to HandOverTime, as the program that started this one ends.
    static std::optional<TPublicationLock> Take();

private:
    explicit TPublicationLock(std::unique_ptr<platform::TFile> file) : FFile(std::move(file)) {}

    std::unique_ptr<platform::TFile> FFile;
};

std::filesystem::path HandOffFile();

/// A new identity for a publication.
std::string NewPublication();

/// Whether a program of a publication has just started the next one, which has not taken the hand-off over yet.
bool IsBeingHandedOver();

/// What is missing from the file, or with the file, is empty; the password is empty once the uploader has taken it.
/// Neither checks the publication.
THandOff LoadHandOff();
TUploadedFiles LoadUploadedFiles();

/// LoadHandOff, but raises unless the file is that publication's.
THandOff LoadHandOff(const std::string& publication);
TUploadedFiles LoadUploadedFiles(const std::string& publication);

/// Writes the catalogue's keys. A failure raises and leaves the file as it was.
void SaveHandOff(const THandOff& handOff);
/// Writes the uploader's keys. Raises unless the file is that publication's, and for a failure; both leave the file as
/// it was.
void SaveUploadedFiles(const std::string& publication, const TUploadedFiles& files);
/// Notes that the next program of the publication is being started, just before it is. Raises as SaveUploadedFiles.
void NoteHandOver(const std::string& publication);

/// What the uploader and the generator call first: checks the publication, takes the FTP password out of the file and
/// ends the hand-over. Returns what the file held, the password included.
THandOff TakeOverHandOff(const std::string& publication);
/// Takes the FTP password out of the file and ends the hand-over, if the file is that publication's: for a publication
/// whose next program did not start.
void ForgetHandOver(const std::string& publication);
/// Deletes the file at the end of the publication. Raises unless it is that publication's, and leaves it then.
void DeleteHandOff(const std::string& publication);

}  // namespace zorvan
