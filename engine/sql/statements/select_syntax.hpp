#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/sql/expression/expression.hpp"
#include "engine/sql/operators/operator_types.hpp"
#include "engine/sql/statements/name_parser.hpp"

// A query as it is written. Nothing here has been looked up yet; planning takes the expressions out.

namespace kes {

struct TKESQueryExprNode;

struct TKESSelectListItem {
    bool IsExpression() const { return !Column.has_value(); }
    bool AllFields() const { return Column && Column->FieldName == "*"; }

    /// Either a column, or all columns of a table, or else an expression.
    std::optional<TKESColumnName> Column;
    TKESExpression ValueExpr;
    std::string Pseudonym;
};

struct TKESSortSpecification {
    /// An unqualified integer is a position in the select list.
    TKESColumnName Column;
    bool Descending = false;
};

enum TKESTableType : std::uint8_t { attTable, attJoinedTable, attSubQuery };

/// One item of a FROM list.
struct TKESTableReference {
    TKESTableType TableType = attTable;
    /// Of a subquery, only the alias.
    TKESTableName Name;
    std::unique_ptr<TKESQueryExprNode> SubQuery;

    TKESJoinType JoinType = ajtInner;
    bool NaturalJoin = false;
    std::unique_ptr<TKESTableReference> LeftTable;
    std::unique_ptr<TKESTableReference> RightTable;
    std::vector<std::string> UsingFields;
    TKESExpression SearchCondition;
};

struct TKESIntoClause {
    TKESTableName Table;
    bool Immediate = false;
};

struct TKESSQLSelect {
    bool Distinct = false;
    /// Negative without TOP.
    std::int64_t TopRowCount = -1;
    std::int64_t FirstRowNo = 1;
    /// Empty for a lone "*".
    std::vector<TKESSelectListItem> SelectList;
    std::optional<TKESIntoClause> Into;
    std::vector<TKESTableReference> FromTables;
    TKESExpression SearchCondition;
    std::vector<TKESColumnName> GroupByFields;
    TKESExpression HavingCondition;
    std::vector<TKESSortSpecification> OrderBySpecs;
};

/// A SELECT, or a set operation on two query expressions.
struct TKESQueryExprNode {
    /// Null for a set operation.
    std::unique_ptr<TKESSQLSelect> SelectCommand;

    TKESUnionType UnionType = autUnion;
    bool All = false;
    bool Corresponding = false;
    std::vector<std::string> CorrespondingFields;
    std::unique_ptr<TKESQueryExprNode> Left;
    std::unique_ptr<TKESQueryExprNode> Right;

    /// Orders the finished result: that of a set operation, or of a SELECT after its TOP.
    std::vector<TKESSortSpecification> OrderBySpecs;
};

}  // namespace kes
