#pragma once

#include <array>

#include "engine/codecs/crypto/cipher.hpp"
#include "engine/codecs/crypto/ciphers/byte_network.hpp"

namespace kes {

struct TSquareSchedule {
    static constexpr int Rounds = 8;

    /// Both in the order of their use.
    std::array<TRoundKey, Rounds + 1> Encode;
    std::array<TRoundKey, Rounds + 1> Decode;
};

/// Square, as published by Daemen, Knudsen and Rijmen.
class TCipher_Square : public TKeyedCipher<TSquareSchedule> {
public:
    TCipher_Square();

private:
    void ExpandKey(platform::TBytes key) override;
    void EncodeBlock(platform::TMutableBytes block) const override;
    void DecodeBlock(platform::TMutableBytes block) const override;
};

}  // namespace kes
