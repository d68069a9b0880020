#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/dataset/data_set.hpp"
#include "platform/net/http_downloader.hpp"
#include "platform/ui/form.hpp"
#include "platform/ui/progress_bar.hpp"
#include "suite/product_folder.hpp"

namespace zorvan {

inline constexpr const char* DownloadFailedCaption = "Chyba stahování";
/// What the user reads when the archive at `url` has not come, for the reason that `cause` explains.
std::string DownloadFailure(std::string_view url, std::string_view cause);

/// Downloads the archive of the active game into its record. It closes itself, and cannot be closed before.
class Tfr_down_swf : public platform::TForm {
public:
    explicit Tfr_down_swf(platform::TDataSet& games);

    /// Returns when the user has been told how it went. Unless it went well, the record is as it was.
    void Download(TForm& mainForm);

private:
    void FormShow() override;
    bool FormCloseQuery(bool /*accepted*/) override { return !down.IsBusy(); }
    void downDataItemProceed(const platform::TTransferProgress& progress);
    void downProcessCompleted(const platform::TTransferResult& result);

    platform::TProgressBar& pb = Add<platform::TProgressBar>("pb");
    QLabel& edtStatistic = Add<QLabel>("edtStatistic");

    platform::TDataSet& LGames;
    std::string FUrl;
    std::optional<TGameFolder> FFolder;
    platform::THttpDownloader down{platform::PostToUiThread};
};

}  // namespace zorvan
