#include "engine/codecs/crypto/protection.hpp"

#include <gtest/gtest.h>

#include "engine/codecs/crypto/ciphers/des.hpp"
#include "engine/codecs/crypto/ciphers/square.hpp"
#include "engine/codecs/crypto/digests.hpp"
#include "engine/codecs/crypto/string_format.hpp"
#include "platform/system/file_replacement.hpp"
#include "platform/system/file_stream.hpp"
#include "platform/system/temporary_folder.hpp"
#include "tests/support/bytes.hpp"

namespace kes {
namespace {

using platform::TByteVector;
using test::SeededBytes;

template <class T>
std::shared_ptr<T> Keyed() {
    auto cipher = std::make_shared<T>();
    cipher->InitKey(SeededBytes(5));
    return cipher;
}

TEST(Protection, AppliesInnerLinksFirstAndUndoesThemLast) {
    TByteVector expected = SeededBytes(100);
    THash_MD4().CodeBuffer(expected, paEncode);
    Keyed<TCipher_1DES>()->EncodeBuffer(expected, expected);
    Keyed<TCipher_Square>()->EncodeBuffer(expected, expected);

    const auto chain = Keyed<TCipher_Square>();
    chain->SetProtection(Keyed<TCipher_1DES>());
    chain->Protection()->SetProtection(std::make_shared<THash_MD4>());
    TByteVector data = SeededBytes(100);
    chain->CodeBuffer(data, paEncode);
    EXPECT_EQ(data, expected);
    chain->CodeBuffer(data, paDecode);
    EXPECT_EQ(data, SeededBytes(100));

    const std::string text = chain->CodeString("a secret", paEncode, UseDefaultStringFormat);
    EXPECT_EQ(text.size(), 12U);
    EXPECT_EQ(chain->CodeString(text, paDecode, TStringFormat_MIME64::Id), "a secret");

    EXPECT_THROW(chain->Protection()->SetProtection(chain), EProtection);
    EXPECT_EQ(chain->Protection()->Protection()->Identity(), THash_MD4().Identity());
    EXPECT_NE(chain->Identity(), THash_MD4().Identity());
}

TEST(Protection, ScramblesTheSameEachTimeAndWipesDifferently) {
    const auto coded = [](TProtection& protection, TPAction action) {
        TByteVector data = SeededBytes(40);
        protection.CodeBuffer(data, action);
        return data;
    };
    const std::shared_ptr<TProtection> protections[] = {Keyed<TCipher_1DES>(), std::make_shared<THash_RipeMD128>()};
    for (const auto& protection : protections) {
        EXPECT_NE(coded(*protection, paScramble), SeededBytes(40));
        EXPECT_EQ(coded(*protection, paScramble), coded(*protection, paScramble));
        EXPECT_NE(coded(*protection, paWipe), coded(*protection, paWipe));
        protection->SetActions(TPActions().set(paEncode));
        EXPECT_EQ(coded(*protection, paWipe), SeededBytes(40));
    }
}

TEST(Protection, CodesFilesIntoOthersAndInPlace) {
    const platform::TTemporaryFolder folder;
    const TByteVector plain = SeededBytes(5000);
    platform::WriteFile(folder / "plain", plain);
    TByteVector expected = plain;
    const auto cipher = Keyed<TCipher_Square>();
    cipher->CodeBuffer(expected, paEncode);

    std::vector<std::int64_t> progress;
    cipher->OnProgress = [&](std::int64_t done, std::int64_t) { progress.push_back(done); };
    cipher->CodeFile(folder / "plain", folder / "coded", paEncode);
    EXPECT_EQ(platform::ReadFile(folder / "coded"), expected);
    EXPECT_EQ(progress, (std::vector<std::int64_t>{0, 4096, 5000, 0}));
    cipher->CodeFile(folder / "coded", folder / "./coded", paDecode);
    EXPECT_EQ(platform::ReadFile(folder / "coded"), plain);

    THash_RipeMD256 hash;
    EXPECT_EQ(hash.CalcFile(folder / "plain", 16), hash.CalcBuffer(plain, 16));
    platform::TMemoryStream stream(plain);
    stream.SetPosition(10);
    EXPECT_EQ(hash.CalcStream(stream, 20, 16), hash.CalcBuffer(std::span(plain).subspan(10, 20), 16));
}

TEST(Protection, TakesItsIdentityFromTheUsualCrc16) {
    EXPECT_EQ(Crc16(0, platform::BytesOf(std::string_view("123456789"))), 0xBB3D);
}

}  // namespace
}  // namespace kes
