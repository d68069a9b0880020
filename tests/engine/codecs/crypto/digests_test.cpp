#include "engine/codecs/crypto/digests.hpp"

#include <gtest/gtest.h>

#include "engine/codecs/crypto/string_format.hpp"

namespace kes {
namespace {

TEST(Digests, GiveThePublishedVectorsHoweverTheMessageIsCut) {
    const std::string needsTwoFinalBlocks = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    std::string digits;
    for (int i = 0; i < 8; ++i) digits += "1234567890";
    const struct {
        THashClass hash;
        std::string message;
        const char* digest;
    } cases[] = {
        {HashClassOf<THash_MD4>, "", "31d6cfe0d16ae931b73c59d7e0c089c0"},
        {HashClassOf<THash_MD4>, "abc", "a448017aaf21d8525fc10ae87aa6729d"},
        {HashClassOf<THash_MD4>, digits, "e33b4ddc9c38f2199c3e7b164fcc0536"},
        {HashClassOf<THash_RipeMD128>, "", "cdf26213a150dc3ecb610f18f6b38b46"},
        {HashClassOf<THash_RipeMD128>, needsTwoFinalBlocks, "a1aa0689d0fafa2ddc22e88b49133a06"},
        {HashClassOf<THash_RipeMD128>, digits, "3f45ef194732c2dbb2c4a2c769795fa3"},
        {HashClassOf<THash_RipeMD256>, "", "02ba4c4e5f8ecd1877fc52d64d30e37a2d9774fb1e5d026380ae0168e3c5522d"},
        {HashClassOf<THash_RipeMD256>, digits, "06fdcc7a409548aaf91368c06a6275b553e3f099bf0ea4edfd6778df89a890dd"},
    };
    for (const auto& c : cases) {
        const auto hash = c.hash();
        SCOPED_TRACE(testing::Message() << hash->ClassName() << " of " << c.message);
        EXPECT_TRUE(hash->SelfTest());
        EXPECT_EQ(hash->CalcString(c.message, TStringFormat_HEXL::Id), c.digest);
        for (const std::size_t pieceSize : {1, 63, 65}) {
            hash->Init();
            for (std::size_t start = 0; start < c.message.size(); start += pieceSize) {
                hash->Calc(platform::BytesOf(c.message.substr(start, pieceSize)));
            }
            hash->Done();
            EXPECT_EQ(hash->DigestStr(TStringFormat_HEXL::Id), c.digest) << pieceSize;
        }
    }
}

}  // namespace
}  // namespace kes
