#include "engine/codecs/streams/temporary_stream.hpp"
#include "tests/engine/storage/test_database.hpp"
#include "tests/support/bytes.hpp"
#include "tests/support/errors.hpp"
#include "tests/support/faulty_file_system.hpp"

namespace kes {
namespace {

using platform::BytesOf;
using namespace std::string_view_literals;
using enum TKESRecordError;

enum TField : int { Key, Memo, Packed, PackedOtherwise, WideMemo };

TKESTableDefs BlobTable() {
    TKESTableDefs defs;
    defs.FieldDefs.AddField("key", aftInteger);
    defs.FieldDefs.AddField("memo", aftMemo);
    defs.FieldDefs.AddField("packed", aftBlob).BLOBCompressionAlgorithm = acaZLIB;
    TKESFieldDef& otherwise = defs.FieldDefs.AddField("otherwise", aftBlob);
    otherwise.BLOBCompressionAlgorithm = acaZLIB;
    otherwise.BLOBBlockSize = 3;
    defs.FieldDefs.AddField("wide", aftWideMemo);
    AddPrimaryKey(defs, {{"key"}});
    defs.ConstraintDefs.AddNotNull("memo");
    return defs;
}

class BlobFields : public testing::TestWithParam<TTestStorage> {
protected:
    BlobFields() {
        FCursor.CreateTable(BlobTable());
        FCursor.OpenTable();
        Insert(FCursor, {Number(1), Text("one")});
        Insert(FCursor, {Number(2), Text("two")});
    }

    std::shared_ptr<TKESStream> Open(TKESBLOBOpenMode mode) {
        return FCursor.InternalCreateBlobStream(Memo, mode).lock();
    }
    std::string Content(int fieldNo) { return std::string(platform::CharsOf(ValueOf(FCursor, fieldNo).Data())); }

