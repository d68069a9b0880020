#include "engine/codecs/crypto/cipher.hpp"

#include <gtest/gtest.h>

#include "engine/codecs/crypto/cipher_registry.hpp"
#include "engine/codecs/crypto/ciphers/blowfish.hpp"
#include "engine/codecs/crypto/ciphers/des.hpp"
#include "engine/codecs/crypto/ciphers/rijndael.hpp"
#include "engine/codecs/crypto/ciphers/square.hpp"
#include "engine/codecs/crypto/ciphers/twofish.hpp"
#include "tests/support/bytes.hpp"

namespace kes {
namespace {

using platform::TByteVector;
using test::FromHex;
using test::SeededBytes;
using test::ToHex;

constexpr TCipherClass AllCiphers[] = {CipherClassOf<TCipher_Rijndael>, CipherClassOf<TCipher_Blowfish>,
                                       CipherClassOf<TCipher_1DES>,     CipherClassOf<TCipher_3DES>,
                                       CipherClassOf<TCipher_3TDES>,    CipherClassOf<TCipher_Twofish>,
                                       CipherClassOf<TCipher_Square>};

TByteVector Encoded(TCipher& cipher, const TByteVector& plain) {
    TByteVector result(plain.size());
    cipher.EncodeBuffer(plain, result);
    return result;
}

TEST(Cipher, GivesThePublishedVectors) {
    const struct {
        TCipherClass cipher;
        const char* key;
        const char* plain;
        const char* answer;
    } cases[] = {
        {CipherClassOf<TCipher_Rijndael>, "000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff",
         "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {CipherClassOf<TCipher_Rijndael>, "000102030405060708090a0b0c0d0e0f1011121314151617",
         "00112233445566778899aabbccddeeff", "dda97ca4864cdfe06eaf70a0ec0d7191"},
        {CipherClassOf<TCipher_1DES>, "0123456789abcdef", "4e6f772069732074 68652074696d6520 666f7220616c6c20",
         "3fa40e8a984d48156a271787ab8883f9893d51ec4b563b53"},
        {CipherClassOf<TCipher_3DES>, "0123456789abcdef 23456789abcdef01 456789abcdef0123",
         "5468652071756663 6b2062726f776e20 666f78206a756d70", "a826fd8ce53b855fcce21c8112256fe668d5c05dd9b6b900"},
        {CipherClassOf<TCipher_Blowfish>, "0000000000000000", "0000000000000000", "4ef997456198dd78"},
        {CipherClassOf<TCipher_Blowfish>, "fedcba9876543210", "0123456789abcdef", "0aceab0fc6a0a28d"},
        {CipherClassOf<TCipher_Square>, "000102030405060708090a0b0c0d0e0f", "000102030405060708090a0b0c0d0e0f",
         "7c3491d94994e70f0ec2e7a5ccb5a14f"},
    };
    for (const auto& c : cases) {
        const auto cipher = c.cipher();
        cipher->SetMode(cmECB);
        cipher->Init(FromHex(c.key));
        EXPECT_EQ(ToHex(Encoded(*cipher, FromHex(c.plain))), c.answer) << cipher->ClassName();
    }
}

TEST(Cipher, ChainsAsTheStandardModesDo) {
    // From NIST SP 800-38A. A MAC is the last block that the mode would have written.
    const TByteVector plain = FromHex("6bc1bee22e409f96e93d7e117393172a ae2d8a571e03ac9c9eb76fac45af8e51");
    const auto run = [&](TCipherMode mode, std::size_t size) {
        TCipher_Rijndael cipher;
        cipher.SetMode(mode);
        cipher.Init(FromHex("2b7e151628aed2a6abf7158809cf4f3c"), FromHex("000102030405060708090a0b0c0d0e0f"));
        const TByteVector output = Encoded(cipher, {plain.begin(), plain.begin() + size});
        return std::pair(ToHex(output), ToHex(cipher.Feedback()));
    };
    EXPECT_EQ(run(cmCBC, 32).first, "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2");
    EXPECT_EQ(run(cmCFB, 18).first, "3b79424c9c0dd436bace9e0ed4586a4f32b9");
    EXPECT_EQ(run(cmOFB, 1), std::pair(std::string("3b"), std::string("0102030405060708090a0b0c0d0e0f50")));
    for (const auto& [mac, mode] : {std::pair(cmCTSMAC, cmCTS), {cmCBCMAC, cmCBC}, {cmCFBMAC, cmCFB}}) {
        EXPECT_EQ(run(mac, 27), std::pair(std::string(54, '0'), run(mode, 27).second)) << int{mac};
    }
}

TEST(Cipher, UndoesEveryModeInPlaceAndCarriesTheFeedbackOn) {
    for (const TCipherClass create : AllCiphers) {
        for (const TCipherMode mode : {cmCTS, cmCBC, cmCFB, cmOFB, cmECB}) {
            const auto cipher = create();
            SCOPED_TRACE(testing::Message() << cipher->ClassName() << " in mode " << int{mode});
            cipher->SetMode(mode);
            cipher->Init(SeededBytes(20, 2));
            const TByteVector plain = SeededBytes(101);
            TByteVector data = Encoded(*cipher, plain);
            EXPECT_NE(data, plain);
            cipher->Done();
            for (const auto piece : {std::span(data).first(48), std::span(data).subspan(48)}) {
                cipher->DecodeBuffer(piece, piece);
            }
            EXPECT_EQ(data, plain);
        }
    }
}

TEST(Cipher, PassesItsSelfTest) {
    for (const TCipherClass create : AllCiphers) EXPECT_TRUE(create()->SelfTest()) << create()->ClassName();
}

TEST(Cipher, RijndaelGivesTheSameBytesFromTablesAndFromInstructions) {
    for (const std::size_t keySize : {16, 24, 32}) {
        TCipher_Rijndael fastest;
        TCipher_Rijndael tables;
        tables.UseTablesOnly();
        fastest.Init(SeededBytes(keySize));
        tables.Init(SeededBytes(keySize));
        for (const std::size_t size : {16, 127, 128, 145, 4056}) {
            EXPECT_EQ(Encoded(fastest, SeededBytes(size)), Encoded(tables, SeededBytes(size))) << size;
            TByteVector first = SeededBytes(size);
            TByteVector second = first;
            fastest.DecodeBuffer(first, first);
            tables.DecodeBuffer(second, second);
            EXPECT_EQ(first, second) << size;
        }
    }
}

TEST(Cipher, CompletesAShortKeyWithZeros) {
    const TByteVector key = SeededBytes(20);
    TByteVector padded = key;
    padded.resize(24);
    const TByteVector plain = SeededBytes(32, 3);
    for (const TCipherClass create : {CipherClassOf<TCipher_Rijndael>, CipherClassOf<TCipher_Twofish>}) {
        const auto cipher = create();
        cipher->Init(key);
        const TByteVector underKey = Encoded(*cipher, plain);
        cipher->Init(padded);
        EXPECT_EQ(Encoded(*cipher, plain), underKey) << cipher->ClassName();
        cipher->Init(std::span(key).first(16));
        EXPECT_NE(Encoded(*cipher, plain), underKey) << cipher->ClassName();
    }
}

TEST(Cipher, RefusesToWorkWithoutAKeyAndCutsOrRefusesALongOne) {
    const auto errorOf = [](auto action) {
        try {
            action();
        } catch (const ECipherException& error) {
            return std::to_string(error.ErrorCode) + " " + error.Message();
        }
        return std::string();
    };
    const std::string noKey = "3 TCipher_1DES is not initialized call Init() or InitKey() before.";
    const TByteVector data = SeededBytes(16);
    TCipher_1DES cipher;
    EXPECT_EQ(errorOf([&] { Encoded(cipher, data); }), noKey);

    cipher.Init(data);
    const TByteVector underLongKey = Encoded(cipher, data);
    cipher.Init(std::span(data).first(8));
    EXPECT_EQ(Encoded(cipher, data), underLongKey);

    cipher.SetStrictKeySize(true);
    cipher.InitKey(data);
    EXPECT_TRUE(cipher.HasHashKey());
    EXPECT_EQ(errorOf([&] { cipher.Init(data); }),
              "2 Length from Encryptionkey is invalid.\r\nKeysize for TCipher_1DES must be to 0-8 bytes");
    EXPECT_EQ(errorOf([&] { Encoded(cipher, data); }), noKey);
}

TEST(CipherRegistry, NamesEachClassOnce) {
    AddCipherClass(CipherClassOf<TCipher_Square>, " Old ");
    AddCipherClass(CipherClassOf<TCipher_Square>, " ", "128 bits");
    ASSERT_EQ(CipherClassList().size(), 2U);
    EXPECT_EQ(CipherClassList()[0].Text, "Rijndael=");
    EXPECT_EQ(CipherClassList()[1].Text, "Square=128 bits");
}

}  // namespace
}  // namespace kes
