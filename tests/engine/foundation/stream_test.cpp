#include "engine/foundation/stream.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "engine/foundation/file_stream.hpp"
#include "platform/system/temporary_folder.hpp"
#include "tests/support/bytes.hpp"
#include "tests/support/errors.hpp"
#include "tests/support/failure_text.hpp"
#include "tests/support/faulty_file_system.hpp"

namespace kes {
namespace {

using test::FromHex;
using test::SeededBytes;
using test::ToHex;

class TPlainStream final : public TKESStream {
public:
    std::size_t Read(platform::TMutableBytes buffer) override { return Content.Read(buffer); }
    std::size_t Write(platform::TBytes buffer) override { return Content.Write(buffer); }
    std::int64_t Seek(std::int64_t offset, platform::TSeekOrigin origin) override {
        return Content.Seek(offset, origin);
    }
    void SetSize(std::int64_t size) override { Content.SetSize(size); }

    platform::TMemoryStream Content;
};

TEST(EngineStream, CopiesInBlocksWithProgressAndLeavesThePositions) {
    platform::TMemoryStream other(FromHex("00010203040506070809"));
    other.SetPosition(9);
    TPlainStream stream;
    std::vector<double> progress;
    stream.OnProgress = [&](TKESStream&, double percentDone) { progress.push_back(percentDone); };
    stream.SetBlockSize(3);

    stream.LoadFromStreamWithPosition(other, 2, 4);
    stream.SaveToStream(other);
    EXPECT_EQ(ToHex(other.Bytes()), "00010203040506070802030405");
    EXPECT_EQ(progress, (std::vector<double>{0, 50, 60, 100, 0, 75, 100, 100}));
    EXPECT_EQ(other.Position(), 9);
    EXPECT_EQ(stream.Position(), 0);

    EXPECT_KES_ERROR(10148, stream.LoadFromStreamWithPosition(other, 10, 4));
    stream.SetBlockSize(0);
    EXPECT_KES_ERROR(10418, stream.SaveToStream(other));
    EXPECT_KES_ERROR(10419, stream.LoadFromStream(other));
}

TEST(EngineStream, GoesToAFileAndBack) {
    const platform::TTemporaryFolder folder;
    TPlainStream saved;
    saved.WriteBuffer(FromHex("010203"));
    saved.SaveToFile(folder / "file");
    TPlainStream loaded;
    loaded.LoadFromFile(folder / "file");
    EXPECT_EQ(ToHex(loaded.Content.Bytes()), "010203");

    EXPECT_KES_ERROR(10104, saved.SaveToFile(folder / "no/file"));
    EXPECT_KES_ERROR(10105, loaded.LoadFromFile(folder / "missing"));

    test::TFaultyFileSystem files;
    files.Fail(test::TFileOperation::Read, 1);
    EXPECT_KES_ERROR(10148, loaded.LoadFromFile(folder / "file"));
    files.Fail(test::TFileOperation::Write, 1);
    EXPECT_KES_ERROR(10147, saved.SaveToFile(folder / "file"));
}

TEST(FileStream, ReportsFilesThatCannotBeHad) {
    const platform::TTemporaryFolder folder;
    EXPECT_KES_ERROR(10104, TKESFileStream(folder / "no/file", fmCreate));
    EXPECT_KES_ERROR(10105, TKESFileStream(folder / "file", fmOpenRead));
    TKESFileStream(folder / "file", fmCreate).WriteBuffer(SeededBytes(10));

    TKESFileStream reader(folder / "file", fmOpenRead | fmShareDenyWrite);
    EXPECT_EQ(reader.Write(SeededBytes(1)), 0U);
    EXPECT_EQ(TKESFileStream(folder / "file", fmOpenRead | fmShareDenyNone).ReadAll(), SeededBytes(10));
    EXPECT_KES_ERROR(10105, TKESFileStream(folder / "file", fmOpenReadWrite | fmShareDenyNone));
}

TEST(EngineStream, AShortReadSaysWhereItHappened) {
    platform::TMemoryStream stream(FromHex("010203"));
    SetStreamPositionChecked(stream, 10141, 1);
    EXPECT_RAISES_WITH("Position = 1, Stream size = 3, Block size = 4, Bytes Read = 2 - Native error: 10159",
                       ReadValueFromStream<std::int32_t>(stream, 10159));
    EXPECT_KES_ERROR(10141, SetStreamPositionChecked(stream, 10141, -1));
}

}  // namespace
}  // namespace kes
