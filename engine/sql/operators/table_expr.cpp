#include "engine/sql/operators/table_expr.hpp"

#include <utility>

namespace kes {

TKESAOTableExpr::TKESAOTableExpr(std::unique_ptr<TKESAO> input, TKESProjection projection)
    : FInput(std::move(input)), FProjection(std::move(projection)) {
    FFieldLinks = FInput->FieldLinks();
    for (TKESFieldLink* field : FProjection.FieldLinks()) FFieldLinks.push_back(field);
}

TKESAOTableExpr::TKESAOTableExpr(std::unique_ptr<TKESAO> input, TKESFieldLinks fields) : FInput(std::move(input)) {
    FFieldLinks = std::move(fields);
}

bool TKESAOTableExpr::HasRows() {
    const bool passesEveryRow = !HasFilter() && FProjection.Condition.IsEmpty();
    return passesEveryRow ? FInput->HasRows() : TKESAO::HasRows();
}

bool TKESAOTableExpr::InternalNext() {
    while (FInput->Next()) {
        if (FProjection.Evaluate()) return true;
    }
    return false;
}

TKESAORowNumber::TKESAORowNumber(std::unique_ptr<TKESAO> input) : FInput(std::move(input)) {
    FFieldLinks = FInput->FieldLinks();
    FFieldLinks.push_back(&FRowNumber);
}

void TKESAORowNumber::Execute() {
    FInput->Execute();
    FRowCount = 0;
}

bool TKESAORowNumber::InternalNext() {
    FRowNumber.SlotForWriting().SetAsInt64(++FRowCount);
    return FInput->Next();
}

TKESAOSQLTopRowCount::TKESAOSQLTopRowCount(std::unique_ptr<TKESAO> input, std::int64_t firstRowNo,
                                           std::int64_t topRowCount)
    : FInput(std::move(input)), FFirstRowNo(firstRowNo), FTopRowCount(topRowCount) {
    FFieldLinks = FInput->FieldLinks();
}

void TKESAOSQLTopRowCount::Execute() {
    FInput->Execute();
    FRowsLeft = FTopRowCount;
    for (std::int64_t rowNo = 1; rowNo < FFirstRowNo && FRowsLeft > 0; ++rowNo) {
        if (!FInput->Next()) FRowsLeft = 0;
    }
}

bool TKESAOSQLTopRowCount::InternalNext() {
    return FRowsLeft-- > 0 && FInput->Next();
}

}  // namespace kes
