#include "engine/codecs/compression/buffer_compression.hpp"

#include <array>
#include <limits>
#include <new>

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

}  // namespace

std::optional<TByteVector> CompressBuffer(TKESCompressionAlgorithm algorithm, std::uint8_t mode, TBytes input) {
    if (input.empty() || std::ssize(input) > MaxBufferSize || mode > 9) return std::nullopt;
    try {
        switch (algorithm) {
            case acaZLIB: return ZCompressBuf(input, mode);
            case acaBZIP: return BZCompressBuf(input, mode);
            case acaPPM: return mode == 0 ? std::nullopt : PPMdEncodeBuffer(input, PPMdModes[mode - 1]);
            default: return std::nullopt;
        }
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

std::optional<TByteVector> DecompressBuffer(TKESCompressionAlgorithm algorithm, TBytes input,
                                            std::int64_t expectedSize) {
    if (input.empty() || expectedSize <= 0 || expectedSize > MaxBufferSize) return std::nullopt;
    try {
        std::optional<TByteVector> output;
        if (algorithm == acaZLIB) output = ZDecompressBuf(input, expectedSize);
        if (algorithm == acaBZIP) output = BZDecompressBuf(input, expectedSize);
        if (algorithm == acaPPM) output = PPMdDecodeBuffer(input, expectedSize);
        if (output && output->empty()) output.reset();
        return output;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

}  // namespace kes
