#include "tests/support/bytes.hpp"

#include <random>

#include "platform/base/format.hpp"
#include "platform/base/letter_case.hpp"
#include "platform/base/number_text.hpp"

namespace test {

platform::TByteVector FromHex(std::string_view digits) {
    const std::string packed = platform::ReplaceAll(digits, " ", "");
    platform::TByteVector bytes;
    for (std::size_t i = 0; i < packed.size(); i += 2) {
        bytes.push_back(static_cast<std::byte>(platform::StrToInt('$' + packed.substr(i, 2))));
    }
    return bytes;
}

std::string ToHex(platform::TBytes bytes) {
    std::string digits;
    for (const std::byte byte : bytes) digits += platform::Format("%.2x", byte);
    return platform::AsciiLowerCase(digits);
}

platform::TByteVector SeededBytes(std::size_t count, std::uint32_t seed) {
    std::mt19937 random(seed);
    platform::TByteVector bytes(count);
    for (std::byte& byte : bytes) byte = static_cast<std::byte>(random());
    return bytes;
}

}  // namespace test
