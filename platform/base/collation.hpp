#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/base/text.hpp"

// The Czech order of 8-bit text. It is the order of the indexes in stored databases, so it must never change.
//
// Texts are compared by their primary weights: symbols, then digits, then letters, with č, ch, ř, š and ž as letters
// of their own. When those agree the accents decide, and then lower case comes before upper. No character is ignored.
// Every byte has exactly one primary weight; that of a c depends on whether an h follows it.

namespace platform {

/// Below, at or above zero as `a` comes before, with or after `b`. Zero only for the same bytes or, when
/// `caseInsensitive`, for the same bytes in upper case. A zero byte is a character like any other.
int Collate(TAnsiView a, TAnsiView b, bool caseInsensitive = false);

/// Compares no more than the first `count` primary weights of two texts that end at a zero byte, if not before. An
/// answer other than zero has the sign that Collate gives, with either case option. This is how cut texts are compared:
/// n bytes of a longer text know n - 1 weights.
int ComparePrimaryWeights(TAnsiView a, TAnsiView b, std::size_t count);

/// The first eight primary weights as a number. Texts whose numbers differ collate as their numbers do, which lets a
/// sort settle most comparisons without touching the texts.
std::uint64_t CollationPrefix(TAnsiView text);

}  // namespace platform
