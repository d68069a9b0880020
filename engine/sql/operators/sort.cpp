#include "engine/sql/operators/sort.hpp"

#include <algorithm>
#include <utility>

namespace kes {

TKESAOSort::TKESAOSort(std::unique_ptr<TKESAO> input, const TKESSortKeys& keys)
    : FRows(input->FieldLinks(), keys), FInput(std::move(input)) {
    for (const TKESSortKey& key : keys) RequireSortable(*key.Field);
    FFieldLinks = FInput->FieldLinks();
}

void TKESAOSort::Execute() {
    FRows.Fill(*FInput);
    FPosition = 0;
}

bool TKESAOSort::InternalNext() {
    if (FPosition == FRows.Count()) return false;
    FRows.Restore(FPosition++);
    return true;
}

TKESAODistinct::TKESAODistinct(std::unique_ptr<TKESAO> input, const TKESFieldLinks& fields)
    : TKESAOSort(std::move(input), AscendingKeys(fields)) {}

void TKESAODistinct::Execute() {
    TKESAOSort::Execute();
    std::vector<std::size_t> firstRows;
    for (std::size_t run = 0; run < FRows.Count(); run = FRows.EndOfRun(run)) firstRows.push_back(run);
    std::ranges::sort(firstRows, {}, [this](std::size_t position) { return FRows.ArrivalOf(position); });
    FRows.Keep(firstRows);
}

}  // namespace kes
