#include "engine/codecs/crypto/coding_routines.hpp"

#include <chrono>
#include <cstring>
#include <string_view>

#include "platform/base/date_time.hpp"

namespace kes {

void WipeBytes(platform::TMutableBytes bytes) {
    explicit_bzero(bytes.data(), bytes.size());
}

std::uint32_t RandomFillBytes(std::uint32_t seed, platform::TMutableBytes buffer) {
    for (std::byte& b : buffer) {
        seed = (seed ^ std::to_integer<std::uint32_t>(b)) * 134775813U + 1;
        b = std::byte{ByteOf(seed, 3)};
    }
    return seed;
}

std::uint32_t TimeSeed() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto timeOfDay = std::chrono::duration_cast<std::chrono::milliseconds>(now).count() % platform::MSecsPerDay;
    const auto counter = std::chrono::steady_clock::now().time_since_epoch().count();
    return static_cast<std::uint32_t>(timeOfDay ^ counter ^ (counter >> 32));
}

std::uint16_t Crc16(std::uint16_t crc, platform::TBytes data) {
    for (const std::byte b : data) {
        crc ^= std::to_integer<std::uint16_t>(b);
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ ((crc & 1) != 0 ? 0xA001 : 0);
    }
    return crc;
}

platform::TBytes KnownAnswerInput() {
    return platform::BytesOf(std::string_view("Kestrion known answer, 32 bytes."));
}

}  // namespace kes
