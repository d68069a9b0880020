#include "catalogue/find_form.hpp"

#include "catalogue/file_search.hpp"
#include "platform/system/folders.hpp"
#include "platform/system/temporary_folder.hpp"
#include "suite/product_folder.hpp"
#include "suite/settings.hpp"

namespace zorvan {

Tfrm_find::Tfrm_find()
    : TForm("Zorvan - vyhledávání databáze", {.Width = 520, .CloseButton = true, .StayOnTop = true}) {
    edVyhledavani.setReadOnly(true);
    SetContent(platform::Labelled("Vyhledávání databáze", edVyhledavani));

    T1.setSingleShot(true);
    T1.setInterval(std::chrono::seconds(1));
    platform::Connect(T1, &QTimer::timeout, *this, &Tfrm_find::Search);
}

bool Tfrm_find::FormCloseQuery(bool /*accepted*/) {
    T1.stop();
    return true;
}

void Tfrm_find::Search() {
    setCursor(Qt::WaitCursor);
    // The installed database comes before any copy of it, such as one in the desktop's trash.
    std::vector<std::filesystem::path> roots = platform::SearchRoots();
    roots.insert(roots.begin(), DatabaseFolder());
    const auto found = SearchFile(roots, GamesDatabaseName, std::bind_front(&Tfrm_find::ShowFolder, this));
    unsetCursor();
    edVyhledavani.setText(platform::ToQString(found ? found->parent_path().string() : ""));
    if (!found) return;

    SaveDatabaseSettings({.DatabasePath = *found,
                          .DatabaseName = GamesDatabaseName,
                          .BackupPath = platform::SystemTemporaryFolder() / GamesDatabaseName});
    accept();
}

bool Tfrm_find::ShowFolder(const std::filesystem::path& folder) {
    edVyhledavani.setText(platform::ToQString(folder.string()));
    platform::ProcessMessages();
    return isVisible();
}

}  // namespace zorvan
