#include "engine/foundation/compression_algorithm.hpp"

#include <array>

#include "platform/base/letter_case.hpp"

namespace kes {

namespace {

constexpr std::array<std::string_view, 4> AlgorithmNames = {"NONE", "ZLIB", "BZIP", "PPM"};

}  // namespace

std::string_view CompressionAlgorithmName(TKESCompressionAlgorithm algorithm) {
    return AlgorithmNames.at(algorithm);
}

TKESCompressionAlgorithm GetCompressionAlgorithmByName(std::string_view name) {
    for (const auto algorithm : {acaZLIB, acaBZIP, acaPPM}) {
        if (platform::SameAsciiText(name, AlgorithmNames[algorithm])) return algorithm;
    }
    return acaNone;
}

}  // namespace kes
