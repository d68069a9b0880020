#include "catalogue/download_form.hpp"

#include "catalogue/game_table.hpp"
#include "platform/base/format.hpp"
#include "platform/base/scope.hpp"
#include "platform/system/file_replacement.hpp"
#include "platform/system/folders.hpp"
#include "platform/ui/message_box.hpp"

namespace zorvan {

using platform::ShowMessage;

namespace {

/// A download that was killed leaves its unfinished archive in the game's download folder. The folders stay: another
/// catalogue may be about to download into one.
void RemoveAbandonedDownloads() {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(ProductFolder() / "download", error)) {
        if (!entry.is_directory(error) || entry.is_symlink(error)) continue;
        platform::RemoveAbandonedReplacements(entry.path() / (entry.path().filename().string() + ".zip"));
    }
}

}  // namespace

std::string DownloadFailure(std::string_view url, std::string_view cause) {
    return platform::Format(
        "Archiv hry se nepodařilo stáhnout z adresy \"%s\". Záznam hry v databázi zůstal, jak byl.\n\n%s", url, cause);
}

Tfr_down_swf::Tfr_down_swf(platform::TDataSet& games) : TForm("Zorvan - DownLoader", {.Width = 720}), LGames(games) {
    platform::SetBold(edtStatistic);
    SetContent(platform::Column(pb, edtStatistic));

    down.UserAgent = "Mozilla/4.0 (compatible; Clever Internet Suite)";
    down.OnProgress = std::bind_front(&Tfr_down_swf::downDataItemProceed, this);
    down.OnCompleted = std::bind_front(&Tfr_down_swf::downProcessCompleted, this);
}

void Tfr_down_swf::Download(TForm& mainForm) {
    LGames.CheckBrowseMode();
    // Editing from the start keeps other users off the record. Once the archive is posted there is nothing to cancel.
    if (!EditGame(LGames)) return;
    const platform::TScopeExit cancel([this] { platform::Quietly([this] { LGames.Cancel(); }); });
    FUrl = LGames.FieldByName(column::Url).AsString();
    FFolder.emplace(LGames.FieldByName(column::Folder).AsString());
    RemoveAbandonedDownloads();
    platform::CreateFolders(FFolder->DownloadFolder());

    pb.SetProgress(0, 0);
    edtStatistic.setText("Příprava stahování ......");
    ShowModalInPlaceOf(mainForm);
    DeleteDirectory(FFolder->DownloadFolder(), ShowMessage);
}

void Tfr_down_swf::FormShow() {
    down.Start(FUrl, FFolder->DownloadedArchive());
}

void Tfr_down_swf::downDataItemProceed(const platform::TTransferProgress& progress) {
    const platform::TTransferProgressText text(progress);
    edtStatistic.setText(platform::ToQString(text.Proceed + ", " + text.Speed + ", " + text.Time));
    pb.SetProgress(progress.BytesDone, progress.ResourceSize);
}

void Tfr_down_swf::downProcessCompleted(const platform::TTransferResult& result) {
    const platform::TScopeExit closing([this] { reject(); });
    if (result.Status == platform::TTransferStatus::Success) {
        StoreDownload(LGames, FFolder->DownloadedArchive());
        ShowMessage("Archiv byl nahrán do databáze.");
    } else {
        platform::ShowMessageBox(DownloadFailure(FUrl, result.Error), DownloadFailedCaption);
    }
}

}  // namespace zorvan
