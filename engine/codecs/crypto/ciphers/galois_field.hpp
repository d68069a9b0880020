#pragma once

#include <array>
#include <cstdint>

namespace kes {

/// The field of 256 elements, modulo a polynomial of degree 8.
struct TGaloisField {
    constexpr std::uint8_t Multiply(unsigned a, unsigned b) const {
        unsigned product = 0;
        for (; b != 0; b >>= 1) {
            if ((b & 1) != 0) product ^= a;
            a = (a << 1) ^ ((a & 0x80) != 0 ? Polynomial : 0);
        }
        return product;
    }

    /// The 254th power, which leaves 0 as it is.
    constexpr std::uint8_t Inverse(std::uint8_t a) const {
        std::uint8_t result = 1;
        for (int i = 1; i < 8; ++i) {
            a = Multiply(a, a);
            result = Multiply(result, a);
        }
        return result;
    }

    /// Multiplies each of the four bytes of `word`.
    constexpr std::uint32_t Scale(std::uint32_t word, std::uint8_t factor) const {
        std::uint32_t result = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            result |= std::uint32_t{Multiply(factor, (word >> shift) & 0xFF)} << shift;
        }
        return result;
    }

    unsigned Polynomial;
};

using TByteTable = std::array<std::uint8_t, 256>;
/// One table of words for each byte of a word.
using TWordTables = std::array<std::array<std::uint32_t, 256>, 4>;

}  // namespace kes
