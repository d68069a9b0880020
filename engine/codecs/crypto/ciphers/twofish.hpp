#pragma once

#include <array>
#include <cstdint>

#include "engine/codecs/crypto/cipher.hpp"
#include "engine/codecs/crypto/ciphers/galois_field.hpp"

namespace kes {

struct TTwofishSchedule {
    /// Four words of input whitening, four of output whitening, and two for each round.
    std::array<std::uint32_t, 40> Subkeys;
    /// The key-dependent S-boxes, each combined with its column of the MDS matrix.
    TWordTables Tables;
};

/// Twofish with a subkey rule of our own, so it does not give the published vectors.
class TCipher_Twofish : public TKeyedCipher<TTwofishSchedule> {
public:
    TCipher_Twofish();

private:
    void ExpandKey(platform::TBytes key) override;
    void EncodeBlock(platform::TMutableBytes block) const override;
    void DecodeBlock(platform::TMutableBytes block) const override;
};

}  // namespace kes
