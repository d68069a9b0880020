#include <cstring>
#include <filesystem>

#include "engine/storage/disk/disk_database_data.hpp"
#include "engine/storage/local/database_file_check.hpp"
#include "platform/base/format.hpp"
#include "tests/engine/storage/test_database.hpp"
#include "tests/support/errors.hpp"
#include "tests/support/failure_text.hpp"
#include "tests/support/file_layout.hpp"
#include "tests/support/files.hpp"

namespace kes {
namespace {

using namespace test::file_layout;
constexpr std::size_t PageSize = 4096;

/// A file with a table of a few rows, each with a BLOB of three pages, closed.
class ReclaimUnowned : public testing::Test {
protected:
    ReclaimUnowned() {
        const auto session = Database.Connect();
        TKESTableDefs defs;
        defs.FieldDefs.AddField("n", aftInteger);
        defs.FieldDefs.AddField("b", aftBlob);
        TKESLocalCursor(*session, "t").CreateTable(defs);
        const auto cursor = OpenCursor(*session);
        for (int n = 1; n <= 4; ++n)
            Insert(*cursor, {Number(n), Blob(platform::BytesOf(std::string(10'000, 'a' + n)))});
    }

    const std::filesystem::path& File() const { return Database.Settings.DatabaseFileName; }
    std::string Content() const { return test::FileContent(File()); }
    std::int32_t IntegerAt(std::size_t offset) const {
        std::int32_t value = 0;
        std::memcpy(&value, Content().data() + offset, sizeof value);
        return value;
    }

    /// What a writer leaves that is killed after its allocation: pages that the map calls used, with or without
    /// their bytes, and that nothing owns.
    std::vector<TPageNo> Leak(int written, int unwritten) {
        std::vector<TPageNo> leaked;
        const auto session = Database.Connect();
        TKESDiskPageManager& store = session->DiskDatabaseData()->PageManager();
        for (const TKESPageHandle& page : store.AddPages(session->SessionID(), TKESPageType::Blob, written)) {
            leaked.push_back(page.PageNo());
        }
        store.ApplyChanges(session->SessionID());
        for (const TPageNo pageNo : store.UsedPages()) {
            if (pageNo > leaked.back()) leaked.push_back(pageNo);
        }
        TKESPageFile& file = store.PageFile();
        const TKESByteLock headerLock = file.LockDBHeader(20236);
        TKESDatabaseFreeSpaceManager space(file);
        for (const TPageNo pageNo : space.GetPages(unwritten)) leaked.push_back(pageNo);
        return leaked;
    }

    /// Runs `change` with the file held alone, as Restore holds its copy.
    template <typename TChange>
    auto Alone(TChange change) {
        TKESSessionSettings settings = Database.Settings;
        settings.Exclusive = true;
        TKESLocalSession session(settings);
        session.SetConnected(true);
        return change(session);
    }

    std::string Rows() { return ColumnOf(*OpenCursor(*Database.Connect())); }

    TTestDatabase Database{TTestStorage::PlainFile};
};

TEST_F(ReclaimUnowned, GivesBackWhatAKilledWriterLeaked) {
    const std::vector<TPageNo> leaked = Leak(2, 3);
    ASSERT_EQ(leaked.size(), 5U);
    EXPECT_EQ(Alone([](TKESLocalSession& session) { return CheckDatabaseFile(session); }), leaked);

    EXPECT_EQ(Alone([](TKESLocalSession& session) { return ReclaimUnownedPages(session); }), 5);
    EXPECT_EQ(Alone([](TKESLocalSession& session) { return CheckDatabaseFile(session); }), std::vector<TPageNo>());
    for (const TPageNo pageNo : leaked) EXPECT_EQ(IntegerAt(FirstPageOffset + pageNo * PageSize + 4), RemovedPageState);
    const auto session = Database.Connect();
    EXPECT_EQ(Insert(*OpenCursor(*session), {Number(5), Blob(platform::BytesOf(std::string(20'000, 'z')))}),
              TKESRecordError::None);
    EXPECT_EQ(Rows(), "1 2 3 4 5");
    EXPECT_EQ(CheckDatabaseFile(*session), std::vector<TPageNo>());
}

TEST_F(ReclaimUnowned, MarksAFreePageWhoseBytesSayItIsInUseSoThatTheAllocatorTakesIt) {
    const std::vector<TPageNo> leaked = Leak(3, 0);
    // Behind the leak, so that the pages given back lie before the last one in use.
    Insert(*OpenCursor(*Database.Connect()), {Number(5), Blob(platform::BytesOf(std::string(20'000, 'y')))});
    Alone([](TKESLocalSession& session) { return ReclaimUnownedPages(session); });
    // Its bytes as before the release, as the maps would have them after a release that wrote only the maps.
    {
        const auto session = Database.Connect();
        TKESPageFile& file = session->DiskDatabaseData()->PageManager().PageFile();
        file.WritePageState(leaked[0], 7);
    }
    EXPECT_KES_ERROR(30426, Insert(*OpenCursor(*Database.Connect()),
                                   {Number(6), Blob(platform::BytesOf(std::string(20'000, 'z')))}));
    // The refused allocation has marked the file.
    std::string content = Content();
    content[TotalPageCountOffset + 12] = 2;
    test::PutFile(File(), content);

    EXPECT_EQ(Alone([](TKESLocalSession& session) { return ReclaimUnownedPages(session); }), 1);
    EXPECT_EQ(Insert(*OpenCursor(*Database.Connect()), {Number(6), Blob(platform::BytesOf(std::string(20'000, 'z')))}),
              TKESRecordError::None);
    EXPECT_EQ(Rows(), "1 2 3 4 5 6");
}

TEST_F(ReclaimUnowned, CutsOffWholePagesBeyondThoseThatTheHeaderCounts) {
    const std::string sound = Content();
    test::PutFile(File(), sound + std::string(2 * PageSize, '\0'));
    EXPECT_EQ(Alone([](TKESLocalSession& session) { return ReclaimUnownedPages(session); }), 2);
    // The extent map is made anew, and the file is what it was but for extents that were never touched.
    EXPECT_EQ(Content().size(), sound.size());
    EXPECT_EQ(Alone([](TKESLocalSession& session) { return CheckDatabaseFile(session); }), std::vector<TPageNo>());
    EXPECT_EQ(Rows(), "1 2 3 4");
}

TEST_F(ReclaimUnowned, TakesAndMendsWhatAKillBetweenTheMapsAndTheHeaderLeaves) {
    const std::int32_t lastUsed = IntegerAt(TotalPageCountOffset + 4);
    ASSERT_LT(lastUsed + 1, IntegerAt(TotalPageCountOffset));
    const std::size_t extent = (lastUsed + 1) / 8;
    const std::size_t extentByte = FirstPageOffset + PageSize + PageHeaderSize + extent / 4;
    std::string left = Content();
    // The header a page ahead of the page map, and the extent with the first free page called full.
    const std::int32_t ahead = lastUsed + 1;
    std::memcpy(left.data() + TotalPageCountOffset + 4, &ahead, sizeof ahead);
    left[extentByte] = static_cast<char>(left[extentByte] | 3 << (extent % 4 * 2));
    test::PutFile(File(), left);
    EXPECT_EQ(Alone([](TKESLocalSession& session) { return ReclaimUnownedPages(session); }), 0);
    EXPECT_EQ(IntegerAt(TotalPageCountOffset + 4), lastUsed);
    EXPECT_EQ(Content()[extentByte] >> (extent % 4 * 2) & 3, 1);

    // A page map ahead of the header the engine never leaves.
    const std::int32_t behind = lastUsed - 1;
    std::memcpy(left.data() + TotalPageCountOffset + 4, &behind, sizeof behind);
    test::PutFile(File(), left);
    EXPECT_RAISES_WITH(
        platform::Format("the header has %d as the last page in use, and the page map %d", behind, lastUsed),
        Alone([](TKESLocalSession& session) { return CheckDatabaseFile(session); }));
}

TEST_F(ReclaimUnowned, WritesNothingWhileOthersMayWrite) {
    Leak(1, 1);
    const std::string before = Content();
    TKESSessionSettings settings = Database.Settings;
    settings.MultiUser = true;
    TKESLocalSession shared(settings);
    shared.SetConnected(true);
    EXPECT_KES_ERROR(20320, ReclaimUnownedPages(shared));
    EXPECT_TRUE(Content() == before);
}

TEST_F(ReclaimUnowned, TheCheckRefusesAVersionOrAnExtentThatTheEngineNeverWrites) {
    const std::string sound = Content();
    const auto withVersion = [&](double version) {
        std::string file = sound;
        std::memcpy(file.data() + VersionOffset, &version, sizeof version);
        return file;
    };
    // The extent of pages 800 to 807 lies far beyond the end of the file; its two bits are in the EAM page, page 1.
    std::string fullBeyond = sound;
    fullBeyond[FirstPageOffset + PageSize + PageHeaderSize + 100 / 4] |= 3 << (100 % 4 * 2);
    const struct {
        std::string File;
        const char* Reason;
    } cases[] = {
        {withVersion(2.0), "the format version 2,00, and this engine writes 6,05"},
        {withVersion(7.0), "the format version 7,00, and this engine writes 6,05"},
        {fullBeyond, "the extent of pages 800 to 807 full, beyond the end of the file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Reason);
        test::PutFile(File(), c.File);
        EXPECT_RAISES_WITH(c.Reason, Alone([](TKESLocalSession& session) { return ReclaimUnownedPages(session); }));
        EXPECT_TRUE(Content() == c.File);
    }
}

}  // namespace
}  // namespace kes
