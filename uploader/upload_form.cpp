#include "uploader/upload_form.hpp"

#include "platform/base/format.hpp"
#include "platform/base/scope.hpp"
#include "platform/base/text.hpp"
#include "platform/net/ftp_client.hpp"
#include "platform/ui/message_box.hpp"
#include "suite/hand_off.hpp"
#include "suite/product_folder.hpp"
#include "suite/settings.hpp"
#include "uploader/game_files.hpp"

namespace zorvan {

using platform::Column;
using platform::Row;
using platform::ShowMessageBox;
using platform::Stretch;
using platform::ToQString;
using platform::TTransferStatus;

namespace {

constexpr const char* UploadFailedCaption = "Chyba nahrávání";
constexpr const char* UploadCaption = "Nahrávání";

/// Creates the folder `name` in the start directory, and returns its path with a slash at the end.
std::string CreateRemoteFolder(const platform::TFtpAccount& account, const std::string& startDirectory,
                               const std::string& name) {
    platform::TFtpClient ftp;
    ftp.Open(account);
    ftp.ChangeCurrentDir("/");
    ftp.ChangeCurrentDir(startDirectory);
    try {
        ftp.MakeDir(name);
    } catch (const platform::ENetError& error) {
        throw platform::EException(platform::Format(
            "Na serveru nelze vytvořit složku hry \"%s\" v adresáři \"%s\": %s\n\nJe-li tam už, nejprve ji tam "
            "smažte. Pak toto okno zavřete, spusťte znovu Zorvan a hru nahrajte znovu.",
            name, startDirectory, error.Detail()));
    }
    return std::filesystem::path(ftp.CurrentDir()) / name / "";
}

}  // namespace

Tfrm_Upload::Tfrm_Upload(std::string publication, TProgramStarter startProgram)
    : TForm("Zorvan - nahrávání hry na FTP", {.Width = 488, .Height = 223, .CloseButton = true}),
      FPublication(std::move(publication)),
      FStartProgram(std::move(startProgram)) {
    lb.setAlignment(Qt::AlignCenter);
    // A long file name must not widen the window.
    lb.setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    platform::SetBold(lb);
    pb.setTextVisible(false);
    clProgressBar1.hide();
    SetContent(Column(lb, Up_Label, pb, clProgressBar1, Row(proced, Stretch, speed), time));

    T1.setObjectName("T1");
    T1.setInterval(500);
    platform::Connect(T1, &QTimer::timeout, *this, &Tfrm_Upload::T1Timer);
    Uploader.TryCount = 100;
    Uploader.OnProgress = std::bind_front(&Tfrm_Upload::UploaderDataItemProceed, this);
    Uploader.OnCompleted = std::bind_front(&Tfrm_Upload::UploaderProcessCompleted, this);
}

void Tfrm_Upload::FormShow() {
    FLock = TPublicationLock::Take();
    if (!FLock) {
        throw platform::EException(
            "Hru nelze nahrát: publikování jiné hry drží soubor upload.dat a ještě neskončilo. Toto okno zavřete; až "
            "skončí, spusťte znovu Zorvan a hru nahrajte znovu.");
    }
    const THandOff handOff = TakeOverHandOff(FPublication);
    const TGameFolder game(handOff.Folder);
    std::error_code leftBehind;
    std::filesystem::remove(game.ArchiveCopy(), leftBehind);

    FLocalFolder = game.UnpackedFolder();
    FFiles = ListFiles(FLocalFolder);
    for (const std::string& name : FFiles) Up_Label.AddStep(ToQString(name));
    platform::ProcessPainting();

    FAccount = {handOff.Server, FtpPort(), handOff.User, handOff.Password};
    FRemoteFolder = CreateRemoteFolder(FAccount, handOff.Directory, game.Name());
    T1.start();
}

bool Tfrm_Upload::FormCloseQuery(bool) {
    T1.stop();
    Uploader.Stop();
    Uploader.CloseConnection();
    return true;
}

void Tfrm_Upload::T1Timer() {
    pb.setValue(pb.value() + 10);
    if (pb.value() == 50) lb.setText("Složka FTP je vytvořena");
    if (pb.value() < 100) return;
    T1.stop();
    pb.hide();
    clProgressBar1.show();
    lb.clear();
    NextClick();
}

void Tfrm_Upload::NextClick() {
    Up_Label.SetCurrentStep(static_cast<int>(FIndex));
    if (FIndex < FFiles.size()) {
        UploadNextFile();
    } else {
        Finish();
    }
}

void Tfrm_Upload::UploadNextFile() {
    const std::string& name = FFiles[FIndex];
    Uploader.Start(FAccount, FRemoteFolder + name, FLocalFolder / name);
}

void Tfrm_Upload::UploaderDataItemProceed(const platform::TTransferProgress& progress) {
    const platform::TTransferProgressText text(progress);
    clProgressBar1.SetProgress(progress.BytesDone, progress.ResourceSize);
    proced.setText(ToQString(text.Proceed));
    speed.setText(ToQString(text.Speed));
    time.setText(ToQString(text.Time));
}

void Tfrm_Upload::UploaderProcessCompleted(const platform::TTransferResult& result) {
    if (result.Status == TTransferStatus::Failed) {
        return ShowMessageBox(
            platform::Format("Soubor \"%s\" se nepodařilo nahrát na server.\n\n%s", FFiles[FIndex], result.Error),
            UploadFailedCaption);
    }
    if (result.Status == TTransferStatus::Stopped) return ShowMessageBox(UploadStopped, UploadCaption);
    if (result.Status == TTransferStatus::CompletedWithErrors) ShowMessageBox(UploadResumed, UploadCaption);
    lb.setText(ToQString("Soubor " + FFiles[FIndex] + " byl nahrán"));
    ++FIndex;
    NextClick();
}

void Tfrm_Upload::Finish() {
    Uploader.CloseConnection();
    SaveUploadedFiles(FPublication, IdentifyFiles(FLocalFolder, FFiles));
    lb.setText("Hotovo");
    platform::ShowMessage("Nyní se ukončí program a spustí se program pro generování HTML tagu na váš web.");
    {
        const platform::TScopeFail forget([this] { ForgetHandOver(FPublication); });
        NoteHandOver(FPublication);
        FStartProgram(TProgram::Generator);
    }
    // The generator is waiting for it.
    FLock.reset();
    close();
}

}  // namespace zorvan
