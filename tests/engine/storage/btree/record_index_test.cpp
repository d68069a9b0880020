#include "engine/storage/btree/record_index.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <random>

#include "engine/foundation/record_buffer.hpp"
#include "engine/storage/memory/memory_record_manager.hpp"
#include "tests/engine/storage/pages/fake_page_store.hpp"
#include "tests/support/bytes.hpp"
#include "tests/support/errors.hpp"
#include "tests/support/index_checker.hpp"

namespace kes {
namespace {

using platform::TBytes;
using platform::TByteVector;

constexpr TSessionID Session = 0;

TKESFieldDefs MakeFields() {
    TKESFieldDefs fields;
    fields.AddField("number", aftInteger);
    fields.AddField("ansi", aftString, 8);
    fields.AddField("wide", aftWideString, 8);
    fields.AddField("real", aftDouble);
    fields.AddField("memo", aftMemo);
    fields.AddField("bytes", aftVarBytes, 4);
    fields.RecalcFieldOffsets();
    return fields;
}

const TKESFieldDefs& Fields() {
    static const TKESFieldDefs fields = MakeFields();
    return fields;
}

TByteVector MakeRecord(std::optional<int> number, std::u16string_view text = u"", std::optional<double> real = {}) {
    TByteVector record(Fields().GetMemoryRecordBufferSize());
    ClearRecord(Fields(), record);
    if (number) SetRecordFieldData(Fields()[0], std::as_bytes(std::span(&*number, 1)), record);
    SetRecordFieldData(Fields()[1], platform::BytesOf(platform::ToAnsi(text)), record);
    SetRecordFieldData(Fields()[2], platform::BytesOf(text), record);
    if (real) SetRecordFieldData(Fields()[3], std::as_bytes(std::span(&*real, 1)), record);
    return record;
}

/// Few letters, so that texts often agree up to the cut, and those that make the Czech order hard.
TByteVector RandomRecord(std::mt19937& random) {
    constexpr std::u16string_view Letters = u"aaaaáAcčh";
    std::u16string text(random() % 7, u' ');
    for (char16_t& letter : text) letter = Letters[random() % Letters.size()];
    const auto number = random() % 8 == 0 ? std::nullopt : std::optional(static_cast<int>(random() % 40) - 20);
    return MakeRecord(number, text, random() % 8 == 0 ? std::nan("") : random() % 5 - 2.5);
}

/// The order of an index, said in terms of values alone.
struct TOrder {
    int Compare(TBytes a, TBytes b, std::size_t columnCount) const {
        for (std::size_t i = 0; i < columnCount; ++i) {
            const TKESFieldDef& field = *LFields[i];
            const int order = CompareValuesSign({field.BaseFieldType, field.DataIn(a), IsFieldNull(field, a)},
                                                {field.BaseFieldType, field.DataIn(b), IsFieldNull(field, b)},
                                                {.CaseInsensitive = Columns[i].CaseInsensitive});
            if (order != 0) return Columns[i].Descending ? -order : order;
        }
        return 0;
    }
    bool operator()(const TByteVector& a, const TByteVector& b) const { return Compare(a, b, Columns.size()) < 0; }

    explicit TOrder(std::vector<TKESIndexColumn> columns) : Columns(std::move(columns)) {
        for (const TKESIndexColumn& column : Columns) LFields.push_back(Fields().GetDefByName(column.FieldName));
    }

    std::vector<TKESIndexColumn> Columns;
    std::vector<const TKESFieldDef*> LFields;
};

/// A table with one index.
struct TIndexedTable {
    TIndexedTable(TKESIndexDef def, int pageDataSize, TKESPageChanges changes = TKESPageChanges::PerSession,
                  std::size_t cacheCapacity = 8)
        : ColumnCount(def.ColumnCount()),
          Pages(pageDataSize, cacheCapacity, changes),
          Index(def, Fields(), Pages, Records) {}

    TKESPageItemID Insert(const TByteVector& record) {
        const TKESPageItemID id = Records.AddRecord(Session, record);
        Index.InsertRecord(Session, id, record);
        return id;
    }

