#include "engine/codecs/crypto/ciphers/des.hpp"

#include <algorithm>
#include <bit>

namespace kes {

using platform::TBytes;
using platform::TMutableBytes;

namespace {

constexpr std::size_t BlockSize = 8;
constexpr TCipherInfo SingleInfo = {"TCipher_1DES", BlockSize, 8,
                                    "919260c5eb5d6cee7a0bc257c43d82714a8e2f8b2cff4588c91f2c0ec833d908"};
constexpr TCipherInfo TripleInfo = {"TCipher_3DES", BlockSize, 24,
                                    "4066250bc6ebdc2c863edc78251756e5056882aed92615705ac875a9cdec19ea"};
constexpr TCipherInfo WideTripleInfo = {"TCipher_3TDES", 3 * BlockSize, 24,
                                        "fa9600531c4d73057cddb6e6fc810da5d2ddcdf88a8204b5e23f67c742a075fe"};

// The tables of the standard, which numbers bits from 1 at the left.

constexpr std::array<std::uint8_t, 64> InitialPermutation = {
    58, 50, 42, 34, 26, 18, 10, 2,  60, 52, 44, 36, 28, 20, 12, 4,  62, 54, 46, 38, 30, 22,
    14, 6,  64, 56, 48, 40, 32, 24, 16, 8,  57, 49, 41, 33, 25, 17, 9,  1,  59, 51, 43, 35,
    27, 19, 11, 3,  61, 53, 45, 37, 29, 21, 13, 5,  63, 55, 47, 39, 31, 23, 15, 7};
constexpr std::uint8_t RoundPermutation[] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                                             2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};
constexpr std::uint8_t PermutedChoice1[] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18, 10, 2,  59, 51, 43,
                                            35, 27, 19, 11, 3,  60, 52, 44, 36, 63, 55, 47, 39, 31, 23, 15, 7,  62, 54,
                                            46, 38, 30, 22, 14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};
constexpr std::uint8_t PermutedChoice2[] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
                                            26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
                                            51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};
constexpr int KeyShifts[] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};
/// Each row of an S-box is written as sixteen hexadecimal digits.
constexpr std::uint64_t SBoxes[8][4] = {
    {0xE4D12FB83A6C5907, 0x0F74E2D1A6CB9538, 0x41E8D62BFC973A50, 0xFC8249175B3EA06D},
    {0xF18E6B34972DC05A, 0x3D47F28EC01A69B5, 0x0E7BA4D158C6932F, 0xD8A13F42B67C05E9},
    {0xA09E63F51DC7B428, 0xD709346A285ECBF1, 0xD6498F30B12C5AE7, 0x1AD069874FE3B52C},
    {0x7DE3069A1285BC4F, 0xD8B56F03472C1AE9, 0xA690CB7DF13E5284, 0x3F06A1D8945BC72E},
    {0x2C417AB6853FD0E9, 0xEB2C47D150FA3986, 0x421BAD78F9C5630E, 0xB8C71E2D6F09A453},
    {0xC1AF92680D34E75B, 0xAF427C9561DE0B38, 0x9EF528C3704A1DB6, 0x432C95FABE17608D},
    {0x4B2EF08D3C975A61, 0xD0B7491AE35C2F86, 0x14BDC37EAF680592, 0x6BD814A7950FE23C},
    {0xD2846FB1A93E50C7, 0x1FD8A374C56B0E92, 0x7B419CE206ADF358, 0x21E74A8DFC90356B}};

/// The bits of a value `width` bits wide that `choice` names, in that order.
constexpr std::uint64_t ChooseBits(std::uint64_t value, int width, std::span<const std::uint8_t> choice) {
    std::uint64_t result = 0;
    for (const int bitNo : choice) result = result << 1 | ((value >> (width - bitNo)) & 1);
    return result;
}

/// A permutation of 64 bits, looked up four bits at a time.
class TBlockPermutation {
public:
    constexpr explicit TBlockPermutation(std::span<const std::uint8_t> choice) {
        for (int digitNo = 0; digitNo < 16; ++digitNo) {
            for (std::uint64_t digit = 0; digit < 16; ++digit) {
                FTables[digitNo][digit] = ChooseBits(digit << (4 * digitNo), 64, choice);
            }
        }
    }

    std::uint64_t operator()(std::uint64_t block) const {
        std::uint64_t result = 0;
        for (int digitNo = 0; digitNo < 16; ++digitNo) result |= FTables[digitNo][(block >> (4 * digitNo)) % 16];
        return result;
    }

private:
    std::uint64_t FTables[16][16]{};
};

