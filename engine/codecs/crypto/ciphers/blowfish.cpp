#include "engine/codecs/crypto/ciphers/blowfish.hpp"

#include <algorithm>
#include <vector>

namespace kes {

using platform::TMutableBytes;

namespace {

constexpr TCipherInfo Info = {"TCipher_Blowfish", 8, 56,
                              "3f45273d1349c4617f8a5bc8d7b7f2aa33261ffc19470963806d0529a3cbc8ab"};
constexpr int Rounds = 16;
constexpr int SubkeyCount = Rounds + 2;

/// A fixed-point number in base 2^32: the whole part, the words of a schedule, and two that absorb the rounding. The
/// digits are wide and signed so that a sum can leave its carries for the end.
using TFixedPoint = std::array<std::int64_t, 1 + std::tuple_size_v<TBlowfishSchedule> + 2>;

/// Adds factor * arctan(1 / x) by its series.
void AddArcTangent(TFixedPoint& sum, int factor, std::uint32_t x) {
    std::vector<std::uint64_t> power(sum.size());
    power[0] = std::abs(factor) * x;
    int sign = factor < 0 ? -1 : 1;
    for (std::size_t first = 0, divisor = 1; first < power.size(); divisor += 2, sign = -sign) {
        std::uint64_t powerRest = 0;
        std::uint64_t termRest = 0;
        for (std::size_t i = first; i < power.size(); ++i) {
            powerRest = powerRest << 32 | power[i];
            power[i] = powerRest / (x * x);
            powerRest %= x * x;
            termRest = termRest << 32 | power[i];
            sum[i] += sign * static_cast<std::int64_t>(termRest / divisor);
            termRest %= divisor;
        }
        if (power[first] == 0) ++first;
    }
}

/// The fraction of pi, from Machin's formula. It is too long to work out while compiling.
TBlowfishSchedule ComputePiFraction() {
    TFixedPoint pi{};
    AddArcTangent(pi, 16, 5);
    AddArcTangent(pi, -4, 239);
    for (std::size_t i = pi.size() - 1; i > 0; --i) pi[i - 1] += pi[i] >> 32;
    TBlowfishSchedule words;
    std::copy_n(pi.begin() + 1, words.size(), words.begin());
    return words;
}

struct THalves {
    std::uint32_t Left = 0;
    std::uint32_t Right = 0;
};

/// Deciphering is enciphering with the subkeys taken backwards.
template <class TSubkeyIterator>
THalves RunRounds(THalves block, const TBlowfishSchedule& schedule, TSubkeyIterator subkeys) {
    for (int round = 0; round < Rounds; ++round) {
        const std::uint32_t x = block.Left ^ subkeys[round];
        const auto box = [&](int boxNo) { return schedule[SubkeyCount + 256 * boxNo + ByteOf(x, 3 - boxNo)]; };
        block = {block.Right ^ (((box(0) + box(1)) ^ box(2)) + box(3)), x};
    }
    return {block.Right ^ subkeys[Rounds + 1], block.Left ^ subkeys[Rounds]};
}

template <class TSubkeyIterator>
void Transform(TMutableBytes block, const TBlowfishSchedule& schedule, TSubkeyIterator subkeys) {
    const auto load = [&](std::size_t offset) { return SwapBytes32(platform::Load<std::uint32_t>(block, offset)); };
    const THalves result = RunRounds({load(0), load(4)}, schedule, subkeys);
    platform::Store<std::uint32_t>(block, 0, SwapBytes32(result.Left));
    platform::Store<std::uint32_t>(block, 4, SwapBytes32(result.Right));
}

}  // namespace

TCipher_Blowfish::TCipher_Blowfish() : TKeyedCipher(Info) {}

void TCipher_Blowfish::ExpandKey(platform::TBytes key) {
    static const TBlowfishSchedule piFraction = ComputePiFraction();
    FSchedule = piFraction;
    for (std::size_t i = 0; i < 4 * SubkeyCount && !key.empty(); ++i) {
        FSchedule[i / 4] ^= std::to_integer<std::uint32_t>(key[i % key.size()]) << (8 * (3 - i % 4));
    }
    THalves block;
    for (std::size_t i = 0; i < FSchedule.size(); i += 2) {
        block = RunRounds(block, FSchedule, FSchedule.begin());
        FSchedule[i] = block.Left;
        FSchedule[i + 1] = block.Right;
    }
}

void TCipher_Blowfish::EncodeBlock(TMutableBytes block) const {
    Transform(block, FSchedule, FSchedule.begin());
}

void TCipher_Blowfish::DecodeBlock(TMutableBytes block) const {
    Transform(block, FSchedule, std::make_reverse_iterator(FSchedule.begin() + SubkeyCount));
}

}  // namespace kes
