#pragma once

#include <string_view>
#include <vector>

#include "engine/components/sql_params.hpp"
#include "engine/sql/lexer/token.hpp"

namespace kes {

/// Splits a script into commands at ";", and those into tokens; commands without a token are left out. Without
/// `params`, ":" and "?" begin ordinary words.
///
/// Raises 30059 and 30060 for unbalanced parentheses, 30061 for an unterminated string, 30062 for a letter in a number,
/// 30358 for a named parameter that is not in the list and EListError for one "?" too many.
std::vector<TSQLCommand> ScanScript(std::string_view script, const TKESSQLParams* params);

}  // namespace kes
