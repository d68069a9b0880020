#pragma once

#include <array>
#include <cstdint>

#include "engine/codecs/crypto/cipher.hpp"

namespace kes {

/// For each of the 16 rounds, the six key bits of each of the eight S-boxes.
using TDESSubkeys = std::array<std::array<std::uint8_t, 8>, 16>;

/// The subkeys of each pass through DES, in the order of their use.
template <int Passes>
struct TDESSchedule {
    std::array<TDESSubkeys, Passes> Encode;
    std::array<TDESSubkeys, Passes> Decode;
};

/// DES of FIPS 46-3.
class TCipher_1DES : public TKeyedCipher<TDESSchedule<1>> {
public:
    TCipher_1DES();

private:
    void ExpandKey(platform::TBytes key) override;
    void EncodeBlock(platform::TMutableBytes block) const override;
    void DecodeBlock(platform::TMutableBytes block) const override;
};

/// Triple DES: encipher, decipher, encipher, with three keys.
class TCipher_3DES : public TKeyedCipher<TDESSchedule<3>> {
public:
    TCipher_3DES();

protected:
    using TKeyedCipher::TKeyedCipher;

    /// Makes the three passes over a block.
    virtual void RunPasses(platform::TMutableBytes block, const std::array<TDESSubkeys, 3>& passes) const;

private:
    void ExpandKey(platform::TBytes key) override;
    void EncodeBlock(platform::TMutableBytes block) const override { RunPasses(block, FSchedule.Encode); }
    void DecodeBlock(platform::TMutableBytes block) const override { RunPasses(block, FSchedule.Decode); }
};

/// Our own triple DES over three DES blocks at once. Between the passes the first two exchange their adjoining halves;
/// the third stays on its own. Stored databases depend on this.
class TCipher_3TDES : public TCipher_3DES {
public:
    TCipher_3TDES();

private:
    void RunPasses(platform::TMutableBytes block, const std::array<TDESSubkeys, 3>& passes) const override;
};

}  // namespace kes
