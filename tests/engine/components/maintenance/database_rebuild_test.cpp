#include <algorithm>

#include "engine/storage/pages/page_header.hpp"
#include "platform/system/file_replacement.hpp"
#include "platform/system/file_stream.hpp"
#include "tests/engine/components/maintenance/maintenance_fixture.hpp"
#include "tests/support/bytes.hpp"
#include "tests/support/faulty_file_system.hpp"
#include "tests/support/files.hpp"

namespace kes {
namespace {

namespace fs = std::filesystem;
using platform::ReadFile;
using test::TFileOperation;

class Rebuild : public TMaintenanceFixture {
protected:
    Rebuild() {
        // As in the catalogue.
        Db.SetKeepConnection(false);
        CreateEverything();
        Expected = Snapshot("db", "everything");
    }

    std::string Expected;
};

TEST_F(Rebuild, KeepsEveryValueIndexAndConstraint) {
    CreateNumbers("numbers", 2500);
    const auto numbers = Snapshot("db", "numbers");
    const auto expectWhole = [&] {
        EXPECT_FALSE(Db.Connected());
        EXPECT_EQ(Snapshot("db", "everything"), Expected);
        EXPECT_TRUE(Snapshot("db", "numbers") == numbers);
        EXPECT_EQ(FileNames(), "test.ner");
    };
    Db.CompactDatabase();
    expectWhole();
    EXPECT_EQ(Db.RepairDatabase(), "");
    expectWhole();
    EXPECT_EQ(Db.ChangePassword("heslo", craTwofish_256), "");
    expectWhole();
    EXPECT_EQ(Db.CryptoAlgorithm, craTwofish_256);
    EXPECT_KES_ERROR(30445, TKESDatabase("without password", File).Open());

    std::string log;
    EXPECT_TRUE(Db.ChangeDatabaseSettings(log, {"", craSquare, 8192, 4, 3}));
    expectWhole();
    TKESDatabase fresh("fresh", File);
    fresh.Open();
    EXPECT_EQ(std::tuple(fresh.PageSize, fresh.PageCountInExtent, fresh.MaxConnections), std::tuple(8192, 4, 3));
}

// A file that needs the repair is taken by the repair alone: any other rebuild would drop its mark with nothing put
// back and no log. A repair that cannot write its new file raises, and the file still needs it.
TEST_F(Rebuild, OnlyTheRepairTakesAFileThatNeedsIt) {
    std::string marked = test::FileContent(File);
    marked[42] = 1;
    test::PutFile(File, marked);
    Db.SilentMode = true;
    const struct {
        const char* What;
        std::function<void()> Rebuild;
    } cases[] = {
        {"compact", [&] { Db.CompactDatabase(); }},
        {"compact into another file", [&] { Db.CompactDatabase(Folder / "compacted.ner"); }},
        {"new password", [&] { Db.ChangePassword("heslo"); }},
        {"new settings",
         [&] {
             std::string log;
             Db.ChangeDatabaseSettings(log, {"", craSquare, 8192, 4, 3}, true);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_KES_ERROR(20302, c.Rebuild());
        EXPECT_TRUE(test::FileContent(File) == marked);
        EXPECT_EQ(FileNames(), "test.ner");
    }

    test::TFaultyFileSystem files;
    files.BeforeOperation = [](TFileOperation operation, const fs::path& path) {
        if (operation == TFileOperation::Grow && path.extension() == ".tmp") {
            throw platform::EOSError(ENOSPC, "grow", path);
        }
    };
    EXPECT_KES_ERROR(30456, Db.RepairDatabase());
    files.Heal();
    EXPECT_TRUE(test::FileContent(File) == marked);
    EXPECT_EQ(FileNames(), "test.ner");
    EXPECT_EQ(Db.RepairDatabase(), "");
    EXPECT_EQ(Snapshot("db", "everything"), Expected);
    Db.Open();
    EXPECT_FALSE(Db.Handle()->RepairNeeded());
}

TEST_F(Rebuild, ShrinksTheFileBehindALinkAndKeepsItsPermissions) {
    CreateNumbers("numbers", 1);
    Everything.CopyTable("copy");
    Everything.DeleteTable();
    fs::permissions(File, fs::perms::group_read, fs::perm_options::add);
    const auto permissions = fs::status(File).permissions();
    fs::create_symlink(File, Folder / "link");
    Db.SetDatabaseFileName(Folder / "link");

    const auto fullSize = fs::file_size(File);
    Db.TruncateDatabase();
    const auto truncatedSize = fs::file_size(File);
    EXPECT_LT(truncatedSize, fullSize);
    Db.CompactDatabase();
    EXPECT_LT(fs::file_size(File), truncatedSize);
    EXPECT_TRUE(fs::is_symlink(Folder / "link"));
    EXPECT_EQ(fs::status(File).permissions(), permissions);
    EXPECT_EQ(Snapshot("db", "copy"), Expected);
}

TEST_F(Rebuild, SharesTheProgressAmongTheTablesAndCanBeAborted) {
    CreateNumbers("numbers", 2);
    TWatchingUser user;
    Db.CompactDatabase(Folder / "copy.ner");
    EXPECT_EQ(user.Seen, "Compacting Database... 17 33 50 75 100 100 closed ");
    EXPECT_EQ(Snapshot(Folder / "copy.ner", "everything"), Expected);

    user.Aborts = true;
    EXPECT_KES_ERROR(30456, Db.CompactDatabase());
    EXPECT_EQ(Db.ChangePassword("heslo"), "Terminated by User.\r\n");
    EXPECT_EQ(Db.Password, "");
    std::string log;
    EXPECT_FALSE(Db.RepairDatabase(Folder / "repaired.ner", log));
    EXPECT_EQ(FileNames(), "copy.ner test.ner");
    EXPECT_EQ(Snapshot("db", "everything"), Expected);
}

TEST_F(Rebuild, RefusesBadTargetsAndSettingsWithoutTouchingAFile) {
    const auto before = ReadFile(File);
    std::string log;
    EXPECT_KES_ERROR(20274, Db.ChangeDatabaseSettings(log, {.MaxConnections = 0}));
    EXPECT_KES_ERROR(30449, Db.ChangeDatabaseSettings(log, {.PageSize = 65536}));
    EXPECT_FALSE(Db.ChangeDatabaseSettings(log, {.PageCountInExtent = 0}, true));
    EXPECT_TRUE(log.starts_with("Create database error: '")) << log;
    EXPECT_THROW(Db.CompactDatabase(Folder / "." / "test.ner"), platform::EDatabaseError);

    TKESDatabase inUse("in use", Folder / "other.ner");
    inUse.CreateDatabase();
    inUse.Open();
    EXPECT_KES_ERROR(30449, Db.CompactDatabase(inUse.DatabaseFileName()));
    EXPECT_EQ(FileNames(), "other.ner test.ner");
    EXPECT_TRUE(ReadFile(File) == before);
    Db.Open();
    EXPECT_EQ(DatabaseErrorOf([&] { Db.CompactDatabase(); }), "Cannot perform this operation on an open database");
}

TEST_F(Rebuild, ReplacesOnlyAFileThatItHasToItself) {
    OpenGames();
    Games.Close();
    {
        const TOtherUser other(File);
        EXPECT_KES_ERROR(20230, Db.CompactDatabase());
        EXPECT_KES_ERROR(20230, Db.RepairDatabase());
        EXPECT_KES_ERROR(20230, Db.ChangePassword("heslo"));
        EXPECT_KES_ERROR(20230, Db.TruncateDatabase());
    }
    int attempts = 0;
    Db.OnCompactProgress = [&](platform::TComponent&, int) {
        ++attempts;
        EXPECT_THROW(TOtherUser{File}, EKESException);
        EXPECT_THROW(TKESDatabase("same session", File).Open(), EKESException);
        EXPECT_THROW(Db.Open(), EKESException);
        return true;
    };
    Db.CompactDatabase();
    EXPECT_GT(attempts, 0);
}

TEST_F(Rebuild, LeavesTheOldFileWhateverHappensToTheNewOne) {
    OpenGames();
    Games.Close();
    TKESTable("db", "everything").DeleteTable();
    CreateNumbers("numbers", 3);
    const auto games = Snapshot("db", "games");
    const auto numbers = Snapshot("db", "numbers");
    test::TFaultyFileSystem files;
    for (const auto operation : {TFileOperation::Create, TFileOperation::Grow, TFileOperation::Write,
                                 TFileOperation::Read, TFileOperation::Flush, TFileOperation::Replace}) {
        bool struck = true;
        for (int n = 1; struck; ++n) {
            SCOPED_TRACE(testing::Message() << "operation " << static_cast<int>(operation) << ", number " << n);
            int count = 0;
            files.BeforeOperation = [&](TFileOperation each, const fs::path& path) {
                if (each == operation && (path.extension() == ".tmp" || each == TFileOperation::Replace) &&
                    ++count == n) {
                    throw platform::EOSError(ENOSPC, "use", path);
                }
            };
            const auto identity = platform::IdentityOf(File);
            std::string log = "raised";
            platform::Quietly([&] { log = Db.RepairDatabase(); });
            files.Heal();
            struck = count >= n;
            ASSERT_EQ(log.empty(), platform::IdentityOf(File) != identity) << log;
            ASSERT_EQ(log, struck ? "raised" : "");
            ASSERT_EQ(FileNames(), "test.ner");
            ASSERT_EQ(Snapshot("db", "games"), games);
            ASSERT_EQ(Snapshot("db", "numbers"), numbers);
        }
    }
}

TEST_F(Rebuild, KnowsThePasswordOfTheFileAfterAFailureBehindTheRename) {
    test::TFaultyFileSystem files;
    files.BeforeOperation = [&](TFileOperation operation, const fs::path& path) {
        if (operation != TFileOperation::Replace) return;
        fs::rename(fs::path(File) += ".tmp", File);
        throw platform::EOSError(EIO, "flush", path);
    };
    EXPECT_THROW(Db.ChangePassword("heslo"), platform::EOSError);
    EXPECT_EQ(Snapshot("db", "everything"), Expected);
}

TEST_F(Rebuild, RepairGivesUpNoBLOBWhenTheTemporaryFolderIsFull) {
    OpenGames();
    Games.Edit();
    Games.FieldByName("Notes").SetAsBytes(platform::TByteVector(3'000'000));
    Games.Post();
    Games.Close();
    const auto games = Snapshot("db", "games");
    test::TFaultyFileSystem files;
    files.BeforeOperation = [](TFileOperation operation, const fs::path& path) {
        if (operation == TFileOperation::Create && !path.has_parent_path())
            throw platform::EOSError(ENOSPC, "create", path);
    };
    EXPECT_EQ(Db.RepairDatabase(), "");
    files.Heal();
    EXPECT_TRUE(Snapshot("db", "games") == games);
}

TEST_F(Rebuild, RepairLeavesOutWhatItCannotReadWhereACompactFails) {
    TKESTable damaged("db", "damaged");
    damaged.AdvFieldDefs() = {{"Text", aftString, 3000}};
    damaged.CreateTable();
    damaged.Open();
    for (const char* text : {"first", "second", "third"}) damaged.AppendRecord({text});
    damaged.Close();
    // Only in an encrypted file does damage to a record show. Encrypting a compacted file keeps the layout.
    Db.CompactDatabase();
    const std::size_t offset = platform::CharsOf(ReadFile(File)).find("second");
    Db.ChangePassword("heslo");
    auto bytes = ReadFile(File);
    bytes.at(offset) ^= std::byte{1};
    platform::WriteFile(File, bytes);

    EXPECT_KES_ERROR(20199, Db.CompactDatabase());
    EXPECT_TRUE(ReadFile(File) == bytes);
    const std::string log = Db.RepairDatabase();
    EXPECT_TRUE(
        log.starts_with("Problem occured while copying table 'damaged': 'Only 2 of 3 records were found: Page "))
        << log;
    EXPECT_TRUE(log.ends_with(" of table 'damaged' does not read, and its records are lost - Native error: 20305'"))
        << log;
    EXPECT_EQ(Snapshot("db", "everything"), Expected);
    damaged.Open();
    EXPECT_EQ(Column(damaged, "Text"), "first third");
}

TEST_F(Rebuild, RepairLogsATableThatCannotBeOpenedAndGoesOn) {
    CreateNumbers("numbers", 3);
    const auto numbers = Snapshot("db", "numbers");
    auto bytes = ReadFile(File);
    const std::size_t firstPage = platform::CharsOf(bytes).find("KESP");
    for (auto page = std::span(bytes).subspan(firstPage);; page = page.subspan(Db.PageSize)) {
        if (platform::Load<TKESPageType>(page, 8) != TKESPageType::TableMetaData) continue;
        std::ranges::fill(page.subspan(80, 20), std::byte{0});
        break;
    }
    platform::WriteFile(File, bytes);

    const std::string log = Db.RepairDatabase();
    EXPECT_TRUE(log.starts_with("Problem occured while copying table 'everything': '")) << log;
    EXPECT_EQ(TableNames(), "numbers");
    EXPECT_EQ(Snapshot("db", "numbers"), numbers);
}

// A table list whose page does not read, as a cut write leaves it, is read again from its pages by the repair, which
// the open offers; one whose stored size a cut write has shortened is searched behind that size too.
TEST_F(Rebuild, RepairReadsTheTableListFromItsPagesWhereItDoesNotReadOrHasLostATable) {
    CreateNumbers("numbers", 3);
    CreateNumbers("more", 2);
    const auto numbers = Snapshot("db", "numbers");
    const auto more = Snapshot("db", "more");
    const struct {
        const char* Password;
        /// Where in the list's page data, and the bits to flip there.
        std::size_t Offset;
        std::vector<std::uint8_t> Flips;
        const char* Log;
    } cases[] = {
        // Behind the entries: only the checksum tells.
        {"heslo", 2000, {0x5A}, ""},
        // The stored size and the whole size, from three entries (0x330 bytes) to two (0x220).
        {"", 1, {0x10, 0x01, 0, 0, 0x10, 0x01}, "Table 'more' is back in the table list, which had lost it\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Password);
        Db.Close();
        Db.ChangePassword(c.Password);
        auto bytes = ReadFile(File);
        const std::size_t firstPage = platform::CharsOf(bytes).find("KESP");
        for (auto page = std::span(bytes).subspan(firstPage);; page = page.subspan(Db.PageSize)) {
            if (platform::Load<TKESPageType>(page, 8) != TKESPageType::TableList) continue;
            for (std::size_t i = 0; i < c.Flips.size(); ++i) {
                page[TKESDiskPageHeader::Size + c.Offset + i] ^= std::byte{c.Flips[i]};
            }
            break;
        }
        platform::WriteFile(File, bytes);

        // The open offers the repair where the list does not read; one that is declined leaves the file as it is.
        bool asked = false;
        Db.OnNeedRepair = [&](TKESDatabase&) {
            asked = true;
            return false;
        };
        Db.Open();
        Db.Close();
        Db.OnNeedRepair = nullptr;
        EXPECT_EQ(asked, c.Flips.size() == 1);
        EXPECT_EQ(Db.RepairDatabase(), c.Log);
        EXPECT_EQ(TableNames(), "everything more numbers");
        EXPECT_EQ(Snapshot("db", "everything"), Expected);
        EXPECT_EQ(Snapshot("db", "numbers"), numbers);
        EXPECT_EQ(Snapshot("db", "more"), more);
    }
}

// A table list that puts a table's counters far beyond the file, as a damaged file may have it, loses that table and
// no other, and the repair writes nothing out there.
TEST_F(Rebuild, RepairWritesNoCountersOutsideTheFile) {
    CreateNumbers("numbers", 3);
    const auto numbers = Snapshot("db", "numbers");
    Db.Close();
    auto bytes = ReadFile(File);
    const std::size_t firstPage = platform::CharsOf(bytes).find("KESP");
    auto page = std::span(bytes).subspan(firstPage);
    while (platform::Load<TKESPageType>(page, 8) != TKESPageType::TableList) page = page.subspan(Db.PageSize);
    // The first entry, "everything": its most-updated file, behind the list's file header, the name and two numbers.
    platform::Store<std::int32_t>(page, TKESDiskPageHeader::Size + 10 + 264, 100'000);
    platform::WriteFile(File, bytes);

    std::string log;
    Db.RepairDatabase(Folder / "repaired", log);
    EXPECT_NE(log.find("everything"), std::string::npos) << log;
    EXPECT_EQ(fs::file_size(File), bytes.size());
    TKESDatabase repaired("repaired", Folder / "repaired");
    repaired.Open();
    EXPECT_EQ(Snapshot("repaired", "numbers"), numbers);
}

TEST_F(Rebuild, PutsTheDatabaseBehindAProgram) {
    const auto stub = test::SeededBytes(25000);
    platform::WriteFile(Folder / "stub", stub);
    EXPECT_THROW(Db.MakeExecutableDatabase(Folder / "stub", Folder / "stub"), platform::EDatabaseError);
    EXPECT_THROW(Db.MakeExecutableDatabase(Folder / "stub", File), platform::EDatabaseError);
    Db.MakeExecutableDatabase(Folder / "stub", Folder / "program");

    auto expected = stub;
    std::ranges::copy(ReadFile(File), std::back_inserter(expected));
    EXPECT_TRUE(ReadFile(Folder / "program") == expected);
    EXPECT_NE(fs::status(Folder / "program").permissions() & fs::perms::owner_exec, fs::perms::none);
    EXPECT_EQ(Snapshot(Folder / "program", "everything"), Expected);
}

}  // namespace
}  // namespace kes
