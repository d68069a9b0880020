#include "engine/codecs/compression/buffer_compression.hpp"

#include <random>

#include <gtest/gtest.h>

#include "engine/codecs/compression/crc32.hpp"
#include "engine/codecs/compression/library_codecs.hpp"
#include "engine/codecs/compression/ppmd/coder.hpp"
#include "platform/system/file_stream.hpp"
#include "tests/support/bytes.hpp"
#include "tests/support/corpus.hpp"

namespace kes {
namespace {

using platform::TByteVector;
using test::SeededBytes;

/// Words of a small vocabulary in a random order.
TByteVector Text(std::size_t size) {
    const std::string_view words[] = {"the ", "game ", "of ", "games ", "theme ", "and ", "an ", "archive.\n", "a "};
    std::mt19937 random(1);
    TByteVector text;
    while (text.size() < size) {
        const platform::TBytes word = platform::BytesOf(words[random() % std::size(words)]);
        text.insert(text.end(), word.begin(), word.end());
    }
    return text;
}

TEST(BufferCompression, RoundTripsInEveryMode) {
    const TByteVector inputs[] = {{std::byte{0}}, {std::byte{200}}, Text(20000), SeededBytes(5000), TByteVector(50000)};
    for (const TKESCompressionAlgorithm algorithm : {acaZLIB, acaBZIP, acaPPM}) {
        for (std::uint8_t mode = algorithm == acaZLIB ? 0 : 1; mode <= 9; ++mode) {
            for (const TByteVector& input : inputs) {
                SCOPED_TRACE(testing::Message() << int{algorithm} << " " << int{mode} << " " << input.size());
                const auto compressed = CompressBuffer(algorithm, mode, input);
                ASSERT_TRUE(compressed);
                EXPECT_EQ(DecompressBuffer(algorithm, *compressed, std::ssize(input)), input);
                if (mode > 0 && input.size() >= 20000) {
                    EXPECT_LT(compressed->size(), input.size() / 4);
                }
            }
        }
    }
}

TEST(BufferCompression, CodersRoundTripAnEmptyBuffer) {
    // CompressBuffer refuses empty input, as the engine stores no block for it, but each coder takes it.
    EXPECT_EQ(ZDecompressBuf(ZCompressBuf({}, 6).value(), 0), TByteVector());
    EXPECT_EQ(BZDecompressBuf(BZCompressBuf({}, 9).value(), 0), TByteVector());
    EXPECT_EQ(PPMdDecodeBuffer(PPMdEncodeBuffer({}, {16, 100}).value(), 0), TByteVector());
    EXPECT_FALSE(ZDecompressBuf(ZCompressBuf(Text(1), 6).value(), 0));
}

TEST(BufferCompression, NamesTheAlgorithmsInAnyCase) {
    for (const auto& [name, algorithm] : {std::pair("zlib", acaZLIB),
                                          {"BZip", acaBZIP},
                                          {"pPm", acaPPM},
                                          {"NONE", acaNone},
                                          {"", acaNone},
                                          {"PPMD", acaNone},
                                          {"Z LIB", acaNone}}) {
        EXPECT_EQ(GetCompressionAlgorithmByName(name), algorithm) << name;
    }
    EXPECT_EQ(CompressionAlgorithmName(acaPPM), "PPM");
}

TEST(BufferCompression, RefusesEmptyInputAndUnknownSettings) {
    const TByteVector input = Text(100);
    for (const TKESCompressionAlgorithm algorithm : {acaZLIB, acaBZIP, acaPPM}) {
        EXPECT_FALSE(CompressBuffer(algorithm, 1, {}));
        EXPECT_FALSE(DecompressBuffer(algorithm, {}, 1));
        EXPECT_FALSE(CompressBuffer(algorithm, 10, input));
        EXPECT_EQ(CompressBuffer(algorithm, 0, input).has_value(), algorithm == acaZLIB);
    }
    for (const auto algorithm : {acaNone, static_cast<TKESCompressionAlgorithm>(4)}) {
        EXPECT_FALSE(CompressBuffer(algorithm, 1, input));
        EXPECT_FALSE(DecompressBuffer(algorithm, input, 100));
    }
}

TEST(BufferCompression, KeepsToTheExpectedSizeWithoutTrustingIt) {
    const TByteVector input(2'200'000, std::byte{7});
    for (const TKESCompressionAlgorithm algorithm : {acaZLIB, acaBZIP, acaPPM}) {
        const TByteVector compressed = CompressBuffer(algorithm, 1, input).value();
        EXPECT_FALSE(DecompressBuffer(algorithm, compressed, std::ssize(input) - 1));
        EXPECT_FALSE(DecompressBuffer(algorithm, compressed, 100));
        EXPECT_FALSE(DecompressBuffer(algorithm, compressed, -1));
        const TByteVector output = DecompressBuffer(algorithm, compressed, INT32_MAX).value();
        EXPECT_TRUE(output == input);
        EXPECT_LT(output.capacity(), 4 * input.size());
    }
}

TEST(BufferCompression, TakesTheMostThatSoundDataGivesAndRefusesABiggerModel) {
    // Zeros in the strongest modes come close to what each coder can give for its input.
    const TByteVector zeros(16 << 20);
    for (const auto& [algorithm, mode] : {std::pair(acaZLIB, 9), {acaBZIP, 9}, {acaPPM, 9}}) {
        const TByteVector compressed = CompressBuffer(algorithm, mode, zeros).value();
        EXPECT_TRUE(DecompressBuffer(algorithm, compressed, std::ssize(zeros)) == zeros) << int{algorithm};
    }
    // Sound to the coder, but no mode builds a model this large, so it is damage and is not allocated.
    const TByteVector text = Text(1000);
    EXPECT_FALSE(DecompressBuffer(acaPPM, PPMdEncodeBuffer(text, {16, 101}).value(), 1000));
    EXPECT_EQ(DecompressBuffer(acaPPM, PPMdEncodeBuffer(text, {16, 100}).value(), 1000), text);
}

TEST(BufferCompression, SurvivesDamage) {
    const TByteVector input = Text(1500);
    for (const TKESCompressionAlgorithm algorithm : {acaZLIB, acaBZIP, acaPPM}) {
        const TByteVector compressed = CompressBuffer(algorithm, 1, input).value();
        for (std::size_t i = 4; i < compressed.size() - 4; ++i) {
            EXPECT_NE(DecompressBuffer(algorithm, std::span(compressed).first(i), 5000), input) << i;
            TByteVector damaged = compressed;
            damaged[i] ^= std::byte{0x55};
            const auto output = DecompressBuffer(algorithm, damaged, 5000);
            // PPMd has no checksum of its own.
            EXPECT_TRUE(!output || (*output == input) == (algorithm != acaPPM)) << i;
        }
    }
}

TEST(PPMd, NamesItsParametersInTheHeader) {
    const std::uint32_t headers[] = {0x6011, 0x6022, 0x6063, 0x60F4, 0x6156, 0x6187, 0x6279, 0x663C, 0x663F};
    for (std::uint8_t mode = 1; mode <= 9; ++mode) {
        EXPECT_EQ(platform::Load<std::uint32_t>(CompressBuffer(acaPPM, mode, Text(1)).value()), headers[mode - 1]);
    }
    TByteVector coded = PPMdEncodeBuffer({}, {3, 1}).value();
    EXPECT_EQ(PPMdDecodeBuffer(coded, 0), TByteVector());
    EXPECT_FALSE(PPMdDecodeBuffer(std::span(coded).first(3), 0));
    coded[2] = std::byte{1};
    EXPECT_FALSE(PPMdDecodeBuffer(coded, 0));
}

TEST(PPMd, RoundTripsAcrossRestartsOfTheModelAndKeepsItsFormat) {
    // The random bytes fill a megabyte several times over at the higher orders; the text makes contexts rescale.
    TByteVector input = Text(60000);
    std::mt19937 random(2);
    for (int i = 0; i < 100000; ++i) input.push_back(static_cast<std::byte>(random()));
    std::uint32_t crc = 0;
    for (const int order : {1, 2, 5, 16}) {
        const TByteVector coded = PPMdEncodeBuffer(input, {order, 1}).value();
        EXPECT_TRUE(PPMdDecodeBuffer(coded, input.size()) == input) << order;
        crc = CalculateCRC32(crc, coded);
    }
    // A change of the model would still round-trip, but could no longer read stored values.
    EXPECT_EQ(crc, 0x07E58AFBU);
}

TEST(PPMd, CodesEnglishBetterThanBzip2) {
    const auto file = test::CorpusFile("alice29.txt");
    if (!file) GTEST_SKIP() << "KES_CORPUS is not set";
    const TByteVector text = platform::ReadFile(*file);
    const TByteVector coded = CompressBuffer(acaPPM, 4, text).value();
    EXPECT_LT(coded.size(), 41000U);
    EXPECT_TRUE(DecompressBuffer(acaPPM, coded, std::ssize(text)) == text);
}

}  // namespace
}  // namespace kes
