#pragma once

#include <string>
#include <string_view>

#include "tests/fuzz/targets/fuzz_target.hpp"

namespace test {

// These make the tables that the grammar speaks of: t, with a column of every type, and u; and m in memory.
extern const char* const SampleTablesSQL;
extern const char* const MemoryTableSQL;

/// Replaces each "{rule}" of the pattern by a random text of that kind, such as {statement}, {condition}, {value} or
/// {word}. Most of what comes out parses, which hardly any blind change of a statement does.
std::string ExpandSQL(std::string_view pattern, TMutator& mutator);

}  // namespace test
