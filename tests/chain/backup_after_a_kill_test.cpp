// A kill at any write of the catalogue's changes, then "Zálohovat", then "Obnovit ze zálohy". A killed process leaves
// the file as it is at that moment, so a copy of the file taken before each of its writes stands for a kill there.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "catalogue/backup_database.hpp"
#include "catalogue/game_table.hpp"
#include "engine/engine.hpp"
#include "engine/storage/local/database_file_check.hpp"
#include "engine/storage/local/local_session.hpp"
#include "platform/base/bytes.hpp"
#include "platform/base/text.hpp"
#include "platform/system/temporary_folder.hpp"
#include "restore/restore_database.hpp"
#include "suite/product_folder.hpp"
#include "suite/settings.hpp"
#include "tests/catalogue/installation.hpp"
#include "tests/support/faulty_file_system.hpp"
#include "tests/support/files.hpp"
#include "tests/support/new_user.hpp"

namespace zorvan {
namespace {

using test::FileContent;
using test::PutFile;

/// Every row of every table, its values and BLOBs byte for byte.
using TGames = std::map<std::string, std::vector<std::string>>;

/// The catalogue's connection to its database.
struct TCatalogue {
    TCatalogue() {
        Database.Password = DatabasePassword();
        Database.MultiUser = true;
        Database.OnNeedRepair = [this](kes::TKESDatabase&) { return AskedToRepair = true, false; };
        Database.Open();
    }

