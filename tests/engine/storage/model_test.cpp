// A seeded random walk through everything that a cursor does, held against a map of rows.

#include <algorithm>
#include <map>
#include <random>

#include "platform/system/available_memory.hpp"
#include "tests/engine/storage/comparisons.hpp"
#include "tests/engine/storage/test_database.hpp"
#include "tests/support/bytes.hpp"
#include "tests/support/storage_checker.hpp"
#include "tests/support/table_checker.hpp"

namespace kes {
namespace {

enum TField : int { Key, Group, Name, FirstBlob, FieldCount = FirstBlob + 4 };

/// Small enough for trees of four levels, and for BLOB values on both sides of what fits a page.
constexpr int PageSize = 256;
/// Pages in memory keep their size, so there one index has wide keys instead: three to a page.
constexpr int WideKeySize = 1000;

using TRow = std::vector<TKESVariant>;
/// Storage order is the order of the ids.
using TRows = std::map<TKESPageItemID, TRow>;

TKESTableDefs TableDefs(bool hasSmallPages) {
    TKESTableDefs defs;
    defs.FieldDefs.AddField("key", aftInteger);
    defs.FieldDefs.AddField("group", aftInteger);
    defs.FieldDefs.AddField("name", aftString, hasSmallPages ? 40 : WideKeySize + 1);
    for (const auto algorithm : {acaNone, acaZLIB, acaBZIP, acaPPM}) {
        TKESFieldDef& field = defs.FieldDefs.AddField(std::string(CompressionAlgorithmName(algorithm)), aftBlob);
        field.BLOBCompressionAlgorithm = algorithm;
        field.BLOBCompressionMode = 1;
        field.BLOBBlockSize = 400;
    }
    AddPrimaryKey(defs, {{"key"}});
    defs.IndexDefs.Add(IndexOn("by_name", {{"name"}, {"group"}}));
    defs.IndexDefs.Add(IndexOn("by_group", {{.FieldName = "group", .Descending = true},
                                            {.FieldName = "name",
                                             .CaseInsensitive = true,
                                             .MaxIndexedSize = hasSmallPages ? DefaultMaxIndexedSize : WideKeySize}}));
    return defs;
}

struct TBound {
    TRow Row;
    int FieldCount;
    bool Exclusive;
};

/// What the cursor has been told to show.
struct TView {
    std::vector<TKESIndexColumn> Columns;
    std::optional<TBound> Start;
    std::optional<TBound> End;
    std::vector<TComparison> Filter;
    bool OddKeysOnly = false;
    int DistinctFieldCount = 0;

    int Compare(const TRow& a, const TRow& b, std::size_t fieldCount) const {
        for (std::size_t i = 0; i < fieldCount; ++i) {
            const TKESIndexColumn& column = Columns[i];
            const int fieldNo = column.FieldName == "key" ? Key : column.FieldName == "group" ? Group : Name;
            const int order = CompareValuesSign(a[fieldNo].View(), b[fieldNo].View(), {column.CaseInsensitive});
            if (order != 0) return column.Descending ? -order : order;
        }
        return 0;
    }

    bool Accepts(const TRow& row) const {
        if (Start && !Meets(Compare(row, Start->Row, Start->FieldCount), Start->Exclusive ? scGreater : scGreaterEqual))
            return false;
        if (End && !Meets(Compare(row, End->Row, End->FieldCount), End->Exclusive ? scLower : scLowerEqual))
            return false;
        if (OddKeysOnly && row[Key].AsInteger() % 2 == 0) return false;
        return std::all_of(Filter.begin(), Filter.end(), [&](const TComparison& comparison) {
            return Meets(CompareValuesSign(row[comparison.FieldNo].View(), comparison.Value.View()),
                         comparison.Condition);
        });
    }

