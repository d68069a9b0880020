#pragma once

#include "engine/sql/expression/scope.hpp"

namespace kes {

/// A SELECT inside an expression: planned once, then run as often as the expression likes. It keeps no result; what
/// is worth keeping of an uncorrelated one is the expression's to keep.
class TKESSubquery {
public:
    virtual ~TKESSubquery() = default;

    /// Opens the tables and plans the query; comes once, before everything else.
    virtual void Bind(TKESScope& outer) = 0;
    /// Whether it reads a column of the outer query, so that its result depends on the outer row.
    virtual bool IsCorrelated() const = 0;

    virtual int FieldCount() const = 0;
    /// A result column, which has a value after Next has answered true. Every value is of the column's type.
    virtual TKESColumn& Field(int fieldNo) = 0;

    /// Starts anew, for the current outer row. A run need not be read to its end.
    virtual void Execute() = 0;
    /// Moves to the first or next row; false when there is none.
    virtual bool Next() = 0;
    /// A run of its own that only tells whether there is a row.
    virtual bool HasRows() = 0;
};

}  // namespace kes
