#include "bench/catalogue_timings.hpp"

#include <cstdlib>
#include <fstream>
#include <span>
#include <stdexcept>
#include <string>

#include <QBuffer>
#include <QImage>

#include "catalogue/game_table.hpp"
#include "catalogue/main_form.hpp"
#include "platform/system/file_stream.hpp"
#include "platform/system/folders.hpp"
#include "platform/system/temporary_folder.hpp"
#include "platform/ui/application.hpp"
#include "suite/product_folder.hpp"

namespace kes::bench {
namespace {

namespace column = zorvan::column;

constexpr const char* Password = "benchmark-01";
constexpr const char* FullTable = "E-H";
constexpr int StepsPerTurn = 40;

void CreateDatabase(const char* name, const char* script) {
    TKESDatabase database(name, zorvan::DatabaseFolder() / name);
    database.Password = Password;
    database.CreateDatabase();
    const platform::TByteVector sql = platform::ReadFile(std::filesystem::path(INSTALL_SCRIPTS) / script);
    TKESQuery(name, std::string(platform::CharsOf(sql))).ExecSQL();
}

void Install() {
    platform::CreateFolders(zorvan::DatabaseFolder());
    std::ofstream(zorvan::PasswordFile()) << "[Database]\nPassword=" << Password << "\n";
    CreateDatabase(zorvan::GamesDatabaseName, "games.sql");
    CreateDatabase(zorvan::FtpDatabaseName, "ftp.sql");
    zorvan::SaveDatabaseSettings({zorvan::DatabaseFolder() / zorvan::GamesDatabaseName, zorvan::GamesDatabaseName});
}

QByteArray MakePreview() {
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QBuffer png;
    image.save(&png, "PNG");
    return png.data();
}

void AddGames(const TSampleData& data) {
    TKESDatabase database(zorvan::GamesDatabaseName, zorvan::DatabaseFolder() / zorvan::GamesDatabaseName);
    database.Password = Password;
    TKESTable games(zorvan::GamesDatabaseName, FullTable);
    games.SetIndexFieldNames(column::Name);
    games.Open();
    database.StartTransaction();

    const QByteArray preview = MakePreview();
    for (const TRow& row : std::span(data.Rows).first(data.Rows.size() / 10)) {
        games.Append();
        games.FieldByName(column::Name).SetAsString(row.Name);
        games.FieldByName(column::Description).SetAsString("Popis hry " + row.Name);
        games.FieldByName(column::Instructions).SetAsString("Hraje se šipkami.");
        games.FieldByName(column::SmallPreview).SetAsBytes(std::as_bytes(std::span(preview)));
        games.Post();
    }
    // Only the games that the steps come to get an archive, which keeps the file small.
    games.First();
    for (int i = 0; i <= StepsPerTurn && !games.Eof(); ++i, games.Next()) {
        games.Edit();
        games.FieldByName(column::Archive).SetAsBytes(data.Blob(0));
        games.FieldByName(column::ArchiveName).SetAsString("hra.zip");
        games.Post();
    }
    database.Commit(false);
}

}  // namespace

TCatalogueTimings TimeCatalogue(const TSampleData& data, int turns, TTimeKind timeKind) {
    const platform::TTemporaryFolder folder;
    setenv("ZORVAN_COMMON_DATA", folder.Path().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", folder.Path().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("QT_LOGGING_RULES", "default.warning=false", 1);
    int argc = 1;
    std::string program = "kes-bench";
    char* argv[] = {program.data(), nullptr};
    const platform::TApplication application(argc, argv, "Zorvan");
    Install();
    AddGames(data);

    zorvan::Tdm dm;
    zorvan::Tfrm_main form(dm);
    form.show();
    QApplication::processEvents();
    auto& tables = *form.findChild<QListWidget*>("db_list");

    TCatalogueTimings timings;
    const auto measure = [&](TTimings& target, auto action) {
        target.Measure(timeKind, [&] {
            action();
            form.repaint();
        });
    };
    for (int turn = 0; turn < turns; ++turn) {
        tables.setCurrentRow(0);
        measure(timings.SwitchTable,
                [&] { tables.setCurrentItem(tables.findItems(FullTable, Qt::MatchExactly).value(0)); });
        if (dm.tab.TableName() != FullTable) throw std::runtime_error("The catalogue did not show the table");
        for (int step = 0; step < StepsPerTurn; ++step) measure(timings.NextRow, [&] { dm.tab.Next(); });
    }
    return timings;
}

}  // namespace kes::bench
