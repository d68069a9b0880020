#pragma once

#include "engine/sql/operators/row_buffer.hpp"

namespace kes {

/// The rows of its input in the order of the keys; rows with equal keys stay in the order of the input.
class TKESAOSort : public TKESAO {
public:
    /// Raises 20295 for a key that is a large object.
    TKESAOSort(std::unique_ptr<TKESAO> input, const TKESSortKeys& keys);

    void Execute() override;

protected:
    TKESRowBuffer FRows;

private:
    bool InternalNext() override;

    std::unique_ptr<TKESAO> FInput;
    std::size_t FPosition = 0;
};

/// The first row for each combination of values of the fields, in the order of the input. NULL equals NULL.
class TKESAODistinct final : public TKESAOSort {
public:
    TKESAODistinct(std::unique_ptr<TKESAO> input, const TKESFieldLinks& fields);

    void Execute() override;
};

}  // namespace kes
