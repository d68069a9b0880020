#pragma once

#include <cstdint>
#include <set>

#include "engine/sql/expression/nodes/comparison.hpp"
#include "engine/sql/expression/nodes/node.hpp"

namespace kes {

/// One of doSUM, doAVG, doMIN, doMAX, doCOUNT and doCOUNTALL over the rows of a group: Init, Accumulate for each row,
/// then the value. NULLs are left out. MIN and MAX ignore letter case and keep the first of equal values.
class TKESExprNodeAggregated : public TKESExprNode {
public:
    /// COUNT(*).
    TKESExprNodeAggregated() : TKESExprNode(doCOUNTALL) {}
    TKESExprNodeAggregated(TKESDataOperator function, bool distinct, TKESExprNodePtr argument)
        : TKESExprNode(function, {std::move(argument)}),
          FDistinct(distinct && function != doMIN && function != doMAX) {}

    void Init();
    /// Raises 30132 and 30133 when SUM and AVG meet what is no number.
    void Accumulate();
    void SetCountAll(std::int64_t recordCount) { FCount = recordCount; }

    void Bind(TKESScope& scope, TKESColumnUse) override { TKESExprNode::Bind(scope, TKESColumnUse::InAggregate); }
    const TKESVariant& GetDataValue() override;
    TKESAdvancedFieldType GetDataType() const override;
    int GetDataSize() override;

private:
    void AddToSum(const TKESVariant& value);

    const bool FDistinct = false;
    std::set<TKESVariant, decltype(&IsLower)> FSeen{IsLower};
    std::int64_t FCount = 0;
    /// The sum, or the lowest or highest value so far.
    TKESVariant FRunning;
};

}  // namespace kes
