#include "engine/codecs/compression/crc32.hpp"

#include <wmmintrin.h>
#include <array>
#include <bit>

#include <zlib.h>

namespace kes {

using platform::TBytes;

namespace {

constexpr std::size_t LaneSize = sizeof(__m128i);
constexpr std::size_t LaneCount = 4;
constexpr std::size_t Stride = LaneCount * LaneSize;

std::uint32_t CRCByTable(std::uint32_t crc, TBytes data) {
    return data.empty() ? crc : ~crc32_z(~crc, reinterpret_cast<const Bytef*>(data.data()), data.size());
}

/// x to the power of `exponent`, modulo the polynomial, in the CRC's reflected form.
constexpr std::uint32_t PowerOfX(std::size_t exponent) {
    std::uint32_t power = 0x80000000;
    while (exponent-- > 0) power = (power >> 1) ^ ((power & 1) != 0 ? 0xEDB88320 : 0);
    return power;
}

/// The 16 bytes that, `Distance` bytes further on in the message, have the same effect on the CRC as `lane`.
template <std::size_t Distance>
[[gnu::target("pclmul")]] __m128i Fold(__m128i lane) {
    // The first half has 64 bits further to go. A reflected product with a 32-bit factor is 33 bits ahead by itself.
    constexpr __m128i factors = {PowerOfX(8 * Distance + 64 - 33), PowerOfX(8 * Distance - 33)};
    return _mm_clmulepi64_si128(lane, factors, 0x00) ^ _mm_clmulepi64_si128(lane, factors, 0x11);
}

/// Folds a message of at least Stride bytes onto its last whole lane by carry-less multiplication, and leaves only that
/// and the odd bytes to the table.
[[gnu::target("pclmul")]] std::uint32_t CRCByFolding(std::uint32_t crc, TBytes data) {
    const auto takeLane = [&data] {
        const __m128i lane = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data.data()));
        data = data.subspan(LaneSize);
        return lane;
    };
    __m128i lanes[LaneCount] = {takeLane() ^ __m128i{crc, 0}, takeLane(), takeLane(), takeLane()};
    while (data.size() >= Stride) {
#pragma GCC unroll 4
        for (__m128i& lane : lanes) lane = Fold<Stride>(lane) ^ takeLane();
    }
    __m128i last = lanes[0];
    for (std::size_t i = 1; i < LaneCount; ++i) last = Fold<LaneSize>(last) ^ lanes[i];
    while (data.size() >= LaneSize) last = Fold<LaneSize>(last) ^ takeLane();
    return CRCByTable(CRCByTable(0, std::bit_cast<std::array<std::byte, LaneSize>>(last)), data);
}

}  // namespace

std::uint32_t CalculateCRC32(std::uint32_t crc, TBytes data) {
    return data.size() >= Stride && __builtin_cpu_supports("pclmul") ? CRCByFolding(crc, data) : CRCByTable(crc, data);
}

}  // namespace kes
