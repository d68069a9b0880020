#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/base/bytes.hpp"
#include "platform/base/stream.hpp"

namespace kes {

/// Bit `bitNo` of a buffer whose bits count from the least significant one of the first byte.
inline bool GetBufferBit(std::size_t bitNo, platform::TBytes buffer) {
    return (buffer[bitNo / 8] >> (bitNo % 8) & std::byte{1}) != std::byte{0};
}

inline void SetBufferBit(bool value, std::size_t bitNo, platform::TMutableBytes buffer) {
    const std::byte mask = std::byte{1} << (bitNo % 8);
    buffer[bitNo / 8] = value ? buffer[bitNo / 8] | mask : buffer[bitNo / 8] & ~mask;
}

/// A growable row of bits that knows how many are set before any of them. Changing a bit, every search and both
/// directions between a bit's number and its position among the set bits take logarithmic time at worst, and so does
/// growing by one bit.
class TKESBitsArray {
public:
    std::int64_t Size() const { return FBitCount; }
    /// New bits are clear.
    void SetSize(std::int64_t size);
    std::int64_t NonZeroBitCount() const { return FNonZeroBitCount; }

    /// Raises 10394 for a bit outside the array.
    bool GetBit(std::int64_t bitNo) const;
    /// Raises 10395 for a bit outside the array.
    void SetBit(std::int64_t bitNo, bool value);
    void SetAllBits();

    /// The lowest bit that equals `value`.
    std::optional<std::int64_t> FindBit(bool value) const;
    /// The nearest set bit above or below `bitNo`, which may lie outside the array: -1 finds the first, Size() the
    /// last.
    std::optional<std::int64_t> FindNext(std::int64_t bitNo) const;
    std::optional<std::int64_t> FindPrior(std::int64_t bitNo) const;

    /// The number of the set bit that has `bitPosition` set bits before it. Raises 10428 when there is none.
    std::int64_t GetBitNoByBitPosition(std::int64_t bitPosition) const;
    /// The count of set bits up to and including `bitNo`, less one. Raises 10429 for a bit outside the array.
    std::int64_t GetBitPositionByBitNo(std::int64_t bitNo) const;

    /// A failure leaves the array as it was.
    void LoadFromStream(platform::TStream& stream);
    void SaveToStream(platform::TStream& stream) const;

private:
    void SetWord(std::size_t wordNo, std::uint64_t word);
    std::int64_t CountInWordsBefore(std::size_t wordNo) const;
    std::int64_t Select(bool value, std::int64_t position) const;
    void Recount();

    /// The bits from FBitCount on are clear.
    std::vector<std::uint64_t> FWords;
    /// A Fenwick tree over the words: entry i counts the set bits of the lowbit(i + 1) words that end with word i.
    std::vector<std::int64_t> FCounts;
    std::int64_t FBitCount = 0;
    std::int64_t FNonZeroBitCount = 0;
};

}  // namespace kes
