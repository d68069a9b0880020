#pragma once

#include "engine/foundation/values/field_types.hpp"
#include "engine/foundation/values/value_buffer.hpp"
#include "platform/base/bytes.hpp"

namespace kes {

/// Converts a value in memory form to another type; a large object is given as its content. A text comes back with its
/// terminator, and may be empty: that is what an absent date and the time 0 become.
///
/// Numbers are cut to a narrower integer without a range check, and stand for day numbers and milliseconds among
/// dates and times. Text is read with "." as the decimal separator, but written, like currency and dates, in the
/// formats of platform::FormatSettings.
///
/// Raises 30052 for a pair of types without a conversion and 30051 for a value that does not convert.
TKESValueBuffer ConvertValueBuffer(platform::TBytes source, TKESBaseFieldType sourceType, TKESBaseFieldType destType);

}  // namespace kes
