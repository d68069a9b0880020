#include <gtest/gtest.h>

#include "platform/system/temporary_folder.hpp"
#include "suite/hand_off.hpp"
#include "suite/product_folder.hpp"
#include "suite/programs.hpp"
#include "suite/settings.hpp"
#include "tests/support/failure_text.hpp"
#include "tests/support/fake_clock.hpp"
#include "tests/support/files.hpp"
#include "tests/support/new_user.hpp"

namespace zorvan {
namespace {

namespace fs = std::filesystem;
using test::PutFile;

class Suite : public testing::Test {
protected:
    test::TNewUser User;
};

TEST_F(Suite, TakesOnlyAPlainNameAsAGamesFolder) {
    for (const char* name : {"", ".", "..", "a/b", "/", "../a", "a\\b", "a\nb", "a\x7F", "upload.dat"}) {
        EXPECT_RAISES_WITH("Neplatný název složky", TGameFolder folder(name)) << name;
    }
    EXPECT_EQ(TGameFolder("..můj had").ArchiveCopy(), User.Home() / ".local/share/Zorvan/upload/..můj had\\.zip");
    // Each path of one game lies apart from every path of another.
    for (const auto& [a, b] : {std::pair{"x", "x.zip"}, {"x.zip", "x"}}) {
        const TGameFolder one(a), other(b);
        for (const fs::path& path : {one.ArchiveCopy(), one.UnpackedFolder()}) {
            EXPECT_NE(path, other.ArchiveCopy()) << a << " " << b;
            EXPECT_NE(path, other.UnpackedFolder()) << a << " " << b;
        }
    }
}

TEST_F(Suite, RemovesOnlyTheCopyThatABackupStaged) {
    const platform::TTemporaryFolder staged(BackupStagingPrefix), crowded(BackupStagingPrefix), other;
    const fs::path alike = User.Home() / "zorvan-backup-abcdef" / GamesDatabaseName;
    for (const fs::path& file : {staged / GamesDatabaseName, crowded / GamesDatabaseName, crowded / "mine",
                                 other / GamesDatabaseName, alike}) {
        PutFile(file, "copy");
    }
    const struct {
        fs::path copy;
        bool removed;
    } cases[] = {{staged / GamesDatabaseName, true},
                 {crowded / "mine", false},
                 {crowded / GamesDatabaseName, true},
                 {other / GamesDatabaseName, false},
                 {alike, false}};
    for (const auto& c : cases) {
        RemoveStagedBackupCopy({.BackupPath = c.copy});
        EXPECT_NE(fs::exists(c.copy), c.removed) << c.copy;
    }
    EXPECT_FALSE(fs::exists(staged.Path()));
    EXPECT_TRUE(fs::exists(crowded / "mine"));
}

TEST_F(Suite, DeletesAFolderWholeWithoutFollowingLinks) {
    const fs::path doomed = User.Home() / "doomed";
    PutFile(User.Home() / "kept/file", "");
    PutFile(doomed / ".hidden/locked/file", "");
    permissions(doomed / ".hidden/locked", fs::perms::owner_read);
    create_directory_symlink(User.Home() / "kept", doomed / "link");
    create_directory_symlink(User.Home() / "kept", User.Home() / "link");

    for (const char* name : {"doomed", "link", "missing"}) {
        DeleteDirectory(User.Home() / name, [](std::string_view message) { ADD_FAILURE() << message; });
        EXPECT_FALSE(exists(User.Home() / name));
    }
    EXPECT_TRUE(exists(User.Home() / "kept/file"));
}

TEST_F(Suite, ReportsAFileThatCannotBeDeleted) {
    std::string message;
    DeleteDirectory("/proc/self/status", [&](std::string_view text) { message = text; });
    EXPECT_EQ(message, "Nelze smazat složku /proc/self/status");
}

TEST_F(Suite, HasNoPasswordButThatOfTheSetting) {
    EXPECT_RAISES_WITH("zorvan.ini", DatabasePassword());
    PutFile(PasswordFile(), "[Database]\n");
    EXPECT_RAISES_WITH("[Database] Password", DatabasePassword());
    PutFile(PasswordFile(), "[Database]\nPassword=\n");
    EXPECT_EQ(DatabasePassword(), "");
}

TEST_F(Suite, KeepsThePlaceOfTheDatabase) {
    EXPECT_FALSE(LoadDatabaseSettings());
    SaveDatabaseSettings({"/hry/gmdbs.ner", "gmdbs.ner", "/tmp/gmdbs.ner"});
    EXPECT_EQ(test::FileContent(ProductFolder() / "gmdbs.dat"),
              "[Database_Path]\nDatabase_Path=/hry/gmdbs.ner\nDatabase_Name=gmdbs.ner\n"
              "Database_Backup_Path=/tmp/gmdbs.ner\n");
    EXPECT_EQ(LoadDatabaseSettings()->DatabasePath, "/hry/gmdbs.ner");
}

TEST_F(Suite, HandsOverOneLineOfEachValueInAPrivateFile) {
    test::TFakeClock clock;
    PutFile(HandOffFile(), "");
    SaveHandOff({"user", "server", "/www/hry", "heslo", "had", "Had", "První\r\n[FTP]\r\nMKDIR=..", "Šipky", "hry",
                 "480", "640", "{A}"});
    SaveUploadedFiles("{A}", {"l.jpg", "m.jpg", "s.jpg", "had.swf"});
    clock.Sleep(std::chrono::milliseconds(1500));
    NoteHandOver("{A}");
    EXPECT_EQ(test::FileContent(ProductFolder() / "upload/upload.dat"),
              "[FTP]\nUser=user\nServer=server\nDirectory=/www/hry\nPass=heslo\nMKDIR=had\n"
              "[HTML]\nNazev=Had\nGAMEDIR=hry\n[POPIS]\npopis=První\n[INSTRUKCE]\ninstrukce=Šipky\n"
              "[GAME]\nheight=480\nwidth=640\n[PUBLICATION]\nId={A}\nHandOver=1500\n"
              "[JPG]\n300x300=l.jpg\n160x120=m.jpg\n100x100=s.jpg\n[SWF]\nname=had.swf\n");
    EXPECT_EQ(status(HandOffFile()).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(Suite, ActsOnTheHandOffOnlyForItsOwnPublication) {
    SaveHandOff({.Password = "heslo", .Folder = "had", .Name = "Žlutý had", .Publication = "{A}"});
    const std::string saved = test::FileContent(HandOffFile());
    const std::function<void()> actions[] = {
        [] { LoadHandOff("{B}"); },
        [] { LoadUploadedFiles("{B}"); },
        [] { SaveUploadedFiles("{B}", {.Game = "b.swf"}); },
        [] { NoteHandOver("{B}"); },
        [] { TakeOverHandOff("{B}"); },
        [] { DeleteHandOff("{B}"); },
        [] { TakeOverHandOff(""); },
    };
    for (const auto& action : actions) {
        EXPECT_RAISES_WITH("Soubor upload.dat mezitím převzalo publikování jiné hry (\"Žlutý had\").", action());
    }
    ForgetHandOver("{B}");
    EXPECT_EQ(test::FileContent(HandOffFile()), saved);

    NoteHandOver("{A}");
    EXPECT_TRUE(IsBeingHandedOver());
    EXPECT_EQ(TakeOverHandOff("{A}").Password, "heslo");
    EXPECT_FALSE(IsBeingHandedOver());
    EXPECT_EQ(LoadHandOff("{A}").Password, "");
    DeleteHandOff("{A}");
    EXPECT_FALSE(exists(HandOffFile()));
    EXPECT_RAISES_WITH("Soubor upload.dat, s nímž se hra předává, mezitím zmizel.", LoadHandOff("{A}"));

    // A program started by hand has none, and a file without one is nobody's.
    SaveHandOff({.Name = "Žlutý had"});
    EXPECT_RAISES_WITH("převzalo publikování jiné hry", TakeOverHandOff(""));
}

TEST_F(Suite, SaysForAWhileThatAPublicationIsBeingHandedOver) {
    test::TFakeClock clock;
    EXPECT_FALSE(IsBeingHandedOver());
    SaveHandOff({.Password = "heslo", .Folder = "had", .Publication = "{A}"});
    EXPECT_FALSE(IsBeingHandedOver());
    NoteHandOver("{A}");
    clock.Sleep(HandOverTime - std::chrono::milliseconds(1));
    EXPECT_TRUE(IsBeingHandedOver());
    clock.Sleep(std::chrono::milliseconds(1));
    EXPECT_FALSE(IsBeingHandedOver());
    NoteHandOver("{A}");
    // The next program did not start.
    ForgetHandOver("{A}");
    EXPECT_FALSE(IsBeingHandedOver());
    EXPECT_EQ(LoadHandOff().Password, "");
}

TEST_F(Suite, LetsOneProgramAtATimeHoldThePublication) {
    test::TFakeClock clock;
    std::optional<TPublicationLock> first = TPublicationLock::TryTake();
    ASSERT_TRUE(first);
    EXPECT_FALSE(TPublicationLock::TryTake());
    EXPECT_FALSE(TPublicationLock::Take());
    EXPECT_GE(clock.TickCount(), HandOverTime);

    // As the program that started this one ends.
    clock.OnSleep = [&] { first.reset(); };
    EXPECT_TRUE(TPublicationLock::Take());
    EXPECT_TRUE(TPublicationLock::TryTake());
}

TEST_F(Suite, SaysWhichProgramCannotBeStarted) {
    EXPECT_RAISES_WITH("/Generator\": No such file", StartProgram(TProgram::Generator));
}

}  // namespace
}  // namespace zorvan
