#pragma once

#include <cassert>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "engine/foundation/values/comparison.hpp"
#include "engine/foundation/values/date_time.hpp"
#include "engine/foundation/values/field_types.hpp"
#include "engine/foundation/values/memory_form.hpp"
#include "engine/foundation/values/value_buffer.hpp"
#include "platform/base/bytes.hpp"
#include "platform/base/text.hpp"

namespace platform {
class TStream;
class TVariant;
}  // namespace platform

namespace kes {

struct TKESCompareOptions {
    /// NULL gives the three null results. Without it NULL equals NULL and is lower than every value.
    bool TrueFalseNullLogic = false;
    bool CaseInsensitive = false;
    /// Only as many characters take part as the other value has.
    bool PartialKey = false;
};

/// One value of any engine type, or a NULL of that type.
///
/// The bytes are its own, or linked: then they belong to someone else and must stay as they are for as long as the
/// value is read. A copy always owns its bytes. A text always ends in a terminator, which DataSize counts; writing the
/// empty text gives NULL. A large object is held as its content.
///
/// Numbers, dates and short texts take no heap block, and the block of a long text is reused, so keep one value for
/// all rows where speed matters.
class TKESVariant {
public:
    /// A NULL of no type.
    TKESVariant() = default;
    /// A NULL of that type.
    explicit TKESVariant(TKESBaseFieldType dataType) : FDataType(dataType) {}
    TKESVariant(const TKESVariant& other) { Assign(other); }
    /// The value that was moved from is a NULL of its type.
    TKESVariant(TKESVariant&& other) noexcept { *this = std::move(other); }
    TKESVariant& operator=(const TKESVariant& other) {
        Assign(other);
        return *this;
    }
    TKESVariant& operator=(TKESVariant&& other) noexcept {
        FOwnData = std::move(other.FOwnData);
        FLinkedData = other.FLinkedData;
        FDataType = other.FDataType;
        FState = std::exchange(other.FState, TState::Null);
        return *this;
    }
    ~TKESVariant() = default;

    TKESBaseFieldType DataType() const { return FDataType; }
    bool IsNull() const { return FState == TState::Null; }
    bool IsDataLinked() const { return FState == TState::Linked; }
    /// The value in memory form; empty for NULL. Valid until the value next changes or moves.
    platform::TBytes Data() const {
        if (FState == TState::Linked) return FLinkedData;
        return IsNull() ? platform::TBytes() : FOwnData.Bytes();
    }
    int DataSize() const { return static_cast<int>(Data().size()); }
    /// Data without the terminator of a text: what a large object stores of the value.
    platform::TBytes Content() const {
        return IsStringDataType() && !IsNull() ? Data().first(Data().size() - CharacterSize(FDataType)) : Data();
    }
    /// The length in characters; -1 for NULL and for what is no text.
    int StrLen() const;
    TKESValueView View() const { return {FDataType, Data(), IsNull()}; }

    bool IsNumericDataType() const { return IsNumericFieldType(FDataType); }
    bool IsStringDataType() const { return IsStringFieldType(FDataType); }
    bool IsWideStringDataType() const { return IsWideStringFieldType(FDataType); }
    bool IsBlobDataType() const { return IsBLOBFieldType(FDataType); }
    bool IsDateTimeDataType() const { return IsDateTimeFieldType(FDataType); }

    /// Makes it a NULL of that type.
    void Clear(TKESBaseFieldType dataType = bftUnknown) {
        FDataType = dataType;
        FState = TState::Null;
    }
    /// Makes it NULL and keeps the type.
    void SetNull() { FState = TState::Null; }

    /// Takes the type and a copy of the value.
    void Assign(const TKESVariant& source);
    /// Takes the type and links to the value.
    void Link(const TKESVariant& source);
    /// Takes a copy of a value in memory form. A text is taken up to its terminator, so a whole column may be passed,
    /// or characters without a terminator.
    void SetData(platform::TBytes data, TKESBaseFieldType dataType);
    /// SetData that links instead of copying, unless a text lacks its terminator.
    void LinkData(platform::TBytes data, TKESBaseFieldType dataType) {
        if (IsStringFieldType(dataType)) return LinkText(data, dataType);
        LinkExactly(data, dataType);
    }
    /// LinkData for bytes that were the Data of a value of that type: a text ends with its terminator, and there is
    /// nothing to search.
    void LinkValueData(platform::TBytes data, TKESBaseFieldType dataType) {
        assert(!IsStringFieldType(dataType) ||
               TextBytes(dataType, data).size() + CharacterSize(dataType) == data.size());
        LinkExactly(data, dataType);
    }
    /// Copies Data to the start of `buffer`. False, with nothing copied, for NULL and for an empty ANSI text. Raises
    /// 20056 when the buffer is too small.
    bool CopyDataToAddress(platform::TMutableBytes buffer) const;

