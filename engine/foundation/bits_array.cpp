#include "engine/foundation/bits_array.hpp"

#include <algorithm>
#include <bit>
#include <limits>
#include <span>

#include "engine/foundation/exception.hpp"
#include "engine/foundation/stream.hpp"

// The stream form:
//
//     offset  size
//     0       4                size in bits
//     4       4                number of set bits
//     8       (size + 7) / 8   the bits, from the least significant one of the first byte

namespace kes {

namespace {

constexpr int WordBits = 64;

std::size_t LowestBit(std::size_t n) {
    return n & (~n + 1);
}

/// The bits of a word up to and including `bit`.
std::uint64_t MaskThrough(std::int64_t bit) {
    return ~std::uint64_t{0} >> (WordBits - 1 - bit);
}

void CheckBitNo(std::int64_t bitNo, std::int64_t count, int errorCode) {
    if (bitNo < 0 || bitNo >= count) {
        throw EKESException(errorCode, "Invalid bit no = %d, number of bits = %d", bitNo, count);
    }
}

}  // namespace

void TKESBitsArray::SetSize(std::int64_t size) {
    // The word in which the array is to end is cut first, while the counts still cover it.
    if (size < FBitCount && size % WordBits != 0) {
        SetWord(size / WordBits, FWords[size / WordBits] & MaskThrough((size - 1) % WordBits));
    }
    const auto wordCount = static_cast<std::size_t>((size + WordBits - 1) / WordBits);
    const std::size_t oldWordCount = FWords.size();
    FCounts.resize(wordCount);
    FWords.resize(wordCount);
    for (std::size_t i = oldWordCount; i < wordCount; ++i) {
        FCounts[i] = CountInWordsBefore(i) - CountInWordsBefore(i + 1 - LowestBit(i + 1));
    }
    if (wordCount < oldWordCount) FNonZeroBitCount = CountInWordsBefore(wordCount);
    FBitCount = size;
}

bool TKESBitsArray::GetBit(std::int64_t bitNo) const {
    CheckBitNo(bitNo, FBitCount, 10394);
    return (FWords[bitNo / WordBits] >> (bitNo % WordBits) & 1) != 0;
}

void TKESBitsArray::SetBit(std::int64_t bitNo, bool value) {
    CheckBitNo(bitNo, FBitCount, 10395);
    const std::uint64_t word = FWords[bitNo / WordBits];
    const std::uint64_t mask = std::uint64_t{1} << (bitNo % WordBits);
    SetWord(bitNo / WordBits, value ? word | mask : word & ~mask);
}

void TKESBitsArray::SetAllBits() {
    std::fill(FWords.begin(), FWords.end(), ~std::uint64_t{0});
    Recount();
}

std::optional<std::int64_t> TKESBitsArray::FindBit(bool value) const {
    if (FNonZeroBitCount == (value ? 0 : FBitCount)) return std::nullopt;
    return Select(value, 0);
}

std::optional<std::int64_t> TKESBitsArray::FindNext(std::int64_t bitNo) const {
    if (bitNo >= FBitCount - 1) return std::nullopt;
    const std::int64_t from = std::max<std::int64_t>(bitNo + 1, 0);
    if (const std::uint64_t rest = FWords[from / WordBits] >> (from % WordBits)) return from + std::countr_zero(rest);

    const std::int64_t passed = CountInWordsBefore(from / WordBits + 1);
    if (passed == FNonZeroBitCount) return std::nullopt;
    return Select(true, passed);
}

std::optional<std::int64_t> TKESBitsArray::FindPrior(std::int64_t bitNo) const {
    const std::int64_t from = std::min(bitNo, FBitCount) - 1;
    if (from < 0) return std::nullopt;
    if (const std::uint64_t rest = FWords[from / WordBits] << (WordBits - 1 - from % WordBits)) {
        return from - std::countl_zero(rest);
    }

    const std::int64_t before = CountInWordsBefore(from / WordBits);
    if (before == 0) return std::nullopt;
    return Select(true, before - 1);
}

std::int64_t TKESBitsArray::GetBitNoByBitPosition(std::int64_t bitPosition) const {
    CheckBitNo(bitPosition, FNonZeroBitCount, 10428);
    return FNonZeroBitCount == FBitCount ? bitPosition : Select(true, bitPosition);
}

std::int64_t TKESBitsArray::GetBitPositionByBitNo(std::int64_t bitNo) const {
    CheckBitNo(bitNo, FBitCount, 10429);
    if (FNonZeroBitCount == FBitCount) return bitNo;
    const std::size_t wordNo = bitNo / WordBits;
    return CountInWordsBefore(wordNo) + std::popcount(FWords[wordNo] & MaskThrough(bitNo % WordBits)) - 1;
}

void TKESBitsArray::LoadFromStream(platform::TStream& stream) {
    const std::int64_t size =
        ReadValueInRange<std::int32_t>(stream, 10401, 0, std::numeric_limits<std::int32_t>::max());
    // The searches rely on the count, so it is taken from the bits and not from the stream.
    ReadValueFromStream<std::int32_t>(stream, 10426);
    CheckStreamHolds(stream, (size + 7) / 8, 10402);

    TKESBitsArray loaded;
    loaded.SetSize(size);
    ReadBufferFromStream(std::as_writable_bytes(std::span(loaded.FWords)).first((size + 7) / 8), stream, 10402);
    loaded.Recount();
    *this = std::move(loaded);
}

void TKESBitsArray::SaveToStream(platform::TStream& stream) const {
    WriteValueToStream<std::int32_t>(static_cast<std::int32_t>(FBitCount), stream, 10398);
    WriteValueToStream<std::int32_t>(static_cast<std::int32_t>(FNonZeroBitCount), stream, 10427);
    WriteBufferToStream(std::as_bytes(std::span(FWords)).first((FBitCount + 7) / 8), stream, 10400);
}

void TKESBitsArray::SetWord(std::size_t wordNo, std::uint64_t word) {
    const int difference = std::popcount(word) - std::popcount(FWords[wordNo]);
    FWords[wordNo] = word;
    FNonZeroBitCount += difference;
    for (std::size_t n = wordNo + 1; n <= FCounts.size(); n += LowestBit(n)) FCounts[n - 1] += difference;
}

std::int64_t TKESBitsArray::CountInWordsBefore(std::size_t wordNo) const {
    std::int64_t count = 0;
    for (std::size_t n = wordNo; n > 0; n -= LowestBit(n)) count += FCounts[n - 1];
    return count;
}

/// The bit that equals `value` and has `position` such bits before it. There is one.
std::int64_t TKESBitsArray::Select(bool value, std::int64_t position) const {
    std::size_t wordNo = 0;
    for (std::size_t step = std::bit_floor(FCounts.size()); step > 0; step /= 2) {
        if (wordNo + step > FCounts.size()) continue;
        const std::int64_t setBits = FCounts[wordNo + step - 1];
        const std::int64_t count = value ? setBits : static_cast<std::int64_t>(step) * WordBits - setBits;
        if (count > position) continue;
        position -= count;
        wordNo += step;
    }
    std::uint64_t word = value ? FWords[wordNo] : ~FWords[wordNo];
    for (; position > 0; --position) word &= word - 1;
    return static_cast<std::int64_t>(wordNo) * WordBits + std::countr_zero(word);
}

/// Restores the invariants after the words have been overwritten.
void TKESBitsArray::Recount() {
    if (FBitCount > 0) FWords.back() &= MaskThrough((FBitCount - 1) % WordBits);
    std::fill(FCounts.begin(), FCounts.end(), 0);
    for (std::size_t n = 1; n <= FCounts.size(); ++n) {
        FCounts[n - 1] += std::popcount(FWords[n - 1]);
        if (n + LowestBit(n) <= FCounts.size()) FCounts[n + LowestBit(n) - 1] += FCounts[n - 1];
    }
    FNonZeroBitCount = CountInWordsBefore(FWords.size());
}

}  // namespace kes
