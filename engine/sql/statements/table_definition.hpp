#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/foundation/compression_algorithm.hpp"
#include "engine/foundation/schema/index_defs.hpp"
#include "engine/foundation/values/variant.hpp"
#include "engine/sql/lexer/lexer.hpp"

namespace kes {

/// One column as a statement defines it. What the statement leaves out stays as it is, in a new column or an old one.
struct TSQLFieldDef {
    std::string FieldName;
    bool CreateIfNotExists = false;
    TKESAdvancedFieldType FieldType = aftUnknown;
    std::optional<int> Length;
    std::optional<bool> Required;

    std::optional<std::int64_t> AutoincIncrement;
    std::optional<std::int64_t> AutoincLastValue;
    std::optional<std::int64_t> AutoincMinValue;
    std::optional<std::int64_t> AutoincMaxValue;
    std::optional<bool> AutoincCycled;

    std::optional<int> BlobBlockSize;
    std::optional<TKESCompressionAlgorithm> BlobCompressionAlgorithm;
    std::optional<std::uint8_t> BlobCompressionMode;

    /// A NULL among these takes the default or the bound away.
    std::optional<TKESVariant> DefaultValue;
    std::optional<TKESVariant> MinValue;
    std::optional<TKESVariant> MaxValue;
};

struct TKESIndex {
    std::string IndexName;
    bool Unique = false;
    bool Primary = false;
    std::vector<TKESIndexColumn> IndexFields;
};

/// The columns and indexes of a CREATE TABLE, or those that an ALTER TABLE adds or changes.
struct TKESTableDefinition {
    std::vector<TSQLFieldDef> SQLFieldDefs;
    /// Each has a name: one that the statement does not give is made from the kind and the columns.
    std::vector<TKESIndex> Indexes;
};

/// ( element {, element} ), where an element is a column, PRIMARY KEY, UNIQUE INDEX or INDEX.
TKESTableDefinition ParseTableDefinition(TKESLexer& lexer);

/// [IF NOT EXISTS]; raises the one code without NOT and the other without EXISTS.
bool CheckIfNotExists(TKESLexer& lexer, int notCode, int existsCode);
/// The INDEX after UNIQUE.
void ExpectIndexKeyword(TKESLexer& lexer);
/// Moves past an ASC, DESC, CASE or NOCASE and notes it in `column`; false at any other token.
bool CheckIndexColumnOption(TKESLexer& lexer, TKESIndexColumn& column);

}  // namespace kes
