#include <gmock/gmock.h>

#include <fstream>

#include "engine/storage/local/database_file_check.hpp"
#include "tests/engine/storage/test_database.hpp"
#include "tests/support/bytes.hpp"
#include "tests/support/file_layout.hpp"

namespace kes {
namespace {

using namespace test::file_layout;
constexpr int PageSize = 512;
constexpr int DataOffset = TKESDiskPageHeader::Size;

std::int32_t IntegerAt(const std::string& bytes, std::size_t offset) {
    std::int32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

void PutInteger(std::string& bytes, std::size_t offset, std::int32_t value) {
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

/// A file of one table with an index and values in shared BLOB pages and in pages of their own, written by the engine,
/// to be patched one fault at a time.
class DatabaseFileCheckRules : public testing::Test {
protected:
    DatabaseFileCheckRules() {
        {
            const auto session = FDatabase.Connect();
            TKESLocalCursor cursor(*session, "t");
            TKESTableDefs defs;
            defs.FieldDefs.AddField("id", aftInteger);
            defs.FieldDefs.AddField("memo", aftMemo);
            AddPrimaryKey(defs, {{"id"}});
            cursor.CreateTable(defs);
            cursor.OpenTable();
            for (int id = 1; id <= 60; ++id) {
                EXPECT_EQ(Insert(cursor, {Number(id), Text(std::string(20 + id % 7, 'a' + id % 26))}),
                          TKESRecordError::None);
            }
            EXPECT_EQ(Insert(cursor, {Number(100), Text(std::string(3000, 'x'))}), TKESRecordError::None);
        }
        FSound = ReadFile();
    }

    std::string ReadFile() const {
        std::ifstream file(FDatabase.Settings.DatabaseFileName, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), {}};
    }
    void PutFile(const std::string& bytes) const {
        std::ofstream(FDatabase.Settings.DatabaseFileName, std::ios::binary | std::ios::trunc) << bytes;
    }
    static std::size_t OffsetOf(int pageNo, int inPage = 0) {
        return FirstPageOffset + static_cast<std::size_t>(pageNo) * PageSize + inPage;
    }
    int PageCount() const { return static_cast<int>((FSound.size() - FirstPageOffset) / PageSize); }
    TKESPageType TypeOf(int pageNo) const {
        return TKESDiskPageHeader::PageType.Get(std::as_bytes(std::span(FSound).subspan(OffsetOf(pageNo))));
    }

    /// What the check says of the file: "" when it finds the file whole.
    std::string CheckOf(const std::string& file) const {
        PutFile(file);
        try {
            const auto session = FDatabase.Connect();
            const std::vector<TPageNo> unowned = CheckDatabaseFile(*session);
            return unowned.empty() ? "" : "unowned pages";
        } catch (const EKESException& error) {
            return std::to_string(error.NativeError()) + " " + error.what();
        }
    }

    TTestDatabase FDatabase{TTestStorage::PlainFile, PageSize};
    std::string FSound;
};

// The table's pages, as the sound file has them:
//
//     0 1   the page map and the extent map: extents 0 to 2 full, extent 3 (pages 24 to 31) with room
//     2 - 7 the directory, the sessions file, the table list, and the table's locks, metadata and most-updated files
//     8     the record page index: pages 12 and 19
//     9     the BLOB page index: the shared pages 11, 13 to 16 and 20
//     12 19 records; 11, 13 to 16, 20 shared BLOB pages; 21 to 27 the large value
//     28 29 free, behind the last page in use
TEST_F(DatabaseFileCheckRules, EachRuleRefusesAFileThatBreaksItAlone) {
    ASSERT_EQ(PageCount(), 30);
    ASSERT_EQ(IntegerAt(FSound, LastUsedPageNoOffset), 27) << "the last page in use";
    ASSERT_EQ(FSound[OffsetOf(1, DataOffset)], '\x7f') << "the extent map";
    ASSERT_EQ(TypeOf(20), TKESPageType::Blob);

    const auto patched = [&](const std::function<void(std::string&)>& change) {
        std::string file = FSound;
        change(file);
        return file;
    };
    const auto damaged = [](const char* what) {
        return std::string("20320 Database file is damaged: ") + what + " - Native error: 20320";
    };
    const struct {
        const char* What;
        std::string File;
        std::string Error;
    } cases[] = {
        {"sound", FSound, ""},
        {"the header's last page in use below the map's",
         patched([](std::string& f) { PutInteger(f, LastUsedPageNoOffset, 26); }),
         damaged("the header has 26 as the last page in use, and the page map 27")},
        // A kill between the writes of the header and of the maps leaves the header a step ahead: no page is lost.
        {"the header's last page in use above the map's",
         patched([](std::string& f) { PutInteger(f, LastUsedPageNoOffset, 28); }), ""},
        {"a full extent that the extent map calls not full",
         patched([](std::string& f) { f[OffsetOf(1, DataOffset)] = '\x7d'; }),
         damaged("the extent map calls the extent of pages 0 to 7 not full")},
        // As a kill between the writes of the two maps leaves it: the room is merely not handed out.
        {"an extent with room that the extent map calls full",
         patched([](std::string& f) { f[OffsetOf(1, DataOffset)] = '\xff'; }), ""},
        {"an extent beyond the end of the file that the extent map calls full",
         patched([](std::string& f) { f[OffsetOf(1, DataOffset + 1)] = '\x03'; }),
         damaged("the extent map calls the extent of pages 32 to 39 full, beyond the end of the file")},
        {"a commit cut short", patched([](std::string& f) { f[WriteChangesStateOffset] = 1; }),
         damaged("a commit was cut short")},
        {"a torn page at the end", FSound + std::string(100, 'z'),
         damaged("the header counts 30 pages, that is 15740 bytes, and the file has 15840 bytes")},
        {"a shared BLOB page whose count disagrees with its index",
         patched([](std::string& f) { f[OffsetOf(20, DataOffset)] = 9; }),
         damaged("BLOB page 20 of 't' holds 9 values in 404 bytes, and its index says 450 bytes")},
        {"a record page that the BLOB page index lists too",
         patched([](std::string& f) { PutInteger(f, OffsetOf(9, DataOffset + 18), 12); }),
         damaged("page 12 belongs to the records of 't' and to the BLOBs of 't'")},
        // The extent of the page gets room too, so that the maps agree with each other.
        {"a record page that the page map calls free", patched([](std::string& f) {
             f[OffsetOf(0, DataOffset + 1)] = static_cast<char>(f[OffsetOf(0, DataOffset + 1)] & ~(1 << 4));
             f[OffsetOf(1, DataOffset)] = '\x77';
         }),
         damaged("the page map calls page 12 of the records of 't' free")},
    };
    for (const auto& c : cases) EXPECT_EQ(CheckOf(c.File), c.Error) << c.What;
}

// The repair makes the maps anew from what the pages say of themselves, the extent map too: an extent left full over
// pages that the new page map calls free would never be handed out again.
TEST_F(DatabaseFileCheckRules, RebuiltMapsAreWholeWhateverTheOldOnesSaid) {
    const auto patched = [&](const std::function<void(std::string&)>& change) {
        std::string file = FSound;
        change(file);
        return file;
    };
    // The check takes an extent with room called full, which a kill can leave; the rebuild gives the room back all the
    // same.
    const struct {
        const char* What;
        std::string File;
        bool Refused;
    } cases[] = {
        {"an extent with room called full", patched([](std::string& f) { f[OffsetOf(1, DataOffset)] = '\xff'; }),
         false},
        {"every extent called full",
         patched([](std::string& f) { std::fill_n(f.begin() + OffsetOf(1, DataOffset), 8, '\xff'); }), true},
        {"a full extent called not full", patched([](std::string& f) { f[OffsetOf(1, DataOffset)] = '\x7d'; }), true},
        {"the free pages called used", patched([](std::string& f) {
             f[OffsetOf(0, DataOffset + 3)] = static_cast<char>(0x30 | f[OffsetOf(0, DataOffset + 3)]);
         }),
         true},
        {"a record page called free", patched([](std::string& f) {
             f[OffsetOf(0, DataOffset + 1)] = static_cast<char>(f[OffsetOf(0, DataOffset + 1)] & ~(1 << 4));
         }),
         true},
        {"the header's last page in use", patched([](std::string& f) { PutInteger(f, LastUsedPageNoOffset, 12); }),
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        ASSERT_EQ(CheckOf(c.File) != "", c.Refused);
        FDatabase.Connect()->RebuildSpaceMaps();
        EXPECT_EQ(CheckOf(ReadFile()), "");
        const std::string rebuilt = ReadFile();
        for (const int map : {0, 1}) {
            EXPECT_EQ(rebuilt.substr(OffsetOf(map, DataOffset), 8), FSound.substr(OffsetOf(map, DataOffset), 8))
                << "map page " << map;
        }
        EXPECT_EQ(IntegerAt(rebuilt, LastUsedPageNoOffset), 27) << "the last page in use";
    }
}

}  // namespace
}  // namespace kes
