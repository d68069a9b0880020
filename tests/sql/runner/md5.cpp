#include "tests/sql/runner/md5.hpp"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#include "platform/base/bytes.hpp"

namespace test {
namespace {

constexpr std::size_t BlockSize = 64;
using TState = std::array<std::uint32_t, 4>;

void AddBlock(TState& state, platform::TBytes block) {
    static const auto sines = [] {
        std::array<std::uint32_t, 64> table;
        for (int i = 0; i < 64; ++i) table[i] = static_cast<std::uint32_t>(std::abs(std::sin(i + 1.0)) * 0x1p32);
        return table;
    }();
    constexpr int Shifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

    auto [a, b, c, d] = state;
    for (int i = 0; i < 64; ++i) {
        const int round = i / 16;
        const std::uint32_t mixes[] = {(b & c) | (~b & d), (d & b) | (~d & c), b ^ c ^ d, c ^ (b | ~d)};
        const int wordNumbers[] = {i, 5 * i + 1, 3 * i + 5, 7 * i};
        const auto word = platform::Load<std::uint32_t>(block, wordNumbers[round] % 16 * 4);
        const std::uint32_t sum = a + mixes[round] + sines[i] + word;
        a = d;
        d = c;
        c = b;
        b += std::rotl(sum, Shifts[round][i % 4]);
    }
    state = {state[0] + a, state[1] + b, state[2] + c, state[3] + d};
}

}  // namespace

std::string Md5(std::string message) {
    const std::uint64_t bitCount = message.size() * 8;
    message += '\x80';
    while (message.size() % BlockSize != BlockSize - 8) message += '\0';
    for (int i = 0; i < 8; ++i) message += static_cast<char>(bitCount >> (8 * i));

    TState state = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476};
    for (std::size_t i = 0; i < message.size(); i += BlockSize) {
        AddBlock(state, platform::BytesOf(message).subspan(i, BlockSize));
    }

    std::string digest;
    for (const std::byte byte : std::as_bytes(std::span(state))) {
        digest += "0123456789abcdef"[std::to_integer<int>(byte) / 16];
        digest += "0123456789abcdef"[std::to_integer<int>(byte) % 16];
    }
    return digest;
}

}  // namespace test
