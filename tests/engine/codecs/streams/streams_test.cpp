#include <random>

#include <gtest/gtest.h>

#include "engine/codecs/streams/memory_stream.hpp"
#include "engine/codecs/streams/temporary_stream.hpp"
#include "engine/foundation/file_stream.hpp"
#include "tests/support/bytes.hpp"
#include "tests/support/errors.hpp"
#include "tests/support/faulty_file_system.hpp"

namespace kes {
namespace {

using platform::TByteVector;
using test::SeededBytes;

void ExpectBehavesLikeAPlainStream(TKESStream& stream) {
    platform::TMemoryStream model;
    std::mt19937 random(1);
    for (int step = 0; step < 1000; ++step) {
        const std::int64_t number = random() % 300;
        TByteVector actual = SeededBytes(number, step);
        TByteVector expected = actual;
        switch (random() % 4) {
            case 0: ASSERT_EQ(stream.Write(actual), model.Write(actual)); break;
            case 1: ASSERT_EQ(stream.Read(actual), model.Read(expected)); break;
            case 2:
                stream.SetSize(3 * number - 50);
                model.SetSize(std::max<std::int64_t>(3 * number - 50, 0));
                break;
            default:
                const auto origin = static_cast<platform::TSeekOrigin>(random() % 3);
                ASSERT_EQ(stream.Seek(number - 150, origin), model.Seek(number - 150, origin));
        }
        ASSERT_EQ(actual, expected) << step;
        ASSERT_EQ(stream.Position(), model.Position()) << step;
        ASSERT_EQ(stream.Size(), model.Size()) << step;
    }
}

TEST(EngineStreams, AllBehaveLikeAPlainStream) {
    TKESMemoryStream memory;
    ExpectBehavesLikeAPlainStream(memory);
    TKESFileStream file(TKESTemporaryFile{});
    ExpectBehavesLikeAPlainStream(file);
    TKESTemporaryStream temporary;
    temporary.SetMemoryLimit(1000);
    ExpectBehavesLikeAPlainStream(temporary);
    EXPECT_FALSE(temporary.InMemory());
}

TEST(MemoryStream, DoublesItsCapacityAndFreesItOnlyWhenEmptied) {
    TKESMemoryStream stream(100);
    EXPECT_EQ(stream.Size(), 0);
    for (const auto& [size, capacity] : {std::pair(100, 100), {101, 202}, {1, 202}, {0, 0}, {7, 7}}) {
        stream.SetSize(size);
        EXPECT_EQ(stream.Capacity(), capacity) << size;
    }
    stream.SetPosition(INT64_MAX);
    EXPECT_KES_ERROR(30014, stream.Write(SeededBytes(1)));
    EXPECT_EQ(stream.Size(), 7);
    EXPECT_EQ(TKESMemoryStream(MemoryManager.AllocMem(9)).ReadAll(), TByteVector(9));
}

TEST(TemporaryStream, MovesToAFileOnlyBeyondAMegabyteAndOnlyWhole) {
    test::TFaultyFileSystem files;
    TByteVector content = SeededBytes(1 << 20);
    const TByteVector more = {std::byte{1}};
    TKESTemporaryStream stream;
    stream.WriteBuffer(content);
    files.Fail(test::TFileOperation::Write, 1);
    EXPECT_KES_ERROR(10149, stream.Write(more));
    EXPECT_TRUE(stream.InMemory());

    stream.WriteBuffer(more);
    EXPECT_FALSE(stream.InMemory());
    content.push_back(more[0]);
    EXPECT_TRUE(stream.ReadAll() == content);

    TKESTemporaryStream withoutFiles(true);
    withoutFiles.WriteBuffer(content);
    EXPECT_TRUE(withoutFiles.InMemory());
}

}  // namespace
}  // namespace kes
