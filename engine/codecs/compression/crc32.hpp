#pragma once

#include <cstdint>

#include "platform/base/bytes.hpp"

namespace kes {

/// Continues the reflected CRC-32 of the polynomial 0xEDB88320 over `data`. Unlike the usual checksum it inverts
/// nothing: start from 0 and store the result as it is.
std::uint32_t CalculateCRC32(std::uint32_t crc, platform::TBytes data);

}  // namespace kes