    std::vector<TKESPageItemID> Of(const TRows& rows) const {
        std::vector<const TRows::value_type*> accepted;
        for (const auto& entry : rows) {
            if (Accepts(entry.second)) accepted.push_back(&entry);
        }
        std::stable_sort(accepted.begin(), accepted.end(),
                         [&](auto* a, auto* b) { return Compare(a->second, b->second, Columns.size()) < 0; });
        std::vector<TKESPageItemID> ids;
        for (const auto* entry : accepted) {
            const bool repeats = DistinctFieldCount > 0 && !ids.empty() &&
                                 Compare(rows.at(ids.back()), entry->second, DistinctFieldCount) == 0;
            if (!repeats) ids.push_back(entry->first);
        }
        return ids;
    }
};

class StorageModel : public testing::TestWithParam<TTestStorage> {
protected:
    void SetUp() override {
        TKESLocalCursor(*FSession, "t").CreateTable(TableDefs(FDatabase.IsFile()));
        Open();
    }

    int Below(std::size_t limit) { return static_cast<int>(FRandom() % limit); }
    bool OneIn(int n) { return Below(n) == 0; }

    void Open() {
        FCursor = OpenCursor(*FSession);
        FOtherCursor = OpenCursor(*FSession);
        FView = {};
    }

    TKESVariant RandomValue(int fieldNo) {
        if (fieldNo == Key) return Number(Below(3000));
        if (OneIn(fieldNo < FirstBlob ? 8 : 2)) return TKESVariant();
        if (fieldNo == Group) return Number(Below(12) - 3);
        if (fieldNo == Name) {
            // The long beginnings differ only at the cut of the keys or behind it.
            const char* starts[] = {"", "Příliš žluťoučký kůň ", "příliš žluťoučký kůň ", "Příliš žluťoučký kůc"};
            const char* pieces[] = {"c", "h", "č", "Ch", "a", "Á", "ž", "Z"};
            std::string name = starts[Below(std::size(starts))];
            for (int count = 1 + Below(2); count > 0; --count) name += pieces[Below(std::size(pieces))];
            return Text(name);
        }
        // The two slow coders get their turn less often.
        if (fieldNo > FirstBlob + 1 && !OneIn(8)) return TKESVariant();
        return Blob(test::SeededBytes(OneIn(4) ? Below(1000) : Below(PageSize), FRandom()));
    }

    TRow RandomRow(int fieldCount = FieldCount) {
        TRow row;
        for (int fieldNo = 0; fieldNo < fieldCount; ++fieldNo) row.push_back(RandomValue(fieldNo));
        return row;
    }

    platform::TByteVector KeyOf(const TRow& row) {
        platform::TByteVector key = FCursor->AllocateRecordBuffer();
        for (int fieldNo = 0; fieldNo < FirstBlob; ++fieldNo)
            FCursor->SetFieldValue(row[fieldNo], fieldNo, TKESFieldAccess::Direct, key);
        return key;
    }

    bool HasKey(const TKESVariant& key) const {
        return std::any_of(FRows.begin(), FRows.end(),
                           [&](const auto& row) { return row.second[Key].AsInteger() == key.AsInteger(); });
    }

    void ExpectCurrentRow(TKESCursor& cursor, int fieldCount = FieldCount) {
        const TRow& row = FRows.at(cursor.CurrentRecordID);
        for (int fieldNo = 0; fieldNo < fieldCount; ++fieldNo) {
            EXPECT_TRUE(std::ranges::equal(ValueOf(cursor, fieldNo).Data(), row[fieldNo].Data()))
                << "field " << fieldNo;
        }
    }

    /// Puts the cursor on one of these records and returns its place among them.
    int GotoOneOf(TKESCursor& cursor, const std::vector<TKESPageItemID>& ids) {
        const int place = Below(ids.size());
        cursor.GotoRecord(ids[place]);
        EXPECT_EQ(cursor.GetRecordBuffer(grmCurrent), grrOK);
        return place;
    }

    void InsertRow(TKESCursor& cursor) {
        const TRow row = RandomRow();
        if (HasKey(row[Key])) {
            if (GetParam() == TTestStorage::Temporary) return;
            EXPECT_EQ(Insert(cursor, row), TKESRecordError::ConstraintViolated);
            return cursor.InternalCancel();
        }
        ASSERT_EQ(Insert(cursor, row), TKESRecordError::None) << cursor.ErrorMessage();
        ASSERT_TRUE(FRows.emplace(cursor.CurrentRecordID, row).second);
    }

