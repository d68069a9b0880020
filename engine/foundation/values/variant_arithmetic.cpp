#include <cmath>
#include <limits>
#include <type_traits>

#include "engine/foundation/exception.hpp"
#include "engine/foundation/values/variant.hpp"

namespace kes {

using platform::MSecsPerDay;

namespace {

// Each operation knows its error code and its sign, and applies itself to two numbers.

struct TSum {
    static constexpr std::int32_t ErrorCode = 30124;
    static constexpr char Sign = '+';
    static auto Apply(auto a, auto b) { return a + b; }
};

struct TDifference {
    static constexpr std::int32_t ErrorCode = 30125;
    static constexpr char Sign = '-';
    static auto Apply(auto a, auto b) { return a - b; }
};

struct TProduct {
    static constexpr std::int32_t ErrorCode = 30126;
    static constexpr char Sign = '*';
    static auto Apply(auto a, auto b) { return a * b; }
};

struct TQuotient {
    static constexpr std::int32_t ErrorCode = 30127;
    static constexpr char Sign = '/';
    static auto Apply(auto a, auto b) {
        if (b == 0) throw platform::EDivByZero();
        return a / b;
    }
};

/// Whether the value is the one of its type that has no negative. The types below 32 bits wrap instead.
bool HasNoNegative(TKESBaseFieldType type, std::int64_t value) {
    if (type == bftSignedInt64) return value == std::numeric_limits<std::int64_t>::min();
    return value == std::numeric_limits<std::int32_t>::min();
}

template <class TOperation>
std::int64_t IntegerResult(TKESBaseFieldType type, std::int64_t a, std::int64_t b) {
    if constexpr (std::is_same_v<TOperation, TQuotient>) {
        if (b == -1 && HasNoNegative(type, a)) throw platform::EIntOverflow();
        return TOperation::Apply(a, b);
    } else {
        // Unsigned numbers wrap where signed ones would be undefined.
        return static_cast<std::int64_t>(
            TOperation::Apply(static_cast<std::uint64_t>(a), static_cast<std::uint64_t>(b)));
    }
}

template <class TOperation, class TFloat>
TFloat FloatResult(TFloat a, TFloat b) {
    const TFloat result = TOperation::Apply(a, b);
    if (!std::isfinite(result) && std::isfinite(a) && std::isfinite(b)) throw platform::EFloatOverflow();
    return result;
}

template <class TOperation>
TKESDateTime DateTimeResult(TKESDateTime a, TKESDateTime b) {
    std::int64_t time = IntegerResult<TOperation>(bftTime, a.Time, b.Time);
    if constexpr (std::is_same_v<TOperation, TSum> || std::is_same_v<TOperation, TDifference>) {
        if (a.Date == NoDate && b.Date == NoDate) return {NoDate, static_cast<std::int32_t>(time)};
        if (a.Date == NoDate) a.Date = 0;
        if (b.Date == NoDate) b.Date = 0;
    }
    std::int64_t date = IntegerResult<TOperation>(bftDate, a.Date, b.Date);

    // Up to 1899-12-30 a negative time is the stored form of a moment, or that of a span, and stays.
    if (time >= 0 || date > platform::DateDelta) {
        const std::int64_t wholeDays = time / MSecsPerDay - (time % MSecsPerDay < 0 ? 1 : 0);
        date += wholeDays;
        time -= wholeDays * MSecsPerDay;
    }
    return {static_cast<std::int32_t>(date), static_cast<std::int32_t>(time)};
}

constexpr bool IsWholeNumber(TKESBaseFieldType type) {
    return IsIntegerFieldType(type) || type == bftDate || type == bftTime;
}

}  // namespace

template <class TOperation>
void TKESVariant::Calculate(const TKESVariant& value) {
    if (IsNull() || value.IsNull()) return SetNull();
    const TKESBaseFieldType type = GetCompatibleBaseFieldType(FDataType, value.FDataType);
    Cast(type);

    if (IsWholeNumber(type)) {
        const std::int64_t other = IsIntegerFieldType(type) && IsIntegerFieldType(value.FDataType)
                                       ? LoadInteger(value.FDataType, value.Data())
                                       : LoadInteger(type, value.Converted(type).Bytes());
        const std::int64_t result = IntegerResult<TOperation>(type, LoadInteger(type, Data()), other);
        StoreInteger(type, FOwnData.AssignFixed(GetFieldDataSize(type)), result);
        return TakeOwnData(type);
    }
    switch (type) {
        case bftSingle: return Set(type, FloatResult<TOperation>(AsSingle(), value.AsSingle()));
        case bftDouble:
        case bftCurrency: return Set(type, FloatResult<TOperation>(Get<double>(type), value.Get<double>(type)));
        case bftExtended: return Set(type, FloatResult<TOperation>(AsExtended(), value.AsExtended()));
        case bftDateTime: return SetAsKESDateTime(DateTimeResult<TOperation>(AsKESDateTime(), value.AsKESDateTime()));
        case bftLogical: return SetAsBoolean(AsBoolean() || value.AsBoolean());
        default:
            if (std::is_same_v<TOperation, TSum> && IsStringDataType()) return AppendText(value);
            throw EKESException(TOperation::ErrorCode, "Not numeric argument in numeric operator '%s'",
                                TOperation::Sign);
    }
}

void TKESVariant::AppendText(const TKESVariant& value) {
    const std::size_t characterSize = CharacterSize(FDataType);
    const bool sameKind = CharacterSize(value.FDataType) == characterSize;
    const TKESValueBuffer converted = sameKind ? TKESValueBuffer() : value.Converted(FDataType);
    FOwnData.Assign(Content(), TextBytes(FDataType, sameKind ? value.Data() : converted.Bytes()), characterSize);
    FState = FOwnData.Bytes().size() == characterSize ? TState::Null : TState::Owned;
}

void TKESVariant::Add(const TKESVariant& value) {
    if (IsStringDataType() && value.IsNull()) return;
    if (IsStringDataType() && IsNull()) return Assign(value);
    Calculate<TSum>(value);
}

void TKESVariant::Sub(const TKESVariant& value) {
    Calculate<TDifference>(value);
}

void TKESVariant::Mul(const TKESVariant& value) {
    Calculate<TProduct>(value);
}

void TKESVariant::Division(const TKESVariant& value) {
    try {
        Calculate<TQuotient>(value);
    } catch (const platform::EMathError& error) {
        throw EKESException(30128, "Division error: %s", error.Message());
    }
}

void TKESVariant::InvertValue() {
    if (IsNull()) return;
    if (FDataType == bftLogical) return SetAsBoolean(!AsBoolean());
    if (IsFloatFieldType(FDataType)) {
        const long double number = LoadFloat(FDataType, Data());
        StoreFloat(FDataType, FOwnData.AssignFixed(GetFieldDataSize(FDataType)), -number);
    } else if (IsIntegerFieldType(FDataType) || FDataType == bftDate) {
        const std::int64_t number = LoadInteger(FDataType, Data());
        if (HasNoNegative(FDataType, number)) throw platform::EIntOverflow();
        FDataType = NegatedFieldType(FDataType);
        StoreInteger(FDataType, FOwnData.AssignFixed(GetFieldDataSize(FDataType)), -number);
    } else {
        throw EKESException(30123, "Cannot invert value with not numeric type '%s'", BaseFieldTypeToSQLName(FDataType));
    }
    FState = TState::Owned;
}

}  // namespace kes
