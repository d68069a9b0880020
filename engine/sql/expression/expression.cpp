#include "engine/sql/expression/expression.hpp"

#include <algorithm>

#include "engine/sql/expression/grammar/grammar.hpp"
#include "engine/sql/expression/nodes/aggregated.hpp"
#include "engine/sql/expression/nodes/boolean.hpp"
#include "engine/sql/expression/nodes/comparison.hpp"
#include "engine/sql/expression/nodes/leaves.hpp"

namespace kes {

TKESExpression::TKESExpression(TKESExprNodePtr root) : FRootExprNode(std::move(root)) {
    if (IsEmpty()) return;
    FRootExprNode->ForEach([this](TKESExprNode& node) {
        if (auto* aggregate = node.As<TKESExprNodeAggregated>()) FAggregates.push_back(aggregate);
        if (!node.IsRepeatable()) FIsRepeatable = false;
    });
}

TKESExpression TKESExpression::ParseForBooleanExpression(TKESLexer& lexer, TKESStatementContext* context) {
    return TKESExpression(TKESGrammar(lexer, context).Condition());
}

TKESExpression TKESExpression::ParseForValueExpression(TKESLexer& lexer, TKESStatementContext* context) {
    lexer.RequireToken(30136);
    return TKESExpression(TKESGrammar(lexer, context).ValueExpression());
}

std::optional<TKESColumnName> TKESExpression::GetFieldInfo() const {
    const auto* field = IsEmpty() ? nullptr : FRootExprNode->As<TKESExprNodeField>();
    return field ? std::optional(field->Name()) : std::nullopt;
}

std::optional<std::pair<TKESColumnName, TKESColumnName>> TKESExpression::GetFieldEquality() const {
    if (IsEmpty() || FRootExprNode->Operator() != doEQ || !FRootExprNode->As<TKESExprNodeComparison>())
        return std::nullopt;
    const auto* left = FRootExprNode->Child(0).As<TKESExprNodeField>();
    const auto* right = FRootExprNode->Child(1).As<TKESExprNodeField>();
    if (left == nullptr || right == nullptr) return std::nullopt;
    return std::pair(left->Name(), right->Name());
}

bool TKESExpression::IsOuterLookupIn(const TKESCursor& cursor) const {
    return !IsEmpty() && IsOuterLookup(*FRootExprNode, cursor);
}

TKESComputation TKESExpression::GetComputation(const std::function<bool(const TKESColumn&)>& isAccepted) const {
    return IsEmpty() ? TKESComputation() : ComputationOf(*FRootExprNode, isAccepted);
}

std::optional<std::pair<TKESExpression, TKESExpression>> TKESExpression::GetEqualityOperands() const {
    if (IsEmpty() || FRootExprNode->Operator() != doEQ || !FRootExprNode->As<TKESExprNodeComparison>())
        return std::nullopt;
    return std::pair(TKESExpression(FRootExprNode->Children()[0]), TKESExpression(FRootExprNode->Children()[1]));
}

bool TKESExpression::IsAggregatedCountAll() const {
    return !IsEmpty() && FRootExprNode->Operator() == doCOUNTALL;
}

std::vector<TKESExpression> TKESExpression::SplitConjuncts() && {
    std::vector<TKESExpression> conjuncts;
    if (IsEmpty()) return conjuncts;
    for (TKESExprNodePtr& node : ConjunctsOf(FRootExprNode)) conjuncts.emplace_back(std::move(node));
    *this = {};
    return conjuncts;
}

void TKESExpression::AddAndMoveNodesFromExpression(TKESExpression other) {
    if (other.IsEmpty()) return;
    if (IsEmpty()) {
        FRootExprNode = std::move(other.FRootExprNode);
    } else if (FRootExprNode->Operator() == doAND) {
        FRootExprNode->As<TKESExprNodeBoolean>()->AddNode(std::move(other.FRootExprNode));
    } else {
        FRootExprNode =
            std::make_shared<TKESExprNodeBoolean>(doAND, TKESExprNodeArray{FRootExprNode, other.FRootExprNode});
    }
    FAggregates.insert(FAggregates.end(), other.FAggregates.begin(), other.FAggregates.end());
    FIsRepeatable = FIsRepeatable && other.FIsRepeatable;
}

void TKESExpression::Bind(TKESScope& scope) {
    if (!IsEmpty()) FRootExprNode->Bind(scope, TKESColumnUse::Plain);
}

TKESAdvancedFieldType TKESExpression::GetDataType() const {
    // What is computed from such a column neither counts by itself nor need be a GUID.
    const TKESAdvancedFieldType type = FRootExprNode->GetDataType();
    if (!IsAutoincAdvancedFieldType(type) && (type != aftGuid || FRootExprNode->Operator() != doADD)) return type;
    return BaseFieldTypeToAdvancedFieldType(AdvancedFieldTypeToBaseFieldType(type));
}

int TKESExpression::GetDataSize() {
    const int size = FRootExprNode->GetDataSize();
    return IsSizedAdvancedFieldType(GetDataType()) ? std::max(size, 1) : size;
}

const TKESVariant& TKESExpression::GetValue() {
    return FRootExprNode->GetDataValue();
}

const TKESVariant& TKESExpression::GetValueFor(TKESBaseFieldType columnType) {
    const auto* const bytes = FRootExprNode->As<TKESExprNodeBlob>();
    const bool holdsBytes = IsBLOBFieldType(columnType) || columnType == bftBytes || columnType == bftVarBytes;
    if (!bytes || !holdsBytes || bytes->Bytes().empty()) return GetValue();
    FStoredValue.LinkData(bytes->Bytes(), bftBlob);
    return FStoredValue;
}

bool TKESExpression::GetResult() {
    return FRootExprNode->Test() == TKESTruth::True;
}

std::size_t TKESExpression::ConjunctCount() const {
    if (IsEmpty()) return 0;
    return FRootExprNode->Operator() == doAND ? FRootExprNode->Children().size() : 1;
}

TKESTruth TKESExpression::TestConjunct(std::size_t conjunctNo) {
    return FRootExprNode->Operator() == doAND ? FRootExprNode->Child(conjunctNo).Test() : FRootExprNode->Test();
}

void TKESExpression::Init() {
    for (TKESExprNodeAggregated* aggregate : FAggregates) aggregate->Init();
}

void TKESExpression::Accumulate() {
    for (TKESExprNodeAggregated* aggregate : FAggregates) aggregate->Accumulate();
}

void TKESExpression::SetCountAll(std::int64_t recordCount) {
    if (IsAggregatedCountAll()) FAggregates.front()->SetCountAll(recordCount);
}

}  // namespace kes
