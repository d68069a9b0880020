#include "engine/codecs/compression/buffer_compression.hpp"

#include <algorithm>
#include <array>
#include <limits>

#include "engine/codecs/compression/library_codecs.hpp"
#include "engine/codecs/compression/ppmd/coder.hpp"

namespace kes {

using platform::TBytes;
using platform::TByteVector;

namespace {

/// Stored sizes have 32 bits.
constexpr std::int64_t MaxBufferSize = std::numeric_limits<std::int32_t>::max();

/// For the modes from 1 on.
constexpr std::array<TPPMdParameters, 9> PPMdModes = {
    {{2, 2}, {3, 3}, {4, 7}, {5, 16}, {7, 22}, {8, 25}, {10, 40}, {13, 100}, {16, 100}}};

/// The largest model that any mode builds; a coded form that asks for more is damaged.
constexpr int MostPPMdMemoryMB = std::ranges::max(PPMdModes, {}, &TPPMdParameters::MemoryMB).MemoryMB;

/// The most that `size` bytes of sound coded data can give. A size declared beyond it is damage, and the output is
/// never allocated for more, so that whatever allocation fails is one that sound data makes too.
std::int64_t MostOutput(TKESCompressionAlgorithm algorithm, std::int64_t size) {
    switch (algorithm) {
        // A length and a distance of one bit each give 258 bytes.
        case acaZLIB: return 1032 * size;
        // A block holds at most 900,000 bytes of runs of up to 255 bytes that it keeps in 5, and takes at least the
        // 10 bytes of its mark and checksum.
        case acaBZIP: return (size / 10 + 1) * 900'000 / 5 * 255;
        // The likeliest choice of the model has 16352 parts in 16384 and so costs 1/355 of a bit, and the range
        // coder takes in each byte once.
        case acaPPM: return 2836 * size;
        default: return 0;
    }
}

}  // namespace

std::optional<TByteVector> CompressBuffer(TKESCompressionAlgorithm algorithm, std::uint8_t mode, TBytes input) {
    if (input.empty() || std::ssize(input) > MaxBufferSize || mode > 9) return std::nullopt;
    switch (algorithm) {
        case acaZLIB: return ZCompressBuf(input, mode);
        case acaBZIP: return BZCompressBuf(input, mode);
        case acaPPM: return mode == 0 ? std::nullopt : PPMdEncodeBuffer(input, PPMdModes[mode - 1]);
        default: return std::nullopt;
    }
}

std::optional<TByteVector> DecompressBuffer(TKESCompressionAlgorithm algorithm, TBytes input,
                                            std::int64_t expectedSize) {
    if (input.empty() || expectedSize <= 0 || expectedSize > MaxBufferSize) return std::nullopt;
    const std::int64_t maxSize = std::min(expectedSize, MostOutput(algorithm, std::ssize(input)));
    std::optional<TByteVector> output;
    if (algorithm == acaZLIB) output = ZDecompressBuf(input, maxSize);
    if (algorithm == acaBZIP) output = BZDecompressBuf(input, maxSize);
    if (algorithm == acaPPM) output = PPMdDecodeBuffer(input, maxSize, MostPPMdMemoryMB);
    if (output && output->empty()) output.reset();
    return output;
}

bool CanDecompressTo(TKESCompressionAlgorithm algorithm, std::int64_t inputSize, std::int64_t size) {
    return size <= MostOutput(algorithm, inputSize);
}

}  // namespace kes
