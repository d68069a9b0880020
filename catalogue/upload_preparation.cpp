#include "catalogue/upload_preparation.hpp"

#include "catalogue/ftp_settings.hpp"
#include "catalogue/game_table.hpp"
#include "platform/archive/archive.hpp"
#include "platform/base/format.hpp"
#include "platform/system/file_stream.hpp"
#include "platform/system/folders.hpp"
#include "suite/hand_off.hpp"
#include "suite/product_folder.hpp"

namespace zorvan {
namespace {

void Extract_ZIP(const platform::TField& archive, const TGameFolder& folder) {
    platform::CreateFolders(UploadFolder());
    {
        platform::TFileStream copy(platform::FileSystem().Create(folder.ArchiveCopy()));
        archive.SaveToStream(copy);
    }
    // A file that stayed behind would be uploaded with the game.
    DeleteDirectory(folder.UnpackedFolder(),
                    [](std::string_view message) { throw platform::EException(std::string(message)); });
    platform::ExtractArchive(platform::TArchiveFormat::Zip, folder.ArchiveCopy(), folder.UnpackedFolder());
}

/// The lock, unless another publication runs or is being handed over from one program to the next.
TPublicationLock TakePublicationLock() {
    std::optional<TPublicationLock> lock = TPublicationLock::TryTake();
    if (lock && !IsBeingHandedOver()) return std::move(*lock);
    const std::string other = LoadHandOff().Name;
    throw platform::EException(platform::Format(
        "Hru teď nelze nahrát na FTP: právě se publikuje %s, z tohoto nebo jiného okna katalogu, a běží k ní program "
        "Upload nebo Generator. Až skončí, nahrajte hru znovu.",
        other.empty() ? std::string("jiná hra") : platform::Format("hra \"%s\"", other)));
}

}  // namespace

TPreparedUpload PrepareUpload(const platform::TDataSet& games, const platform::TDataSet& ftpAccess,
                              const std::string& webFolder) {
    const auto game = [&games](const char* name) { return games.FieldByName(name).AsString(); };
    const auto ftp = [&ftpAccess](const char* name) { return ftpAccess.FieldByName(name).AsString(); };

    const TGameFolder folder(game(column::Folder));
    TPreparedUpload prepared{TakePublicationLock(), NewPublication()};
    Extract_ZIP(games.FieldByName(column::Archive), folder);
    SaveHandOff({.User = ftp(ftp_column::User),
                 .Server = ftp(ftp_column::Server),
                 .Directory = ftp(ftp_column::Directory),
                 .Password = ftp(ftp_column::Password),
                 .Folder = folder.Name(),
                 .Name = game(column::Name),
                 .Description = game(column::Description),
                 .Instructions = game(column::Instructions),
                 .WebFolder = webFolder,
                 .Height = game(column::Height),
                 .Width = game(column::Width),
                 .Publication = prepared.Publication});
    return prepared;
}

}  // namespace zorvan
