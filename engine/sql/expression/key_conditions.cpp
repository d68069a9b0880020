#include "engine/sql/expression/key_conditions.hpp"

#include <algorithm>
#include <optional>
#include <span>

#include "engine/foundation/cursor.hpp"
#include "engine/sql/expression/nodes/arithmetic.hpp"
#include "engine/sql/expression/nodes/boolean.hpp"
#include "engine/sql/expression/nodes/comparison.hpp"
#include "engine/sql/expression/nodes/leaves.hpp"
#include "platform/base/letter_case.hpp"

namespace kes {
namespace {

/// Whether values of a type stay apart and in order when they are compared as `commonType`.
bool KeepsOrder(TKESBaseFieldType type, TKESBaseFieldType commonType) {
    if (type == commonType) return true;
    if (IsStringFieldType(type)) return CharacterSize(type) == CharacterSize(commonType);
    if (type == bftDate) return commonType == bftDateTime;
    if (IsIntegerFieldType(type) && IsIntegerFieldType(commonType)) return true;
    if (!IsNumericFieldType(type)) return false;
    const bool fitsDouble = type != bftSignedInt64 && type != bftExtended;
    return commonType == bftExtended || (fitsDouble && (commonType == bftDouble || commonType == bftCurrency));
}

/// The value of the field's type that is equal to `value`, if there is one and the field's own order is that in which
/// the two are compared.
std::optional<TKESVariant> KeyFor(const TKESFieldDef& field, const TKESVariant& value, bool fieldIsOnTheLeft) {
    if (value.IsNull()) return TKESVariant();
    const TKESBaseFieldType type = field.BaseFieldType;
    const TKESBaseFieldType commonType =
        fieldIsOnTheLeft ? GetCompatibleBaseFieldType(type, value.DataType(), TKESPreferredType::DateTime)
                         : GetCompatibleBaseFieldType(value.DataType(), type, TKESPreferredType::DateTime);
    if (!KeepsOrder(type, commonType)) return std::nullopt;
    TKESVariant key = value;
    key.SetDataType(type);
    if (key.IsNull() || key.DataSize() > field.MemoryDataSize) return std::nullopt;
    if (commonType != type && (fieldIsOnTheLeft ? key.Compare(value) : value.Compare(key)) != cmprEqual)
        return std::nullopt;
    return key;
}

/// Whether comparing the operands converts one to a type that it may not fit, as a text that is no date against a date.
/// Numbers convert among themselves, and a number against a text is compared as text.
bool MayFailToCompare(TKESExprNode& comparison) {
    if (!comparison.As<TKESExprNodeComparison>() && !comparison.As<TKESExprNodeBetween>() &&
        !comparison.As<TKESExprNodeInList>())
        return false;
    const auto kind = [](TKESExprNode& operand) {
        const TKESBaseFieldType type = ValueTypeOf(operand.GetDataType());
        if (IsStringFieldType(type)) return -2;
        if (IsNumericFieldType(type)) return -1;
        return IsDateTimeFieldType(type) ? -3 : static_cast<int>(type);
    };
    const int first = kind(comparison.Child(0));
    return std::ranges::any_of(std::span(comparison.Children()).subspan(1), [&](const TKESExprNodePtr& operand) {
        const int other = kind(*operand);
        return other != first && !(std::min(first, other) == -2 && std::max(first, other) == -1);
    });
}

/// What a subtree involves for a search of `cursor`, for which the columns of an outer query have fixed values.
TKESComputation ComputationOf(TKESExprNode& node, const TKESCursor& cursor) {
    return ComputationOf(node, [&cursor](const TKESColumn& column) { return !column.FieldNoIn(cursor); });
}

class TKeyConditionFinder {
public:
    /// An index keeps records from the test, and with them the errors that they would raise. So the forms beyond a
    /// plain comparison with a plain constant are taken only with `anyForm`, when nothing can fail.
    TKeyConditionFinder(const TKESCursor& cursor, bool anyForm) : LCursor(cursor), FAnyForm(anyForm) {}

