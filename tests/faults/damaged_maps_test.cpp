// Damage to the page maps or the file's header that keeps new rows out leaves the rows there: the refusal marks the
// file, so that the next open offers the repair, and the repair mends it.

#include <gtest/gtest.h>

#include "engine/components/engine_error.hpp"
#include "engine/storage/disk/disk_database_data.hpp"
#include "engine/storage/disk/tables/table_files.hpp"
#include "engine/storage/local/database_file_check.hpp"
#include "platform/base/format.hpp"
#include "tests/faults/sweep.hpp"
#include "tests/support/bytes.hpp"
#include "tests/support/file_layout.hpp"
#include "tests/support/files.hpp"

namespace kes {
namespace {

using namespace test::file_layout;
constexpr std::size_t PageSize = 4096;

class DamagedMaps : public testing::TestWithParam<TTestStorage> {
protected:
    DamagedMaps() {
        const auto session = Database.Connect();
        for (const char* name : {"games", "notes"}) {
            TKESTableDefs defs;
            defs.FieldDefs.AddField("id", aftInteger);
            defs.FieldDefs.AddField("title", aftString, 40);
            defs.FieldDefs.AddField("text", aftMemo);
            defs.FieldDefs.AddField("data", aftBlob);
            AddPrimaryKey(defs, {{"id"}});
            TKESLocalCursor(*session, name).CreateTable(defs);
            const auto cursor = OpenCursor(*session, name);
            for (int id = 1; id <= 30; ++id) InsertRow(*cursor, id);
        }
        Content = ReadContent(*session);
    }

    std::string ReadFile() const { return test::FileContent(Database.Settings.DatabaseFileName); }
    void PutFile(const std::string& bytes) const { test::PutFile(Database.Settings.DatabaseFileName, bytes); }

    std::int32_t HeaderValue(const std::string& file, std::size_t offset) const {
        return platform::Load<std::int32_t>(platform::BytesOf(file), offset);
    }
    static void SetHeaderValue(std::string& file, std::size_t offset, std::int32_t value) {
        platform::Store<std::int32_t>(std::as_writable_bytes(std::span(file)), offset, value);
    }

    /// Gives the first table the record page index of the second, through the definitions that name it.
    void PointAtAnotherTablesRecordIndex() const {
        const auto session = Database.Connect();
        TKESDiskDatabaseData& data = *session->DiskDatabaseData();
        const TKESByteLock lock = data.LockTables();
        const auto definitions = [&](const char* name) {
            return TKESTableFiles(data.PageManager(), data.TableListFile().OpenTable(name)).Metadata();
        };
        platform::TByteVector games = definitions("games").ReadFile(SystemSessionID);
        const platform::TByteVector notes = definitions("notes").ReadFile(SystemSessionID);
        // The two roots close the stream: that of the record page index, then that of the BLOB page index.
        std::copy(notes.end() - 8, notes.end(), games.end() - 8);
        definitions("games").WriteFile(SystemSessionID, games, acaZLIB, 1);
        data.PageManager().ApplyChanges(SystemSessionID);
    }

    test::TFaultyFileSystem Files;
    TKESEngine Engine;
    TTestDatabase Database{GetParam()};
    TContent Content;
};

TEST_P(DamagedMaps, ThatRefuseANewRowMarkTheFileAndTheRepairMendsThem) {
    const std::string sound = ReadFile();
    const std::int32_t pageCount = HeaderValue(sound, TotalPageCountOffset);
    const std::int32_t lastUsed = HeaderValue(sound, LastUsedPageNoOffset);
    const struct {
        const char* Name;
        std::function<void(std::string& file)> Damage;
    } cases[] = {{"free pages behind the last one in use called used",
                  [&](std::string& file) {
                      for (std::int32_t pageNo = lastUsed + 1; pageNo < pageCount; ++pageNo) {
                          file[FirstPageOffset + PageHeaderSize + pageNo / 8] |= static_cast<char>(1 << (pageNo % 8));
                      }
                  }},
                 {"a page count beyond the file",
                  [&](std::string& file) { SetHeaderValue(file, TotalPageCountOffset, 200000); }},
                 {"a page count of 0", [&](std::string& file) { SetHeaderValue(file, TotalPageCountOffset, 0); }},
                 {"a page count of 1", [&](std::string& file) { SetHeaderValue(file, TotalPageCountOffset, 1); }},
                 {"a page count of 2", [&](std::string& file) { SetHeaderValue(file, TotalPageCountOffset, 2); }},
                 {"a page count of -1", [&](std::string& file) { SetHeaderValue(file, TotalPageCountOffset, -1); }},
                 {"another table's record index", [&](std::string& file) {
                      PointAtAnotherTablesRecordIndex();
                      file = ReadFile();
                  }}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string damaged = sound;
        PutFile(damaged);
        c.Damage(damaged);
        PutFile(damaged);
        {
            const auto session = Database.Connect();
            ASSERT_FALSE(session->RepairNeeded());
            // A new game takes new pages, and the damage keeps it out.
            int refusal = 0;
            try {
                const auto cursor = OpenCursor(*session, "games");
                cursor->InternalInitRecord(cursor->CurrentRecordBuffer(), true);
                cursor->SetFieldValue(Number(100), 0);
                cursor->SetFieldValue(Blob(test::SeededBytes(20000, 100)), 3);
                RaiseEngineError(cursor->InternalPost(true), cursor->ErrorMessage());
            } catch (const EKESException& error) {
                refusal = error.NativeError();
            } catch (const platform::EException&) {
                // The cursor's own error, whose text carries that of the engine.
                refusal = -1;
            }
            EXPECT_NE(refusal, 0) << "the damage keeps new pages out";
            EXPECT_EQ(ReadFile()[WriteChangesStateOffset], 1) << "the refusal marks the file: " << refusal;
        }
        EXPECT_TRUE(Database.Connect()->RepairNeeded());

        const auto component = std::make_unique<TKESDatabase>("maps", Database.Settings.DatabaseFileName);
        component->Password = platform::ToUtf8(Database.Settings.Password.Password);
        component->MultiUser = Database.Settings.MultiUser;
        component->SilentMode = true;
        const std::string log = component->RepairDatabase();
        SCOPED_TRACE(log);
        const auto session = Database.Connect();
        EXPECT_FALSE(session->RepairNeeded());
        EXPECT_EQ(CheckDatabaseFile(*session), std::vector<TPageNo>{});
        EXPECT_EQ(ReadContent(*session), Content);
        EXPECT_NO_THROW(InsertRow(*OpenCursor(*session, "games"), 200));
    }
}

INSTANTIATE_TEST_SUITE_P(, DamagedMaps, BothKindsOfFile, NameOfStorage);

}  // namespace
}  // namespace kes
