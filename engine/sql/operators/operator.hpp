#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "engine/sql/expression/expression.hpp"
#include "engine/sql/operators/field_link.hpp"

namespace kes {

/// A bound expression with the columns of its own query that it reads.
struct TKESBoundExpression {
    /// Marks the columns as used and gives the expression up.
    TKESExpression Take();

    TKESExpression Expression;
    TKESFieldLinks Fields;
};

/// A relational operator: a node of a plan, which owns its inputs and delivers rows one at a time in its field links.
/// The whole plan is built before any of it is executed, and a subquery's plan is executed many times.
class TKESAO {
public:
    TKESAO() = default;
    TKESAO(const TKESAO&) = delete;
    TKESAO& operator=(const TKESAO&) = delete;
    virtual ~TKESAO() = default;

    const TKESFieldLinks& FieldLinks() const { return FFieldLinks; }

    /// Lets only the rows through that satisfy `condition` too.
    virtual void SetFilter(TKESBoundExpression condition);

    /// Starts anew, before the first row.
    virtual void Execute() = 0;
    /// Moves to the next row. After false the field links hold nothing that may be read.
    bool Next() {
        while (InternalNext()) {
            if (!FHasFilter || FFilterExpr.GetResult()) return true;
        }
        return false;
    }

    /// Executes as far as it takes to know. The field links hold nothing that may be read afterwards.
    virtual bool HasRows() {
        Execute();
        return Next();
    }
    /// The number of rows, where it can be had without reading them.
    virtual std::optional<std::int64_t> RecordCount() { return std::nullopt; }

protected:
    virtual bool InternalNext() = 0;
    bool HasFilter() const { return FHasFilter; }

    TKESFieldLinks FFieldLinks;

private:
    TKESExpression FFilterExpr;
    bool FHasFilter = false;
};

}  // namespace kes
