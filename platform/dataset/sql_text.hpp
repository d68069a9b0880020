#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dataset/definitions.hpp"

// What can be told from an SQL text without parsing it. Strings, quoted names and comments are stepped over.

namespace platform {

/// The name of each parameter marker, in their order: `:name`, `:"name"`, `:'name'`, `:[name]`, and `?`, whose name is
/// empty.
std::vector<std::string> GetMarkersFromSQL(std::string_view sql);
/// The first name after the outermost FROM, or empty.
std::string GetTableNameFromSQL(std::string_view sql);
/// The fields after the outermost ORDER BY, as an index without a name.
std::optional<TIndexDef> GetOrderFromSQL(std::string_view sql);

}  // namespace platform
