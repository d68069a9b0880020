#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <span>

#include "engine/codecs/crypto/ciphers/galois_field.hpp"
#include "engine/codecs/crypto/coding_routines.hpp"

// What Rijndael and Square have in common. A round substitutes each of the 16 bytes, moves the bytes about, mixes the
// four bytes of each word and adds a round key; the last round does not mix.

namespace kes {

using TRoundKey = std::array<std::uint32_t, 4>;

/// One direction of such a cipher, with substitution and mixing combined in tables.
class TByteNetwork {
public:
    /// The enciphering direction. The S-box is the inverse in the field followed by an affine map: bit i is the parity
    /// of the bits in `rows[i]`, and then `constant` is added.
    constexpr TByteNetwork(TGaloisField field, const std::array<std::uint8_t, 8>& rows, std::uint8_t constant)
        : FField(field), FMixer(0x03010102) {
        for (unsigned x = 0; x < FSBox.size(); ++x) {
            const unsigned inverse = field.Inverse(x);
            FSBox[x] = constant;
            for (int bit = 0; bit < 8; ++bit) FSBox[x] ^= (std::popcount(inverse & rows[bit]) % 2) << bit;
        }
        FillTables();
    }

    /// The deciphering direction.
    constexpr TByteNetwork Inverse() const {
        TByteNetwork inverse = *this;
        inverse.FMixer = 0x0B0D090E;
        for (unsigned x = 0; x < FSBox.size(); ++x) inverse.FSBox[FSBox[x]] = x;
        inverse.FillTables();
        return inverse;
    }

    std::uint32_t Substitute(std::uint32_t word) const {
        std::uint32_t result = 0;
        for (int i = 0; i < 4; ++i) result |= std::uint32_t{FSBox[ByteOf(word, i)]} << (8 * i);
        return result;
    }

    TRoundKey Mix(const TRoundKey& key) const {
        TRoundKey result{};
        for (int word = 0; word < 4; ++word) {
            for (int i = 0; i < 4; ++i) result[word] ^= std::rotl(FField.Scale(FMixer, ByteOf(key[word], i)), 8 * i);
        }
        return result;
    }

    /// Adds the first key and runs a round for each of the others. `pick(state, word, i)` gives the byte that moves
    /// to place i of that word.
    template <class TPick>
    void Transform(platform::TMutableBytes block, std::span<const TRoundKey> keys, TPick pick) const {
        TRoundKey state;
        for (int word = 0; word < 4; ++word) {
            state[word] = platform::Load<std::uint32_t>(block, 4 * word) ^ keys[0][word];
        }
        for (const TRoundKey& key : keys.subspan(1, keys.size() - 2)) {
            const auto next = [&](int word) {
                return key[word] ^ FTables[0][pick(state, word, 0)] ^ FTables[1][pick(state, word, 1)] ^
                       FTables[2][pick(state, word, 2)] ^ FTables[3][pick(state, word, 3)];
            };
            state = {next(0), next(1), next(2), next(3)};
        }
        for (int word = 0; word < 4; ++word) {
            for (int i = 0; i < 4; ++i) {
                block[4 * word + i] =
                    static_cast<std::byte>(FSBox[pick(state, word, i)] ^ ByteOf(keys.back()[word], i));
            }
        }
    }

private:
    constexpr void FillTables() {
        for (unsigned x = 0; x < FSBox.size(); ++x) {
            const std::uint32_t mixed = FField.Scale(FMixer, FSBox[x]);
            for (int i = 0; i < 4; ++i) FTables[i][x] = std::rotl(mixed, 8 * i);
        }
    }

    TGaloisField FField;
    /// The polynomial that a word is multiplied by, its lowest coefficient in the lowest byte.
    std::uint32_t FMixer;
    TByteTable FSBox{};
    TWordTables FTables{};
};

}  // namespace kes
