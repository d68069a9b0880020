#include "engine/components/blob_stream.hpp"

#include <algorithm>

#include "platform/system/file_replacement.hpp"
#include "platform/system/file_stream.hpp"
#include "tests/engine/components/database_fixture.hpp"

namespace kes {
namespace {

using platform::bmRead;
using platform::bmReadWrite;
using platform::bmWrite;

class BLOBStream : public TDatabaseFixture {
protected:
    BLOBStream() { OpenGames(); }

    platform::TField& Notes() { return Games.FieldByName("Notes"); }
    static void Write(platform::TStream& stream, std::string_view text) { stream.WriteBuffer(platform::BytesOf(text)); }
};

TEST_F(BLOBStream, ChangesTheFieldOnlyWhenItWrites) {
    EXPECT_KES_ERROR(10111, Notes().CreateBlobStream(bmWrite));
    Games.Edit();
    EXPECT_EQ(Notes().CreateBlobStream(bmReadWrite)->Size(), 4);
    EXPECT_FALSE(Notes().Modified() || Games.Modified());

    {
        const auto stream = Notes().CreateBlobStream(bmReadWrite);
        stream->Seek(0, platform::soEnd);
        Write(*stream, " and balls");
        stream->Seek(-1, platform::soCurrent);
        stream->Truncate();
    }
    EXPECT_TRUE(Notes().Modified());
    EXPECT_EQ(Notes().AsString(), "bats and ball");
    EXPECT_EQ(Notes().BlobSize(), 13);
    EXPECT_EQ(Notes().OldValue().AsString(), "bats");
    Games.Cancel();
    EXPECT_EQ(Notes().AsString(), "bats");

    Games.Edit();
    Notes().CreateBlobStream(bmWrite);
    Games.Post();
    EXPECT_TRUE(Notes().IsNull());
    EXPECT_EQ(Notes().BlobSize(), 0);
}

TEST_F(BLOBStream, IsStoredByThePostAndMayOutliveEverything) {
    Games.Edit();
    const auto posted = Notes().CreateBlobStream(bmWrite);
    Write(*posted, "posted");
    Games.Next();
    EXPECT_THROW(Write(*posted, "late"), platform::EStreamError);

    Games.First();
    Games.Edit();
    const auto cancelled = Notes().CreateBlobStream(bmWrite);
    Write(*cancelled, "cancelled");
    Games.Cancel();
    EXPECT_EQ(Notes().AsString(), "posted");

    std::unique_ptr<platform::TStream> orphan;
    {
        TKESQuery query("db", "SELECT Notes FROM games");
        query.Prepare();
        query.Open();
        orphan = query.Field(0).CreateBlobStream(bmRead);
        query.Close();
        EXPECT_THROW(orphan->Size(), platform::EStreamError);
    }

    orphan = Notes().CreateBlobStream(bmRead);
    Games.ApplyProjection({{"Name"}});
    EXPECT_THROW(orphan->Size(), platform::EStreamError);
}

TEST_F(BLOBStream, ReadsWhatAnotherUserHasPutThereSince) {
    TOtherUser other(File);
    other.Games.Edit();
    other.Games.FieldByName("Notes").SetAsString("newer");
    other.Games.Post();

    EXPECT_EQ(Notes().BlobSize(), 5);
    TKESVariant value;
    Games.GetFieldValue(value, 3);
    EXPECT_EQ(value.AsString(), "newer");
    EXPECT_EQ(Notes().AsString(), "newer");
}

TEST_F(BLOBStream, OfADeletedRecordReadsAsEmptyButCannotBeCopied) {
    TOtherUser other(File);
    other.Games.Delete();

    other.Games.Edit();
    EXPECT_EQ(RecordErrorOf([&] { other.Games.FieldByName("Notes").Assign(Notes()); }),
              TKESRecordError::UpdateRecordDeleted);
    other.Games.Cancel();
    TKESVariant value;
    EXPECT_EQ(RecordErrorOf([&] { Games.GetFieldValue(value, 3); }), TKESRecordError::UpdateRecordDeleted);

    EXPECT_EQ(Notes().CreateBlobStream(bmRead)->Size(), 0);
    EXPECT_NE(Name(), "Pong");
}

TEST_F(BLOBStream, OfADeletedRecordLeavesAReadOnlyQueryItsFields) {
    TKESQuery query("db", "SELECT Notes FROM games");
    query.RequestLive = true;
    query.Open();
    query.ReadOnly = true;
    query.BeforeClose = [](platform::TDataSet&) { ADD_FAILURE(); };
    TOtherUser(File).Games.Delete();
    EXPECT_EQ(query.Field(0).AsString(), "");
    EXPECT_TRUE(query.Field(0).IsNull());
}

TEST_F(BLOBStream, OfALockedTableReadsAsEmptyButCanNeitherBeCopiedNorWritten) {
    TOtherUser other(File);
    ASSERT_TRUE(other.Games.Handle()->LockTable(ltRW, {}));
    EXPECT_EQ(Notes().AsString(), "");
    EXPECT_EQ(RecordErrorOf([&] { Notes().CreateBlobStream(platform::bmCopy); }), TKESRecordError::TableLocked);
    TKESVariant value;
    EXPECT_EQ(RecordErrorOf([&] { Games.GetFieldValue(value, 3); }), TKESRecordError::TableLocked);

    Games.Insert();
    EXPECT_EQ(RecordErrorOf([&] { Notes().SetAsString("lost"); }), TKESRecordError::TableLocked);
    EXPECT_EQ(Games.State(), platform::dsInsert);
    other.Games.Handle()->UnlockTable(ltRW);
}

TEST_F(BLOBStream, TellsItsSizeWithoutBeingRead) {
    Games.Edit();
    Notes().SetAsBytes(platform::TByteVector(1'000'000));
    Games.Post();
    Games.CopyTable("games", {"MEMORY"});
    Db.Close();
    TKESTable inMemory("MEMORY", "games");
    TKESQuery inResult("MEMORY", "SELECT Notes FROM games");
    for (TKESDataSet* dataSet : std::initializer_list<TKESDataSet*>{&inMemory, &inResult}) {
        dataSet->Open();
        EXPECT_EQ(dataSet->FieldByName("Notes").BlobSize(), 1'000'000);
    }

    auto bytes = platform::ReadFile(File);
    std::ranges::fill(std::span(bytes).subspan(bytes.size() / 2, 10'000), std::byte{0});
    platform::WriteFile(File, bytes);
    Games.Open();
    EXPECT_EQ(Notes().BlobSize(), 1'000'000);
    EXPECT_THROW(Notes().AsBytes(), EKESException);
}

TEST_F(BLOBStream, GivesItsPagesBackWhenTheFieldIsCleared) {
    const auto fillAndClear = [&] {
        Games.Edit();
        Notes().SetAsBytes(platform::TByteVector(400'000, std::byte{1}));
        Games.Post();
        Games.Edit();
        Notes().Clear();
        Games.Post();
        return std::filesystem::file_size(File);
    };
    const auto size = fillAndClear();
    EXPECT_LT(fillAndClear(), size + 200'000);
}

}  // namespace
}  // namespace kes
