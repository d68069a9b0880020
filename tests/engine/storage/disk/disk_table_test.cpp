#include "engine/foundation/memory_manager.hpp"
#include "engine/storage/disk/tables/disk_table_data.hpp"
#include "tests/engine/storage/disk/database_file_fixture.hpp"
#include "tests/engine/storage/test_database.hpp"
#include "tests/support/faulty_file_system.hpp"
#include "tests/support/storage_checker.hpp"

namespace kes {
namespace {

using test::SeededBytes;
constexpr auto Posted = TKESRecordError::None;

/// A plain file, so that its bytes can be looked at, with a table "t" of an integer, a text and a BLOB.
class DiskTable : public TDatabaseFileTest {
protected:
    DiskTable() {
        Session.CreateDatabase();
        Session.SetConnected(true);
        // With the null bitmap, a record has 1 + 4 + 89 + 6 = 100 bytes.
        Defs.FieldDefs.AddField("id", aftInteger);
        Defs.FieldDefs.AddField("name", aftString, 88);
        Defs.FieldDefs.AddField("data", aftBlob);
        TKESLocalCursor(Session, "t").CreateTable(Defs);
        Cursor = OpenCursor(Session);
    }

    void Fill(int count) {
        for (int id = 0; id < count; ++id) ASSERT_EQ(Insert(*Cursor, {Number(id)}), Posted);
    }
    TKESPageItemID InsertBlob(std::size_t size) {
        EXPECT_EQ(Insert(*Cursor, {Number(size), {}, Blob(SeededBytes(size, size))}), Posted);
        return TKESPageItemID::Load(Cursor->FieldDefs()[2].DataIn(Cursor->CurrentRecordBuffer()));
    }
    bool BlobIsIntact() {
        const int size = ValueOf(*Cursor, 0).AsInteger();
        return std::ranges::equal(ValueOf(*Cursor, 2).Content(), SeededBytes(size, size));
    }
    void Delete(int recNo) {
        Goto(*Cursor, recNo);
        ASSERT_EQ(Cursor->InternalDelete(), Posted);
    }
    void Reopen(TKESCursorOptions options = {}) {
        Cursor.reset();
        Session.SetConnected(false);
        Session.SetConnected(true);
        Cursor = std::make_unique<TKESLocalCursor>(Session, "t", options);
        Cursor->OpenTable();
    }
    std::size_t UsedPageCount() { return Session.DiskDatabaseData()->PageManager().UsedPages().size(); }

