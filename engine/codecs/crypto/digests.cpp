#include "engine/codecs/crypto/digests.hpp"

#include <algorithm>
#include <bit>

#include "engine/codecs/crypto/coding_routines.hpp"

namespace kes {

using platform::TBytes;

namespace {

constexpr int StepsPerRound = 16;
using TStepTable = std::array<std::uint8_t, StepsPerRound>;

/// The four working words A, B, C and D.
using TLine = std::array<std::uint32_t, 4>;

std::uint32_t WordOf(TBytes block, std::size_t wordNo) {
    return platform::Load<std::uint32_t>(block, 4 * wordNo);
}

/// One step: A takes in `addend` and is rotated, and the words move on by one place.
void Step(TLine& line, std::uint32_t addend, int shift) {
    line = {line[3], std::rotl(line[0] + addend, shift), line[1], line[2]};
}

std::uint32_t MD4Function(int round, const TLine& line) {
    const auto [a, b, c, d] = line;
    switch (round) {
        case 0: return (b & c) | (~b & d);
        case 1: return ((b & c) | (b & d) | (c & d)) + 0x5A827999;
        default: return (b ^ c ^ d) + 0x6ED9EBA1;
    }
}

std::uint32_t RipeMDFunction(int functionNo, const TLine& line) {
    const auto [a, b, c, d] = line;
    switch (functionNo) {
        case 0: return b ^ c ^ d;
        case 1: return (b & c) | (~b & d);
        case 2: return (b | ~c) ^ d;
        default: return (b & d) | (c & ~d);
    }
}

/// One of the four rounds of RIPEMD on both of its lines.
void RipeMDRound(int round, TBytes block, TLine& left, TLine& right) {
    // Each round reads the words in the order of the round before, sent through this permutation.
    static constexpr TStepTable rho = {7, 4, 13, 1, 10, 6, 15, 3, 12, 0, 9, 5, 2, 14, 11, 8};
    static constexpr TStepTable shiftOfWord[] = {{11, 14, 15, 12, 5, 8, 7, 9, 11, 13, 14, 15, 6, 7, 9, 8},
                                                 {12, 13, 11, 15, 6, 9, 9, 7, 12, 15, 11, 13, 7, 8, 7, 7},
                                                 {13, 15, 14, 11, 7, 7, 6, 8, 13, 14, 13, 12, 5, 5, 6, 9},
                                                 {14, 11, 12, 14, 8, 6, 5, 5, 15, 12, 15, 14, 9, 9, 8, 6}};
    static constexpr std::uint32_t leftConstants[] = {0, 0x5A827999, 0x6ED9EBA1, 0x8F1BBCDC};
    static constexpr std::uint32_t rightConstants[] = {0x50A28BE6, 0x5C4DD124, 0x6D703EF3, 0};

    const auto step = [&](TLine& line, std::size_t wordNo, int functionNo, std::uint32_t constant) {
        for (int i = 0; i < round; ++i) wordNo = rho[wordNo];
        Step(line, RipeMDFunction(functionNo, line) + WordOf(block, wordNo) + constant, shiftOfWord[round][wordNo]);
    };
    for (int i = 0; i < StepsPerRound; ++i) {
        step(left, i, round, leftConstants[round]);
        step(right, (9 * i + 5) % StepsPerRound, 3 - round, rightConstants[round]);
    }
}

}  // namespace

THash_MD4::~THash_MD4() {
    WipeBytes(std::as_writable_bytes(std::span(FDigest)));
    WipeBytes(FBuffer);
}

void THash_MD4::Init() {
    FDigest = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0x76543210, 0xFEDCBA98, 0x89ABCDEF, 0x01234567};
    FCount = 0;
    FBuffer = {};
}

void THash_MD4::Calc(TBytes data) {
    while (!data.empty()) {
        const std::size_t filled = FCount % BlockSize;
        const std::size_t count = std::min(data.size(), BlockSize - filled);
        if (count == BlockSize) {
            CompressBlock(data.first<BlockSize>());
        } else {
            std::copy_n(data.begin(), count, FBuffer.begin() + filled);
            if (filled + count == BlockSize) CompressBlock(FBuffer);
        }
        FCount += count;
        data = data.subspan(count);
    }
}

void THash_MD4::Done() {
    constexpr std::size_t lengthOffset = BlockSize - 8;
    const std::size_t filled = FCount % BlockSize;
    std::fill(FBuffer.begin() + filled, FBuffer.end(), std::byte{0});
    FBuffer[filled] = std::byte{0x80};
    if (filled >= lengthOffset) {
        CompressBlock(FBuffer);
        FBuffer = {};
    }
    platform::Store<std::uint32_t>(FBuffer, lengthOffset, FCount * 8);
    CompressBlock(FBuffer);
    FBuffer = {};
}

void THash_MD4::CompressBlock(TBlock block) {
    static constexpr TStepTable wordOrder[] = {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
                                               {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15},
                                               {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15}};
    static constexpr int shifts[][4] = {{3, 7, 11, 19}, {3, 5, 9, 13}, {3, 9, 11, 15}};

    TLine line = {FDigest[0], FDigest[1], FDigest[2], FDigest[3]};
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < StepsPerRound; ++i) {
            Step(line, MD4Function(round, line) + WordOf(block, wordOrder[round][i]), shifts[round][i % 4]);
        }
    }
    for (int i = 0; i < 4; ++i) FDigest[i] += line[i];
}

void THash_RipeMD128::CompressBlock(TBlock block) {
    const TLine start = {FDigest[0], FDigest[1], FDigest[2], FDigest[3]};
    TLine left = start;
    TLine right = start;
    for (int round = 0; round < 4; ++round) RipeMDRound(round, block, left, right);
    for (int i = 0; i < 4; ++i) FDigest[i] = start[(i + 1) % 4] + left[(i + 2) % 4] + right[(i + 3) % 4];
}

void THash_RipeMD256::CompressBlock(TBlock block) {
    TLine left = {FDigest[0], FDigest[1], FDigest[2], FDigest[3]};
    TLine right = {FDigest[4], FDigest[5], FDigest[6], FDigest[7]};
    for (int round = 0; round < 4; ++round) {
        RipeMDRound(round, block, left, right);
        std::swap(left[round], right[round]);
    }
    for (int i = 0; i < 4; ++i) {
        FDigest[i] += left[i];
        FDigest[4 + i] += right[i];
    }
}

}  // namespace kes
