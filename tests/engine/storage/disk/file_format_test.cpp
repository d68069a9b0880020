#include "engine/codecs/compression/crc32.hpp"
#include "engine/storage/local/local_session.hpp"
#include "tests/engine/storage/disk/database_file_fixture.hpp"

namespace kes {
namespace {

using FileFormat = TDatabaseFileTest;

std::string Zeros(std::size_t count) {
    return std::string(2 * count, '0');
}

TEST_F(FileFormat, NewDatabaseHasTheseBytes) {
    TKESDiskDatabaseData::CreateDatabase(Settings);

    EXPECT_EQ(FileSize(), 24956);
    EXPECT_EQ(platform::CharsOf(BytesAt(0, 16)), "KESTRI0NDATABASE");
    EXPECT_EQ(HexAt(16, 60), Hex("4c00 3333333333331840 0010 0800 06000000 04000000 01000000 02 00") + Zeros(32));
    EXPECT_EQ(HexAt(76, 280), "1801" + Zeros(278));
    EXPECT_EQ(HexAt(356, 24), "1400" + Zeros(22));

    const struct {
        const char* Type;
        const char* Data;
    } pages[] = {{"0300", "1f"},
                 {"0200", "01"},
                 {"0400", "0a 0a000000 0a000000 00  02 03000000  01 04000000"},
                 {"0500", "0a f4010000 00000000 00"},
                 {"0600", "0a 00000000 00000000 00"}};
    for (TPageNo pageNo = 0; pageNo < 5; ++pageNo) {
        const std::string data = Hex(pages[pageNo].Data);
        EXPECT_EQ(platform::CharsOf(BytesAt(OffsetOf(pageNo), 4)), "KESP");
        EXPECT_EQ(HexAt(OffsetOf(pageNo, 8), 32),
                  pages[pageNo].Type + Hex("ffffffff 00000000 00000000 ffffffff ffffffff0000") + Zeros(8));
        EXPECT_EQ(HexAt(OffsetOf(pageNo, 40), 4056), data + Zeros(4056 - data.size() / 2)) << pageNo;
    }
    EXPECT_EQ(IntegerAt(OffsetOf(0, 4)), 5) << "one write for each of its five bits";
    EXPECT_EQ(HexAt(OffsetOf(5), 4096), Zeros(4096));
}

TEST_F(FileFormat, ReopensUnderEveryCipherWithItsPasswordOnly) {
    for (std::uint8_t number = craRijndael_128; number <= craSquare; ++number) {
        SCOPED_TRACE(int{number});
        const TKESCryptoAlgorithm algorithm{number};
        Settings.Password = {platform::ToAnsi("žluťoučký"), algorithm};
        TKESDiskDatabaseData::CreateDatabase(Settings);

        EXPECT_EQ(HexAt(43, 1), "ff");
        EXPECT_EQ(IntegerAt(76) >> 16 & 0xFFFF, number);
        EXPECT_EQ(HexAt(OffsetOf(0, 40), 2), "1f00") << "the maps stay plain";
        EXPECT_EQ(HexAt(OffsetOf(3, 40), 5), "0af4010000") << "and so do the session slots";
        EXPECT_EQ(IntegerAt(OffsetOf(2, 20)) & 0xFF, number);
        platform::TByteVector directory = BytesAt(OffsetOf(2, 40), 4056);
        ASSERT_TRUE(DecryptBuffer(algorithm, directory, Settings.Password.Password));
        EXPECT_EQ(test::ToHex(std::span(directory).first(11)), Hex("0a 0a000000 0a000000 00 02"));
        EXPECT_EQ(static_cast<std::uint32_t>(IntegerAt(OffsetOf(2, 14))), CalculateCRC32(0, directory));

        Settings.Password.CryptoAlgorithm = craBlowfish;
        EXPECT_EQ(TKESDiskDatabaseData(Settings).Settings().Password.CryptoAlgorithm, algorithm);
        for (const char* wrong : {"", "Žluťoučký"}) {
            Settings.Password.Password = platform::ToAnsi(wrong);
            EXPECT_KES_ERROR(30445, TKESDiskDatabaseData{Settings});
        }
    }
}

TEST_F(FileFormat, RefusesFilesWhoseFiguresCannotBeTrue) {
    const struct {
        std::int64_t Offset;
        const char* Bytes;
        int Code;
    } cases[] = {{3, "00", 10470},                       // the signature
                 {16, "0800", 20237},                    // HeaderSize
                 {26, "2800", 20237},                    // PageSize
                 {28, "0000", 20237},                    // PageCountInExtent
                 {76, "1901", 20237},                    // CryptoHeaderSize
                 {356, "ffff", 20237},                   // LockedByteSize
                 {43, "01", 30445},                      // any value means encrypted
                 {OffsetOf(2, 8), "0a00", 20153},        // the directory's page type
                 {OffsetOf(2, 41), "ffffff7f", 30388},   // its size
                 {OffsetOf(2, 50), "00", 10471},         // its entry for the sessions file
                 {OffsetOf(3, 8), "0700", 20155},        // the sessions file's page type
                 {OffsetOf(3, 41), "ffffffff", 20237}};  // its size
    for (const auto& c : cases) {
        TKESDiskDatabaseData::CreateDatabase(Settings);
        Patch(c.Offset, c.Bytes);
        EXPECT_KES_ERROR(c.Code, TKESDiskDatabaseData{Settings}) << c.Offset;
    }

    // A table list that does not read, here one longer than its chain, is the repair's to mend, so the open offers it.
    TKESDiskDatabaseData::CreateDatabase(Settings);
    Patch(OffsetOf(4, 41), "0020000000200000");
    {
        TKESLocalSession session(Settings);
        session.SetConnected(true);
        EXPECT_TRUE(session.RepairNeeded());
        EXPECT_KES_ERROR(30388, session.GetTablesList());
    }

    for (const auto& [size, code] : {std::pair(0, 10470), {200, 20237}, {9000, 20153}}) {
        TKESDiskDatabaseData::CreateDatabase(Settings);
        std::filesystem::resize_file(Settings.DatabaseFileName, size);
        EXPECT_KES_ERROR(code, TKESDiskDatabaseData{Settings}) << size;
    }
    std::filesystem::remove(Settings.DatabaseFileName);
    EXPECT_KES_ERROR(30364, TKESDiskDatabaseData{Settings});
}

TEST_F(FileFormat, ImpossibleSettingsLeaveTheOldFileAlone) {
    test::PutFile(Settings.DatabaseFileName, "precious");
    const int cases[][3] = {{127, 8, 1}, {65536, 8, 1}, {4096, 0, 1}, {4096, 65536, 1}, {4096, 8, 0}};
    for (const auto& c : cases) {
        std::tie(Settings.PageSize, Settings.PageCountInExtent, Settings.MaxSessionCount) = std::tie(c[0], c[1], c[2]);
        EXPECT_KES_ERROR(20237, TKESDiskDatabaseData::CreateDatabase(Settings));
    }
    EXPECT_EQ(test::FileContent(Settings.DatabaseFileName), "precious");
    EXPECT_KES_ERROR(30374, TKESDiskDatabaseData::CreateDatabase({}));
}

TEST_F(FileFormat, FindsTheDatabaseBehindAProgram) {
    Settings.MultiUser = true;
    TKESDiskDatabaseData::CreateDatabase(Settings);
    const std::string database = test::FileContent(Settings.DatabaseFileName);
    // The program has the signature at its start and among its constants, there even with the size of the header.
    const std::string constants = database.substr(0, 16) + "..." + database.substr(0, 18);
    for (const std::size_t size : {200, 9983, 65457, 65458, 65459, 65535, 200000}) {
        test::PutFile(Settings.DatabaseFileName, constants + test::Noise(size - constants.size()) + database);
        TKESDiskDatabaseData data(Settings);
        EXPECT_EQ(data.GetNewObjectId(), 1) << size;
        EXPECT_EQ(IntegerAt(size + 376), 1);

        const auto other = platform::FileSystem().Open(Settings.DatabaseFileName, platform::TFileAccess::ReadWrite,
                                                       platform::TFileShare::DenyNone);
        ASSERT_TRUE(other->TryLock({std::int64_t(size) + 360}));
        EXPECT_KES_ERROR(20230, TKESDiskDatabaseData{Settings});
    }
}

TEST_F(FileFormat, ReportsInterruptedCommitsAndOldVersions) {
    const struct {
        std::int64_t Offset;
        const char* Bytes;
        bool RepairNeeded;
    } cases[] = {{42, "01", true}, {18, "d7a3703d0ad70740", true}, {18, "ec51b81e85eb0740", false}};  // 2.98, 2.99
    for (const auto& c : cases) {
        TKESDiskDatabaseData::CreateDatabase(Settings);
        Patch(c.Offset, c.Bytes);
        EXPECT_EQ(TKESDiskPageManager::OpenDatabase(Settings).RepairNeeded(), c.RepairNeeded) << c.Bytes;
    }
}

}  // namespace
}  // namespace kes
