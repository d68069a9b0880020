#include "engine/foundation/values/comparison.hpp"

#include <algorithm>
#include <cmath>

#include "engine/foundation/exception.hpp"
#include "engine/foundation/values/conversion.hpp"
#include "engine/foundation/values/date_time.hpp"
#include "engine/foundation/values/memory_form.hpp"
#include "platform/base/collation.hpp"
#include "platform/base/letter_case.hpp"

namespace kes {

using platform::Load;
using platform::TBytes;

namespace {

template <class T>
int Order(T a, T b) {
    return static_cast<int>(a > b) - static_cast<int>(a < b);
}

template <class TInteger>
int CompareIntegers(TBytes a, TBytes b) {
    return Order(Load<TInteger>(a), Load<TInteger>(b));
}

template <class TFloat>
int CompareFloats(TBytes a, TBytes b) {
    const auto x = Load<TFloat>(a);
    const auto y = Load<TFloat>(b);
    return std::isunordered(x, y) ? Order(std::isnan(x), std::isnan(y)) : Order(x, y);
}

int CompareDateTimes(TBytes a, TBytes b) {
    return Order(TKESDateTime::Load(a), TKESDateTime::Load(b));
}

int CompareLogicals(TBytes a, TBytes b) {
    return Order(Load<std::uint16_t>(a) != 0, Load<std::uint16_t>(b) != 0);
}

template <bool CaseInsensitive>
int CompareAnsiTexts(TBytes a, TBytes b) {
    return platform::Collate(platform::TerminatedAnsiOf(a), platform::TerminatedAnsiOf(b), CaseInsensitive);
}

template <bool CaseInsensitive>
int CompareWideTexts(TBytes a, TBytes b) {
    const auto unitAt = [](TBytes text, std::size_t offset) {
        const char16_t unit = offset + sizeof(char16_t) <= text.size() ? Load<char16_t>(text, offset) : u'\0';
        return CaseInsensitive ? platform::AsciiUpperChar(unit) : unit;
    };
    for (std::size_t offset = 0;; offset += sizeof(char16_t)) {
        const char16_t x = unitAt(a, offset);
        const char16_t y = unitAt(b, offset);
        if (x != y || x == 0) return Order(x, y);
    }
}

int CompareInType(TKESBaseFieldType type, TBytes a, TBytes b, TKESTextComparison options) {
    const std::size_t characterSize = type == bftBytes ? 1 : CharacterSize(type);
    if (options.MaxLen >= 0 && characterSize != 0) {
        a = a.first(std::min(a.size(), options.MaxLen * characterSize));
        b = b.first(std::min(b.size(), options.MaxLen * characterSize));
    }
    return GetComparator(type, options.CaseInsensitive)(a, b);
}

int ComparePresentValues(const TKESValueView& a, const TKESValueView& b, TKESTextComparison options) {
    const bool sameKindOfText =
        CharacterSize(a.DataType) != 0 && CharacterSize(a.DataType) == CharacterSize(b.DataType);
    if (a.DataType == b.DataType || sameKindOfText) return CompareInType(a.DataType, a.Data, b.Data, options);
    if (IsIntegerFieldType(a.DataType) && IsIntegerFieldType(b.DataType)) {
        return Order(LoadInteger(a.DataType, a.Data), LoadInteger(b.DataType, b.Data));
    }

    const TKESBaseFieldType type = GetComparisonType(a.DataType, b.DataType);
    const TKESValueBuffer converted1 =
        a.DataType == type ? TKESValueBuffer() : ConvertValueBuffer(a.Data, a.DataType, type);
    const TKESValueBuffer converted2 =
        b.DataType == type ? TKESValueBuffer() : ConvertValueBuffer(b.Data, b.DataType, type);
    return CompareInType(type, a.DataType == type ? a.Data : converted1.Bytes(),
                         b.DataType == type ? b.Data : converted2.Bytes(), options);
}

}  // namespace

TKESComparator GetComparator(TKESBaseFieldType type, bool caseInsensitive) {
    switch (type) {
        case bftChar:
        case bftVarchar:
        case bftClob:
        case bftBytes: return caseInsensitive ? CompareAnsiTexts<true> : CompareAnsiTexts<false>;
        case bftWideChar:
        case bftWideVarchar:
        case bftWideClob: return caseInsensitive ? CompareWideTexts<true> : CompareWideTexts<false>;
        case bftSignedInt8: return CompareIntegers<std::int8_t>;
        case bftSignedInt16: return CompareIntegers<std::int16_t>;
        case bftSignedInt32:
        case bftDate:
        case bftTime: return CompareIntegers<std::int32_t>;
        case bftSignedInt64: return CompareIntegers<std::int64_t>;
        case bftUnsignedInt8: return CompareIntegers<std::uint8_t>;
        case bftUnsignedInt16: return CompareIntegers<std::uint16_t>;
        case bftUnsignedInt32: return CompareIntegers<std::uint32_t>;
        case bftSingle: return CompareFloats<float>;
        case bftDouble:
        case bftCurrency: return CompareFloats<double>;
        case bftExtended: return CompareFloats<long double>;
        case bftDateTime: return CompareDateTimes;
        case bftLogical: return CompareLogicals;
        default: throw EKESException(30047, "Unknown DataType: '%s'", BaseFieldTypeToSQLName(type));
    }
}

TKESBaseFieldType GetComparisonType(TKESBaseFieldType type1, TKESBaseFieldType type2) {
    const TKESBaseFieldType type = type1 == type2 && !IsBLOBFieldType(type1)
                                       ? type1
                                       : GetCompatibleBaseFieldType(type1, type2, TKESPreferredType::DateTime);
    if (type == bftUnknown) {
        throw EKESException(30044, "Cannot compare Incompatible DataTypes: '%s' and '%s'",
                            BaseFieldTypeToSQLName(type1), BaseFieldTypeToSQLName(type2));
    }
    return type;
}

TKESCompareResult CompareValues(const TKESValueView& value1, const TKESValueView& value2, TKESTextComparison options) {
    if (value1.IsNull) return value2.IsNull ? cmprBothNull : cmprLeftNull;
    if (value2.IsNull) return cmprRightNull;
    const int order = ComparePresentValues(value1, value2, options);
    if (order == 0) return cmprEqual;
    return order < 0 ? cmprLower : cmprGreater;
}

int CompareValuesSign(const TKESValueView& value1, const TKESValueView& value2, TKESTextComparison options) {
    if (value1.IsNull || value2.IsNull) return Order(!value1.IsNull, !value2.IsNull);
    return Order(ComparePresentValues(value1, value2, options), 0);
}

}  // namespace kes
