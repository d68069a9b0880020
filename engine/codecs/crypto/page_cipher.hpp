#pragma once

#include <memory>
#include <string_view>

#include "engine/foundation/password.hpp"
#include "platform/base/bytes.hpp"
#include "platform/base/text.hpp"

namespace kes {

class TCipher;

/// Whether a stored algorithm byte names a cipher.
constexpr bool IsKnownCryptoAlgorithm(TKESCryptoAlgorithm algorithm) {
    return algorithm <= craSquare;
}

/// Such as "Rijndael_128". The algorithm must be known.
std::string_view CryptoAlgorithmName(TKESCryptoAlgorithm algorithm);

/// The cipher of one database, keyed once and used for page after page, by one thread at a time.
///
/// The key is the digest of the password, without salt, and every buffer starts from a vector of 0xFF bytes in the mode
/// cmCTS. So a buffer keeps its length and stands alone, and equal buffers give equal cipher text.
class TKESPageCipher {
public:
    /// Raises ECipherException for an algorithm that is not known.
    TKESPageCipher(TKESCryptoAlgorithm algorithm, platform::TAnsiView password);
    TKESPageCipher(TKESPageCipher&&) noexcept;
    TKESPageCipher& operator=(TKESPageCipher&&) noexcept;
    ~TKESPageCipher();

    TKESCryptoAlgorithm Algorithm() const { return FAlgorithm; }

    /// `target` is as long as `source`, and either the same bytes or apart from them. Neither can fail: a wrong
    /// password just gives other bytes.
    void Encrypt(platform::TBytes source, platform::TMutableBytes target);
    void Decrypt(platform::TBytes source, platform::TMutableBytes target);

private:
    TKESCryptoAlgorithm FAlgorithm;
    std::unique_ptr<TCipher> FCipher;
};

/// One buffer in place, with a cipher keyed for this call. False, with the buffer untouched, for an algorithm that is
/// not known or when memory is short.
[[nodiscard]] bool EncryptBuffer(TKESCryptoAlgorithm algorithm, platform::TMutableBytes buffer,
                                 platform::TAnsiView password);
[[nodiscard]] bool DecryptBuffer(TKESCryptoAlgorithm algorithm, platform::TMutableBytes buffer,
                                 platform::TAnsiView password);

}  // namespace kes