    void Check() {
        Pages.ApplyChanges(Session);
        EXPECT_EQ(test::CheckIndex(Index, ColumnCount, Records, Session).size(), Pages.Stored.size());
    }

    int ColumnCount;
    TKESMemoryRecordManager Records{Fields().GetMemoryRecordBufferSize()};
    TFakePageStore Pages;
    TKESBTreeRecordIndex Index;
};

struct TModelCase {
    const char* Name;
    std::vector<TKESIndexColumn> Columns;
    int PageDataSize;
};

class RecordIndexModel : public testing::TestWithParam<TModelCase> {
protected:
    using TModel = std::multimap<TByteVector, TKESPageItemID, TOrder>;

    void Add(const TByteVector& record, TKESPageItemID id) {
        auto [place, end] = FModel.equal_range(record);
        while (place != end && place->second < id) ++place;
        FModel.emplace_hint(place, record, id);
    }

    void Change(TIndexedTable& table, int insertPercent) {
        const TByteVector record = RandomRecord(FRandom);
        if (FModel.empty() || static_cast<int>(FRandom() % 100) < insertPercent)
            return Add(record, table.Insert(record));

        // Runs of neighbours, so that whole pages empty while those beside them stay full.
        if (FRandom() % 6 == 0) FPlace = FRandom();
        const auto victim = FModel.extract(std::next(FModel.begin(), FPlace % (FModel.size() + 1) % FModel.size()));
        FPlace %= FModel.size() + 2;
        if (FRandom() % 4 == 0) {
            table.Records.UpdateRecord(Session, record, victim.mapped());
            table.Index.UpdateRecord(Session, victim.mapped(), victim.key(), record);
            Add(record, victim.mapped());
        } else {
            table.Records.DeleteRecord(Session, victim.mapped());
            table.Index.DeleteRecord(Session, victim.mapped(), victim.key());
        }
    }

    void CompareWithModel(TIndexedTable& table) {
        table.Check();
        TKESKeyPath position;
        bool more = table.Index.GotoLastPosition(Session, position);
        std::int64_t recNo = std::ssize(FModel);
        const std::uint64_t changes = table.Records.OutdatedAt();
        for (auto row = FModel.rbegin(); row != FModel.rend(); ++row, --recNo) {
            ASSERT_TRUE(more);
            ASSERT_EQ(table.Index.GetRecordIDByIndexPosition(Session, position), row->second);
            ASSERT_EQ(table.Index.GetRecordIDByRecNo(Session, changes, recNo), row->second);
            ASSERT_EQ(table.Index.GetRecNoByRecordID(Session, changes, row->second, row->first), recNo);
            more = table.Index.GotoPriorPosition(Session, position);
        }
        ASSERT_FALSE(more);
        for (int i = 0; i < 6; ++i) CompareSearches(table, RandomRecord(FRandom), 1 + i % table.ColumnCount);
    }

    void CompareSearches(TIndexedTable& table, const TByteVector& key, int columnCount) {
        std::map<TKESSearchCondition, std::vector<TKESPageItemID>> matches;
        for (const auto& [record, id] : FModel) {
            const int order = FOrder.Compare(record, key, columnCount);
            matches[order < 0 ? scLower : order > 0 ? scGreater : scEqual].push_back(id);
            if (order <= 0) matches[scLowerEqual].push_back(id);
            if (order >= 0) matches[scGreaterEqual].push_back(id);
        }
        for (const TKESSearchCondition condition : {scEqual, scLower, scGreater, scLowerEqual, scGreaterEqual}) {
            for (const TKESSide side : {TKESSide::Left, TKESSide::Right}) {
                const auto& ids = matches[condition];
                TKESKeyPath position;
                ASSERT_EQ(table.Index.FindByCondition(Session, side, condition, key, columnCount, position),
                          !ids.empty());
                if (ids.empty()) continue;
                ASSERT_EQ(table.Index.GetRecordIDByIndexPosition(Session, position),
                          side == TKESSide::Left ? ids.front() : ids.back());
            }
        }
    }

