#include "engine/sql/expression/nodes/subqueries.hpp"

#include "engine/foundation/exception.hpp"
#include "engine/sql/expression/nodes/comparison.hpp"

namespace kes {
namespace {

/// Starts the subquery and gives its only column.
TKESColumn& ExecuteForOneField(TKESSubquery& subquery) {
    if (subquery.FieldCount() != 1) {
        throw EKESException(20246, "Subquery must have only one result field, but subquery's FieldCount=%d",
                            subquery.FieldCount());
    }
    subquery.Execute();
    return subquery.Field(0);
}

}  // namespace

const TKESVariant& TKESExprNodeSubquery::GetDataValue() {
    if (FValueIsFinal) return FValue;
    TKESColumn& column = ExecuteForOneField(*FSubquery);
    if (FSubquery->Next()) {
        FValue.Assign(column.Value());
        if (FMustHaveOneRow && FSubquery->Next()) throw EKESException(20247, "Subquery must have only one row");
    } else {
        if (FMustHaveOneRow) throw EKESException(20249, "Subquery must have one row, but it contains 0 rows");
        FValue.Clear();
    }
    FValueIsFinal = !FSubquery->IsCorrelated();
    return FValue;
}

TKESTruth TKESExprNodeExists::Test() {
    if (FFinalAnswer) return TruthOf(*FFinalAnswer);
    const bool exists = FSubquery->HasRows();
    if (!FSubquery->IsCorrelated()) FFinalAnswer = exists;
    return TruthOf(exists);
}

void TKESExprNodeQuantified::Bind(TKESScope& scope, TKESColumnUse use) {
    TKESExprNode::Bind(scope, use);
    FSubquery->Bind(scope);
}

TKESTruth TKESExprNodeQuantified::Test() {
    const TKESVariant& value = Child(0).GetDataValue();
    if (FSubquery->IsCorrelated()) return TruthOf(TestRowByRow(value));
    if (FOperator == doIN && value.IsNull()) return TruthOf(Rows().HasNull());
    return TruthOf(Rows().Holds(value, Comparison(), FQuantifier));
}

bool TKESExprNodeQuantified::TestRowByRow(const TKESVariant& value) {
    const bool all = FQuantifier == qALL;
    TKESColumn& column = ExecuteForOneField(*FSubquery);
    while (FSubquery->Next()) {
        const TKESCompareResult result = value.Compare(column.Value(), {.TrueFalseNullLogic = true});
        const bool holds = Satisfies(result, Comparison()) || (FOperator == doIN && result == cmprBothNull);
        if (holds != all) return holds;
    }
    return all;
}

TKESValueSet& TKESExprNodeQuantified::Rows() {
    if (!FRows) {
        TKESValueSet rows;
        TKESColumn& column = ExecuteForOneField(*FSubquery);
        while (FSubquery->Next()) rows.Add(column.Value());
        FRows = std::move(rows);
    }
    return *FRows;
}

}  // namespace kes