    void UpdateRow(TKESCursor& cursor) {
        TRow row = FRows.at(cursor.CurrentRecordID);
        ASSERT_EQ(cursor.InternalEdit(), TKESRecordError::None);
        for (int count = 1 + Below(3); count > 0; --count) {
            const int fieldNo = Below(FieldCount);
            const TKESVariant value = RandomValue(fieldNo);
            if (fieldNo == Key && HasKey(value)) continue;
            cursor.SetFieldValue(row[fieldNo] = value, fieldNo);
        }
        if (OneIn(6)) return cursor.InternalCancel();
        ASSERT_EQ(cursor.InternalPost(false), TKESRecordError::None) << cursor.ErrorMessage();
        FRows.at(cursor.CurrentRecordID) = row;
        ExpectCurrentRow(cursor);
    }

    void DeleteRow(TKESCursor& cursor, const std::vector<TKESPageItemID>& visible, int place) {
        ASSERT_EQ(cursor.InternalDelete(), TKESRecordError::None);
        FRows.erase(visible[place]);
        EXPECT_EQ(cursor.FirstPosition, visible.size() == 1);
        if (visible.size() == 1) return;
        EXPECT_EQ(cursor.CurrentRecordID, visible[place + 1 < std::ssize(visible) ? place + 1 : place - 1]);
    }

    /// Mostly through the cursor under test, which repairs its bitmap, and sometimes behind its back.
    void Change(bool grow) {
        // A change through another cursor would apply the batch of the first.
        const bool own = FBatchBase || !OneIn(4);
        TKESCursor& cursor = own ? *FCursor : *FOtherCursor;
        if (GetParam() == TTestStorage::Temporary) return grow && OneIn(3) ? InsertRow(cursor) : void();
        if (Below(10) < (grow ? 7 : 1)) return InsertRow(cursor);
        const auto visible = (own ? FView : TView()).Of(FRows);
        if (visible.empty()) return;
        const int place = GotoOneOf(cursor, visible);
        if (Below(10) < (grow ? 7 : 2)) return UpdateRow(cursor);
        DeleteRow(cursor, visible, place);
    }

    std::optional<TKESRangeBound> ChooseBound(std::optional<TBound>& bound) {
        if (FView.Columns.empty() || !OneIn(3)) return std::nullopt;
        bound = {RandomRow(FirstBlob), 1 + Below(FView.Columns.size()), OneIn(2)};
        return TKESRangeBound{KeyOf(bound->Row), bound->FieldCount, bound->Exclusive};
    }

    void ChooseView() {
        FView = {};
        const TKESOrder temporaryOrder = {{.FieldName = "name", .Descending = true, .CaseInsensitive = true}};
        const std::string indexNames[] = {"",        "",         "pk",
                                          "by_name", "by_group", FCursor->FindOrCreateIndex(temporaryOrder).Name};
        FCursor->SetIndexName("");
        if (OneIn(8)) {
            FCursor->ApplyDistinct({{"group"}});
            FView.DistinctFieldCount = 1;
        } else {
            FCursor->SetIndexName(indexNames[Below(std::size(indexNames))]);
        }
        if (const auto* index = FCursor->IndexDefs().GetDefByObjectId(FCursor->IndexID()))
            FView.Columns = index->Columns;
        auto start = ChooseBound(FView.Start);
        FCursor->ApplyRange(std::move(start), ChooseBound(FView.End));

        for (int count = Below(3); count > 0; --count) {
            const int fieldNo = Below(FirstBlob);
            const auto condition = OneIn(3) ? scEqual : static_cast<TKESSearchCondition>(scLower + Below(4));
            FView.Filter.push_back({fieldNo, condition, RandomValue(fieldNo)});
        }
        FFilter = std::make_unique<TComparisons>(*FCursor, FView.Filter);
        FCursor->SetSQLFilter(FView.Filter.empty() ? nullptr : FFilter.get());

        FView.OddKeysOnly = OneIn(8);
        const auto hasOddKey = [this](platform::TBytes record) {
            return FRows.at(FCursor->GetBookmark(record))[Key].AsInteger() % 2 != 0;
        };
        FCursor->SetFilterRecord(FView.OddKeysOnly ? hasOddKey : TKESFilterRecord());
    }

