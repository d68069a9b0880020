#include "engine/sql/operators/group_by.hpp"

#include <algorithm>
#include <utility>

namespace kes {

TKESAOGroupBy::TKESAOGroupBy(std::unique_ptr<TKESAO> input, const TKESFieldLinks& groupFields,
                             TKESProjection projection)
    : FInput(std::move(input)),
      FProjection(std::move(projection)),
      FAggregates(FProjection.Aggregates()),
      FIsOneGroup(groupFields.empty()),
      FRows(FInput->FieldLinks(), AscendingKeys(groupFields)) {
    for (const TKESFieldLink* field : groupFields) RequireSortable(*field);
    FFieldLinks = FInput->FieldLinks();
    for (TKESFieldLink* field : FProjection.FieldLinks()) FFieldLinks.push_back(field);
}

void TKESAOGroupBy::Execute() {
    FPosition = 0;
    if (FIsOneGroup) {
        FRows.Clear();
    } else {
        FRows.Fill(*FInput);
    }
}

bool TKESAOGroupBy::InternalNext() {
    while (FIsOneGroup ? ReadWholeInput() : ReadGroup()) {
        if (FProjection.Evaluate()) return true;
    }
    return false;
}

bool TKESAOGroupBy::ReadGroup() {
    if (FPosition == FRows.Count()) return false;
    InitAggregates();
    for (const std::size_t end = FRows.EndOfRun(FPosition); FPosition < end; ++FPosition) {
        FRows.Restore(FPosition);
        AccumulateAggregates();
    }
    return true;
}

bool TKESAOGroupBy::ReadWholeInput() {
    if (FPosition++ > 0) return false;
    InitAggregates();
    if (!CountWithoutReading()) {
        for (FInput->Execute(); FInput->Next();) AccumulateAggregates();
    }
    FRows.RestoreNulls();
    return true;
}

bool TKESAOGroupBy::CountWithoutReading() {
    if (!std::ranges::all_of(FAggregates, &TKESExpression::IsAggregatedCountAll)) return false;
    const std::optional<std::int64_t> count = FInput->RecordCount();
    if (!count) return false;
    for (TKESExpression* aggregate : FAggregates) aggregate->SetCountAll(*count);
    return true;
}

void TKESAOGroupBy::InitAggregates() {
    for (TKESExpression* aggregate : FAggregates) aggregate->Init();
}

void TKESAOGroupBy::AccumulateAggregates() {
    for (TKESExpression* aggregate : FAggregates) aggregate->Accumulate();
}

}  // namespace kes
