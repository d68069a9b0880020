#include "engine/codecs/crypto/ciphers/rijndael.hpp"

#include <wmmintrin.h>
#include <algorithm>
#include <bit>

namespace kes {

using platform::TBytes;
using platform::TMutableBytes;

namespace {

constexpr std::size_t BlockSize = 16;
constexpr TCipherInfo Info = {"TCipher_Rijndael", BlockSize, 32,
                              "32ec1ade5745815e4c262b607e779c49f112a9d6c817836c72c7ecf5fe2596e4"};

constexpr TGaloisField Field = {0x11B};
constexpr TByteNetwork Forward(Field, {0xF1, 0xE3, 0xC7, 0x8F, 0x1F, 0x3E, 0x7C, 0xF8}, 0x63);
constexpr TByteNetwork Backward = Forward.Inverse();

/// Turns the working key into the next `words.size()` words of the schedule.
void AdvanceKey(std::span<std::uint32_t> words, std::uint8_t roundConstant) {
    words[0] ^= Forward.Substitute(std::rotr(words.back(), 8)) ^ roundConstant;
    for (std::size_t i = 1; i < words.size(); ++i) words[i] ^= words[i - 1];
    if (words.size() < 8) return;
    // AES-256 would have stopped the loop above at word 3. Stored databases depend on this.
    words[4] ^= Forward.Substitute(words[3]);
    for (std::size_t i = 5; i < words.size(); ++i) words[i] ^= words[i - 1];
}

__m128i LoadBlock(const std::byte* source) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(source));
}

__m128i LoadBlock(const TRoundKey& key) {
    return std::bit_cast<__m128i>(key);
}

void StoreBlock(std::byte* target, __m128i block) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(target), block);
}

// Each block has to wait for the one before it, so the time is that of the chain of AES instructions.
[[gnu::target("aes")]] void EncodeWithInstructions(std::span<const TRoundKey> keys, TBytes source, TMutableBytes target,
                                                   TMutableBytes feedback) {
    __m128i chain = LoadBlock(feedback.data());
    for (std::size_t offset = 0; offset < source.size(); offset += BlockSize) {
        __m128i state = LoadBlock(&source[offset]) ^ LoadBlock(keys.front()) ^ chain;
        for (std::size_t i = 1; i + 1 < keys.size(); ++i) state = _mm_aesenc_si128(state, LoadBlock(keys[i]));
        // With the old feedback folded into the key, the last round gives the new one without a further step.
        const __m128i next = _mm_aesenclast_si128(state, LoadBlock(keys.back()) ^ chain);
        StoreBlock(&target[offset], next ^ chain);
        chain = next;
    }
    StoreBlock(feedback.data(), chain);
}

/// Deciphers as many runs of `Lanes` blocks as there are and returns their size. The feedback depends only on the
/// input, so the blocks of a run go through the rounds side by side.
template <std::size_t Lanes>
[[gnu::target("aes")]] std::size_t DecodeWithInstructions(std::span<const TRoundKey> keys, TBytes source,
                                                          TMutableBytes target, TMutableBytes feedback) {
    __m128i chain = LoadBlock(feedback.data());
    std::size_t offset = 0;
    while (source.size() - offset >= Lanes * BlockSize) {
        __m128i states[Lanes];
#pragma GCC unroll 8
        for (std::size_t lane = 0; lane < Lanes; ++lane) {
            states[lane] = LoadBlock(&source[offset + lane * BlockSize]) ^ LoadBlock(keys.front());
        }
        for (std::size_t i = 1; i + 1 < keys.size(); ++i) {
#pragma GCC unroll 8
            for (__m128i& state : states) state = _mm_aesdec_si128(state, LoadBlock(keys[i]));
        }
#pragma GCC unroll 8
        for (const __m128i& state : states) {
            const __m128i plain = _mm_aesdeclast_si128(state, LoadBlock(keys.back())) ^ chain;
            chain ^= LoadBlock(&source[offset]);
            StoreBlock(&target[offset], plain);
            offset += BlockSize;
        }
    }
    StoreBlock(feedback.data(), chain);
    return offset;
}

}  // namespace

TCipher_Rijndael::TCipher_Rijndael() : TKeyedCipher(Info), FUseInstructions(__builtin_cpu_supports("aes")) {}

void TCipher_Rijndael::ExpandKey(TBytes key) {
    const int keyWords = key.size() <= 16 ? 4 : key.size() <= 24 ? 6 : 8;
    const int rounds = FSchedule.Rounds = keyWords + 6;
    TKeyWords<8> words(key);
    std::uint8_t roundConstant = 1;
    for (int i = 0; i < 4 * (rounds + 1); ++i) {
        if (i > 0 && i % keyWords == 0) {
            AdvanceKey(std::span(words).first(keyWords), roundConstant);
            roundConstant = Field.Multiply(roundConstant, 2);
        }
        FSchedule.Encode[i / 4][i % 4] = words[i % keyWords];
    }
    std::ranges::reverse_copy(FSchedule.EncodeKeys(), FSchedule.Decode.begin());
    for (int round = 1; round < rounds; ++round) FSchedule.Decode[round] = Backward.Mix(FSchedule.Decode[round]);
}

void TCipher_Rijndael::EncodeBlock(TMutableBytes block) const {
    Forward.Transform(block, FSchedule.EncodeKeys(),
                      [](const TRoundKey& state, int word, int i) { return ByteOf(state[(word + i) % 4], i); });
}

void TCipher_Rijndael::DecodeBlock(TMutableBytes block) const {
    Backward.Transform(block, FSchedule.DecodeKeys(),
                       [](const TRoundKey& state, int word, int i) { return ByteOf(state[(word + 4 - i) % 4], i); });
}

void TCipher_Rijndael::EncodeCTSBlocks(TBytes source, TMutableBytes target, TMutableBytes feedback) const {
    if (FUseInstructions) {
        EncodeWithInstructions(FSchedule.EncodeKeys(), source, target, feedback);
    } else {
        TCipher::EncodeCTSBlocks(source, target, feedback);
    }
}

void TCipher_Rijndael::DecodeCTSBlocks(TBytes source, TMutableBytes target, TMutableBytes feedback) const {
    if (FUseInstructions) {
        const std::size_t done = DecodeWithInstructions<8>(FSchedule.DecodeKeys(), source, target, feedback);
        DecodeWithInstructions<1>(FSchedule.DecodeKeys(), source.subspan(done), target.subspan(done), feedback);
    } else {
        TCipher::DecodeCTSBlocks(source, target, feedback);
    }
}

}  // namespace kes
