#include <utility>

#include "engine/foundation/schema/restructure_names.hpp"
#include "engine/storage/disk/tables/table_list_rebuild.hpp"
#include "tests/engine/storage/disk/database_file_fixture.hpp"

namespace kes {
namespace {

class SystemFiles : public TDatabaseFileTest {
protected:
    SystemFiles() {
        Settings.PageSize = 128;
        Settings.MaxSessionCount = 200;
        Settings.MultiUser = true;
        TKESDiskDatabaseData::CreateDatabase(Settings);
    }

    TKESDiskPageManager Open() const { return TKESDiskPageManager::OpenDatabase(Settings); }
};

TEST_F(SystemFiles, TransactedFileTakesAndGivesBackPagesAsItsSizeChanges) {
    auto store = Open();
    const std::size_t pagesBefore = store.UsedPages().size();
    const auto type = TKESPageType::TableMetaData;
    const TPageNo start = TKESInternalDBTransactedAccessFile::CreateFile(store, 0, type);
    const TKESInternalDBTransactedAccessFile file(store, type, start);
    for (const auto& [size, pages] : {std::pair(0, 1), {78, 1}, {79, 2}, {1000, 12}, {166, 2}, {167, 3}, {5, 1}}) {
        const platform::TByteVector content = test::SeededBytes(size, size);
        file.WriteFile(0, content);
        store.ApplyChanges(0);
        auto other = Open();
        EXPECT_EQ(TKESInternalDBTransactedAccessFile(other, type, start).ReadFile(0), content);
        EXPECT_EQ(store.UsedPages().size(), pagesBefore + pages) << size;
    }

    const platform::TByteVector repetitive(10000, std::byte{7});
    file.WriteFile(0, repetitive, acaZLIB, 1);
    store.ApplyChanges(0);
    EXPECT_EQ(file.ReadFile(0), repetitive);
    EXPECT_EQ(HexAt(OffsetOf(start, 45), 5), "1027000001");
    Patch(OffsetOf(start, 45), "11");
    auto other = Open();
    EXPECT_KES_ERROR(20189, TKESInternalDBTransactedAccessFile(other, type, start).ReadFile(0));
}

TEST_F(SystemFiles, DirectFileSpansPagesForBytesAndLocks) {
    auto store = Open();
    auto other = Open();
    const auto type = TKESPageType::TableLocks;
    const TPageNo start = TKESInternalDBDirectAccessFile::CreateFile(store, type, 200);
    store.ApplyChanges(SystemSessionID);
    const TKESInternalDBDirectAccessFile file(store.PageFile(), type, start);
    const TKESInternalDBDirectAccessFile sameFile(other.PageFile(), type, start);

    file.WriteBuffer(test::FromHex("aabbcc"), 77);
    EXPECT_EQ(HexAt(OffsetOf(start, 127), 1) + HexAt(OffsetOf(start + 1, 40), 2), "aabbcc");
    platform::TByteVector bytes(4);
    sameFile.ReadBuffer(bytes, 76);
    EXPECT_EQ(test::ToHex(bytes), "00aabbcc");
    EXPECT_KES_ERROR(20158, file.WriteBuffer(bytes, 197));
    EXPECT_KES_ERROR(20159, file.LockByte(200));

    for (const int position : {199, 3, 77, 78, 4}) ASSERT_TRUE(file.LockByte(position));
    ASSERT_TRUE(sameFile.LockByte(30));
    EXPECT_FALSE(file.LockByte(3));
    EXPECT_FALSE(sameFile.IsRegionLocked(79, 120));
    EXPECT_TRUE(sameFile.IsRegionLocked(79, 121));
    std::vector<int> locked = sameFile.LockedBytes(4, 196);
    std::ranges::sort(locked);
    EXPECT_EQ(locked, (std::vector{4, 30, 77, 78, 199}));
}

TEST_F(SystemFiles, SessionSlotsCountAndLimitConnectionsAcrossOpeners) {
    auto store = Open();
    auto other = Open();
    const TPageNo start = TKESSystemDirectory::LoadDirectory(store).ActiveSessionsPageNo;
    TKESActiveSessionsFile slots(store.PageFile(), start);
    TKESActiveSessionsFile otherSlots(other.PageFile(), start);

    for (int slot = 0; slot < 199; ++slot) ASSERT_EQ(slots.MultiUserConnect(), slot);
    EXPECT_EQ(otherSlots.MultiUserConnect(), 199);
    EXPECT_KES_ERROR(20094, slots.MultiUserConnect());
    EXPECT_KES_ERROR(20095, slots.MultiUserDisconnect(199));
    for (int slot = 0; slot < 199; ++slot) slots.MultiUserDisconnect(slot);
    EXPECT_FALSE(slots.SingleUserConnect());
    EXPECT_EQ(slots.GetDBFileConnectionsCount(), 1);

    otherSlots.MultiUserDisconnect(199);
    EXPECT_TRUE(slots.SingleUserConnect());
    EXPECT_EQ(otherSlots.GetDBFileConnectionsCount(), 200);
    EXPECT_KES_ERROR(20094, otherSlots.MultiUserConnect());
}

TEST_F(SystemFiles, TableListKeepsOrderAndFoldsOnlyAsciiLetters) {
    auto store = Open();
    const TPageNo start = TKESSystemDirectory::LoadDirectory(store).TablesListPageNo;
    TKESTableListFile list(store, start);
    const std::string longName(255, 'x');
    int id = 0;
    for (const std::string& name : {std::string("Žáby"), std::string("b"), std::string("žáby"), longName + "yz"}) {
        list.CheckNewName(name);
        list.AddTable({name, ++id, 11, 12, 13}, false);
    }
    store.ApplyChanges(SystemSessionID);
    EXPECT_EQ(HexAt(OffsetOf(start, 50), 6), "048ee1627900");

    EXPECT_EQ(list.OpenTable("žáBY"), (TKESTableListItem{"žáby", 3, 11, 12, 13}));
    for (const std::string& name : {std::string("B"), longName + "other", std::string("таблица")}) {
        EXPECT_KES_ERROR(30395, list.CheckNewName(name));
    }
    EXPECT_KES_ERROR(30396, list.OpenTable("žÁby"));
    EXPECT_KES_ERROR(30405, list.RemoveTable("c"));
    EXPECT_KES_ERROR(30397, list.RenameTable("c", "d", false));
    EXPECT_KES_ERROR(30451, list.RenameTable("b", "ŽáBY", false));

    list.RenameTable("žáby", "žáBY", false);
    list.RemoveTable("B");
    std::vector<std::string> names;
    for (const TKESTableListItem& item : list.Load()) names.push_back(item.TableName);
    EXPECT_EQ(names, (std::vector<std::string>{"Žáby", "žáBY", longName}));
}

// A restructure's note lies after a name of at most 246 characters, and counts only where the TableIDs bear it out.
TEST_F(SystemFiles, TableListNotesWhatARestructureDidWithATable) {
    auto store = Open();
    const TPageNo start = TKESSystemDirectory::LoadDirectory(store).TablesListPageNo;
    TKESTableListFile list(store, start);
    const std::string copy = NameForOldTable("T");
    const auto noteOf = [&](const TKESTableListFile& from) {
        const TKESTableListItem item = from.OpenTable(copy);
        return std::pair(item.SetAside, item.NewTableID);
    };
    // Only the restructure's own steps make or add to a note; the name alone, which anybody may give, makes none.
    list.AddTable({"t", 7, 11, 12, 13}, false);
    list.RenameTable("t", copy, false);
    EXPECT_EQ(noteOf(list), std::pair(TKESSetAside::No, InvalidObjectID));
    list.RenameTable(copy, "t", false);
    list.RenameTable("t", copy, true);
    EXPECT_EQ(noteOf(list), std::pair(TKESSetAside::Unfinished, InvalidObjectID));
    list.AddTable({"other", 8, 11, 12, 13}, true);
    EXPECT_EQ(noteOf(list), std::pair(TKESSetAside::Unfinished, InvalidObjectID));
    list.AddTable({"t", 9, 11, 12, 13}, false);
    EXPECT_EQ(noteOf(list), std::pair(TKESSetAside::Unfinished, InvalidObjectID));
    list.RemoveTable("t");
    list.AddTable({"t", 9, 11, 12, 13}, true);
    EXPECT_EQ(noteOf(list), std::pair(TKESSetAside::Unfinished, 9));
    EXPECT_TRUE(list.OpenTable("t").BeingFilled);
    // A note counts only on the entry whose name is the copy's of the table that it names.
    list.MarkReplaced(copy, "other");
    EXPECT_EQ(noteOf(list), std::pair(TKESSetAside::No, InvalidObjectID));
    list.MarkReplaced("other", "t");
    EXPECT_EQ(list.OpenTable("other").SetAside, TKESSetAside::No);
    list.MarkReplaced(copy, "t");
    EXPECT_EQ(noteOf(list), std::pair(TKESSetAside::Replaced, 9));
    EXPECT_FALSE(list.OpenTable("t").BeingFilled);
    store.ApplyChanges(SystemSessionID);

    // The first entry's bytes 247 to 255, in the chain of pages of 88 data bytes.
    const auto noteOffset = [&](std::size_t at) {
        TPageNo page = start;
        for (at += 10 + 247; at >= 88; at -= 88) page = IntegerAt(OffsetOf(page, 10));
        return OffsetOf(page, 40 + static_cast<int>(at));
    };
    std::string note;
    for (std::size_t i = 0; i < 9; ++i) note += HexAt(noteOffset(i), 1);
    EXPECT_EQ(note, "020700000009000000");
    const auto noteInTheFile = [&] {
        auto again = Open();
        return noteOf(TKESTableListFile(again, start));
    };
    EXPECT_EQ(noteInTheFile(), std::pair(TKESSetAside::Replaced, 9));
    for (const auto& [at, hex] : {std::pair(1, "08"), std::pair(0, "03")}) {
        Patch(noteOffset(at), hex);
        EXPECT_EQ(noteInTheFile(), std::pair(TKESSetAside::No, InvalidObjectID)) << hex;
        Patch(noteOffset(at), note.substr(at * 2, 2));
    }
    EXPECT_EQ(noteInTheFile(), std::pair(TKESSetAside::Replaced, 9));

    // Without its new table the copy is an ordinary table, and so it is under any other name.
    auto later = Open();
    TKESTableListFile laterList(later, start);
    laterList.RemoveTable("t");
    EXPECT_EQ(noteOf(laterList), std::pair(TKESSetAside::No, InvalidObjectID));
    laterList.AddTable({"t", 10, 11, 12, 13}, true);
    EXPECT_EQ(noteOf(laterList), std::pair(TKESSetAside::No, InvalidObjectID));
    laterList.MarkReplaced(copy, "t");
    laterList.RenameTable(copy, "u", true);
    EXPECT_EQ(laterList.OpenTable("u").SetAside, TKESSetAside::No);
    const std::string uCopy = NameForOldTable("u");
    laterList.RenameTable("u", uCopy, true);
    EXPECT_EQ(laterList.OpenTable(uCopy).SetAside, TKESSetAside::Unfinished);
}

// The list is written back where the directory says that it begins. A directory that a damaged file has pointed at a
// map page, or far beyond the file, is no place to write it.
TEST_F(SystemFiles, TableListIsRebuiltOnlyInThePagesOfTheFile) {
    const std::int64_t size = FileSize();
    for (const TPageNo start : {TPageNo{0}, TPageNo{1}, TPageNo{301'989'892}}) {
        auto store = Open();
        TKESTableListFile list(store, start);
        EXPECT_KES_ERROR(20306, RebuildTableList(store, list, start)) << start;
        store.CancelChanges(SystemSessionID);
    }
    EXPECT_EQ(FileSize(), size);
}

}  // namespace
}  // namespace kes
