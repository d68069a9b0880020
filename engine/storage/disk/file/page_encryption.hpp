#pragma once

#include "engine/codecs/crypto/page_cipher.hpp"
#include "engine/foundation/password.hpp"
#include "engine/storage/disk/file/file_format.hpp"

namespace kes {

/// Turns the pages of an encrypted database from their plain into their stored form, and back. The page header stays
/// plain, and names the cipher and the CRC-32 of the plain data.
class TKESPageEncryption {
public:
    /// The crypto header of a new file.
    static TKESCryptoHeader MakeCryptoHeader(const TKESPassword& password);
    /// The maps and the files of lock bytes are used around the page cache, and are stored as they are.
    static bool IsEnciphered(TKESPageType type);

    /// Raises 30445 when the password is not that of the header, and 20237 when the header names no cipher.
    TKESPageEncryption(const TKESCryptoHeader& header, platform::TAnsiString password);

    /// `stored` is as long as `page`, and apart from it.
    void Encrypt(platform::TBytes page, platform::TMutableBytes stored);
    /// In place. Raises 30446 when the data is not what was written.
    void Decrypt(TPageNo pageNo, platform::TMutableBytes page);
    /// The same, but answers false, with the data deciphered as far as it goes, instead of raising.
    bool TryDecrypt(platform::TMutableBytes page);

private:
    platform::TAnsiString FPassword;
    TKESPageCipher FCipher;
};

}  // namespace kes
