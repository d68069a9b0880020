#include "engine/codecs/crypto/page_cipher.hpp"

#include <array>

#include "engine/codecs/crypto/cipher_registry.hpp"
#include "engine/codecs/crypto/ciphers/blowfish.hpp"
#include "engine/codecs/crypto/ciphers/des.hpp"
#include "engine/codecs/crypto/ciphers/rijndael.hpp"
#include "engine/codecs/crypto/ciphers/square.hpp"
#include "engine/codecs/crypto/ciphers/twofish.hpp"
#include "engine/codecs/crypto/digests.hpp"
#include "platform/base/format.hpp"

namespace kes {

using platform::TAnsiView;
using platform::TBytes;
using platform::TMutableBytes;

namespace {

struct TAlgorithmInfo {
    std::string_view Name;
    TCipherClass Cipher;
    THashClass Hash;
};

constexpr std::array<TAlgorithmInfo, craSquare + 1> Algorithms = {{
    {"Rijndael_128", CipherClassOf<TCipher_Rijndael>, HashClassOf<THash_RipeMD128>},
    {"Rijndael_256", CipherClassOf<TCipher_Rijndael>, HashClassOf<THash_RipeMD256>},
    {"DES_Single", CipherClassOf<TCipher_1DES>, HashClassOf<THash_RipeMD128>},
    {"DES_Triple", CipherClassOf<TCipher_3TDES>, HashClassOf<THash_RipeMD128>},
    {"Blowfish", CipherClassOf<TCipher_Blowfish>, HashClassOf<THash_RipeMD256>},
    {"Twofish_128", CipherClassOf<TCipher_Twofish>, HashClassOf<THash_RipeMD128>},
    {"Twofish_256", CipherClassOf<TCipher_Twofish>, HashClassOf<THash_RipeMD256>},
    {"Square", CipherClassOf<TCipher_Square>, HashClassOf<THash_RipeMD128>},
}};

bool CodeOnce(void (TKESPageCipher::*code)(TBytes, TMutableBytes), TKESCryptoAlgorithm algorithm, TMutableBytes buffer,
              TAnsiView password) {
    try {
        (TKESPageCipher(algorithm, password).*code)(buffer, buffer);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

std::string_view CryptoAlgorithmName(TKESCryptoAlgorithm algorithm) {
    return Algorithms[algorithm].Name;
}

TKESPageCipher::TKESPageCipher(TKESCryptoAlgorithm algorithm, TAnsiView password) : FAlgorithm(algorithm) {
    if (!IsKnownCryptoAlgorithm(algorithm)) {
        throw ECipherException(ECipherException::UnknownAlgorithm,
                               platform::Format("Unknown crypto algorithm %d", algorithm));
    }
    FCipher = Algorithms[algorithm].Cipher();
    FCipher->SetHashClass(Algorithms[algorithm].Hash);
    FCipher->InitKey(platform::BytesOf(password), FCipher->Vector());
}

TKESPageCipher::TKESPageCipher(TKESPageCipher&&) noexcept = default;
TKESPageCipher& TKESPageCipher::operator=(TKESPageCipher&&) noexcept = default;
TKESPageCipher::~TKESPageCipher() = default;

void TKESPageCipher::Encrypt(TBytes source, TMutableBytes target) {
    FCipher->EncodeBuffer(source, target);
    FCipher->Done();
}

void TKESPageCipher::Decrypt(TBytes source, TMutableBytes target) {
    FCipher->DecodeBuffer(source, target);
    FCipher->Done();
}

bool EncryptBuffer(TKESCryptoAlgorithm algorithm, TMutableBytes buffer, TAnsiView password) {
    return CodeOnce(&TKESPageCipher::Encrypt, algorithm, buffer, password);
}

bool DecryptBuffer(TKESCryptoAlgorithm algorithm, TMutableBytes buffer, TAnsiView password) {
    return CodeOnce(&TKESPageCipher::Decrypt, algorithm, buffer, password);
}

}  // namespace kes