constexpr TBlockPermutation PermuteFirst(InitialPermutation);
constexpr TBlockPermutation PermuteLast([] {
    std::array<std::uint8_t, 64> inverse{};
    for (int i = 0; i < 64; ++i) inverse[InitialPermutation[i] - 1] = i + 1;
    return inverse;
}());

/// The S-boxes with the round's permutation already applied to their results.
constexpr auto RoundTables = [] {
    std::array<std::array<std::uint32_t, 64>, 8> tables{};
    for (int box = 0; box < 8; ++box) {
        for (int x = 0; x < 64; ++x) {
            const int row = (x >> 4 & 2) | (x & 1);
            const int column = (x >> 1) % 16;
            const std::uint64_t digit = (SBoxes[box][row] >> (60 - 4 * column)) % 16;
            tables[box][x] = ChooseBits(digit << (28 - 4 * box), 32, RoundPermutation);
        }
    }
    return tables;
}();

/// Makes the subkeys of the key's 8-byte piece `keyNo`, in both orders.
void ExpandPiece(TBytes key, int keyNo, TDESSubkeys& encode, TDESSubkeys& decode) {
    constexpr int halfWidth = 28;
    constexpr std::uint64_t halfMask = (1 << halfWidth) - 1;
    const TKeyWords<6> words(key);
    const std::uint64_t piece = std::uint64_t{SwapBytes32(words[2 * keyNo])} << 32 | SwapBytes32(words[2 * keyNo + 1]);
    std::uint64_t bits = ChooseBits(piece, 64, PermutedChoice1);
    for (std::size_t round = 0; round < encode.size(); ++round) {
        const auto rotate = [shift = KeyShifts[round]](std::uint64_t half) {
            return (half << shift | half >> (halfWidth - shift)) & halfMask;
        };
        bits = rotate(bits >> halfWidth) << halfWidth | rotate(bits & halfMask);
        const std::uint64_t subkey = ChooseBits(bits, 2 * halfWidth, PermutedChoice2);
        for (int box = 0; box < 8; ++box) encode[round][box] = (subkey >> (42 - 6 * box)) % 64;
    }
    std::ranges::reverse_copy(encode, decode.begin());
}

/// One pass of DES over each 8-byte block of `blocks`.
void RunPass(TMutableBytes blocks, const TDESSubkeys& subkeys) {
    for (std::size_t offset = 0; offset < blocks.size(); offset += BlockSize) {
        const std::uint64_t input = PermuteFirst(__builtin_bswap64(platform::Load<std::uint64_t>(blocks, offset)));
        std::uint32_t left = input >> 32;
        std::uint32_t right = input;
        for (const auto& subkey : subkeys) {
            // The expansion gives each box six neighbouring bits, so a rotation finds them.
            for (int box = 0; box < 8; ++box) {
                left ^= RoundTables[box][(std::rotl(right, 5 + 4 * box) ^ subkey[box]) % 64];
            }
            std::swap(left, right);
        }
        platform::Store<std::uint64_t>(blocks, offset,
                                       __builtin_bswap64(PermuteLast(std::uint64_t{right} << 32 | left)));
    }
}

}  // namespace

TCipher_1DES::TCipher_1DES() : TKeyedCipher(SingleInfo) {}

void TCipher_1DES::ExpandKey(TBytes key) {
    ExpandPiece(key, 0, FSchedule.Encode[0], FSchedule.Decode[0]);
}

void TCipher_1DES::EncodeBlock(TMutableBytes block) const {
    RunPass(block, FSchedule.Encode[0]);
}

void TCipher_1DES::DecodeBlock(TMutableBytes block) const {
    RunPass(block, FSchedule.Decode[0]);
}

TCipher_3DES::TCipher_3DES() : TKeyedCipher(TripleInfo) {}

void TCipher_3DES::ExpandKey(TBytes key) {
    ExpandPiece(key, 0, FSchedule.Encode[0], FSchedule.Decode[2]);
    ExpandPiece(key, 1, FSchedule.Decode[1], FSchedule.Encode[1]);
    ExpandPiece(key, 2, FSchedule.Encode[2], FSchedule.Decode[0]);
}

void TCipher_3DES::RunPasses(TMutableBytes block, const std::array<TDESSubkeys, 3>& passes) const {
    for (const TDESSubkeys& subkeys : passes) RunPass(block, subkeys);
}

TCipher_3TDES::TCipher_3TDES() : TCipher_3DES(WideTripleInfo) {}

void TCipher_3TDES::RunPasses(TMutableBytes block, const std::array<TDESSubkeys, 3>& passes) const {
    for (std::size_t pass = 0; pass < passes.size(); ++pass) {
        if (pass > 0) std::ranges::swap_ranges(block.subspan(4, 4), block.subspan(8, 4));
        RunPass(block, passes[pass]);
    }
}

}  // namespace kes
