#include "engine/codecs/streams/compressed_blob_stream.hpp"

#include <random>

#include <gtest/gtest.h>

#include "engine/codecs/compression/buffer_compression.hpp"
#include "engine/codecs/compression/crc32.hpp"
#include "engine/codecs/streams/memory_stream.hpp"
#include "tests/support/bytes.hpp"
#include "tests/support/errors.hpp"

namespace kes {
namespace {

using platform::Load;
using platform::TByteVector;
using platform::TMemoryStream;
using test::SeededBytes;
using enum TKESBLOBStart;

/// 250 bytes in blocks of 100.
struct TStoredValue {
    explicit TStoredValue(TKESCompressionAlgorithm algorithm = acaZLIB) {
        TMemoryStream store;
        TKESCompressedBLOBStream blob(
            store, {.BlockSize = 100, .CompressionAlgorithm = algorithm, .CompressionMode = 1}, Create);
        blob.WriteBuffer(Content);
        Descriptor = blob.BLOBDescriptor();
        Bytes = store.ReadAll();
    }

    std::size_t HeaderOffset(int blockNo) const {
        return blockNo == 0 ? 0 : HeaderOffset(blockNo - 1) + Load<std::int64_t>(Bytes, HeaderOffset(blockNo - 1) + 12);
    }

    TByteVector ReadAll(TKESBLOBStart start = Open) const {
        TMemoryStream store(Bytes);
        return TKESCompressedBLOBStream(store, Descriptor, start).ReadAll();
    }

