#include "tests/engine/storage/disk/database_file_fixture.hpp"
#include "tests/support/failure_text.hpp"
#include "tests/support/faulty_file_system.hpp"

namespace kes {
namespace {

using test::TFileOperation;

class DiskPageManager : public TDatabaseFileTest {
protected:
    DiskPageManager() {
        Settings.Password.Password = "secret";
        Settings.MultiUser = true;
        TKESDiskDatabaseData::CreateDatabase(Settings);
    }

    TKESDiskPageManager Open() const { return TKESDiskPageManager::OpenDatabase(Settings); }

    static TPageNo Add(TKESDiskPageManager& store, int value) {
        TKESPageHandle page = store.AddPage(0, TKESPageType::Record);
        page.DataForWriting()[0] = std::byte(value);
        return page.PageNo();
    }
    static int ValueOf(TKESDiskPageManager& store, TPageNo pageNo) {
        return std::to_integer<int>(store.GetPage(0, pageNo, TKESPageType::Record).Data()[0]);
    }
    static void Set(TKESDiskPageManager& store, TPageNo pageNo, int value) {
        store.GetPage(0, pageNo, TKESPageType::Record).DataForWriting()[0] = std::byte(value);
    }

    test::TFaultyFileSystem Files;
};

TEST_F(DiskPageManager, SeesWhatAnotherOpenerCommitsUnlessThePageIsOnTrust) {
    auto writer = Open();
    auto reader = Open();
    const TPageNo pageNo = Add(writer, 1);
    writer.ApplyChanges(0);
    EXPECT_EQ(ValueOf(reader, pageNo), 1);

    Set(writer, pageNo, 2);
    EXPECT_EQ(ValueOf(reader, pageNo), 1);
    writer.ApplyChanges(0);
    auto& stamps = reader.TablePagesCacheManager();
    stamps.BeginWorkWithTable(stamps.NewStamp());
    EXPECT_EQ(ValueOf(reader, pageNo), 2);

    Set(writer, pageNo, 3);
    writer.ApplyChanges(0);
    EXPECT_EQ(ValueOf(reader, pageNo), 2);
    stamps.EndWorkWithTable();
    EXPECT_EQ(ValueOf(reader, pageNo), 3);
}

TEST_F(DiskPageManager, ReadAheadKeepsOnlyThePagesThatAReadWouldTake) {
    auto store = Open();
    std::vector<TPageNo> pages;
    for (int value = 1; value <= 6; ++value) pages.push_back(Add(store, value));
    // A page that was freed, with its header as it was but for the state, and one of another type.
    const TPageNo freed = pages.emplace_back(Add(store, 7));
    const TPageNo index = pages.emplace_back(store.AddPage(0, TKESPageType::Index).PageNo());
    store.ApplyChanges(0);
    store.RemovePage(0, freed);
    store.ApplyChanges(0);
    const std::int32_t objectID =
        TKESDiskPageHeader::ObjectID.Get(store.GetPage(0, pages[0], TKESPageType::Record).Header());
    Patch(OffsetOf(pages[2], 2000), "0123456789abcdef");
    Patch(OffsetOf(pages[4], 22), "63000000");

    auto other = Open();
    auto& stamps = other.TablePagesCacheManager();
    stamps.BeginWorkWithTable(stamps.NewStamp());
    Files.Fail(TFileOperation::Read, 2, true, EIO);
    other.ReadAhead(0, pages, TKESPageType::Record, objectID);
    for (const int i : {0, 1, 3, 5}) EXPECT_EQ(ValueOf(other, pages[i]), i + 1) << i;
    EXPECT_KES_ERROR(20299, ValueOf(other, pages[2]));
    EXPECT_KES_ERROR(20299, ValueOf(other, pages[4]));
    EXPECT_KES_ERROR(20299, ValueOf(other, freed));
    EXPECT_KES_ERROR(20299, other.GetPage(0, index, TKESPageType::Index));
    Files.Heal();
    EXPECT_KES_ERROR(30446, ValueOf(other, pages[2]));
    EXPECT_EQ(ValueOf(other, pages[4]), 5);
    EXPECT_KES_ERROR(20153, ValueOf(other, freed));
    other.GetPage(0, index, TKESPageType::Index);
    stamps.EndWorkWithTable();
}

TEST_F(DiskPageManager, DamagedPageIsRefusedEveryTimeButAGonePageIsBlank) {
    auto store = Open();
    const TPageNo damaged = Add(store, 1);
    const TPageNo removed = Add(store, 2);
    store.ApplyChanges(0);
    store.RemovePage(0, removed);
    store.ApplyChanges(0);
    const TPageNo unwritten = Add(store, 3);
    Patch(OffsetOf(damaged, 2000), "0123456789abcdef");

    auto other = Open();
    EXPECT_KES_ERROR(30446, ValueOf(other, damaged));
    EXPECT_KES_ERROR(30446, ValueOf(other, damaged));
    for (const TPageNo pageNo : {removed, unwritten + 1, 5000}) {
        EXPECT_EQ(TKESDiskPageHeader::State.Get(other.GetPage(0, pageNo, TKESPageType::Any).Header()),
                  RemovedPageState);
        EXPECT_KES_ERROR(20153, other.GetCheckedPage(0, pageNo, TKESPageType::Record));
    }
    Files.Fail(TFileOperation::Read, 1, false, EIO);
    EXPECT_KES_ERROR(20299, other.GetPage(0, 2, TKESPageType::Any));
    Files.Fail(TFileOperation::Read, 1, false, EIO);
    EXPECT_RAISES_WITH("Error reading database file page. Page No: 2, type 12 - Native error: 20299",
                       other.GetPage(0, 2, TKESPageType::Index));
}

TEST_F(DiskPageManager, PageStateStartsAgainBelowTheMarkOfRemoval) {
    auto store = Open();
    const TPageNo pageNo = Add(store, 1);
    store.ApplyChanges(0);
    Patch(OffsetOf(pageNo, 4), "fcffff7f");
    Set(store, pageNo, 2);
    store.ApplyChanges(0);
    EXPECT_EQ(IntegerAt(OffsetOf(pageNo, 4)), 0);
}

// What a commit has overwritten or released it can put back, but not a tail of the file that it has cut off.
TEST_F(DiskPageManager, FailedCommitIsTakenBackUnlessItHasCutTheFileShort) {
    for (const int removedCount : {1, 40}) {
        int cutShort = 0;
        for (int write = 1;; ++write) {
            SCOPED_TRACE(testing::Message() << removedCount << " removed, write " << write);
            TKESDiskDatabaseData::CreateDatabase(Settings);
            auto store = Open();
            const TPageNo changed = Add(store, 1);
            // Leaves room for the page that the commit adds, in front of those that it removes.
            const TPageNo spare = Add(store, 0);
            std::vector<TPageNo> removed;
            for (int i = 0; i < removedCount; ++i) removed.push_back(Add(store, 2));
            store.ApplyChanges(0);
            store.RemovePage(0, spare);
            store.ApplyChanges(0);
            Set(store, changed, 3);
            for (const TPageNo pageNo : removed) store.RemovePage(0, pageNo);
            const TPageNo added = Add(store, 4);
            const auto size = FileSize();
            const std::size_t used = store.UsedPages().size();

            Files.Fail(TFileOperation::Write, write);
            try {
                store.ApplyChanges(0);
                Files.Heal();
                ASSERT_GT(write, 5);
                break;
            } catch (const EKESException&) {
            }
            Files.Heal();
            if (FileSize() < size) {
                ++cutShort;
                EXPECT_TRUE(Open().RepairNeeded());
                EXPECT_KES_ERROR(20302, store.ApplyChanges(0));
                store.CancelChanges(0);
                EXPECT_KES_ERROR(20302, store.CheckSound(0));
                continue;
            }
            auto reader = Open();
            EXPECT_FALSE(reader.RepairNeeded());
            EXPECT_EQ(ValueOf(reader, changed), 1);
            EXPECT_EQ(ValueOf(reader, removed.front()), 2);
            EXPECT_EQ(ValueOf(reader, removed.back()), 2);
            store.ApplyChanges(0);
            auto other = Open();
            EXPECT_FALSE(other.RepairNeeded());
            EXPECT_EQ(ValueOf(other, changed), 3);
            EXPECT_EQ(ValueOf(other, added), 4);
            EXPECT_EQ(other.UsedPages().size(), used - removed.size());
        }
        EXPECT_EQ(cutShort, removedCount > 1 ? 1 : 0);
    }
}

TEST_F(DiskPageManager, MarkOfADeadWriterStopsThoseWhoHaveTheFileOpenAndWhoOpenItUntilTheRepair) {
    auto writer = Open();
    const TPageNo pageNo = Add(writer, 1);
    writer.ApplyChanges(0);
    auto other = Open();
    other.CheckOthersCommits();
    Set(other, pageNo, 2);
    // As a writer leaves it that dies in the middle of a commit.
    Patch(42, "01");
    const std::string before = test::FileContent(Settings.DatabaseFileName);
    EXPECT_KES_ERROR(20302, other.ApplyChanges(0));
    EXPECT_TRUE(test::FileContent(Settings.DatabaseFileName) == before);
    EXPECT_EQ(ValueOf(writer, pageNo), 1);
    other.CancelChanges(0);
    EXPECT_EQ(ValueOf(other, pageNo), 1);
    // The look that a read takes finds it too, and from then on every read and change is refused.
    EXPECT_KES_ERROR(20302, writer.CheckOthersCommits());
    EXPECT_KES_ERROR(20302, writer.CheckSound(0));
    EXPECT_KES_ERROR(20302, writer.CheckChanges(0));
    EXPECT_KES_ERROR(20302, other.CheckSound(0));

    // Who opens the marked file is asked to repair it, and may read without; only the repair changes it.
    auto late = Open();
    EXPECT_TRUE(late.RepairNeeded());
    EXPECT_NO_THROW(late.CheckOthersCommits());
    EXPECT_NO_THROW(late.CheckSound(0));
    EXPECT_EQ(ValueOf(late, pageNo), 1);
    EXPECT_KES_ERROR(20302, late.CheckChanges(0));
    Set(late, pageNo, 3);
    EXPECT_KES_ERROR(20302, late.ApplyChanges(0));
    EXPECT_KES_ERROR(20302, late.AddPage(0, TKESPageType::Record));
    EXPECT_KES_ERROR(20302, late.TruncateDatabase());
    EXPECT_TRUE(test::FileContent(Settings.DatabaseFileName) == before);
    late.SetRepairing(true);
    late.ApplyChanges(0);
    late.SetRepairing(false);
    auto repaired = Open();
    EXPECT_EQ(ValueOf(repaired, pageNo), 3);
    EXPECT_TRUE(Open().RepairNeeded());
}

TEST_F(DiskPageManager, FullDiskStrikesAtAllocationAndChangesNothing) {
    auto store = Open();
    const std::string before = test::FileContent(Settings.DatabaseFileName);
    const std::pair<int, const char*> cases[] = {
        {ENOSPC, "the disk is full"}, {EDQUOT, "the disk is full"}, {EIO, "Input/output error"}};
    for (const auto& [errorCode, words] : cases) {
        Files.Fail(TFileOperation::Grow, 1, false, errorCode);
        EXPECT_KES_ERROR(30370, store.AddPages(0, TKESPageType::Blob, 50));
        Files.Fail(TFileOperation::Grow, 1, false, errorCode);
        EXPECT_RAISES_WITH(words, store.AddPages(0, TKESPageType::Blob, 50));
        EXPECT_TRUE(test::FileContent(Settings.DatabaseFileName) == before);
    }
    EXPECT_EQ(Add(store, 1), 5);
}

TEST_F(DiskPageManager, WaitsNinetySecondsForTheHeader) {
    auto store = Open();
    auto other = Open();
    Add(store, 1);
    {
        const TKESByteLock headerLock = other.PageFile().LockDBHeader(0);
        EXPECT_KES_ERROR(20213, store.ApplyChanges(0));
        EXPECT_EQ(Clock.TickCount(), std::chrono::seconds(90));
        EXPECT_KES_ERROR(20231, Add(store, 2));
    }
    store.ApplyChanges(0);
    EXPECT_FALSE(Open().RepairNeeded());
}

TEST_F(DiskPageManager, ReadOnlyFileRefusesChangesAndStillGivesObjectIds) {
    EXPECT_EQ(Open().PageFile().GetNextObjectID(), 1);
    const std::string before = test::FileContent(Settings.DatabaseFileName);
    Settings.ReadOnly = true;
    auto store = Open();
    EXPECT_GE(store.PageFile().GetNextObjectID(), 2);
    EXPECT_KES_ERROR(10462, Add(store, 1));
    store.GetPage(0, 2, TKESPageType::Any).DataForWriting();
    EXPECT_KES_ERROR(10462, store.ApplyChanges(0));
    EXPECT_TRUE(test::FileContent(Settings.DatabaseFileName) == before);
}

}  // namespace
}  // namespace kes