    test::TFaultyFileSystem Files;
    TKESLocalSession Session{Settings};
    TKESTableDefs Defs;
    std::unique_ptr<TKESLocalCursor> Cursor;
};

TEST_F(DiskTable, NewTableAndItsFirstRecordHaveTheseBytes) {
    ASSERT_EQ(Insert(*Cursor, {Number(7), Text("ab")}), Posted);

    // Two pages of lock bytes, the metadata, the counters, the roots of the two page indexes, and the records.
    std::string types;
    for (TPageNo pageNo = 5; pageNo <= 11; ++pageNo) types += HexAt(OffsetOf(pageNo, 8), 1);
    EXPECT_EQ(types, Hex("07 07 08 09 0c 0c 0a"));
    EXPECT_EQ(HexAt(OffsetOf(4, 50), 2) + HexAt(OffsetOf(4, 50 + 256), 16),
              Hex("01 74 01000000 07000000 08000000 05000000"));
    EXPECT_EQ(HexAt(OffsetOf(5, 40), 10), Hex("0a 70170000 00000000 00"));
    EXPECT_EQ(HexAt(OffsetOf(7, 49), 3), Hex("01 7801")) << "zlib at its fastest";
    EXPECT_EQ(HexAt(OffsetOf(8, 40), 14) + HexAt(OffsetOf(8, 78), 8),
              Hex("0a 24000000 24000000 00 03000000 01000000 01000000"));
    EXPECT_EQ(HexAt(OffsetOf(9, 40), 24), Hex("01 01 ffffffff ffffffff 01 00 0400 0100 0000  0b000000 0100"));
    EXPECT_EQ(IntegerAt(OffsetOf(11, 22)), 1);
    EXPECT_EQ(HexAt(OffsetOf(11, 40), 13), Hex("0100000000 fc 07000000 616200"));
}

TEST_F(DiskTable, RecordsTakeTheLowestFreeSlotAndEmptyPagesGoBack) {
    Fill(41);
    EXPECT_EQ(Cursor->CurrentRecordID, (TKESPageItemID{12, 0}));
    const std::size_t pages = UsedPageCount();
    Delete(41);
    EXPECT_EQ(UsedPageCount(), pages - 1);
    Delete(20);
    Delete(10);
    Fill(1);
    EXPECT_EQ(Cursor->CurrentRecordID, (TKESPageItemID{11, 9}));
    EXPECT_EQ(Cursor->GetRecNo(), 10);

    TKESTableDefs wide;
    wide.FieldDefs.AddField("text", aftString, 4053);
    EXPECT_KES_ERROR(20174, TKESLocalCursor(Session, "wide").CreateTable(wide));
    EXPECT_EQ(test::CheckPageOwnership(Session), 0);
    wide.FieldDefs[0].FieldSize = 4052;
    TKESLocalCursor(Session, "wide").CreateTable(wide);
}

TEST_F(DiskTable, FromARecordWhosePageIsGoneNextIsTheEndAndPriorTheLast) {
    Fill(81);
    Session.StartTransaction();
    for (int i = 0; i < 40; ++i) Delete(41);
    for (const bool committed : {false, true}) {
        if (committed) Session.Commit(false);
        Cursor->GotoRecord({12, 5});
        EXPECT_EQ(Cursor->GetRecordBuffer(grmCurrent), grrError);
        EXPECT_EQ(Cursor->GetRecordBuffer(grmNext), grrEOF);
        Cursor->GotoRecord({12, 5});
        ASSERT_EQ(Cursor->GetRecordBuffer(grmPrior), grrOK);
        EXPECT_EQ(ValueOf(*Cursor, 0).AsInteger(), 80);
    }
    for (const TKESPageItemID nowhere : {TKESPageItemID{-1, 0}, {1, 0}, {9, 0}, {11, 40}, {11, 65535}, {1 << 30, 0}}) {
        Cursor->GotoRecord(nowhere);
        EXPECT_EQ(Cursor->GetRecordBuffer(grmCurrent), grrError);
    }
}

TEST_F(DiskTable, RecordPageThatSaysItIsAnotherTablesIsRefused) {
    Fill(81);
    Patch(OffsetOf(12, 22), "63000000");
    Reopen();
    EXPECT_KES_ERROR(20303, Cursor->SetRecNo(50));
    Cursor->GotoRecord({12, 5});
    EXPECT_EQ(Cursor->GetRecordBuffer(grmCurrent), grrError);
    Cursor->SetRecNo(5);
    ASSERT_EQ(Cursor->GetRecordBuffer(grmCurrent), grrOK);
    EXPECT_EQ(ValueOf(*Cursor, 0).AsInteger(), 4);
}

TEST_F(DiskTable, InsertWhoseWriteFailsLeavesItsAutoIncrementValueToTheNext) {
    Cursor.reset();
    TKESTableDefs defs;
    defs.FieldDefs.AddField("id", aftAutoInc);
    defs.FieldDefs.AddField("name", aftString, 20);
    AddPrimaryKey(defs, {{"id"}});
    TKESLocalCursor(Session, "a").CreateTable(defs);
    Cursor = OpenCursor(Session, "a");
    int posted = 0;
    for (int write = 1; posted < 40; ++write) {
        Files.Fail(test::TFileOperation::Write, write % 16 + 1, false, EIO);
        try {
            posted += Insert(*Cursor, {{}, Text("row")}) == Posted;
        } catch (const EKESException&) {
        }
        Files.Heal();
        ASSERT_EQ(Insert(*Cursor, {{}, Text("row")}), Posted);
        ++posted;
    }
    EXPECT_EQ(Cursor->RecordCount(), posted);
    Cursor->InternalFirst();
    for (int id = 1; id <= posted; ++id) {
        ASSERT_EQ(Cursor->GetRecordBuffer(grmNext), grrOK);
        EXPECT_EQ(ValueOf(*Cursor, 0).AsInteger(), id);
    }
}

TEST_F(DiskTable, ScanFromTheFileMeetsADamagedRecordPageOnlyWhenItGetsThere) {
    Fill(200);  // on pages 11 to 15, 40 to a page
    int read = 0;
    const auto scan = [&] {
        read = 0;
        Cursor->InternalFirst();
        while (Cursor->GetRecordBuffer(grmNext) == grrOK) EXPECT_EQ(ValueOf(*Cursor, 0).AsInteger(), read++);
    };
    // A record page of another table is kept like any page that was read, and refused whenever it is reached; a page
    // of another type is not kept.
    for (const auto& [offset, damaged, error, isKept] :
         {std::tuple{OffsetOf(13, 22), "63000000", 20303, true}, std::tuple{OffsetOf(13, 8), "0b", 20153, false}}) {
        const std::string stored = HexAt(offset, std::string_view(damaged).size() / 2);
        Patch(offset, damaged);
        Reopen();
        EXPECT_KES_ERROR(error, scan()) << error;
        EXPECT_EQ(read, 80) << error;
        Patch(offset, stored);
        if (isKept) {
            EXPECT_KES_ERROR(error, scan());
        } else {
            scan();
            EXPECT_EQ(read, 200);
        }
    }
}

TEST_F(DiskTable, ScanBackDoesNotCircleOnAListOfPagesThatIsOutOfOrder) {
    Fill(81);
    // Page 11 becomes page 127, so that a search no longer finds page 12 behind it.
    Patch(OffsetOf(9, 58), "7f");
    Reopen();
    Cursor->InternalLast();
    EXPECT_KES_ERROR(20028, for (int i = 0; i < 100; ++i) Cursor->GetRecordBuffer(grmPrior));
}

TEST_F(DiskTable, SmallBlobsSharePagesUnderNumbersThatStay) {
    for (const int size : {2, 3, 4}) InsertBlob(size);
    EXPECT_EQ(HexAt(OffsetOf(11, 40), 24), Hex("0300  0000 00000000 0200000000000000 0200000000000000"));
    Delete(2);
    EXPECT_EQ(InsertBlob(5), (TKESPageItemID{11, 3}));
    for (int recNo = 1; recNo <= 3; ++recNo) {
        Goto(*Cursor, recNo);
        EXPECT_TRUE(BlobIsIntact());
    }
    for (int i = 0; i < 3; ++i) Delete(1);
    EXPECT_EQ(UsedPageCount(), 9U);

    EXPECT_EQ(InsertBlob(4031), (TKESPageItemID{11, 0}));
    EXPECT_EQ(InsertBlob(4032).PageItemNo, 0xFFFF);
}

TEST_F(DiskTable, LargeBlobPutsItsPageListWhereThereIsRoom) {
    const struct {
        int Size;
        int DataPages;
        int ListStartsOnPage;
        int ListOffset;
        int Pages;
    } cases[] = {{4032, 2, 1, 8, 2},    {8072, 2, 1, 4048, 2}, {8073, 2, 1, 4049, 3},
                 {8077, 2, 1, 4053, 3}, {8080, 2, 2, 0, 3},    {1015 * 4056 - 32, 1015, 1015, 0, 1017}};
    Fill(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Size);
        const std::size_t pages = UsedPageCount();
        const TPageNo first = InsertBlob(c.Size).PageNo;
        EXPECT_EQ(UsedPageCount(), pages + c.Pages);
        EXPECT_EQ(IntegerAt(OffsetOf(first, 40 + 6)), c.Size);
        EXPECT_EQ(IntegerAt(OffsetOf(first, 40 + 22)), first + c.ListStartsOnPage);
        EXPECT_EQ(IntegerAt(OffsetOf(first, 40 + 26)) & 0xFFFF, c.ListOffset);
        EXPECT_EQ(IntegerAt(OffsetOf(first, 40 + 28)), c.DataPages);

        Reopen();
        Goto(*Cursor, 2);
        EXPECT_TRUE(BlobIsIntact());
        Delete(2);
        EXPECT_EQ(UsedPageCount(), pages);
    }
}

TEST_F(DiskTable, ItemNumber255IsSmallExactlyOnAListedPage) {
    const TPageNo large = InsertBlob(9000).PageNo;
    const TPageNo small = InsertBlob(10).PageNo;
    Patch(OffsetOf(Cursor->CurrentRecordID.PageNo, 40 + 5 + 98), "ff00");
    Patch(OffsetOf(Cursor->CurrentRecordID.PageNo, 40 + 5 + 198), "ff00");
    Patch(OffsetOf(small, 42), "ff00");
    Reopen();
    for (const TPageNo pageNo : {large, small}) {
        Goto(*Cursor, 1);
        ASSERT_EQ(TKESPageItemID::Load(Cursor->FieldDefs()[2].DataIn(Cursor->CurrentRecordBuffer())),
                  (TKESPageItemID{pageNo, 255}));
        EXPECT_TRUE(BlobIsIntact());
        Delete(1);
    }
    EXPECT_EQ(test::CheckPageOwnership(Session), 0);
}

TEST_F(DiskTable, BlobWithImpossibleSizesIsNeitherReadNorFreed) {
    const TPageNo large = InsertBlob(9000).PageNo;
    const TPageNo small = InsertBlob(10).PageNo;
    const std::string sound = test::FileContent(Settings.DatabaseFileName);
    const struct {
        int RecNo;
        std::int64_t Offset;
        const char* Bytes;
    } cases[] = {{1, OffsetOf(large, 46), "00000000000000f0"},
                 {1, OffsetOf(large, 68), "ffffff7f"},
                 {1, OffsetOf(large, 62), "08000000"},
                 {1, OffsetOf(large + 2, 40 + 924), "01000000"},
                 {2, OffsetOf(small, 40), "ffff"},
                 {2, OffsetOf(small, 48), "0010"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Offset);
        test::PutFile(Settings.DatabaseFileName, sound);
        Patch(c.Offset, c.Bytes);
        Reopen();
        const std::size_t pages = UsedPageCount();
        Goto(*Cursor, c.RecNo);
        EXPECT_KES_ERROR(20248, ValueOf(*Cursor, 2));
        EXPECT_KES_ERROR(20248, Cursor->InternalDelete());
        EXPECT_EQ(UsedPageCount(), pages);
        EXPECT_EQ(Cursor->RecordCount(), 2);
    }
}

TEST_F(DiskTable, BlobWhoseListNamesAForeignPageIsNotFreed) {
    const TPageNo large = InsertBlob(9000).PageNo;
    const std::size_t usedPages = UsedPageCount();
    // The second entry of the page list now names the table list.
    Patch(OffsetOf(large + 2, 40 + 924), "04000000");
    Reopen();
    Goto(*Cursor, 1);
    EXPECT_KES_ERROR(20248, Cursor->InternalDelete());
    EXPECT_KES_ERROR(20248, Cursor->EmptyTable());
    EXPECT_EQ(UsedPageCount(), usedPages);
}

TEST_F(DiskTable, ReadingALargeBlobTakesLittleMemory) {
    InsertBlob(20 << 20);
    Reopen();
    Goto(*Cursor, 1);
    const std::int64_t before = MemoryManager.TotalMemAllocated();
    const auto stream = Cursor->InternalCreateBlobStream(2, bomRead).lock();
    EXPECT_EQ(stream->Size(), 20 << 20);
    EXPECT_LT(MemoryManager.TotalMemAllocated() - before, 3 << 20);
}

TEST_F(DiskTable, EmptyingAndDroppingGiveEveryPageBack) {
    Cursor->AddIndex(IndexOn("id", {{"id"}}));
    const std::size_t pages = UsedPageCount();
    for (const bool drop : {false, true}) {
        Reopen();
        Fill(900);
        for (const int size : {100, 3000, 3000, 20000}) InsertBlob(size);
        drop ? Cursor->DeleteTable() : Cursor->EmptyTable();
        EXPECT_EQ(UsedPageCount(), drop ? 3 : pages);
        EXPECT_EQ(test::CheckPageOwnership(Session), 0);
    }
}

TEST_F(DiskTable, IndexThatCannotBeReadIsNoFaultOfTheRecord) {
    TKESIndexDef key = IndexOn("id", {{"id"}});
    key.Unique = true;
    Cursor->AddIndex(key);
    Fill(1);
    Patch(OffsetOf(Cursor->IndexDefs()[0].RootPageNo, 8), "00");
    Reopen();
    EXPECT_KES_ERROR(20153, Insert(*Cursor, {Number(2)}));
}

TEST_F(DiskTable, FreeingAPageFarBeyondTheEndDoesNotLengthenTheFile) {
    Patch(30, "00000001");  // TotalPageCount
    const auto size = std::filesystem::file_size(Settings.DatabaseFileName);
    Reopen();
    TKESDiskPageManager& store = Session.DiskDatabaseData()->PageManager();
    store.RemovePage(Session.SessionID(), 0x100000);
    EXPECT_THROW(store.ApplyChanges(Session.SessionID()), EKESException);
    EXPECT_EQ(std::filesystem::file_size(Settings.DatabaseFileName), size);
}

TEST_F(DiskTable, DamagedTableCanStillBeDropped) {
    Patch(OffsetOf(7, 55), "ffffffff");
    EXPECT_KES_ERROR(20189, Reopen());
    EXPECT_KES_ERROR(20189, Cursor->DeleteTable());
    EXPECT_FALSE(Session.TableExists("t"));
}

TEST_F(DiskTable, EmptyingSparesAForeignPageThatTheListOfRecordPagesNames) {
    Cursor.reset();
    Defs.FieldDefs.Delete(2);
    TKESLocalCursor(Session, "t").CreateTable(Defs);
    Cursor = OpenCursor(Session);
    Fill(1);
    auto& records = dynamic_cast<TKESDiskTableData&>(Cursor->TableData()).DiskRecordManager();
    // The only entry now names the table list.
    Patch(OffsetOf(records.RecordPageIndex().RootPageNo(), 40 + 18), "04000000");
    Reopen();
    Cursor->EmptyTable();
    EXPECT_EQ(test::CheckPageOwnership(Session), 1);
}

TEST_F(DiskTable, IsNotDroppedUnderATransactionThatHasChangedIt) {
    Session.StartTransaction();
    Fill(1);
    Cursor.reset();
    // A single-user file has no table locks, and this session knows nothing of the other's transaction.
    TKESLocalSession other(Settings);
    other.SetConnected(true);
    EXPECT_KES_ERROR(20208, TKESLocalCursor(other, "t").DeleteTable());
    Session.Commit(false);
    EXPECT_EQ(test::CheckPageOwnership(Session), 0);
}

TEST_F(DiskTable, IsNotRenamedUnderAnExclusiveCursor) {
    Reopen({.Exclusive = true});
    EXPECT_KES_ERROR(10150, TKESLocalCursor(Session, "t").RenameTable("u"));
    EXPECT_EQ(Session.GetTablesList(), std::vector<std::string>{"t"});
}

TEST_F(DiskTable, ChangeThatFailsHalfWayLeavesATransactionOnlyTheRollback) {
    Fill(40);
    Session.TruncateDatabase();
    Session.StartTransaction();
    Delete(1);
    Files.Fail(test::TFileOperation::Grow, 1);
    EXPECT_KES_ERROR(30370, InsertBlob(9000));
    EXPECT_KES_ERROR(30370, Fill(1));
    EXPECT_KES_ERROR(30370, Session.Commit(false));
    Session.Rollback();

    EXPECT_EQ(Cursor->RecordCount(), 40);
    InsertBlob(9000);
    EXPECT_EQ(test::CheckPageOwnership(Session), 0);
}

TEST_F(DiskTable, OpeningForRepairFindsTheRecordPagesAgain) {
    Fill(100);
    const std::string sound = test::FileContent(Settings.DatabaseFileName);
    const struct {
        std::int64_t Offset;
        const char* Bytes;
        int Records;
    } cases[] = {{OffsetOf(8, 82), "63", 100},      // the count
                 {OffsetOf(8, 41), "ffffff", 100},  // the size of the file that holds it
                 {OffsetOf(9, 54), "0200", 100},    // the page index has lost an entry
                 {OffsetOf(9, 8), "00", 100},       // or its root
                 {OffsetOf(12, 8), "00", 60}};      // a record page was never written
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Offset);
        test::PutFile(Settings.DatabaseFileName, sound);
        Patch(c.Offset, c.Bytes);
        Reopen({.IsRepairing = true});
        Reopen();
        EXPECT_EQ(Cursor->RecordCount(), c.Records);
        EXPECT_EQ(platform::Split(ColumnOf(*Cursor), ' ').size(), c.Records);
    }
}

}  // namespace
}  // namespace kes
