#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine.hpp"
#include "platform/system/temporary_folder.hpp"
#include "tests/support/errors.hpp"
#include "tests/support/fake_clock.hpp"

namespace kes {

/// Gives prepared answers and keeps what it was told.
class TScriptedUser final : public TKESUserInterface {
public:
    std::optional<std::string> AskPassword(const std::string& /*name*/) override {
        if (Passwords.empty()) return std::nullopt;
        std::string password = Passwords.front();
        Passwords.erase(Passwords.begin());
        return password;
    }
    bool Confirm(const std::string& question) override {
        Messages.push_back(question);
        return Agrees;
    }
    void Notify(TKESMessageKind /*kind*/, const std::string& text) override { Messages.push_back(text); }
    void ReportException(const std::exception& error) override { Messages.emplace_back(error.what()); }

    std::vector<std::string> Passwords;
    bool Agrees = false;
    std::vector<std::string> Messages;

private:
    TKESScopedUserInterface FInUse{*this};
};

/// The message of the EDatabaseError that `action` raises.
inline std::string DatabaseErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const platform::EDatabaseError& error) {
        return error.Message();
    }
    return "no error";
}

/// The code of the EKESEngineError that `action` raises.
inline TKESRecordError RecordErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const EKESEngineError& error) {
        return error.ErrorCode();
    }
    return TKESRecordError::None;
}

/// One field of every record from the first on, separated by blanks. Leaves the dataset at its end.
inline std::string Column(platform::TDataSet& dataSet, std::string_view fieldName) {
    std::vector<std::string> values;
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) values.push_back(dataSet.FieldByName(fieldName).AsString());
    return platform::Join(values, " ");
}

/// A running engine with an empty multi-user database "db".
class TDatabaseFixture : public testing::Test {
protected:
    TDatabaseFixture() {
        Db.MultiUser = true;
        Db.CreateDatabase();
    }

    /// Creates "games" and leaves Games open on it, in storage order.
    ///
    ///     Id  Name    Year  Notes
    ///     1   Pong    1972  "bats"
    ///     2   Chess   1978
    ///     3   Hangman 1978
    ///     4   Cesta   1985
    ///     5   pacman  1980
    void OpenGames() {
        Games.AdvFieldDefs() = {
            {"Id", aftAutoInc}, {"Name", aftString, 10, true}, {"Year", aftInteger}, {"Notes", aftMemo}};
        Games.AdvIndexDefs() = {
            {"pk", "Id", {platform::ixPrimary}}, {"by_name", "Name", {platform::ixUnique}}, {"by_year", "Year;Name"}};
        Games.CreateTable();
        Games.Open();
        Games.AppendRecord({{}, "Pong", 1972, "bats"});
        Games.AppendRecord({{}, "Chess", 1978});
        Games.AppendRecord({{}, "Hangman", 1978});
        Games.AppendRecord({{}, "Cesta", 1985});
        Games.AppendRecord({{}, "pacman", 1980});
        Games.First();
    }

    std::string Name() const { return Games.FieldByName("Name").AsString(); }

    /// "games" as another user of the file sees it.
    struct TOtherUser {
        explicit TOtherUser(const std::filesystem::path& file) {
            Session.SetSessionName("other");
            Db.SetSessionName("other");
            Db.SetDatabaseName("db");
            Db.SetDatabaseFileName(file);
            Db.MultiUser = true;
            Games.SetSessionName("other");
            Games.Open();
        }

        TKESSession Session;
        TKESDatabase Db;
        TKESTable Games{"db", "games"};
    };

    platform::TTemporaryFolder Folder;
    test::TFakeClock Clock;
    TScriptedUser User;
    TKESEngine Engine;
    const std::filesystem::path File = Folder / "test.ner";
    TKESDatabase Db{"db", File};
    TKESTable Games{"db", "games"};
};

}  // namespace kes