    void Examine(TKESExprNode& conjunct) {
        if (const auto* comparison = conjunct.As<TKESExprNodeComparison>()) {
            if (conjunct.Operator() == doNE || comparison->Options().PartialKey) return;
            ExamineComparison(*comparison, true);
            ExamineComparison(*comparison, false);
        } else if (conjunct.Operator() == doISNULL || conjunct.Operator() == doISNOTNULL) {
            ExamineNullTest(conjunct);
        } else if (FAnyForm && (conjunct.As<TKESExprNodeBetween>() || conjunct.As<TKESExprNodeInList>())) {
            ExamineNumberRange(conjunct);
        }
    }

    std::vector<TKESKeyComparison> Found;

private:
    const TKESFieldDef* OwnField(TKESExprNode& node) const {
        const auto* reference = node.As<TKESExprNodeField>();
        const std::optional<int> fieldNo = reference ? reference->Column().FieldNoIn(LCursor) : std::nullopt;
        return fieldNo && !LCursor.FieldDefs()[*fieldNo].IsBLOB() ? &LCursor.FieldDefs()[*fieldNo] : nullptr;
    }

    /// The field in UPPER(field) or LOWER(field). An index folds only some letters of a wide text, so it must be ANSI.
    const TKESFieldDef* FieldInCaseMapping(TKESExprNode& node) const {
        const TKESFieldDef* const field =
            node.Operator() == doUPPER || node.Operator() == doLOWER ? OwnField(node.Child(0)) : nullptr;
        return field && IsAnsiStringFieldType(field->BaseFieldType) ? field : nullptr;
    }

    /// The value of a node that has the same one for all records, or null.
    const TKESVariant* FixedValue(TKESExprNode& node) const {
        const auto* reference = node.As<TKESExprNodeField>();
        const bool isFixed =
            reference ? !reference->Column().FieldNoIn(LCursor)
                      : ConstantOf(node) ||
                            (FAnyForm && (IsNegatedConstant(node) || ComputationOf(node, LCursor).IsIntegerSum));
        return isFixed ? &node.GetDataValue() : nullptr;
    }

    void ExamineComparison(const TKESExprNodeComparison& comparison, bool fieldIsOnTheLeft) {
        TKESExprNode& fieldSide = comparison.Child(fieldIsOnTheLeft ? 0 : 1);
        const TKESFieldDef* const mappedField = FieldInCaseMapping(fieldSide);
        const TKESFieldDef* const field = mappedField ? mappedField : OwnField(fieldSide);
        const TKESVariant* const value = field ? FixedValue(comparison.Child(fieldIsOnTheLeft ? 1 : 0)) : nullptr;
        std::optional<TKESVariant> key = value ? KeyFor(*field, *value, fieldIsOnTheLeft) : std::nullopt;
        if (!key) return;
        if (mappedField) {
            const platform::TAnsiString text = key->AsAnsiString();
            if (text !=
                (fieldSide.Operator() == doUPPER ? platform::AnsiUpperCase(text) : platform::AnsiLowerCase(text)))
                return;
        }

        TKESDataOperator op = fieldIsOnTheLeft ? comparison.Operator() : MirrorDataOperator(comparison.Operator());
        // No record satisfies the comparison, and none is lower than NULL.
        if (key->IsNull() && comparison.Options().TrueFalseNullLogic) op = doLT;
        Found.push_back(
            {field->FieldNoReference, op, std::move(*key), mappedField || comparison.Options().CaseInsensitive});
    }

    void ExamineNullTest(TKESExprNode& test) {
        const TKESFieldDef* const mappedField = FieldInCaseMapping(test.Child(0));
        if (const TKESFieldDef* const field = mappedField ? mappedField : OwnField(test.Child(0))) {
            Found.push_back({field->FieldNoReference, test.Operator() == doISNULL ? doEQ : doGT});
        }
    }

