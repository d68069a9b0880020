#pragma once

#include <cstdint>

#include "platform/base/text.hpp"

namespace kes {

/// The cipher of an encrypted database, with the digest that makes its key. Files store the numbers.
enum TKESCryptoAlgorithm : std::uint8_t {
    craRijndael_128,
    craRijndael_256,
    craDES_Single,
    craDES_Triple,
    craBlowfish,
    craTwofish_128,
    craTwofish_256,
    craSquare,
};

struct TKESPassword {
    /// Empty for a database that is not encrypted.
    platform::TAnsiString Password;
    TKESCryptoAlgorithm CryptoAlgorithm = craRijndael_128;
};

}  // namespace kes
