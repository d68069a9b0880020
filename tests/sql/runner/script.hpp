#pragma once

#include <filesystem>
#include <string>
#include <vector>

// A script is a list of records with blank lines between them; "#" begins a comment line.
//
//     statement ok                    statement error [CODE]          query TYPES [SORT [LABEL]]
//     SQL                             SQL                             SQL
//                                     [----                           ----
//                                     parts of the message]           one value a line
//
// TYPES has a letter for each column: I prints an integer, R three decimals, T text. SORT is nosort, rowsort or
// valuesort. "N values hashing to MD5" may stand for the values. "skipif NAME" before a record changes nothing, and
// "onlyif NAME" drops the record. "hash-threshold N" is ignored, and "halt" ends the script.

namespace test {

struct TScriptRecord {
    int LineNo = 0;
    /// The words of the first line.
    std::vector<std::string> Header;
    std::string SQL;
    std::vector<std::string> Expected;
};

/// The records to run, whether well formed or not.
std::vector<TScriptRecord> ReadScript(const std::filesystem::path& fileName);

}  // namespace test