    /// A number that is between constants, or in a list of them, lies from the lowest to the highest.
    void ExamineNumberRange(TKESExprNode& test) {
        const TKESFieldDef* const field = OwnField(test.Child(0));
        if (field == nullptr || !IsNumericFieldType(field->BaseFieldType)) return;
        std::vector<TKESVariant> keys;
        for (const TKESExprNodePtr& bound : std::span(test.Children()).subspan(1)) {
            const TKESVariant* const value = FixedValue(*bound);
            std::optional<TKESVariant> key = value ? KeyFor(*field, *value, true) : std::nullopt;
            if (!key) return;
            keys.push_back(std::move(*key));
        }
        const auto [lowest, highest] = std::ranges::minmax_element(keys, IsLower);
        Found.push_back({field->FieldNoReference, doGE, *lowest});
        Found.push_back({field->FieldNoReference, doLE, *highest});
    }

    const TKESCursor& LCursor;
    const bool FAnyForm;
};

}  // namespace

std::vector<TKESKeyComparison> FindKeyConditions(const TKESExprNodePtr& condition, const TKESCursor& cursor) {
    // What these give for a record depends on how many records were tested before it.
    if (condition->Contains(
            [](TKESExprNode& node) { return node.Operator() == doROWNUM || node.Operator() == doRAND; }))
        return {};
    TKeyConditionFinder finder(cursor, !ComputationOf(*condition, cursor).MayFail);
    for (const TKESExprNodePtr& conjunct : ConjunctsOf(condition)) finder.Examine(*conjunct);
    return std::move(finder.Found);
}

bool IsOuterLookup(TKESExprNode& condition, const TKESCursor& cursor) {
    if (condition.Operator() != doEQ || !condition.As<TKESExprNodeComparison>()) return false;
    const auto isOwnField = [&](TKESExprNode& node) {
        const auto* reference = node.As<TKESExprNodeField>();
        return reference && reference->Column().FieldNoIn(cursor);
    };
    const auto isOuterValue = [&](TKESExprNode& node) {
        const auto* reference = node.As<TKESExprNodeField>();
        return reference
                   ? !reference->Column().FieldNoIn(cursor)
                   : ComputationOf(node, cursor).IsIntegerSum &&
                         node.Contains([](TKESExprNode& part) { return part.As<TKESExprNodeField>() != nullptr; });
    };
    TKESExprNode& left = condition.Child(0);
    TKESExprNode& right = condition.Child(1);
    return (isOwnField(left) && isOuterValue(right)) || (isOwnField(right) && isOuterValue(left));
}

TKESComputation ComputationOf(TKESExprNode& node, const std::function<bool(const TKESColumn&)>& isAccepted) {
    const auto isInteger = [&node] { return IsIntegerFieldType(ValueTypeOf(node.GetDataType())); };
    if (const auto* reference = node.As<TKESExprNodeField>())
        return {.IsIntegerSum = isAccepted(reference->Column()) && isInteger()};
    if (ConstantOf(node)) return {.IsIntegerSum = isInteger()};

    TKESComputation children = {.IsIntegerSum = true};
    for (const TKESExprNodePtr& child : node.Children()) {
        const TKESComputation computation = ComputationOf(*child, isAccepted);
        children.MayFail = children.MayFail || computation.MayFail;
        children.IsIntegerSum = children.IsIntegerSum && computation.IsIntegerSum;
    }
    if (node.As<TKESExprNodeCondition>())
        return {.MayFail = children.MayFail || !node.IsRepeatable() || MayFailToCompare(node)};
    // Sums, differences and products of integers are integers.
    const auto* arithmetic = node.As<TKESExprNodeArithmetic>();
    const bool isNegation = node.Operator() == doSUB && node.As<TKESExprNodeNumericFunction>();
    const bool isIntegerSum = children.IsIntegerSum &&
                              (isNegation || (arithmetic && std::ranges::count(arithmetic->Operators(), doDIV) == 0));
    return {.MayFail = children.MayFail || !(isIntegerSum || IsNegatedConstant(node)), .IsIntegerSum = isIntegerSum};
}

}  // namespace kes
