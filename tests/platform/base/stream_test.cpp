#include "platform/base/stream.hpp"

#include <gtest/gtest.h>

#include "platform/base/exception.hpp"
#include "tests/support/bytes.hpp"

namespace platform {
namespace {

TEST(MemoryStream, FillsGapsWithZerosAndNeverSeeksBelowZero) {
    TMemoryStream stream(test::FromHex("01 02"));
    stream.Seek(2, soEnd);
    stream.WriteBuffer(test::FromHex("03"));
    EXPECT_EQ(test::ToHex(stream.Bytes()), "0102000003");
    EXPECT_EQ(stream.Seek(-9, soCurrent), 0);
}

TEST(Stream, CopiesAcrossChunksAndRaisesWhenTheSourceEndsEarly) {
    const TByteVector content = test::SeededBytes(600'000);
    TMemoryStream source(content);
    TMemoryStream copy;
    copy.CopyFrom(source);
    EXPECT_EQ(copy.ReadAll(), content);
    EXPECT_THROW(copy.CopyFrom(source, 1), EStreamError);
}

TEST(Stream, ReadsAllOfALongContent) {
    TMemoryStream stream;
    stream.SetPosition(40'000'000);
    stream.WriteBuffer(test::FromHex("01 02"));
    const TByteVector content = stream.ReadAll();
    ASSERT_EQ(content.size(), 40'000'002);
    EXPECT_EQ(test::ToHex(TBytes(content).last(3)), "000102");
}

}  // namespace
}  // namespace platform
