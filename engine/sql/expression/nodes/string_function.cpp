#include "engine/sql/expression/nodes/string_function.hpp"

#include <algorithm>
#include <limits>

#include "engine/sql/expression/nodes/cast.hpp"
#include "engine/sql/expression/nodes/leaves.hpp"
#include "platform/base/letter_case.hpp"

namespace kes {
namespace {

/// The string type as which a value of that type is worked on.
TKESAdvancedFieldType TextTypeOf(TKESAdvancedFieldType type) {
    if (type == aftGuid) return aftChar;
    if (IsStringAdvancedFieldType(type)) return type;
    return type == aftWideMemo ? aftWideString : aftString;
}

bool IsBlankAt(const TKESVariant& text, int position) {
    const platform::TBytes bytes = text.Data();
    if (text.IsWideStringDataType()) return platform::Load<char16_t>(bytes, position * sizeof(char16_t)) <= u' ';
    return platform::Load<std::uint8_t>(bytes, position) <= ' ';
}

}  // namespace

const TKESVariant& TKESExprNodeStringFunction::GetDataValue() {
    const TKESVariant& text = FFirst.Text(Child(0).GetDataValue());
    switch (FOperator) {
        case doCONCAT: Concatenate(text); break;
        case doUPPER:
        case doLOWER: MapCase(text); break;
        case doLENGTH: FValue.SetAsInteger(std::max(text.StrLen(), 0)); break;
        case doPOS: FValue.SetAsInteger(PositionInSecond(text)); break;
        case doSUBSTRING: Substring(text); break;
        default: Trim(text);
    }
    return FValue;
}

void TKESExprNodeStringFunction::Concatenate(const TKESVariant& first) {
    FValue.Link(first);
    for (const TKESExprNodePtr& part : std::span(FChildren).subspan(1)) FValue.Add(FOther.Text(part->GetDataValue()));
}

void TKESExprNodeStringFunction::MapCase(const TKESVariant& text) {
    const bool upper = FOperator == doUPPER;
    FValue.Clear();
    if (text.IsWideStringDataType()) {
        FWideResult = FOther.Wide(text);
        std::ranges::transform(FWideResult, FWideResult.begin(),
                               upper ? platform::WideUpperChar : platform::WideLowerChar);
        FValue.SetAsWideString(FWideResult);
    } else {
        FAnsiResult = FOther.Ansi(text);
        std::ranges::transform(FAnsiResult, FAnsiResult.begin(),
                               upper ? platform::AnsiUpperChar : platform::AnsiLowerChar);
        FValue.SetAsAnsiString(FAnsiResult);
    }
}

void TKESExprNodeStringFunction::Trim(const TKESVariant& text) {
    int first = 0;
    int end = text.StrLen();
    while (FOperator != doRTRIM && first < end && IsBlankAt(text, first)) ++first;
    while (FOperator != doLTRIM && first < end && IsBlankAt(text, end - 1)) --end;
    AssignSubstring(FValue, text, first, end - first);
}

void TKESExprNodeStringFunction::Substring(const TKESVariant& text) {
    const int start = std::max(Child(1).GetDataValue().AsInteger(), 1);
    const int count = FChildren.size() > 2 ? Child(2).GetDataValue().AsInteger() : std::numeric_limits<int>::max();
    AssignSubstring(FValue, text, start - 1, count);
}

int TKESExprNodeStringFunction::PositionInSecond(const TKESVariant& part) {
    const TKESVariant& text = Child(1).GetDataValue();
    if (part.StrLen() <= 0) return 0;
    const bool wide = part.IsWideStringDataType() || text.IsWideStringDataType();
    const std::size_t found =
        wide ? FOther.Wide(text).find(FFirst.Wide(part)) : FOther.Ansi(text).find(FFirst.Ansi(part));
    return found == std::string::npos ? 0 : static_cast<int>(found) + 1;
}

TKESAdvancedFieldType TKESExprNodeStringFunction::GetDataType() const {
    if (FOperator == doLENGTH || FOperator == doPOS) return aftInteger;
    if (FOperator != doCONCAT) return TextTypeOf(Child(0).GetDataType());
    TKESAdvancedFieldType type = aftChar;
    for (const TKESExprNodePtr& part : FChildren)
        type = GetCompatibleAdvancedFieldType(type, TextTypeOf(part->GetDataType()));
    return type;
}

int TKESExprNodeStringFunction::GetDataSize() {
    if (FOperator == doLENGTH || FOperator == doPOS) return 0;
    if (FOperator == doCONCAT) {
        ConvertOperands(FChildren, GetDataType());
        return ChildrenSizeAsText();
    }
    // A memo has no size, so a piece of it is as long as it is asked to be.
    if (FOperator == doSUBSTRING && FChildren.size() > 2 && IsBLOBAdvancedFieldType(Child(0).GetDataType())) {
        if (const TKESVariant* count = ConstantOf(Child(2))) return count->AsInteger();
    }
    return Child(0).GetDataSizeAsText();
}

}  // namespace kes
