#pragma once

#include "engine/sql/operators/projection.hpp"

namespace kes {

/// The rows of its input, with computed columns added, or with fewer columns.
class TKESAOTableExpr final : public TKESAO {
public:
    TKESAOTableExpr(std::unique_ptr<TKESAO> input, TKESProjection projection);
    /// Closes a derived table: only `fields` come out, and a filter meets the finished rows.
    TKESAOTableExpr(std::unique_ptr<TKESAO> input, TKESFieldLinks fields);

    void Execute() override { FInput->Execute(); }
    bool HasRows() override;

private:
    bool InternalNext() override;

    std::unique_ptr<TKESAO> FInput;
    TKESProjection FProjection;
};

/// The rows of its input with one more column, the last, which counts them.
class TKESAORowNumber final : public TKESAO {
public:
    explicit TKESAORowNumber(std::unique_ptr<TKESAO> input);

    void Execute() override;

private:
    bool InternalNext() override;

    std::unique_ptr<TKESAO> FInput;
    TKESFieldLink FRowNumber{"", aftLargeint, 0};
    std::int64_t FRowCount = 0;
};

/// At most `topRowCount` rows of its input, from the row `firstRowNo` on, which counts from 1.
class TKESAOSQLTopRowCount final : public TKESAO {
public:
    TKESAOSQLTopRowCount(std::unique_ptr<TKESAO> input, std::int64_t firstRowNo, std::int64_t topRowCount);

    void Execute() override;

private:
    bool InternalNext() override;

    std::unique_ptr<TKESAO> FInput;
    std::int64_t FFirstRowNo;
    std::int64_t FTopRowCount;
    std::int64_t FRowsLeft = 0;
};

}  // namespace kes
