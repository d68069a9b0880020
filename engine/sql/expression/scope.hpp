#pragma once

#include <optional>
#include <string>

#include "engine/foundation/values/field_types.hpp"
#include "engine/foundation/values/variant.hpp"

namespace kes {

class TKESCursor;

/// A column reference as it is written.
struct TKESColumnName {
    /// The table's name or alias; may be empty.
    std::string TableName;
    std::string FieldName;
};

/// The type of the values of such a column, among which a memo is a text.
inline TKESBaseFieldType ValueTypeOf(TKESAdvancedFieldType type) {
    const TKESBaseFieldType baseType = AdvancedFieldTypeToBaseFieldType(type);
    if (baseType == bftClob) return bftVarchar;
    return baseType == bftWideClob ? bftWideVarchar : baseType;
}

/// A column that an expression reads. Its owner moves it from row to row and outlives every evaluation.
class TKESColumn {
public:
    virtual ~TKESColumn() = default;

    virtual TKESAdvancedFieldType FieldType() const = 0;
    /// The declared size in characters or bytes; 0 for the types without one.
    virtual int FieldSize() const = 0;

    /// The value in the current row, valid until the row changes. A text ends at its terminator. A large object is
    /// read whole: a memo comes as text, a binary one as a bftBlob of its bytes.
    virtual const TKESVariant& Value() = 0;
    /// Tells without reading a large object.
    virtual bool IsNull() = 0;

    /// The physical field number when the value comes from the record that `cursor` is testing. To an index scan of
    /// that cursor every other column is a constant.
    virtual std::optional<int> FieldNoIn(const TKESCursor&) const { return std::nullopt; }
};

enum class TKESColumnUse : std::uint8_t { Plain, InAggregate };

/// Gives the names in an expression their meaning. It is needed only while the expression is being bound.
class TKESScope {
public:
    virtual ~TKESScope() = default;

    /// Raises the error that fits the place of the expression when there is no such column.
    virtual TKESColumn& Resolve(const TKESColumnName& name, TKESColumnUse use) = 0;
    /// For a subquery of the expression: the column of this query that `name` refers to, or null.
    virtual TKESColumn* FindForSubquery(const TKESColumnName&) { return nullptr; }
};

}  // namespace kes
