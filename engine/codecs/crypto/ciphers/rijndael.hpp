#pragma once

#include <array>
#include <span>

#include "engine/codecs/crypto/cipher.hpp"
#include "engine/codecs/crypto/ciphers/byte_network.hpp"

namespace kes {

struct TRijndaelSchedule {
    static constexpr int MaxRounds = 14;

    std::span<const TRoundKey> EncodeKeys() const { return std::span(Encode).first(Rounds + 1); }
    std::span<const TRoundKey> DecodeKeys() const { return std::span(Decode).first(Rounds + 1); }

    /// Both in the order of their use.
    std::array<TRoundKey, MaxRounds + 1> Encode;
    std::array<TRoundKey, MaxRounds + 1> Decode;
    int Rounds;
};

/// AES for keys of up to 24 bytes. Longer keys are expanded in a way of our own, so that is not AES-256.
class TCipher_Rijndael : public TKeyedCipher<TRijndaelSchedule> {
public:
    TCipher_Rijndael();

    /// Keeps this object from using the processor's AES instructions. The results are the same.
    void UseTablesOnly() { FUseInstructions = false; }

private:
    void ExpandKey(platform::TBytes key) override;
    void EncodeBlock(platform::TMutableBytes block) const override;
    void DecodeBlock(platform::TMutableBytes block) const override;
    void EncodeCTSBlocks(platform::TBytes source, platform::TMutableBytes target,
                         platform::TMutableBytes feedback) const override;
    void DecodeCTSBlocks(platform::TBytes source, platform::TMutableBytes target,
                         platform::TMutableBytes feedback) const override;

    bool FUseInstructions;
};

}  // namespace kes
