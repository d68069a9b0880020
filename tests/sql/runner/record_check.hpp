#pragma once

#include <optional>
#include <string>

#include "engine/components/query.hpp"
#include "tests/sql/runner/script.hpp"

namespace test {

/// Runs the record through `query`, which it leaves closed. Says what went wrong, or nothing when the record passes.
std::optional<std::string> CheckRecord(const TScriptRecord& record, kes::TKESQuery& query);

}  // namespace test