    void ExpectWalk(std::vector<TKESPageItemID> expected, bool forward) {
        if (!forward) std::reverse(expected.begin(), expected.end());
        FCursor->RestorePosition({.FirstPosition = forward, .LastPosition = !forward});
        std::vector<TKESPageItemID> walked;
        while (FCursor->GetRecordBuffer(forward ? grmNext : grmPrior) == grrOK)
            walked.push_back(FCursor->CurrentRecordID);
        EXPECT_EQ(walked, expected);
    }

    void ExpectNeighbours(const std::vector<TKESPageItemID>& visible) {
        const bool forward = OneIn(2);
        const int neighbour = GotoOneOf(*FCursor, visible) + (forward ? 1 : -1);
        const TKESGetRecordResult result = FCursor->GetRecordBuffer(forward ? grmNext : grmPrior);
        if (neighbour < 0 || neighbour == std::ssize(visible)) {
            EXPECT_EQ(result, forward ? grrEOF : grrBOF);
            return;
        }
        ASSERT_EQ(result, grrOK);
        ASSERT_EQ(FCursor->CurrentRecordID, visible[neighbour]);
        ExpectCurrentRow(*FCursor, FirstBlob);
    }

    void ExpectRecordNumbers(const std::vector<TKESPageItemID>& visible) {
        EXPECT_EQ(FCursor->RecordCount(), std::ssize(visible));
        if (visible.empty()) return;
        const int place = GotoOneOf(*FCursor, visible);
        EXPECT_EQ(FCursor->GetRecNo(), place + 1);
        const int other = Below(visible.size());
        FCursor->SetRecNo(other + 1);
        EXPECT_EQ(FCursor->CurrentRecordID, visible[other]);
        EXPECT_EQ(FCursor->CompareRecordsOrder(visible[place], visible[other]), (place > other) - (place < other));
    }

    void ExpectKeySearch(const std::vector<TKESPageItemID>& visible) {
        if (FView.Columns.empty() || FView.DistinctFieldCount > 0) return;
        const TRow key = RandomRow(FirstBlob);
        const int fieldCount = 1 + Below(FView.Columns.size());
        const auto condition = static_cast<TKESSearchCondition>(scEqual + Below(5));
        const auto expected = std::find_if(visible.begin(), visible.end(), [&](TKESPageItemID id) {
            return Meets(FView.Compare(FRows.at(id), key, fieldCount), condition);
        });
        ASSERT_EQ(FCursor->FindKey(condition, KeyOf(key), fieldCount), expected != visible.end());
        if (expected == visible.end()) return;
        EXPECT_EQ(FCursor->CurrentRecordID, *expected);
    }

    void Probe() {
        const auto visible = FView.Of(FRows);
        if (OneIn(4)) ExpectWalk(visible, OneIn(2));
        if (!visible.empty()) ExpectNeighbours(visible);
        if (OneIn(2)) ExpectRecordNumbers(visible);
        ExpectKeySearch(visible);
    }

    void ToggleTransaction() {
        if (!FSession->InTransaction()) {
            FCommitted = FRows;
            return FSession->StartTransaction();
        }
        if (OneIn(2)) return FSession->Commit(false);
        FSession->Rollback();
        if (FDatabase.IsFile()) FRows = FCommitted;
        // What the transaction added, and nothing that it removed, must be free again.
        CheckEverything();
    }

    /// Outside transactions: the changes of one cursor kept back together, then written or dropped.
    void ToggleBatch() {
        if (!FBatchBase) {
            FBatchBase = FRows;
            return FCursor->BeginBatchUpdate();
        }
        const TRows before = *std::exchange(FBatchBase, std::nullopt);
        if (OneIn(2)) return FCursor->EndBatchUpdate();
        FCursor->CancelBatchUpdate();
        if (FCursor->CanUndoChanges()) FRows = before;
        CheckEverything();
    }

