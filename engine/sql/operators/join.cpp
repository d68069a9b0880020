#include "engine/sql/operators/join.hpp"

#include <algorithm>
#include <utility>

#include "engine/foundation/exception.hpp"

namespace kes {
namespace {

[[noreturn]] void RaiseIncomparable(const TKESJoinKey& key, const EKESException& cause) {
    throw EKESException(10328, "Cannot compare values for fields: %s, %s. Error: %s", key.Left->FieldName(),
                        key.Right->FieldName(), cause.Message());
}

TKESBaseFieldType CommonType(const TKESJoinKey& key) {
    RequireSortable(*key.Left);
    RequireSortable(*key.Right);
    try {
        return GetComparisonType(key.Left->ValueType(), key.Right->ValueType());
    } catch (const EKESException& error) {
        RaiseIncomparable(key, error);
    }
}

}  // namespace

TKESAOJoin::TSide::TConvertedKey::TConvertedKey(const TKESJoinKey& key, TKESFieldLink& source, TKESBaseFieldType type)
    : Key(key), Source(source), Converted(source.FieldName(), BaseFieldTypeToAdvancedFieldType(type), 0) {
    source.MarkUsed();
}

void TKESAOJoin::TSide::TConvertedKey::Convert() {
    try {
        Converted.Assign(Source.Value());
    } catch (const EKESException& error) {
        RaiseIncomparable(Key, error);
    }
}

TKESAOJoin::TComputedValue::TComputedValue(TKESExpression value)
    : Value(std::move(value)), Link("key", Value.GetDataType(), 0) {}

TKESAOJoin::TSide::TSide(std::unique_ptr<TKESAO> input, const std::vector<TKESJoinKey>& keys,
                         TKESFieldLink* TKESJoinKey::*side, std::vector<TComputedValue*> computedValues)
    : FInput(std::move(input)),
      LComputedValues(std::move(computedValues)),
      FRows(FInput->FieldLinks(), MakeSortKeys(keys, side)) {}

TKESSortKeys TKESAOJoin::TSide::MakeSortKeys(const std::vector<TKESJoinKey>& keys, TKESFieldLink* TKESJoinKey::*side) {
    TKESFieldLinks fields;
    for (const TKESJoinKey& key : keys) {
        const TKESBaseFieldType type = CommonType(key);
        TKESFieldLink& field = *(key.*side);
        fields.push_back(field.ValueType() == type ? &field : &FConvertedKeys.emplace_back(key, field, type).Converted);
    }
    return AscendingKeys(fields);
}

TKESRowBuffer& TKESAOJoin::TSide::Fill(bool sorted) {
    FRows.Clear();
    for (FInput->Execute(); FInput->Next();) {
        for (TComputedValue* value : LComputedValues) value->Compute();
        for (TConvertedKey& key : FConvertedKeys) key.Convert();
        FRows.Append();
    }
    FRows.Finish();
    if (sorted) FRows.Sort();
    return FRows;
}

TKESAOJoin::TKESAOJoin(std::unique_ptr<TKESAO> left, std::unique_ptr<TKESAO> right, TKESJoinType joinType,
                       const std::vector<TKESJoinKey>& keys, TKESExpression joinCondition,
                       std::vector<TKESComputedJoinKey> computedKeys)
    : FJoinType(joinType == ajtInner && keys.empty() ? ajtCross : joinType),
      FComputedValues(ComputedValuesOf(std::move(computedKeys))),
      FLeft(std::move(left), AllKeys(keys), &TKESJoinKey::Left, ComputedValues(&TKESJoinKey::Left)),
      FRight(std::move(right), AllKeys(keys), &TKESJoinKey::Right, ComputedValues(&TKESJoinKey::Right)),
      FJoinCondition(std::move(joinCondition)) {
    FFieldLinks = FLeft.FieldLinks();
    FFieldLinks.insert(FFieldLinks.end(), FRight.FieldLinks().begin(), FRight.FieldLinks().end());
    if (IsOuterJoin(joinType)) {
        for (TKESFieldLink* field : FFieldLinks) field->DropAutoinc();
    }
}

std::deque<TKESAOJoin::TComputedValue> TKESAOJoin::ComputedValuesOf(std::vector<TKESComputedJoinKey> keys) {
    std::deque<TComputedValue> values;
    for (TKESComputedJoinKey& key : keys) {
        values.emplace_back(std::move(key.Left));
        values.emplace_back(std::move(key.Right));
    }
    return values;
}

std::vector<TKESJoinKey> TKESAOJoin::AllKeys(const std::vector<TKESJoinKey>& keys) {
    std::vector<TKESJoinKey> all = keys;
    for (std::size_t i = 0; i < FComputedValues.size(); i += 2)
        all.push_back({&FComputedValues[i].Link, &FComputedValues[i + 1].Link});
    return all;
}

std::vector<TKESAOJoin::TComputedValue*> TKESAOJoin::ComputedValues(TKESFieldLink* TKESJoinKey::*side) {
    std::vector<TComputedValue*> values;
    for (std::size_t i = side == &TKESJoinKey::Left ? 0 : 1; i < FComputedValues.size(); i += 2)
        values.push_back(&FComputedValues[i]);
    return values;
}

void TKESAOJoin::Execute() {
    // The outer side of a cross join is the left one, in its own order.
    LOuter = &FLeft.Fill(FJoinType != ajtCross);
    LInner = &FRight.Fill(true);
    const bool isSymmetric = FJoinType == ajtInner || FJoinType == ajtFullOuter;
    if (FJoinType == ajtRightOuter || (isSymmetric && LInner->Count() < LOuter->Count())) std::swap(LOuter, LInner);

    FInnerHasPartner.assign(FJoinType == ajtFullOuter ? LInner->Count() : 0, false);
    FInnerRowsSettled = 0;
    FRunBegin = 0;
    MoveToOuterRow(0);
}

void TKESAOJoin::MoveToOuterRow(std::size_t position) {
    FOuterPosition = position;
    FHasPartner = false;
    if (position == LOuter->Count()) {
        FRunBegin = LInner->Count();
        return;
    }
    if (position == 0 || LOuter->CompareKeys(position, *LOuter, position - 1) != 0) {
        FRunBegin = FindRunBegin();
        const bool isFound = FRunBegin < LInner->Count() && LOuter->CompareKeys(position, *LInner, FRunBegin) == 0;
        FRunEnd = isFound && !LOuter->HasNullKey(position) ? LInner->EndOfRun(FRunBegin) : FRunBegin;
    }
    FInnerPosition = FRunBegin;
}

std::size_t TKESAOJoin::FindRunBegin() const {
    const auto isBeforeRun = [this](std::size_t inner) {
        return LOuter->CompareKeys(FOuterPosition, *LInner, inner) > 0;
    };
    if (FJoinType != ajtCross) {
        std::size_t begin = FRunBegin;
        while (begin < LInner->Count() && isBeforeRun(begin)) ++begin;
        return begin;
    }
    // The outer rows are not sorted, so the run may lie anywhere.
    std::size_t low = 0;
    for (std::size_t high = LInner->Count(); low < high;) {
        const std::size_t middle = low + (high - low) / 2;
        if (isBeforeRun(middle)) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low;
}

bool TKESAOJoin::InternalNext() {
    while (true) {
        if (FJoinType == ajtFullOuter && NextInnerRowAlone()) return true;
        if (FOuterPosition == LOuter->Count()) return false;
        if (NextPair()) return true;

        const bool comesAlone = !FHasPartner && IsOuterJoin(FJoinType);
        if (comesAlone) {
            LOuter->Restore(FOuterPosition);
            LInner->RestoreNulls();
        }
        MoveToOuterRow(FOuterPosition + 1);
        if (comesAlone) return true;
    }
}

bool TKESAOJoin::NextPair() {
    while (FInnerPosition < FRunEnd) {
        const std::size_t inner = FInnerPosition++;
        if (inner == FRunBegin) LOuter->Restore(FOuterPosition);
        LInner->Restore(inner);
        if (FJoinCondition.IsEmpty() || FJoinCondition.GetResult()) {
            FHasPartner = true;
            if (FJoinType == ajtFullOuter) FInnerHasPartner[inner] = true;
            return true;
        }
    }
    return false;
}

/// The inner rows before the run will meet no further outer row. Those with a NULL key meet none at all, and take turns
/// with the outer rows.
bool TKESAOJoin::NextInnerRowAlone() {
    const std::size_t turnsTaken = std::min(FOuterPosition, LInner->Count());
    while (FInnerRowsSettled < FRunBegin || (FInnerRowsSettled < turnsTaken && LInner->HasNullKey(FInnerRowsSettled))) {
        const std::size_t inner = FInnerRowsSettled++;
        if (!FInnerHasPartner[inner]) {
            LOuter->RestoreNulls();
            LInner->Restore(inner);
            return true;
        }
    }
    return false;
}

}  // namespace kes
