#pragma once

#include <deque>
#include <vector>

#include "engine/sql/operators/operator_types.hpp"
#include "engine/sql/operators/row_buffer.hpp"

namespace kes {

/// A column of each operand of a set operation, which make one column of its result.
struct TKESColumnPair {
    std::string Name;
    TKESFieldLink* Left = nullptr;
    TKESFieldLink* Right = nullptr;
};

/// UNION, INTERSECT or EXCEPT. UNION ALL gives the left rows and then the right ones; all others give their rows in
/// ascending order of all columns, where NULL equals NULL. With ALL, INTERSECT and EXCEPT keep or drop all the equal
/// rows of the left operand together.
class TKESAOUnion final : public TKESAO {
public:
    /// A column has the type of its left half, unless that cannot hold the right one.
    TKESAOUnion(std::unique_ptr<TKESAO> left, std::unique_ptr<TKESAO> right, TKESUnionType unionType, bool all,
                std::vector<TKESColumnPair> pairs);

    void Execute() override;

private:
    bool InternalNext() override;
    bool IsConcatenation() const { return FUnionType == autUnion && FAll; }
    bool NextOperandRow();
    void AssignColumn(std::size_t columnNo);
    void SelectRows(std::size_t leftRowCount);

    std::unique_ptr<TKESAO> FLeft;
    std::unique_ptr<TKESAO> FRight;
    TKESUnionType FUnionType;
    bool FAll;
    std::vector<TKESColumnPair> FPairs;
    std::deque<TKESFieldLink> FColumns;

    bool FShowLeft = true;
    std::optional<TKESRowBuffer> FRows;
    std::size_t FPosition = 0;
};

}  // namespace kes
