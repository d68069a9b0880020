#include <algorithm>

#include "platform/base/format.hpp"
#include "tests/engine/components/maintenance/maintenance_fixture.hpp"

namespace kes {
namespace {

using platform::ixPrimary;
using platform::ixUnique;

class BatchMove : public TMaintenanceFixture {
protected:
    /// Each record is written as a digit for Id and a letter for Name.
    static void Fill(TKESTable& table, TKESAdvIndexDefs indexes, std::string_view records) {
        table.Close();
        table.AdvFieldDefs() = {{"Id", aftInteger}, {"Name", aftString, 5}};
        table.IndexDefs().Clear();
        table.AdvIndexDefs() = std::move(indexes);
        table.CreateTable();
        table.Open();
        for (const std::string& record : platform::Split(records, ' ')) {
            table.AppendRecord({record[0] - '0', record.substr(1)});
        }
    }

    std::string Records() {
        std::vector<std::string> records;
        for (Dest.First(); !Dest.Eof(); Dest.Next())
            records.push_back(Dest.Field(0).AsString() + Dest.Field(1).AsString());
        std::ranges::sort(records);
        return platform::Join(records, " ");
    }

    TKESTable Source{"db", "source"};
    TKESTable Dest{"db", "dest"};
    const TKESAdvIndexDef Primary{"pk", "Id", {ixPrimary}};
};

TEST_F(BatchMove, DoesWhatEachModeSaysForATableAndAQuery) {
    const struct {
        TKESBatchMoveType type;
        const char* records;
    } cases[] = {{bmtAppend, "1a 2b 3c 4Z 9z"}, {bmtAppendUpdate, "1a 2X 3Y 4Z 9z"}, {bmtCopy, "2X 3Y 4Z"},
                 {bmtDelete, "1a 9z"},          {bmtUpdate, "1a 2X 3Y 9z"},          {bmtSynchronize, "2X 3Y 4Z"}};
    // An index that only begins with the key must not be searched by its other column.
    Fill(Source, {{"longer", "Id;Name"}}, "2X 3Y 4Z");
    TKESQuery query("db", "SELECT Name, Id + 0 AS Id FROM source");
    for (TKESDataSet* source : std::initializer_list<TKESDataSet*>{&Source, &query}) {
        for (const auto& c : cases) {
            if (c.type == bmtCopy && source == &query) query.SetSQL("SELECT Id, Name FROM source");
            Fill(Dest, {Primary}, "1a 2b 3c 9z");
            Dest.BatchMove(*source, c.type);
            EXPECT_EQ(Records(), c.records) << int{c.type};
        }
    }
}

TEST_F(BatchMove, MatchesByTheNamedIndexOrElseByAllCommonFields) {
    Fill(Source, {}, "1a 5b");
    Fill(Dest, {Primary, {"by_name", "Name"}}, "1a 2b");
    Dest.BatchMove(Source, bmtUpdate, "by_name");
    EXPECT_EQ(Records(), "1a 5b");

    Fill(Dest, {}, "1a 5c");
    Db.StartTransaction();
    Dest.BatchMove(Source, bmtSynchronize);
    Db.Commit();
    EXPECT_EQ(Records(), "1a 5b");
    EXPECT_TRUE(Dest.Handle()->IndexDefs().IsEmpty());
    EXPECT_TRUE(Source.Handle()->IndexDefs().IsEmpty());
    EXPECT_TRUE(Source.IndexDefs().IsEmpty());
}

TEST_F(BatchMove, CreatesTheTableFromTheSourceAloneEvenWithBLOBsAndNoKey) {
    OpenGames();
    Games.DeleteAllIndexes();
    Dest.AdvFieldDefs() = {{"Leftover", aftInteger}};
    Dest.BatchMove(Games, bmtCopy);
    EXPECT_EQ(Column(Dest, "Notes"), Column(Games, "Notes"));
    EXPECT_KES_ERROR(30447, Dest.BatchMove(Dest, bmtCopy));
    EXPECT_EQ(Column(Dest, "Id"), "1 2 3 4 5");
}

TEST_F(BatchMove, SkipsOnlyNewRecordsThatAreThemselvesAtFault) {
    Fill(Source, {}, "2a 3c");
    Fill(Dest, {Primary, {"by_name", "Name", {ixUnique}}}, "1a");
    Dest.SetIndexFieldNames("Name");
    Dest.BatchMove(Source, bmtAppend);
    EXPECT_EQ(Records(), "1a 3c");

    Fill(Source, {}, "3a");
    EXPECT_EQ(RecordErrorOf([&] { Dest.BatchMove(Source, bmtUpdate); }), TKESRecordError::ConstraintViolated);
    EXPECT_EQ(Dest.State(), platform::dsBrowse);
    EXPECT_EQ(Dest.IndexFieldNames(), "Name");

    Fill(Source, {}, "7q");
    Dest.BeforePost = [](platform::TDataSet&) { throw EKESEngineError(TKESRecordError::InsertFailed); };
    EXPECT_EQ(RecordErrorOf([&] { Dest.BatchMove(Source, bmtAppend); }), TKESRecordError::InsertFailed);
    EXPECT_EQ(Records(), "1a 3c");
}

TEST_F(BatchMove, DeletesNothingThatADetailSourceOnlyHides) {
    CreateNumbers("numbers", 1);
    TKESTable master("db", "numbers");
    master.Open();
    platform::TDataSource masterSource;
    masterSource.SetDataSet(&master);
    Fill(Source, {Primary}, "1a 2b");
    Source.SetIndexName("pk");
    Source.SetMasterFields("N");
    Source.SetMasterSource(&masterSource);
    Fill(Dest, {{"pk", "Name", {ixPrimary}}}, "2b 3c");

    Dest.BatchMove(Source, bmtSynchronize);
    EXPECT_EQ(Records(), "1a 2b");
    EXPECT_EQ(Column(Source, "Name"), "a");
}

TEST_F(BatchMove, DeletesNothingThatItHasJustBrought) {
    CreateEverything();
    TKESQuery query("db");
    for (const auto type : {aftExtended, aftBytes, aftAutoIncCardinal, aftDateTime}) {
        Dest.Close();
        Dest.AdvFieldDefs() = {{"Key", type, 4}};
        Dest.CreateTable();
        query.SetSQL(platform::Format("SELECT c%d AS [Key] FROM everything", type));
        Dest.BatchMove(query, bmtSynchronize);
        EXPECT_EQ(Dest.RecordCount(), 3) << AdvancedFieldTypeToSQLName(type);
    }

    Fill(Dest, {}, "1a");
    query.SetSQL("SELECT 7 AS Id, 'too long' AS Name FROM everything");
    Dest.BatchMove(query, bmtSynchronize);
    EXPECT_EQ(Records(), "7too l");
    EXPECT_EQ(DefaultSession().GetTableNames("TEMP").size(), 1U);
}

TEST_F(BatchMove, ReportsEveryRecordAndDeletesNothingAfterAStop) {
    Fill(Source, {}, "1a 2b");
    Fill(Dest, {Primary}, "3c 2b");
    Source.Last();
    TWatchingUser user;
    user.Aborts = true;
    Dest.BatchMove(Source, bmtSynchronize);
    EXPECT_EQ(Records(), "2b 3c");
    user.Aborts = false;
    Dest.BatchMove(Source, bmtSynchronize);
    EXPECT_EQ(user.Seen, "Batch Moving... 25 closed Batch Moving... 25 50 60 80 100 100 closed ");
    EXPECT_EQ(Source.Field(0).AsInteger(), 2);
}

}  // namespace
}  // namespace kes
