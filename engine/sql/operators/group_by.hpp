#pragma once

#include "engine/sql/operators/projection.hpp"
#include "engine/sql/operators/row_buffer.hpp"

namespace kes {

/// One row for each group of input rows with equal values in the group fields, in ascending order of those; NULL equals
/// NULL. The columns of the input then hold the group's last row. Without group fields the whole input, even an empty
/// one, is one group.
class TKESAOGroupBy final : public TKESAO {
public:
    /// `projection` holds the aggregates, and HAVING as its condition. Raises 20295 for a large object as group field.
    TKESAOGroupBy(std::unique_ptr<TKESAO> input, const TKESFieldLinks& groupFields, TKESProjection projection);

    void Execute() override;

private:
    bool InternalNext() override;
    bool ReadGroup();
    bool ReadWholeInput();
    bool CountWithoutReading();
    void InitAggregates();
    void AccumulateAggregates();

    std::unique_ptr<TKESAO> FInput;
    TKESProjection FProjection;
    std::vector<TKESExpression*> FAggregates;
    bool FIsOneGroup;
    TKESRowBuffer FRows;
    /// Where the next group begins.
    std::size_t FPosition = 0;
};

}  // namespace kes
