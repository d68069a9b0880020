#pragma once

#include <string>
#include <string_view>

#include "engine/foundation/values/variant.hpp"

namespace kes {

/// Reads one operand as text, row after row, in buffers that it keeps. NULL reads as the empty text. What it returns
/// lasts until its next use and no longer than the value.
class TKESTextReader {
public:
    /// The value itself when it is a text, else its ANSI text.
    const TKESVariant& Text(const TKESVariant& value);
    /// For a value that is no wide text.
    platform::TAnsiView Ansi(const TKESVariant& value) { return platform::TerminatedAnsiOf(Text(value).Data()); }
    std::u16string_view Wide(const TKESVariant& value);

private:
    TKESVariant FConverted;
    std::u16string FWide;
};

/// Makes `result` the part of `text` that has up to `count` characters from number `first` on, counted from 0, or NULL
/// when that is empty. Both may be the same value.
void AssignSubstring(TKESVariant& result, const TKESVariant& text, int first, int count);

}  // namespace kes
