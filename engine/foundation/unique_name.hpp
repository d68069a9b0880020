#pragma once

#include <string>
#include <string_view>

#include "platform/system/random.hpp"

namespace kes {

/// `prefix` followed by a new GUID in its 38-character form: a name for a temporary object.
inline std::string MakeUniqueName(std::string_view prefix) {
    return std::string(prefix) + platform::NewGuidText();
}

}  // namespace kes
