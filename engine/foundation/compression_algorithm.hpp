#pragma once

#include <cstdint>
#include <string_view>

namespace kes {

/// How a BLOB column or an internal file is compressed. Files store the numbers.
enum TKESCompressionAlgorithm : std::uint8_t { acaNone, acaZLIB, acaBZIP, acaPPM };

/// "NONE", "ZLIB", "BZIP" or "PPM".
std::string_view CompressionAlgorithmName(TKESCompressionAlgorithm algorithm);
/// The algorithm of that name in any letter case; acaNone for an unknown name.
TKESCompressionAlgorithm GetCompressionAlgorithmByName(std::string_view name);

}  // namespace kes
