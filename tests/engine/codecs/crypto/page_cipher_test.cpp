#include "engine/codecs/crypto/page_cipher.hpp"

#include <gtest/gtest.h>

#include "engine/codecs/crypto/cipher.hpp"
#include "tests/support/bytes.hpp"

namespace kes {
namespace {

using platform::TByteVector;

TEST(PageCipher, GivesTheKnownAnswersAndUndoesThem) {
    // The bytes 0 to 52, which end in a short block under every algorithm. Computed apart from this code.
    const struct {
        TKESCryptoAlgorithm algorithm;
        const char* name;
        const char* answer;
    } cases[] = {
        {craRijndael_128, "Rijndael_128",
         "2e46ba618284edc5b82221cfaeb48b55da89e475014ae29da1427cbe67e5c349565926bc10c25d20c6dc41d1028cff41e0fa9631e9"},
        {craRijndael_256, "Rijndael_256",
         "a95977898c99705182deffeeab8c957cf2f4060e93ffbe782debdfa25f1cd8eae23236d6baa46958444b4b3428cafc1ffc04933e77"},
        {craDES_Single, "DES_Single",
         "981d3430afc7bee8408d990166efa69c876bf45f298c0e7b46cfd14be936edb99fbce7f5cf38a99d485de07879707553e8d28c33c7"},
        {craDES_Triple, "DES_Triple",
         "30496fd89213fe8f2b1742ae22c7f84123996a392c83737d9cc486f8ff94bbf9d484d44da2defbd6f8ddb611c4056be4852fa9d622"},
        {craBlowfish, "Blowfish",
         "cb7ff9cdb9c4e7f30f7aa845c69aca1c4ba50de1359def0e84abb367f3b736f85eaa998be3500a7c332764c7ec9c663825028c7a78"},
        {craTwofish_128, "Twofish_128",
         "fb977c2db6bf332f22cf4b856cf6c75545fafb0a67fe9abb342b6a03c0fb8086ec74303a85781c0f4c6f5fcf27ee63b0fa30bf57dd"},
        {craTwofish_256, "Twofish_256",
         "d7a8cb13eb918cdc1bc8b17e2085b542cfd75d5f94fcac23a2db78602c0f62efd29def02fae05708d30c43e72146b7e4f5698bab9f"},
        {craSquare, "Square",
         "63cd7b999e3d26e1a220532d53eb401457b9c3e0993dc58c8742487d0cb768cfb6e1a8468fb7f330a651acab009e0a1f91ea49335a"},
    };
    TByteVector plain;
    for (int i = 0; i < 53; ++i) plain.push_back(static_cast<std::byte>(i));

    for (const auto& c : cases) {
        EXPECT_EQ(CryptoAlgorithmName(c.algorithm), c.name);
        TByteVector data = plain;
        ASSERT_TRUE(EncryptBuffer(c.algorithm, data, "Kestrion"));
        EXPECT_EQ(test::ToHex(data), c.answer) << c.name;
        ASSERT_TRUE(DecryptBuffer(c.algorithm, data, "Kestrion"));
        EXPECT_EQ(data, plain) << c.name;
    }
}

TEST(PageCipher, CodesEveryPageOnItsOwnWhenReused) {
    for (int number = craRijndael_128; number <= craSquare; ++number) {
        const auto algorithm = static_cast<TKESCryptoAlgorithm>(number);
        TKESPageCipher cipher(algorithm, "");
        for (const std::size_t size : {4056, 0, 5, 256}) {
            const TByteVector plain = test::SeededBytes(size);
            TByteVector expected = plain;
            ASSERT_TRUE(EncryptBuffer(algorithm, expected, ""));

            TByteVector enciphered(size);
            cipher.Encrypt(plain, enciphered);
            EXPECT_EQ(enciphered, expected) << number;
            TByteVector deciphered(size);
            cipher.Decrypt(enciphered, deciphered);
            EXPECT_EQ(deciphered, plain) << number;
            ASSERT_TRUE(DecryptBuffer(algorithm, enciphered, "other"));
            EXPECT_EQ(enciphered == plain, size == 0) << number;
        }
    }
}

TEST(PageCipher, RefusesAnUnknownAlgorithm) {
    const auto unknown = static_cast<TKESCryptoAlgorithm>(8);
    TByteVector data = test::SeededBytes(32);
    EXPECT_FALSE(EncryptBuffer(unknown, data, "secret"));
    EXPECT_FALSE(DecryptBuffer(unknown, data, "secret"));
    EXPECT_EQ(data, test::SeededBytes(32));
    EXPECT_THROW(TKESPageCipher(unknown, "secret"), ECipherException);
}

}  // namespace
}  // namespace kes