    kes::TKESEngine Engine;
    kes::TKESDatabase Database{GamesDatabaseName, DatabaseFolder() / GamesDatabaseName};
    bool AskedToRepair = false;
};

TGames GamesIn(const std::filesystem::path& file) {
    const kes::TKESEngine engine;
    kes::TKESDatabase database("read", file);
    database.Password = DatabasePassword();
    database.ReadOnly = true;
    database.SilentMode = true;
    database.Open();
    TGames games;
    for (const std::string& name : database.Handle()->GetTablesList()) {
        kes::TKESTable table("read", name);
        table.Open();
        std::vector<std::string>& rows = games[name];
        for (table.First(); !table.Eof(); table.Next()) {
            std::string row;
            for (const platform::TField* field : table.Fields()) {
                row += (field->IsBlob() ? std::string(platform::CharsOf(field->AsBytes())) : field->AsString()) + '|';
            }
            rows.push_back(row);
        }
    }
    return games;
}

/// The number of pages in use that no object owns, after a new game is added.
int UnownedAfterANewGame(const std::filesystem::path& file) {
    const kes::TKESEngine engine;
    kes::TKESDatabase database("added", file);
    database.Password = DatabasePassword();
    database.Open();
    kes::TKESTable games("added", "A-D");
    games.Open();
    games.Append();
    games.FieldByName(column::Name).SetAsString("Nová hra");
    games.FieldByName(column::Archive).SetAsBytes(platform::BytesOf(test::Noise(150'000)));
    games.Post();
    games.Close();
    return static_cast<int>(kes::CheckDatabaseFile(dynamic_cast<kes::TKESLocalSession&>(*database.Handle())).size());
}

class BackupAfterAKill : public testing::Test {
protected:
    BackupAfterAKill() {
        Install();
        SaveDatabaseSettings({Database, GamesDatabaseName});
        PutFile(Download, test::Noise(200'000));
    }

    /// The files that a kill before each write of `change` to the database leaves, and the file after it.
    std::vector<std::string> KilledDuring(const std::function<void(kes::TKESDatabase&)>& change) {
        std::vector<std::string> leftovers;
        {
            // It must outlive the file that is opened through it.
            test::TFaultyFileSystem files;
            TCatalogue catalogue;
            files.BeforeOperation = [&](test::TFileOperation operation, const std::filesystem::path& path) {
                using enum test::TFileOperation;
                const bool changes = operation == Write || operation == Grow || operation == Shrink;
                if (changes && path == Database) leftovers.push_back(FileContent(Database));
            };
            change(catalogue.Database);
            files.Heal();
        }
        After = FileContent(Database);
        EXPECT_FALSE(leftovers.empty());
        return leftovers;
    }

    void BackUpAndRestore(const char* what, const std::vector<std::string>& leftovers) {
        if (leftovers.empty()) return;
        const std::string before = leftovers.front();
        PutFile(Home / "before", before);
        PutFile(Home / "after", After);
        const TGames gamesBefore = GamesIn(Home / "before");
        const TGames gamesAfter = GamesIn(Home / "after");
        int unowned = 0;
        int marked = 0;
        for (std::size_t point = 0; point < leftovers.size(); ++point) {
            SCOPED_TRACE(testing::Message() << what << ", a kill before write " << point + 1);
            PutFile(Database, leftovers[point]);
            std::optional<std::string> refusal;
            bool wasMarked = false;
            {
                TCatalogue catalogue;
                try {
                    const auto quietly = [](std::int64_t, std::int64_t) {};
                    BackUpDatabase(catalogue.Database, Home, {.OnCopy = quietly, .OnArchive = quietly});
                } catch (const std::exception& error) {
                    refusal = error.what();
                }
                wasMarked = catalogue.AskedToRepair;
            }
            if (wasMarked) {
                ++marked;
                ASSERT_TRUE(refusal.has_value());
                EXPECT_TRUE(
                    refusal->starts_with("Záloha nebyla uložena: databáze je poškozená a ze zálohy by ji nešlo "
                                         "obnovit.\n\nSoubor databáze je poškozený (chyba 20320: Database file "
                                         "is damaged: a commit was cut short).\n\nNejprve databázi opravte"))
                    << *refusal;
                continue;
            }
            ASSERT_FALSE(refusal.has_value()) << *refusal;
            PutFile(Home / "killed", leftovers[point]);
            const TGames games = GamesIn(Home / "killed");
            EXPECT_TRUE(games == gamesBefore || games == gamesAfter);
            {
                const kes::TKESEngine engine;
                kes::TKESDatabase killed("killed", Home / "killed");
                killed.Password = DatabasePassword();
                killed.ReadOnly = true;
                killed.Open();
                if (!kes::CheckDatabaseFile(dynamic_cast<kes::TKESLocalSession&>(*killed.Handle())).empty()) ++unowned;
            }

            RestoreDatabase(Home / "Zorvan_backup.unc", [](std::int64_t, std::int64_t) {});
            EXPECT_TRUE(GamesIn(Database) == games);
            EXPECT_EQ(UnownedAfterANewGame(Database), 0);
        }
        std::printf("%s: %zu write points, %d with pages that nothing owns, %d marked\n", what, leftovers.size(),
                    unowned, marked);
    }

    test::TNewUser User;
    const std::filesystem::path Home = User.Home();
    const std::filesystem::path Database = DatabaseFolder() / GamesDatabaseName;
    const std::filesystem::path Download = Home / "stažená hra.zip";
    std::string After;
};

TEST_F(BackupAfterAKill, GivesBackEveryGameOrSaysThatTheRepairComesFirst) {
    const struct {
        const char* What;
        std::function<void(kes::TKESDatabase&)> Change;
    } cases[] = {
        {"an insert with a BLOB",
         [](kes::TKESDatabase&) {
             kes::TKESTable games(GamesDatabaseName, "E-H");
             games.Open();
             games.Append();
             games.FieldByName(column::Name).SetAsString("Hra");
             games.FieldByName(column::Archive).SetAsBytes(platform::BytesOf(test::Noise(300'000)));
             games.Post();
         }},
        {"Vytvořit", [](kes::TKESDatabase&) { CreateGameTable(); }},
        {"Stáhnout",
         [this](kes::TKESDatabase&) {
             kes::TKESTable games(GamesDatabaseName, "A-D");
             games.Open();
             StoreDownload(games, Download);
         }},
    };
    for (const auto& c : cases) {
        const std::string installed = FileContent(Database);
        BackUpAndRestore(c.What, KilledDuring(c.Change));
        PutFile(Database, installed);
    }
}

}  // namespace
}  // namespace zorvan
