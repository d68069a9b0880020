#include "engine/sql/expression/nodes/aggregated.hpp"

#include "engine/foundation/exception.hpp"

namespace kes {

void TKESExprNodeAggregated::Init() {
    FSeen.clear();
    FCount = 0;
    FRunning.Clear();
}

void TKESExprNodeAggregated::Accumulate() {
    if (FOperator == doCOUNTALL || (FOperator == doCOUNT && !FDistinct)) {
        if (FOperator == doCOUNTALL || !Child(0).IsNull()) ++FCount;
        return;
    }
    const TKESVariant& value = Child(0).GetDataValue();
    if (value.IsNull() || (FDistinct && !FSeen.insert(value).second)) return;
    ++FCount;
    if (FOperator == doSUM || FOperator == doAVG) return AddToSum(value);
    if (FOperator == doCOUNT) return;
    const TKESCompareResult better = FOperator == doMIN ? cmprLower : cmprGreater;
    if (FRunning.IsNull() || value.Compare(FRunning, {.CaseInsensitive = true}) == better) FRunning.Assign(value);
}

void TKESExprNodeAggregated::AddToSum(const TKESVariant& value) {
    if (!value.IsNumericDataType()) {
        throw EKESException(FOperator == doSUM ? 30132 : 30133, "Not numeric argument in numeric operator '%s'",
                            FOperator == doSUM ? "SUM" : "AVG");
    }
    if (!FRunning.IsNull()) return FRunning.Add(value);
    FRunning.Assign(value);
    if (FOperator == doAVG) {
        FRunning.Cast(bftDouble);
    } else if (IsIntegerFieldType(value.DataType())) {
        FRunning.Cast(bftSignedInt64);
    }
}

const TKESVariant& TKESExprNodeAggregated::GetDataValue() {
    if (FOperator == doCOUNT || FOperator == doCOUNTALL) {
        FValue.SetAsInteger(static_cast<std::int32_t>(FCount));
    } else if (FOperator == doAVG && !FRunning.IsNull()) {
        FValue.SetAsDouble(FRunning.AsDouble() / static_cast<double>(FCount));
    } else {
        return FRunning;
    }
    return FValue;
}

TKESAdvancedFieldType TKESExprNodeAggregated::GetDataType() const {
    switch (FOperator) {
        case doSUM: {
            const TKESAdvancedFieldType type = Child(0).GetDataType();
            return IsFloatFieldType(AdvancedFieldTypeToBaseFieldType(type)) ? type : aftLargeint;
        }
        case doAVG: return aftDouble;
        case doMIN:
        case doMAX: return Child(0).GetDataType();
        default: return aftInteger;
    }
}

int TKESExprNodeAggregated::GetDataSize() {
    return FOperator == doMIN || FOperator == doMAX ? Child(0).GetDataSize() : 0;
}

}  // namespace kes
