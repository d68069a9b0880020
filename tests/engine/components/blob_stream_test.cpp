#include "engine/components/blob_stream.hpp"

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
        Write(*stream, " and ball");
    }
    EXPECT_TRUE(Notes().Modified());
    EXPECT_EQ(Notes().AsString(), "bats and ball");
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
}

TEST_F(BLOBStream, ReadsWhatAnotherUserHasPutThereSince) {
    TOtherUser other(File);
    other.Games.Edit();
    other.Games.FieldByName("Notes").SetAsString("newer");
    other.Games.Post();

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
