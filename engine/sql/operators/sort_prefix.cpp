#include "engine/sql/operators/sort_prefix.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numeric>
#include <utility>
#include <vector>

#include "engine/foundation/values/memory_form.hpp"
#include "platform/base/collation.hpp"

namespace kes {
namespace {

using platform::Load;

constexpr std::uint64_t SignBit = std::uint64_t{1} << 63;

/// Few enough bits that the places where a pass writes stay in the processor's cache.
constexpr int DigitBits = 10;
constexpr std::uint64_t DigitCount = 1 << DigitBits;

std::uint64_t PrefixOfInteger(std::int64_t value) {
    return static_cast<std::uint64_t>(value) ^ SignBit;
}

std::uint64_t PrefixOfFloat(double value) {
    if (std::isnan(value)) return std::numeric_limits<std::uint64_t>::max();
    const auto bits = std::bit_cast<std::uint64_t>(value == 0 ? 0.0 : value);
    return (bits & SignBit) != 0 ? ~bits : bits | SignBit;
}

/// One pass of a radix sort.
void DistributeByDigit(std::span<const TKESSortEntry> source, std::span<TKESSortEntry> target, int shift) {
    const auto digitOf = [shift](const TKESSortEntry& entry) { return (entry.Prefix >> shift) % DigitCount; };
    std::vector<std::size_t> places(DigitCount);
    for (const TKESSortEntry& entry : source) ++places[digitOf(entry)];
    std::exclusive_scan(places.begin(), places.end(), places.begin(), std::size_t{0});
    for (const TKESSortEntry& entry : source) target[places[digitOf(entry)]++] = entry;
}

}  // namespace

std::uint64_t SortPrefix(TKESBaseFieldType type, platform::TBytes value) {
    if (IsIntegerFieldType(type)) return PrefixOfInteger(LoadInteger(type, value));
    if (IsFloatFieldType(type)) return PrefixOfFloat(static_cast<double>(LoadFloat(type, value)));
    if (IsDateTimeFieldType(type)) return PrefixOfInteger(Load<std::int32_t>(value));
    if (IsAnsiStringFieldType(type)) return platform::CollationPrefix(platform::TerminatedAnsiOf(value));
    return 0;
}

bool IsSortPrefixExact(TKESBaseFieldType type) {
    if (type == bftSignedInt64 || type == bftExtended) return false;
    return IsNumericFieldType(type) || type == bftDate || type == bftTime;
}

void SortByPrefix(std::span<TKESSortEntry> entries) {
    if (entries.size() < 2 * DigitCount) return std::sort(entries.begin(), entries.end());

    // Only the digits in which the prefixes differ need a pass.
    std::uint64_t differences = 0;
    for (const TKESSortEntry& entry : entries) differences |= entry.Prefix ^ entries.front().Prefix;
    TKESSortEntries spare(entries.size());
    std::span<TKESSortEntry> source = entries;
    std::span<TKESSortEntry> target = spare;
    for (int shift = 0; shift < 64; shift += DigitBits) {
        if ((differences >> shift) % DigitCount == 0) continue;
        DistributeByDigit(source, target, shift);
        std::swap(source, target);
    }
    if (source.data() != entries.data()) std::copy(source.begin(), source.end(), entries.begin());
}

}  // namespace kes
