#pragma once

#include <string_view>

namespace kes {

/// The engine's version as the components show it.
inline constexpr std::string_view CurrentVersion = "6.05 ";

}  // namespace kes
