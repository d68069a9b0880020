#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <QTimer>

#include "platform/net/ftp_uploader.hpp"
#include "platform/ui/form.hpp"
#include "platform/ui/progress_bar.hpp"
#include "platform/ui/step_list.hpp"
#include "suite/hand_off.hpp"
#include "suite/programs.hpp"

namespace zorvan {

/// What Upload says when it is closed during a transfer.
inline constexpr const char* UploadStopped =
    "Nahrávání bylo zastaveno a hra na serveru není celá. Smažte na serveru její složku, spusťte Zorvan a hru nahrajte "
    "znovu.";
/// What Upload says when a file has arrived whole, though the connection broke on the way.
inline constexpr const char* UploadResumed =
    "Spojení se serverem se při nahrávání přerušilo, ale po novém spojení dorazil soubor celý. Nahrávání pokračuje.";

/// The window of Upload. It needs nothing from the user: it creates the folder of the game in upload.dat on the server,
/// sends the game's files one by one and starts the generator. At the first failure it says so and goes no further.
/// It works only for its `publication`, and holds the publication's lock from its start.
class Tfrm_Upload : public platform::TForm {
public:
    explicit Tfrm_Upload(std::string publication, TProgramStarter startProgram = StartProgram);

private:
    void FormShow() override;
    bool FormCloseQuery(bool accepted) override;
    void T1Timer();
    void NextClick();
    void UploadNextFile();
    void UploaderDataItemProceed(const platform::TTransferProgress& progress);
    void UploaderProcessCompleted(const platform::TTransferResult& result);
    void Finish();

    platform::TStepList& Up_Label = Add<platform::TStepList>("Up_Label", 5);
    QLabel& lb = Add<QLabel>("lb", "Příprava nahrávání na FTP");
    /// The delay before the first file.
    platform::TProgressBar& pb = Add<platform::TProgressBar>("pb");
    /// The current file.
    platform::TProgressBar& clProgressBar1 = Add<platform::TProgressBar>("clProgressBar1");
    QLabel& proced = Add<QLabel>("proced");
    QLabel& speed = Add<QLabel>("speed");
    QLabel& time = Add<QLabel>("time");
    QTimer T1{this};
    platform::TFtpUploader Uploader{platform::PostToUiThread};

    std::string FPublication;
    std::optional<TPublicationLock> FLock;
    TProgramStarter FStartProgram;
    platform::TFtpAccount FAccount;
    std::filesystem::path FLocalFolder;
    std::string FRemoteFolder;
    std::vector<std::string> FFiles;
    /// The file that is being sent; all before it have arrived.
    std::size_t FIndex = 0;
};

}  // namespace zorvan
