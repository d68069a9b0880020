#pragma once

#include <array>
#include <cstdint>

#include "engine/codecs/crypto/cipher.hpp"

namespace kes {

/// The 18 words of the P-array, then the four S-boxes.
using TBlowfishSchedule = std::array<std::uint32_t, 18 + 4 * 256>;

/// Blowfish, as published by Schneier.
class TCipher_Blowfish : public TKeyedCipher<TBlowfishSchedule> {
public:
    TCipher_Blowfish();

private:
    void ExpandKey(platform::TBytes key) override;
    void EncodeBlock(platform::TMutableBytes block) const override;
    void DecodeBlock(platform::TMutableBytes block) const override;
};

}  // namespace kes