    void Reopen() {
        FCursor.reset();
        FOtherCursor.reset();
        if (FSession->InTransaction() && FDatabase.IsFile()) FRows = FCommitted;
        FSession.reset();
        FSession = FDatabase.Connect();
        EXPECT_FALSE(FSession->RepairNeeded());
        Open();
        CheckEverything();
    }

    /// Emptying takes the table for itself, so the cursors go first.
    void EmptyTable() {
        FCursor.reset();
        FOtherCursor.reset();
        TKESLocalCursor(*FSession, "t").EmptyTable();
        FRows.clear();
        Open();
        CheckEverything();
    }

    void CheckEverything() {
        test::CheckIndexes(*FCursor);
        if (FDatabase.IsFile()) {
            // The pages that a transaction or a batch has removed have no owner, and are not free yet.
            const auto ownerless = test::CheckPageOwnership(*FSession);
            EXPECT_TRUE(ownerless == 0 || FSession->InTransaction() || FBatchBase) << ownerless;
        }
        std::size_t count = 0;
        for (FOtherCursor->InternalFirst(); FOtherCursor->GetRecordBuffer(grmNext) == grrOK; ++count)
            ExpectCurrentRow(*FOtherCursor);
        EXPECT_EQ(count, FRows.size());
    }

    /// With --gtest_shuffle, each repetition takes another walk.
    void Walk(int stepCount) {
        for (int step = 0; step < stepCount && !HasFailure(); ++step) {
            SCOPED_TRACE(step);
            // Counting fills the bitmap, which the change must then either repair or give up.
            const bool hasBitmap = FCursor->Restrictions().IsViewRestricted() && OneIn(2);
            if (hasBitmap) FCursor->RecordCount();
            Change(step < stepCount / 2 || step > stepCount * 7 / 8);
            if (hasBitmap) ExpectWalk(FView.Of(FRows), true);
            if (OneIn(3)) Probe();
            if (OneIn(12)) ChooseView();
            // Short batches, so that the trees still get deep.
            if (OneIn(FBatchBase ? 8 : 60) && !FSession->InTransaction()) ToggleBatch();
            if (!FBatchBase) {
                if (OneIn(30)) ToggleTransaction();
                if (OneIn(250)) Reopen();
            }
            if (step == stepCount * 15 / 16) {
                if (FBatchBase) ToggleBatch();
                EmptyTable();
            }
            if (step % 250 == 249) CheckEverything();
        }
    }

    std::mt19937 FRandom{
        static_cast<unsigned>(20260 + testing::UnitTest::GetInstance()->random_seed() * GTEST_FLAG_GET(shuffle))};
    TTestDatabase FDatabase{GetParam(), PageSize};
    std::unique_ptr<TKESLocalSession> FSession = FDatabase.Connect();
    std::unique_ptr<TComparisons> FFilter;
    std::unique_ptr<TKESLocalCursor> FCursor;
    std::unique_ptr<TKESLocalCursor> FOtherCursor;
    TRows FRows;
    TRows FCommitted;
    std::optional<TRows> FBatchBase;
    TView FView;
};

TEST_P(StorageModel, AgreesThroughChangesViewsTransactionsAndReopening) {
    Walk(2000);
}

INSTANTIATE_TEST_SUITE_P(, StorageModel,
                         testing::Values(TTestStorage::PlainFile, TTestStorage::SharedEncryptedFile,
                                         TTestStorage::Memory, TTestStorage::Temporary),
                         NameOfStorage);

/// The cache of a file then holds one page, and a temporary table spills its records and pages almost at once.
struct TScarceMemory {
    platform::TScopedAvailableMemory Memory{70000};
};

class StarvedStorageModel : private TScarceMemory, public StorageModel {};

TEST_P(StarvedStorageModel, AgreesWhenAlmostNothingStaysInMemory) {
    Walk(500);
}

INSTANTIATE_TEST_SUITE_P(, StarvedStorageModel, testing::Values(TTestStorage::PlainFile, TTestStorage::Temporary),
                         NameOfStorage);

}  // namespace
}  // namespace kes