    /// Converts in place, as ConvertValueBuffer does; an empty text is NULL. A failure leaves the value as it was.
    void Cast(TKESBaseFieldType dataType);
    /// Cast, but a value that does not convert becomes a NULL of the new type.
    void SetDataType(TKESBaseFieldType dataType);
    /// Turns a wide text into a bftVarchar when no character is lost.
    void TryToReduceWideStringToAnsiString();

    /// The readers convert a copy when the value has another type. They raise 30016 for NULL, but those of text give
    /// the empty text.
    std::int8_t AsShortint() const { return Get<std::int8_t>(bftSignedInt8); }
    std::int16_t AsSmallint() const { return Get<std::int16_t>(bftSignedInt16); }
    std::int32_t AsInteger() const { return Get<std::int32_t>(bftSignedInt32); }
    std::int64_t AsInt64() const { return Get<std::int64_t>(bftSignedInt64); }
    std::uint8_t AsByte() const { return Get<std::uint8_t>(bftUnsignedInt8); }
    std::uint16_t AsWord() const { return Get<std::uint16_t>(bftUnsignedInt16); }
    std::uint32_t AsCardinal() const { return Get<std::uint32_t>(bftUnsignedInt32); }
    float AsSingle() const { return Get<float>(bftSingle); }
    double AsDouble() const { return Get<double>(bftDouble); }
    long double AsExtended() const { return Get<long double>(bftExtended); }
    double AsCurrency() const { return Get<double>(bftCurrency); }
    bool AsBoolean() const { return Get<std::uint16_t>(bftLogical) != 0; }
    std::int32_t AsKESDate() const { return Get<std::int32_t>(bftDate); }
    std::int32_t AsKESTime() const { return Get<std::int32_t>(bftTime); }
    TKESDateTime AsKESDateTime() const { return TKESDateTime::Load(Converted(bftDateTime).Bytes()); }
    platform::TDateTime AsTDate() const { return KESDateToDateTime(AsKESDate()); }
    platform::TDateTime AsTTime() const { return KESTimeToDateTime(AsKESTime()); }
    platform::TDateTime AsTDateTime() const { return KESDateTimeToDateTime(AsKESDateTime()); }
    platform::TAnsiString AsAnsiString() const;
    std::u16string AsWideString() const;
    /// The text in UTF-8.
    std::string AsString() const;
    /// The null variant for NULL. Raises 30114 for text large objects and bytes, 30052 for a binary large object.
    platform::TVariant AsVariant() const;

    /// A value of type bftUnknown takes the type of the writer. Any other keeps its type, and what is written is
    /// converted into that; when the conversion fails the value is left NULL.
    void SetAsShortint(std::int8_t value) { Set(bftSignedInt8, value); }
    void SetAsSmallint(std::int16_t value) { Set(bftSignedInt16, value); }
    void SetAsInteger(std::int32_t value) { Set(bftSignedInt32, value); }
    void SetAsInt64(std::int64_t value) { Set(bftSignedInt64, value); }
    void SetAsByte(std::uint8_t value) { Set(bftUnsignedInt8, value); }
    void SetAsWord(std::uint16_t value) { Set(bftUnsignedInt16, value); }
    void SetAsCardinal(std::uint32_t value) { Set(bftUnsignedInt32, value); }
    void SetAsSingle(float value) { Set(bftSingle, value); }
    void SetAsDouble(double value) { Set(bftDouble, value); }
    void SetAsExtended(long double value) { Set(bftExtended, value); }
    void SetAsCurrency(double value) { Set(bftCurrency, value); }
    void SetAsBoolean(bool value) { Set<std::uint16_t>(bftLogical, value ? LogicalTrue : 0); }
    void SetAsKESDate(std::int32_t value) { Set(bftDate, value); }
    void SetAsKESTime(std::int32_t value) { Set(bftTime, value); }
    void SetAsKESDateTime(TKESDateTime value);
    void SetAsTDate(platform::TDateTime value) { SetAsKESDate(DateTimeToKESDate(value)); }
    void SetAsTTime(platform::TDateTime value) { SetAsKESTime(DateTimeToKESTime(value)); }
    void SetAsTDateTime(platform::TDateTime value) { SetAsKESDateTime(DateTimeToKESDateTime(value)); }
    void SetAsAnsiString(platform::TAnsiView text) { SetText(platform::BytesOf(text), bftVarchar); }
    void SetAsWideString(std::u16string_view text) { SetText(platform::BytesOf(text), bftWideVarchar); }
    /// Writes UTF-8 text: as ANSI text when no character is lost, else as wide text.
    void SetAsString(std::string_view utf8);
    /// Raises 30113 for an array.
    void SetAsVariant(const platform::TVariant& value);

