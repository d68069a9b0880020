#include "engine/sql/operators/sort_prefix.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

#include "engine/foundation/values/memory_form.hpp"
#include "platform/base/collation.hpp"
#include "platform/system/huge_pages.hpp"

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

/// Sorts entries that are already in order in the digits below `shift`, and leaves them in `entries` or in `spare`,
/// whichever it answers. Only the digits in which the prefixes differ need a pass: those of `differences`.
std::span<TKESSortEntry> SortFromDigit(std::span<TKESSortEntry> entries, TKESSortEntries& spare, int shift,
                                       std::uint64_t differences) {
    std::span<TKESSortEntry> source = entries;
    for (; shift < 64; shift += DigitBits) {
        if ((differences >> shift) % DigitCount == 0) continue;
        if (spare.empty()) {
            platform::ReserveToFill(spare, entries.size());
            spare.resize(entries.size());
        }
        const std::span<TKESSortEntry> target = source.data() == entries.data() ? std::span(spare) : entries;
        DistributeByDigit(source, target, shift);
        source = target;
    }
    return source;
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
    std::uint64_t differences = 0;
    for (const TKESSortEntry& entry : entries) differences |= entry.Prefix ^ entries.front().Prefix;
    TKESSortEntries spare;
    const std::span<TKESSortEntry> sorted = SortFromDigit(entries, spare, 0, differences);
    if (sorted.data() != entries.data()) std::copy(sorted.begin(), sorted.end(), entries.begin());
}

TKESPrefixSorter::TKESPrefixSorter() : FPlaces(DigitCount), FRowPlaces(DigitCount) {}

void TKESPrefixSorter::Clear() {
    FCount = 0;
    FRowsSize = 0;
    FLowestPrefix = std::numeric_limits<std::uint64_t>::max();
    FHighestPrefix = 0;
    FDifferences = 0;
    std::ranges::fill(FPlaces, 0);
    std::ranges::fill(FRowPlaces, 0);
}

void TKESPrefixSorter::Learn(std::uint64_t prefix, std::size_t rowSize) {
    if (FCount++ == 0) FFirstPrefix = prefix;
    FRowsSize += rowSize;
    FLowestPrefix = std::min(FLowestPrefix, prefix);
    FHighestPrefix = std::max(FHighestPrefix, prefix);
    FDifferences |= prefix ^ FFirstPrefix;
    ++FPlaces[prefix % DigitCount];
    FRowPlaces[prefix % DigitCount] += rowSize;
}

bool TKESPrefixSorter::Begin(TKESSortEntries& entries) {
    // A small sort is quicker without the places.
    if (FCount < 2 * DigitCount || FDifferences % DigitCount == 0) return false;
    LEntries = &entries;
    platform::ReserveToFill(entries, FCount);
    entries.resize(FCount);
    // Prefixes that lie closer together than the digit's values are ordered by it, beginning with that of the lowest.
    const std::size_t firstDigit = IsOrderFinal() ? FLowestPrefix % DigitCount : 0;
    std::rotate(FPlaces.begin(), FPlaces.begin() + firstDigit, FPlaces.end());
    std::rotate(FRowPlaces.begin(), FRowPlaces.begin() + firstDigit, FRowPlaces.end());
    std::exclusive_scan(FPlaces.begin(), FPlaces.end(), FPlaces.begin(), std::size_t{0});
    std::exclusive_scan(FRowPlaces.begin(), FRowPlaces.end(), FRowPlaces.begin(), std::uint64_t{0});
    std::rotate(FPlaces.begin(), FPlaces.end() - firstDigit, FPlaces.end());
    std::rotate(FRowPlaces.begin(), FRowPlaces.end() - firstDigit, FRowPlaces.end());
    return true;
}

bool TKESPrefixSorter::IsOrderFinal() const {
    return FHighestPrefix - FLowestPrefix < DigitCount;
}

void TKESPrefixSorter::Place(const TKESSortEntry& entry) {
    (*LEntries)[FPlaces[entry.Prefix % DigitCount]++] = entry;
}

std::uint64_t TKESPrefixSorter::PlaceRow(std::uint64_t prefix, std::size_t rowSize) {
    const std::uint64_t place = FRowPlaces[prefix % DigitCount];
    FRowPlaces[prefix % DigitCount] += rowSize;
    Place({prefix, place});
    return place;
}

void TKESPrefixSorter::End() {
    if (IsOrderFinal()) return;
    TKESSortEntries spare;
    if (SortFromDigit(*LEntries, spare, DigitBits, FDifferences).data() == spare.data()) LEntries->swap(spare);
}

}  // namespace kes
