#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/bytes.hpp"

namespace test {

/// Two hexadecimal digits a byte; blanks between bytes are skipped.
platform::TByteVector FromHex(std::string_view digits);
/// Two lower-case digits a byte, without blanks.
std::string ToHex(platform::TBytes bytes);

/// Bytes that do not compress; the same ones for the same seed.
platform::TByteVector SeededBytes(std::size_t count, std::uint32_t seed = 1);

}  // namespace test