    TByteVector Content = SeededBytes(250);
    TKESBLOBDescriptor Descriptor;
    TByteVector Bytes;
};

TEST(CompressedBLOBStream, StoresBlocksBehindTheirHeaders) {
    const TStoredValue value;
    EXPECT_EQ(value.Descriptor.NumBlocks, 3);
    EXPECT_EQ(value.Descriptor.UncompressedSize, 250);
    EXPECT_EQ(value.HeaderOffset(3), value.Bytes.size());
    for (int blockNo = 0; blockNo < 3; ++blockNo) {
        const auto block = std::span(value.Bytes).subspan(value.HeaderOffset(blockNo));
        const auto plain = std::span(value.Content).subspan(100 * blockNo, blockNo < 2 ? 100 : 50);
        EXPECT_EQ(Load<std::int32_t>(block, 4), std::ssize(plain));
        EXPECT_EQ(Load<std::uint32_t>(block, 8), CalculateCRC32(0, plain));
        EXPECT_EQ(DecompressBuffer(acaZLIB, block.subspan(20, Load<std::int32_t>(block, 0)), 100),
                  TByteVector(plain.begin(), plain.end()));
    }
    EXPECT_EQ(TStoredValue(acaNone).Bytes, value.Content);
}

TEST(CompressedBLOBStream, ChoosesTheBlockSizeByTheMode) {
    for (const auto& [mode, size] : {std::pair<std::uint8_t, int>(0, 102400),
                                     {1, 524288},
                                     {3, 524288},
                                     {4, 1048576},
                                     {6, 1048576},
                                     {7, 1572864}}) {
        TMemoryStream store;
        TKESCompressedBLOBStream blob(store, {.CompressionAlgorithm = acaZLIB, .CompressionMode = mode}, Create);
        EXPECT_EQ(blob.BlockSize(), size);
        EXPECT_EQ(blob.CompressionRate(), 0);
        blob.SetSize(10000);
        EXPECT_EQ(blob.CompressionRate() > 99, mode > 0);
    }
}

TEST(CompressedBLOBStream, BehavesLikeAPlainStreamAcrossReopening) {
    for (const TKESCompressionAlgorithm algorithm : {acaNone, acaZLIB, acaBZIP, acaPPM}) {
        TKESMemoryStream store;
        store.SetSize(7);
        std::optional<TKESCompressedBLOBStream> blob;
        blob.emplace(store, TKESBLOBDescriptor{64, 0, 0, 7, algorithm, 1}, Create);
        TMemoryStream model;
        std::mt19937 random(algorithm);
        for (int step = 0; step < 600; ++step) {
            SCOPED_TRACE(testing::Message() << int{algorithm} << " at step " << step);
            const std::int64_t number = random() % 25 * 8;
            TByteVector actual = SeededBytes(number, step);
            TByteVector expected = actual;
            const bool writable = algorithm == acaNone || model.Position() >= model.Size();
            switch (random() % 6) {
                case 0:
                case 1: ASSERT_EQ(blob->Write(actual), writable ? model.Write(actual) : 0); break;
                case 2: ASSERT_EQ(blob->Read(actual), model.Read(expected)); break;
                case 3:
                    ASSERT_EQ(blob->Seek(number - 150, platform::soEnd), model.Seek(number - 150, platform::soEnd));
                    break;
                case 4:
                    blob->SetSize(2 * number);
                    model.SetSize(2 * number);
                    ASSERT_EQ(blob->Seek(0, platform::soEnd), model.Seek(0, platform::soEnd));
                    break;
                default:
                    blob.emplace(store, TKESBLOBDescriptor(blob->BLOBDescriptor()), Open);
                    ASSERT_EQ(blob->ReadAll(), model.ReadAll());
            }
            ASSERT_EQ(actual, expected);
            ASSERT_EQ(blob->Position(), model.Position());
            ASSERT_EQ(blob->Size(), model.Size());
        }
    }
}

TEST(CompressedBLOBStream, CodesEachBlockOnceHoweverSmallThePieces) {
    struct TCountingStream : platform::TStream {
        std::size_t Read(platform::TMutableBytes buffer) override { return ++Reads, Inner.Read(buffer); }
        std::size_t Write(platform::TBytes buffer) override { return ++Writes, Inner.Write(buffer); }
        std::int64_t Seek(std::int64_t offset, platform::TSeekOrigin from) override { return Inner.Seek(offset, from); }
        void SetSize(std::int64_t size) override { Inner.SetSize(size); }

        TMemoryStream Inner;
        int Reads = 0;
        int Writes = 0;
    } store;
    TStoredValue value;
    TKESCompressedBLOBStream blob(store, value.Descriptor, Create);
    for (const std::byte& b : value.Content) blob.WriteBuffer({&b, 1});
    EXPECT_EQ(blob.CompressedSize(), std::ssize(value.Bytes));
    blob.SetPosition(0);
    for (std::byte& b : value.Content) blob.ReadBuffer({&b, 1});
    EXPECT_EQ(store.Writes, 2 * 3);
    EXPECT_EQ(store.Reads, 3);
}

TEST(CompressedBLOBStream, ReportsADamagedHeaderOrBlock) {
    const struct {
        int blockNo;
        std::size_t offset;
        std::int32_t value;
        int error;
    } cases[] = {{1, 0, -5, 10083}, {1, 0, INT32_MAX, 10083}, {1, 12, 0, 10083},        {1, 16, -1, 10083},
                 {1, 4, 99, 10088}, {1, 4, -1, 10088},        {2, 4, INT32_MAX, 10088}, {2, 4, 51, 10088},
                 {2, 4, 49, 10087}, {1, 8, 0, 10089},         {1, 20, 0, 10087}};
    for (const auto& c : cases) {
        TStoredValue value;
        platform::Store<std::int32_t>(value.Bytes, value.HeaderOffset(c.blockNo) + c.offset, c.value);
        EXPECT_KES_ERROR(c.error, value.ReadAll()) << c.blockNo << " " << c.offset << " " << c.value;
        if (c.error == 10083) continue;

        TMemoryStream store(value.Bytes);
        TByteVector firstBlock(100);
        TKESCompressedBLOBStream(store, value.Descriptor, Open).ReadBuffer(firstBlock);
        EXPECT_TRUE(std::equal(firstBlock.begin(), firstBlock.end(), value.Content.begin()));
    }
}

TEST(CompressedBLOBStream, TakesNoMemoryOnTheWordOfADamagedBlockSize) {
    TMemoryStream store;
    TKESCompressedBLOBStream value(store, {.BlockSize = 1, .CompressionAlgorithm = acaZLIB}, Create);
    value.WriteBuffer(TByteVector(1000));
    TKESBLOBDescriptor descriptor = value.BLOBDescriptor();
    // Two terabytes in all.
    descriptor.BlockSize = INT32_MAX;
    EXPECT_KES_ERROR(10088, TKESCompressedBLOBStream(store, descriptor, Open).ReadAll());
}

TEST(CompressedBLOBStream, ReportsAShortValueOrAWrongDescriptor) {
    TStoredValue cut;
    cut.Bytes.pop_back();
    EXPECT_KES_ERROR(10082, cut.ReadAll());
    EXPECT_EQ(cut.ReadAll(Repair), TByteVector(cut.Content.begin(), cut.Content.begin() + 200));

    TStoredValue raw(acaNone);
    raw.Bytes.pop_back();
    EXPECT_KES_ERROR(10081, raw.ReadAll());

    TStoredValue value;
    value.Descriptor.NumBlocks = -1;
    EXPECT_KES_ERROR(10082, value.ReadAll());
    value.Descriptor.BlockSize = 0;
    EXPECT_KES_ERROR(10419, value.ReadAll());

    TMemoryStream store;
    TKESCompressedBLOBStream badMode(store, {.BlockSize = 10, .CompressionAlgorithm = acaBZIP}, Create);
    EXPECT_KES_ERROR(10085, badMode.Write(SeededBytes(10)));
}

}  // namespace
}  // namespace kes
