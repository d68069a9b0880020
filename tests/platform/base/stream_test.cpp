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

}  // namespace
}  // namespace platform