    std::mt19937 FRandom{2024};
    TOrder FOrder{GetParam().Columns};
    TModel FModel{FOrder};
    std::size_t FPlace = 0;
};

TEST_P(RecordIndexModel, AgreesWithAMultimapWhileItGrowsAndShrinks) {
    TIndexedTable table({.Columns = GetParam().Columns}, GetParam().PageDataSize);
    table.Index.CreateIndex(Session);
    for (const int insertPercent : {85, 45, 10, 70, 0}) {
        for (int step = 1; step <= 500 && !HasFailure(); ++step) {
            Change(table, insertPercent);
            table.Index.CheckIntegrity(Session);
            if (!FModel.empty()) {
                // What is remembered about the last number must follow the change, or be forgotten.
                const auto place = static_cast<int>(FPlace % FModel.size());
                ASSERT_EQ(table.Index.GetRecordIDByRecNo(Session, table.Records.OutdatedAt(), place + 1),
                          std::next(FModel.begin(), place)->second);
            }
            if (step % 100 == 0) CompareWithModel(table);
        }
    }
    table.Index.DropIndex(Session);
    table.Pages.ApplyChanges(Session);
    EXPECT_TRUE(table.Pages.Stored.empty());
}

TEST_P(RecordIndexModel, IsTheSameWhenBuiltOverExistingRecords) {
    for (const TKESPageChanges changes : {TKESPageChanges::InPlace, TKESPageChanges::PerSession}) {
        FModel.clear();
        TIndexedTable table({.Columns = GetParam().Columns}, GetParam().PageDataSize, changes);
        for (int i = 0; i < 400; ++i) {
            const TByteVector record = RandomRecord(FRandom);
            Add(record, table.Records.AddRecord(Session, record));
        }
        table.Index.CreateIndex(Session);
        CompareWithModel(table);
        for (int step = 0; step < 300; ++step) Change(table, 30);
        CompareWithModel(table);
        table.Index.RebuildTemporaryIndex(Session);
        CompareWithModel(table);
    }
}

// A uniqueness check leaves its place to the insertion that follows. Whatever comes between them, the pages must be
// those that searching for the place anew gives.
TEST_P(RecordIndexModel, InsertsWhereTheCheckEndedAsIfItSearchedAnew) {
    const TKESIndexDef def{.Columns = GetParam().Columns, .Unique = true};
    TIndexedTable checked(def, GetParam().PageDataSize, TKESPageChanges::PerSession, 64);
    TIndexedTable searched(def, GetParam().PageDataSize, TKESPageChanges::PerSession, 64);
    checked.Index.CreateIndex(Session);
    searched.Index.CreateIndex(Session);
    std::vector<std::pair<TKESPageItemID, TByteVector>> rows;
    for (int step = 0; step < 1500 && !HasFailure(); ++step) {
        const TByteVector record = RandomRecord(FRandom);
        // The check is of this record, or of another, or a row is deleted between the check and the insertion.
        const int twist = static_cast<int>(FRandom() % 3);
        const bool isFree = checked.Index.CanInsertRecord(Session, twist == 1 ? RandomRecord(FRandom) : record);
        TKESKeyPath position;
        const bool isTaken =
            searched.Index.FindByCondition(Session, TKESSide::Left, scEqual, record, checked.ColumnCount, position);
        if (twist == 0) {
            ASSERT_EQ(isFree, !isTaken);
        }
        if (twist == 2 && !rows.empty()) {
            const std::size_t victim = FRandom() % rows.size();
            for (TIndexedTable* table : {&checked, &searched}) {
                table->Records.DeleteRecord(Session, rows[victim].first);
                table->Index.DeleteRecord(Session, rows[victim].first, rows[victim].second);
            }
            rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(victim));
        }
        if (isTaken) continue;
        const TKESPageItemID id = checked.Insert(record);
        ASSERT_EQ(searched.Insert(record), id);
        rows.emplace_back(id, record);
        if (step % 300 == 0) checked.Index.CheckIntegrity(Session);
    }
    checked.Check();
    searched.Check();
    // Page headers hold a random start of their state.
    const auto dataOf = [](const TIndexedTable& table) {
        std::map<TPageNo, std::string> pages;
        for (const auto& [pageNo, bytes] : table.Pages.Stored)
            pages[pageNo] = test::ToHex(TBytes(bytes).subspan(table.Pages.PageHeaderSize()));
        return pages;
    };
    EXPECT_EQ(dataOf(checked), dataOf(searched));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, RecordIndexModel,
    testing::Values(TModelCase{"ThreeEntriesToAPage", {{"number"}}, 18 + 3 * 11},
                    TModelCase{"CutText", {{"ansi", false, false, 3}}, 18 + 4 * 12},
                    TModelCase{"CutTextIgnoringCaseThenNumber", {{"ansi", true, true, 2}, {"number"}}, 100},
                    TModelCase{"NumberThenWholeText", {{"number", true}, {"ansi"}}, 128},
                    TModelCase{"WholeTextThenNumber", {{"ansi"}, {"number"}}, 100},
                    TModelCase{"WholeTextIgnoringCase", {{"ansi", false, true}}, 100},
                    TModelCase{"WideTextCutInsideAUnit", {{"wide", false, true, 5}, {"real", true}}, 128},
                    TModelCase{"TextCutToOneByte", {{"wide", true, false, 1}, {"ansi", false, false, 1}}, 88}),
    [](const auto& test) { return test.param.Name; });

TEST(RecordIndex, LaysOutItsPagesAsTheFileFormatSays) {
    TIndexedTable table({.Columns = {{"number"}, {"ansi", false, false, 2}}}, 18 + 4 * 16);
    table.Index.CreateIndex(Session);
    for (const auto& record :
         {MakeRecord(7, u"abc"), MakeRecord({}, u"z"), MakeRecord(7), MakeRecord(9), MakeRecord(7)})
        table.Insert(record);

    const auto expectPage = [&](TPageNo pageNo, std::string_view hex) {
        const TByteVector expected = test::FromHex(hex);
        EXPECT_EQ(test::ToHex(table.Pages.GetPage(Session, pageNo, TKESPageType::Index).Data().first(expected.size())),
                  test::ToHex(expected));
    };
    expectPage(0,
               "01 00 ffffffff ffffffff 01 00 0a00 0200 0000"
               "00 00000000 00 0000 0000 01000000"
               "00 07000000 01 0000 0000 02000000");
    expectPage(1,
               "00 01 ffffffff 02000000 01 00 0a00 0200 0000"
               "01 00000000 00 7a00 0000 010000000000"
               "00 07000000 01 0000 0000 020000000000");
    // Behind the root's two entries lies the rest of what was split, the new entry included.
    EXPECT_EQ(test::ToHex(table.Pages.GetPage(Session, 0, TKESPageType::Index).Data().last(32)),
              test::ToHex(test::FromHex("00 07000000 01 0000 0000 040000000000"
                                        "00 07000000 00 6162 0000 000000000000")));
    expectPage(2,
               "00 01 01000000 ffffffff 01 00 0a00 0300 0000"
               "00 07000000 01 0000 0000 040000000000"
               "00 07000000 00 6162 0000 000000000000"
               "00 09000000 01 0000 0000 030000000000");
}

TEST(RecordIndex, JudgesUniquenessByWholeValues) {
    TIndexedTable table({.Columns = {{"ansi", false, true, 3}}, .Unique = true}, 128);
    table.Index.CreateIndex(Session);
    const TByteVector stored = MakeRecord(1, u"abcdef");
    table.Insert(stored);
    table.Insert(MakeRecord(2));
    EXPECT_FALSE(table.Index.CanInsertRecord(Session, MakeRecord(3, u"abcDEF")));
    EXPECT_FALSE(table.Index.CanInsertRecord(Session, MakeRecord(3)));
    EXPECT_TRUE(table.Index.CanInsertRecord(Session, MakeRecord(3, u"abcdeg")));
    EXPECT_TRUE(table.Index.CanUpdateRecord(Session, stored, MakeRecord(3, u"ABCDEF")));
    EXPECT_FALSE(table.Index.CanUpdateRecord(Session, stored, MakeRecord(3)));

    table.Insert(MakeRecord(3, u"abcdeg"));
    EXPECT_EQ(table.Index.FindViolation(Session), std::nullopt);
    table.Insert(MakeRecord(4, u"abcDEF"));
    EXPECT_EQ(table.Index.FindViolation(Session), TKESIndexViolation::DuplicateKey);
}

// Where one session's check ended is no place for another's insertion: in the other's view of the tree that leaf may
// be gone, or never have been there, so that it cannot even read it.
TEST(RecordIndex, InsertsWhereTheInsertingSessionsOwnTreeSays) {
    constexpr TSessionID Other = 1;
    const struct {
        const char* What;
        std::function<void(TIndexedTable&)> Diverge;
    } cases[] = {
        {"the other session has emptied the middle leaves",
         [](TIndexedTable& table) {
             std::map<int, TKESPageItemID> ids;
             for (int number = 10; number <= 120; number += 10) ids[number] = table.Insert(MakeRecord(number));
             table.Pages.ApplyChanges(Session);
             for (int number = 20; number <= 110; number += 10) {
                 table.Index.DeleteRecord(Other, ids[number], MakeRecord(number));
             }
         }},
        {"only the checking session has added leaves",
         [](TIndexedTable& table) {
             table.Pages.ApplyChanges(Session);
             for (int number = 10; number <= 120; number += 10) table.Insert(MakeRecord(number));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TIndexedTable table({.Columns = {{"number"}}, .Unique = true}, 18 + 3 * 11);
        table.Index.CreateIndex(Session);
        c.Diverge(table);

        const TByteVector record = MakeRecord(65);
        ASSERT_TRUE(table.Index.CanInsertRecord(Session, record));
        const TKESPageItemID id{99, 0};
        table.Index.InsertRecord(Other, id, record);
        TKESKeyPath position;
        EXPECT_TRUE(table.Index.GetIndexPosition(Other, id, record, position));
        EXPECT_NO_THROW(table.Index.CheckIntegrity(Other));
        EXPECT_FALSE(table.Index.GetIndexPosition(Session, id, record, position));
    }
}

TEST(RecordIndex, InsertsAfterACancelWhereTheIndexThenSays) {
    TIndexedTable table({.Columns = {{"number"}}, .Unique = true}, 18 + 3 * 11);
    table.Index.CreateIndex(Session);
    table.Pages.ApplyChanges(Session);
    // The root splits, and the leaves that it leads to are new.
    for (const int number : {1, 2, 3, 4, 5, 6}) table.Insert(MakeRecord(number));
    const TByteVector record = MakeRecord(7);
    ASSERT_TRUE(table.Index.CanInsertRecord(Session, record));
    table.Pages.CancelChanges(Session);

    const TKESPageItemID id = table.Records.AddRecord(Session, record);
    table.Index.InsertRecord(Session, id, record);
    TKESKeyPath position;
    EXPECT_TRUE(table.Index.GetIndexPosition(Session, id, record, position));
    EXPECT_FALSE(table.Index.GotoNextPosition(Session, position));
    EXPECT_FALSE(table.Index.GotoPriorPosition(Session, position));
}

TEST(RecordIndex, LetsAPrimaryKeyHoldSomeNullsButNotOnlyNulls) {
    TIndexedTable table({.Columns = {{"number"}, {"ansi"}}, .Primary = true}, 128);
    table.Index.CreateIndex(Session);
    table.Insert(MakeRecord(1));
    EXPECT_EQ(table.Index.FindViolation(Session), std::nullopt);
    table.Insert(MakeRecord({}));
    EXPECT_EQ(table.Index.FindViolation(Session), TKESIndexViolation::NullPrimaryKey);
}

TEST(RecordIndex, RefusesKeysThatItCannotOrderOrHold) {
    const struct {
        TKESIndexColumn column;
        int code;
    } cases[] = {{{"missing"}, 20043},
                 {{"memo"}, 20295},
                 {{"bytes"}, 30047},
                 {{"number", false, false, 2}, 20020},
                 {{"ansi", false, false, 0}, 20020},
                 {{"wide"}, 20020}};
    for (const auto& c : cases) {
        EXPECT_KES_ERROR(c.code, TIndexedTable({.Columns = {c.column}}, 18 + 3 * 25 - 1).Index.CreateIndex(Session))
            << c.column.FieldName;
    }
}

TEST(RecordIndex, ReportsEntriesAndNumbersThatItDoesNotHave) {
    TIndexedTable table({.Columns = {{"number"}}}, 128);
    EXPECT_KES_ERROR(20127, table.Index.InsertRecord(Session, {}, MakeRecord(1)));
    table.Index.CreateIndex(Session);
    EXPECT_KES_ERROR(20074, table.Index.GetRecordIDByRecNo(Session, 0, 1));
    const TKESPageItemID id = table.Insert(MakeRecord(1));
    EXPECT_EQ(table.Index.GetRecordIDByRecNo(Session, 1, -3), id);
    EXPECT_KES_ERROR(20075, table.Index.GetRecordIDByRecNo(Session, 1, 2));
    EXPECT_EQ(table.Index.GetRecNoByRecordID(Session, 1, id, MakeRecord(2)), -1);
    EXPECT_KES_ERROR(20027, table.Index.DeleteRecord(Session, {id.PageNo, 1}, MakeRecord(1)));
    EXPECT_KES_ERROR(20250, table.Index.UpdateRecord(Session, id, MakeRecord(2), MakeRecord(3)));
}

TEST(KeyPath, OrdersPositionsAndTellsHowFarTheyAre) {
    TKESKeyPath first;
    first.AddItem({5, 1, 2});
    TKESKeyPath second = first;
    first.AddItem({6, 3, 8});
    EXPECT_KES_ERROR(20051, first.Compare(second));
    second.AddItem({6, 4, 8});
    EXPECT_EQ(first.Compare(second), -1);
    EXPECT_DOUBLE_EQ(first.GetApproxRecNoInPercents(), 0.5 + 0.375 / 2);
    second.Leaf().PageNo = 7;
    EXPECT_KES_ERROR(20052, first.Compare(second));
}

// Passes by ending: under the sanitizers, without a memory fault.
TEST(RecordIndex, AnswersOrRaisesWhateverTheDamage) {
    std::mt19937 random(7);
    TIndexedTable table({.Columns = {{"ansi", false, false, 3}}}, 18 + 4 * 12, TKESPageChanges::PerSession, 0);
    table.Index.CreateIndex(Session);
    std::vector<TByteVector> records;
    for (int i = 0; i < 60; ++i) table.Insert(records.emplace_back(RandomRecord(random)));
    table.Pages.ApplyChanges(Session);
    const auto sound = table.Pages.Stored;

    int errorCount = 0;
    const auto attempt = [&](auto operation) {
        try {
            operation();
        } catch (const std::exception&) {
            ++errorCount;
        }
        table.Pages.CancelChanges(Session);
    };
    for (int round = 1; round <= 600; ++round) {
        table.Pages.Stored = sound;
        for (int i = 0; i < 3; ++i) {
            TByteVector& page = table.Pages.Stored[random() % sound.size()];
            page[TKESDiskPageHeader::Size + random() % table.Pages.PageDataSize()] = std::byte(random() % sound.size());
        }
        attempt([&] { table.Index.CheckIntegrity(Session); });
        attempt([&] { table.Index.GetRecordIDByRecNo(Session, round, 60); });
        attempt([&] { table.Index.EmptyIndex(Session); });
        attempt([&] {
            for (int i = 0; i < 60; ++i) table.Index.InsertRecord(Session, {i, 1}, records[i]);
        });
        attempt([&] {
            for (int i = 0; i < 60; ++i) table.Index.DeleteRecord(Session, {i, 0}, records[i]);
        });
    }
    EXPECT_GT(errorCount, 600);
}

}  // namespace
}  // namespace kes
