#include "engine/codecs/crypto/ciphers/square.hpp"

#include <bit>

namespace kes {
namespace {

constexpr TCipherInfo Info = {"TCipher_Square", 16, 16,
                              "2b465848917bdb968af29a81cdaf8a7f56f1b8ad13b74ce6c5f6bbdcf33f46fa"};

constexpr TByteNetwork Forward(TGaloisField{0x1F5}, {0x01, 0x03, 0x05, 0x0F, 0x1F, 0x3D, 0x7B, 0xD6}, 0xB1);
constexpr TByteNetwork Backward = Forward.Inverse();

constexpr auto Transpose = [](const TRoundKey& state, int word, int i) { return ByteOf(state[i], word); };

}  // namespace

TCipher_Square::TCipher_Square() : TKeyedCipher(Info) {}

void TCipher_Square::ExpandKey(platform::TBytes key) {
    constexpr int rounds = TSquareSchedule::Rounds;
    TKeyWords<4> words(key);
    for (int round = 0; round < rounds; ++round) {
        FSchedule.Encode[round] = Forward.Mix(words);
        words[0] ^= std::rotr(words[3], 8) ^ (1U << round);
        for (int i = 1; i < 4; ++i) words[i] ^= words[i - 1];
        FSchedule.Decode[rounds - 1 - round] = words;
    }
    FSchedule.Encode.back() = FSchedule.Decode.front();
    FSchedule.Decode.back() = FSchedule.Encode.front();
}

void TCipher_Square::EncodeBlock(platform::TMutableBytes block) const {
    Forward.Transform(block, FSchedule.Encode, Transpose);
}

void TCipher_Square::DecodeBlock(platform::TMutableBytes block) const {
    Backward.Transform(block, FSchedule.Decode, Transpose);
}

}  // namespace kes
