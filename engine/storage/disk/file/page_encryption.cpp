#include "engine/storage/disk/file/page_encryption.hpp"

#include <utility>

#include "engine/codecs/compression/crc32.hpp"
#include "engine/foundation/exception.hpp"
#include "platform/system/random.hpp"

namespace kes {
namespace {

TKESCryptoAlgorithm CheckedAlgorithm(std::uint8_t stored) {
    const auto algorithm = static_cast<TKESCryptoAlgorithm>(stored);
    if (!IsKnownCryptoAlgorithm(algorithm)) RaiseInvalidFormat();
    return algorithm;
}

}  // namespace

TKESCryptoHeader TKESPageEncryption::MakeCryptoHeader(const TKESPassword& password) {
    TKESCryptoHeader header{.CryptoAlgorithm = password.CryptoAlgorithm};
    platform::RandomBytes(header.ControlBlock);
    for (std::byte& value : header.ControlBlock) {
        while (value == std::byte{0xFF}) platform::RandomBytes({&value, 1});
    }
    header.ControlBlockCRC = CalculateCRC32(0, header.ControlBlock);
    TKESPageCipher(CheckedAlgorithm(header.CryptoAlgorithm), password.Password)
        .Encrypt(header.ControlBlock, header.ControlBlock);
    return header;
}

bool TKESPageEncryption::IsEnciphered(TKESPageType type) {
    return type != TKESPageType::EAM && type != TKESPageType::PFS && type != TKESPageType::ActiveSessionList &&
           type != TKESPageType::TableLocks;
}

TKESPageEncryption::TKESPageEncryption(const TKESCryptoHeader& header, platform::TAnsiString password)
    : FPassword(std::move(password)), FCipher(CheckedAlgorithm(header.CryptoAlgorithm), FPassword) {
    TKESCryptoHeader::TControlBlock plain;
    FCipher.Decrypt(header.ControlBlock, plain);
    if (CalculateCRC32(0, plain) != header.ControlBlockCRC) {
        throw EKESException(30445, "Cannot open database - incorrect password");
    }
}

void TKESPageEncryption::Encrypt(platform::TBytes page, platform::TMutableBytes stored) {
    const platform::TBytes data = page.subspan(TKESDiskPageHeader::Size);
    platform::CopyBytes(page.first(TKESDiskPageHeader::Size), stored);
    TKESDiskPageHeader::Cipherype.Set(stored, FCipher.Algorithm());
    TKESDiskPageHeader::CRC32.Set(stored, CalculateCRC32(0, data));
    FCipher.Encrypt(data, stored.subspan(TKESDiskPageHeader::Size));
}

void TKESPageEncryption::Decrypt(TPageNo pageNo, platform::TMutableBytes page) {
    if (!TryDecrypt(page)) throw EKESException(30446, "Decrypt page error. Check CRC failed. PageNo: %d", pageNo);
}

bool TKESPageEncryption::TryDecrypt(platform::TMutableBytes page) {
    const platform::TMutableBytes data = page.subspan(TKESDiskPageHeader::Size);
    const auto algorithm = static_cast<TKESCryptoAlgorithm>(TKESDiskPageHeader::Cipherype.Get(page));
    const bool isOwnCipher = algorithm == FCipher.Algorithm();
    if (isOwnCipher) FCipher.Decrypt(data, data);
    const bool isDeciphered = isOwnCipher || DecryptBuffer(algorithm, data, FPassword);
    return isDeciphered && CalculateCRC32(0, data) == TKESDiskPageHeader::CRC32.Get(page);
}

}  // namespace kes
