#pragma once

#include "engine/foundation/values/field_types.hpp"

namespace kes {

/// The characters that a text is given where nothing tells its size.
inline constexpr int DefaultTextSize = 4096;

/// How many characters a value of that type and declared size can take as text. Raises 30466 for aftUnknown.
int GetSizeAsText(TKESAdvancedFieldType type, int size);

}  // namespace kes