    test::TFaultyFileSystem FFiles;
    TTestDatabase FDatabase{GetParam()};
    std::unique_ptr<TKESLocalSession> FSession = FDatabase.Connect();
    TKESLocalCursor FCursor{*FSession, "t"};
};

INSTANTIATE_TEST_SUITE_P(, BlobFields, testing::Values(TTestStorage::PlainFile, TTestStorage::Memory), NameOfStorage);

TEST_P(BlobFields, ManyReadersAndOneWriterShareAField) {
    FCursor.InternalEdit();
    const std::weak_ptr reader = Open(bomRead);
    const std::weak_ptr writer = Open(bomReadWrite);
    EXPECT_KES_ERROR(10115, Open(bomWrite));
    EXPECT_KES_ERROR(10115, reader.lock()->Write(BytesOf("x"sv)));
    EXPECT_KES_ERROR(10116, reader.lock()->SetSize(0));
    EXPECT_KES_ERROR(10110, FCursor.InternalCreateBlobStream(9, bomRead));

    writer.lock()->Seek(0, platform::soEnd);
    writer.lock()->WriteBuffer(BytesOf("!"sv));
    ASSERT_EQ(FCursor.InternalPost(false), None);
    EXPECT_TRUE(writer.expired());
    EXPECT_EQ(platform::CharsOf(reader.lock()->ReadAll()), "two");
    FCursor.InternalCloseBLOB(Memo);
    EXPECT_TRUE(reader.expired());
    EXPECT_EQ(ColumnOf(FCursor, Memo), "one two!");

    const std::weak_ptr forgotten = Open(bomRead);
    FCursor.CloseTable();
    EXPECT_TRUE(forgotten.expired());
}

TEST_P(BlobFields, ConstraintsSeeWhatOpenStreamsHold) {
    FCursor.InternalEdit();
    Open(bomWrite);
    EXPECT_EQ(FCursor.InternalPost(false), ConstraintViolated);
    FCursor.InternalCancel();

    EXPECT_EQ(Insert(FCursor, {Number(3)}), ConstraintViolated);
    Open(bomWrite)->WriteBuffer(BytesOf("three"sv));
    EXPECT_EQ(FCursor.InternalPost(true), None);
    EXPECT_EQ(ColumnOf(FCursor, Memo), "one two three");
}

TEST_P(BlobFields, AWrittenValueWaitsThroughARefusedPostAndGoesWithACancel) {
    FCursor.InternalEdit();
    FCursor.SetFieldValue(Number(1), Key);
    FCursor.SetFieldValue(Text("new"), Memo);
    EXPECT_EQ(FCursor.InternalPost(false), ConstraintViolated);
    EXPECT_EQ(ColumnOf(*OpenCursor(*FSession), Memo), "one two");
    FCursor.SetFieldValue(Number(2), Key);
    EXPECT_EQ(FCursor.InternalPost(false), None);

    FCursor.InternalEdit();
    FCursor.SetFieldValue(Text("dropped"), Memo);
    EXPECT_EQ(Content(Memo), "dropped");
    FCursor.InternalCancel();
    EXPECT_EQ(ColumnOf(FCursor, Memo), "one new");
}

TEST_P(BlobFields, TheOldValueOutlastsANewOneThatCannotBeStored) {
    // A large value from a temporary table waits in a file, which then cannot be read.
    TKESLocalSession temporary({.DatabaseName = std::string(TemporaryDatabaseName)});
    temporary.SetConnected(true);
    TKESLocalCursor source(temporary, "source");
    source.CreateTable(BlobTable());
    source.OpenTable();
    source.SetFieldValue(Blob(platform::TByteVector(2 * TKESTemporaryStream().MemoryLimit())), Memo);

    FCursor.InternalEdit();
    source.CopyFieldValue(Memo, TKESFieldAccess::Visible, Memo, FCursor);
    FFiles.BeforeOperation = [](test::TFileOperation operation, const std::filesystem::path& path) {
        if (operation == test::TFileOperation::Read && path == "KES") throw platform::EException("Cannot read");
    };
    EXPECT_THROW(FCursor.InternalPost(false), platform::EException);
    FCursor.InternalCancel();
    EXPECT_EQ(ColumnOf(FCursor, Memo), "one two");
}

TEST_P(BlobFields, ABufferPostedTwiceGivesEachRecordItsOwnValue) {
    FCursor.SetFieldValue(Number(3), Key);
    ASSERT_EQ(FCursor.InternalPost(true), None);
    Goto(FCursor, 2);
    FCursor.InternalDelete();
    EXPECT_EQ(ColumnOf(FCursor, Memo), "one two");
}

TEST_P(BlobFields, CopiesRepackAndConvertWhereTheColumnsDiffer) {
    FCursor.InternalEdit();
    FCursor.SetFieldValue(Text("žluť"), Memo);
    FCursor.CopyFieldValue(Memo, TKESFieldAccess::Visible, Packed, FCursor);
    FCursor.CopyFieldValue(Packed, TKESFieldAccess::Visible, PackedOtherwise, FCursor);
    FCursor.CopyFieldValue(Memo, TKESFieldAccess::Visible, WideMemo, FCursor);
    FCursor.CopyFieldValue(Key, TKESFieldAccess::Visible, Memo, FCursor);
    ASSERT_EQ(FCursor.InternalPost(false), None);

    EXPECT_EQ(Content(PackedOtherwise), "\x9elu\x9d");
    EXPECT_EQ(platform::WideOf(ValueOf(FCursor, WideMemo).Data()), u"žluť");
    EXPECT_EQ(Content(Memo), "2");
    EXPECT_KES_ERROR(10502, FCursor.CopyFieldValue(Key, TKESFieldAccess::Visible, 9, FCursor));
}

class BlobFieldsOnAFullDisk : public BlobFields {};

INSTANTIATE_TEST_SUITE_P(, BlobFieldsOnAFullDisk,
                         testing::Values(TTestStorage::PlainFile, TTestStorage::SharedEncryptedFile), NameOfStorage);

TEST_P(BlobFieldsOnAFullDisk, APostThatFailedCanBeRepeated) {
    const platform::TByteVector content = test::SeededBytes(300000);
    FCursor.InternalEdit();
    FCursor.SetFieldValue(Text("new"), Memo);
    FCursor.SetFieldValue(Blob(content), Packed);
    FFiles.Fail(test::TFileOperation::Grow, 1, true);
    EXPECT_THROW(FCursor.InternalPost(false), EKESException);
    FFiles.Heal();
    EXPECT_EQ(ColumnOf(*OpenCursor(*FSession), Memo), "one two");

    ASSERT_EQ(FCursor.InternalPost(false), None);
    EXPECT_EQ(ColumnOf(FCursor, Memo), "one new");
    EXPECT_TRUE(std::ranges::equal(ValueOf(FCursor, Packed).Data(), content));
}

TEST_P(BlobFieldsOnAFullDisk, AChangeThatFailsHalfWayLeavesATransactionOnlyTheRollback) {
    FSession->StartTransaction();
    FCursor.InternalEdit();
    FCursor.SetFieldValue(Text("new"), Memo);
    FCursor.SetFieldValue(Blob(test::SeededBytes(300000)), Packed);
    FFiles.Fail(test::TFileOperation::Grow, 1, true);
    EXPECT_THROW(FCursor.InternalPost(false), EKESException);
    FFiles.Heal();

    EXPECT_THROW(FSession->Commit(false), EKESException);
    FSession->Rollback();
    FCursor.InternalCancel();
    EXPECT_EQ(ColumnOf(FCursor, Memo), "one two");
}

}  // namespace
}  // namespace kes
