#include "engine/sql/operators/union.hpp"

#include <algorithm>
#include <limits>
#include <utility>

#include "engine/foundation/exception.hpp"

namespace kes {
namespace {

TKESAdvancedFieldType ResultType(TKESAdvancedFieldType left, TKESAdvancedFieldType right) {
    const auto isWide = [](TKESAdvancedFieldType type) {
        return IsWideStringAdvancedFieldType(type) || type == aftWideMemo;
    };
    if (IsBLOBAdvancedFieldType(left) || IsBLOBAdvancedFieldType(right)) {
        if (!IsScalarAdvancedFieldType(left)) return left;
        if (isWide(left) || isWide(right)) return aftWideMemo;
        return IsBLOBAdvancedFieldType(left) ? left : right;
    }
    if (left == aftGuid && right != aftGuid) left = aftString;
    if (IsStringAdvancedFieldType(left) && (isWide(left) || !isWide(right))) return left;
    const TKESAdvancedFieldType common = GetCompatibleAdvancedFieldType(left, right);
    return common == aftUnknown ? left : common;
}

int ResultSize(TKESAdvancedFieldType type, const TKESFieldLink& left, const TKESFieldLink& right) {
    if (!IsStringAdvancedFieldType(type)) return std::max(left.FieldSize(), right.FieldSize());
    return std::max(GetSizeAsText(left.FieldType(), left.FieldSize()),
                    GetSizeAsText(right.FieldType(), right.FieldSize()));
}

}  // namespace

TKESAOUnion::TKESAOUnion(std::unique_ptr<TKESAO> left, std::unique_ptr<TKESAO> right, TKESUnionType unionType, bool all,
                         std::vector<TKESColumnPair> pairs)
    : FLeft(std::move(left)), FRight(std::move(right)), FUnionType(unionType), FAll(all), FPairs(std::move(pairs)) {
    for (const TKESColumnPair& pair : FPairs) {
        pair.Left->MarkUsed();
        pair.Right->MarkUsed();
        const TKESAdvancedFieldType type = ResultType(pair.Left->FieldType(), pair.Right->FieldType());
        FFieldLinks.push_back(&FColumns.emplace_back(pair.Name, type, ResultSize(type, *pair.Left, *pair.Right)));
    }
    if (!IsConcatenation()) FRows.emplace(FFieldLinks, AscendingKeys(FFieldLinks));
}

void TKESAOUnion::Execute() {
    FShowLeft = true;
    FLeft->Execute();
    if (IsConcatenation()) return;

    FRows->Clear();
    std::size_t leftRowCount = 0;
    while (NextOperandRow()) {
        FRows->Append();
        if (FShowLeft) ++leftRowCount;
    }
    FRows->Finish();
    SelectRows(leftRowCount);
    FPosition = 0;
}

bool TKESAOUnion::NextOperandRow() {
    if (FShowLeft && !FLeft->Next()) {
        FShowLeft = false;
        FRight->Execute();
    }
    if (!FShowLeft && !FRight->Next()) return false;
    for (std::size_t i = 0; i < FPairs.size(); ++i) AssignColumn(i);
    return true;
}

void TKESAOUnion::AssignColumn(std::size_t columnNo) {
    const TKESColumnPair& pair = FPairs[columnNo];
    const TKESVariant& value = (FShowLeft ? pair.Left : pair.Right)->Value();
    try {
        FFieldLinks[columnNo]->Assign(value);
    } catch (const EKESException& error) {
        if (IsConcatenation()) throw;
        throw EKESException(10335, "Cannot compare values for fields: %s, %s. Error: %s", pair.Left->FieldName(),
                            pair.Right->FieldName(), error.Message());
    }
}

void TKESAOUnion::SelectRows(std::size_t leftRowCount) {
    const std::uint64_t firstOfRight =
        leftRowCount < FRows->Count() ? FRows->ArrivalOf(leftRowCount) : std::numeric_limits<std::uint64_t>::max();
    const auto isLeft = [&](std::size_t position) { return FRows->ArrivalOf(position) < firstOfRight; };

    // In each run of equal rows those of the left operand come first.
    FRows->Sort();
    std::vector<std::size_t> positions;
    for (std::size_t begin = 0, end = 0; begin < FRows->Count(); begin = end) {
        end = FRows->EndOfRun(begin);
        const bool isInRight = !isLeft(end - 1);
        if (FUnionType != autUnion && (!isLeft(begin) || isInRight != (FUnionType == autIntersect))) continue;
        positions.push_back(begin);
        for (std::size_t i = begin + 1; FAll && i < end && isLeft(i); ++i) positions.push_back(i);
    }
    FRows->Keep(positions);
}

bool TKESAOUnion::InternalNext() {
    if (IsConcatenation()) return NextOperandRow();
    if (FPosition == FRows->Count()) return false;
    FRows->Restore(FPosition++);
    return true;
}

}  // namespace kes
