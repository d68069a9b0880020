#pragma once

#include <cstdint>

#include "platform/base/bytes.hpp"

// The small routines that the ciphers and the digests share.

namespace kes {

/// Fills `target` with `a` xor `b`, which must be at least as long. It may be one of the two.
inline void XorBytes(platform::TBytes a, platform::TBytes b, platform::TMutableBytes target) {
    for (std::size_t i = 0; i < target.size(); ++i) target[i] = a[i] ^ b[i];
}

constexpr std::uint32_t SwapBytes32(std::uint32_t value) {
    return __builtin_bswap32(value);
}

/// Byte 0 is the lowest.
constexpr std::uint8_t ByteOf(std::uint64_t value, int byteNo) {
    return static_cast<std::uint8_t>(value >> (8 * byteNo));
}

/// Zeroes a secret in a way that the compiler cannot leave out.
void WipeBytes(platform::TMutableBytes bytes);

/// Overwrites `buffer` with pseudo-random bytes that depend on the seed and on its old content. Returns the next seed.
std::uint32_t RandomFillBytes(std::uint32_t seed, platform::TMutableBytes buffer);
/// A seed that changes from moment to moment.
std::uint32_t TimeSeed();

/// Continues the reflected CRC-16 of the polynomial 0xA001, without inversions.
std::uint16_t Crc16(std::uint16_t crc, platform::TBytes data);

/// The 32 bytes that every self test starts from.
platform::TBytes KnownAnswerInput();

}  // namespace kes