    /// Negates a number or a date and inverts a truth value; an unsigned integer moves to NegatedFieldType first.
    /// NULL stays NULL. Raises 30123 for other types, and EIntOverflow for the lowest integer of 32 or 64 bits.
    void InvertValue();
    /// These compute in the common type of the two values. NULL on either side gives NULL, but Add joins texts, and a
    /// NULL text counts as empty. Integers wrap, truth values are joined by OR. They raise 30124 to 30127 for a type
    /// without the operation and EFloatOverflow for a float that grows too large; Division raises 30128 for that and
    /// for a zero divisor.
    void Add(const TKESVariant& value);
    void Sub(const TKESVariant& value);
    void Mul(const TKESVariant& value);
    void Division(const TKESVariant& value);

    /// This value against `value`, by CompareValues.
    TKESCompareResult Compare(const TKESVariant& value, TKESCompareOptions options = {}) const {
        // The commonest condition, that of an integer column and a constant, is spared the dispatch.
        if (FDataType != bftSignedInt32 || value.FDataType != bftSignedInt32 || IsNull() || value.IsNull()) {
            return CompareInCommonType(value, options);
        }
        const auto a = platform::Load<std::int32_t>(Data());
        const auto b = platform::Load<std::int32_t>(value.Data());
        return a < b ? cmprLower : a > b ? cmprGreater : cmprEqual;
    }

    void SaveToStream(platform::TStream& stream) const;
    /// Raises 10183 to 10186 for a short or damaged form, and leaves the value NULL then.
    void LoadFromStream(platform::TStream& stream);

private:
    enum class TState : std::uint8_t { Null, Owned, Linked };

    TKESCompareResult CompareInCommonType(const TKESVariant& value, TKESCompareOptions options) const;

    template <class T>
    T Get(TKESBaseFieldType type) const {
        if (FDataType == type && !IsNull()) return platform::Load<T>(Data());
        return platform::Load<T>(Converted(type).Bytes());
    }

    template <class T>
    void Set(TKESBaseFieldType type, T value) {
        platform::Store<T>(FOwnData.AssignFixed(platform::StoredSize<T>), 0, value);
        TakeOwnData(type);
    }

    /// Makes the own bytes, which hold a value of `type`, the value.
    void TakeOwnData(TKESBaseFieldType type) {
        if (FDataType != type && FDataType != bftUnknown) return ConvertOwnData(type);
        FDataType = type;
        FState = TState::Owned;
    }

    void LinkExactly(platform::TBytes data, TKESBaseFieldType dataType) {
        FLinkedData = data;
        FDataType = dataType;
        FState = TState::Linked;
    }

    void ConvertOwnData(TKESBaseFieldType type);
    TKESValueBuffer Converted(TKESBaseFieldType type) const;
    void SetText(platform::TBytes characters, TKESBaseFieldType type);
    void LinkText(platform::TBytes data, TKESBaseFieldType dataType);
    template <class TOperation>
    void Calculate(const TKESVariant& value);
    void AppendText(const TKESVariant& value);

    TKESValueBuffer FOwnData;
    platform::TBytes FLinkedData;
    TKESBaseFieldType FDataType = bftUnknown;
    TState FState = TState::Null;
};

}  // namespace kes
