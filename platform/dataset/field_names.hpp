#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// The names of a list such as "Name; Inc", trimmed. A comma separates as a semicolon does. An empty entry stays an
/// empty name, but a separator at the end adds none.
std::vector<std::string> SplitFieldNameList(std::string_view list);

}  // namespace platform
