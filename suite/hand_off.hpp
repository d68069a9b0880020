#pragma once

#include <filesystem>
#include <string>

// upload.dat carries a game from the catalogue through the uploader to the generator. Of each text only the first line
// is kept. The file holds the FTP password, so only its owner may read it.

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
};

/// What the uploader adds: the names of the uploaded files that the snippets refer to, empty where there is none.
struct TUploadedFiles {
    bool operator==(const TUploadedFiles&) const = default;

    std::string LargePicture;
    std::string MediumPicture;
    std::string SmallPicture;
    std::string Game;
};

std::filesystem::path HandOffFile();

/// What is missing from the file, or with the file, is empty.
THandOff LoadHandOff();
TUploadedFiles LoadUploadedFiles();

/// Each writes its own keys and leaves the others. A failure raises and leaves the file as it was.
void SaveHandOff(const THandOff& handOff);
void SaveUploadedFiles(const TUploadedFiles& files);

/// Takes the FTP password out of the file. The uploader, the only reader that needs it, calls this as soon as it has
/// read it; the catalogue writes it anew for every publication.
void RemoveHandOffPassword();

}  // namespace zorvan
