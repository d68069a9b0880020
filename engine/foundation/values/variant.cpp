#include "engine/foundation/values/variant.hpp"

#include <algorithm>

#include "engine/foundation/exception.hpp"
#include "engine/foundation/values/conversion.hpp"
#include "platform/base/variant.hpp"

namespace kes {

using platform::TBytes;
using platform::TVariant;

int TKESVariant::StrLen() const {
    if (IsNull() || !IsStringDataType()) return -1;
    return static_cast<int>(Content().size() / CharacterSize(FDataType));
}

void TKESVariant::Assign(const TKESVariant& source) {
    if (source.IsNull()) return Clear(source.FDataType);
    FOwnData.Assign(source.Data());
    FDataType = source.FDataType;
    FState = TState::Owned;
}

void TKESVariant::Link(const TKESVariant& source) {
    if (source.IsNull()) return Clear(source.FDataType);
    if (&source != this) LinkExactly(source.Data(), source.FDataType);
}

void TKESVariant::SetData(TBytes data, TKESBaseFieldType dataType) {
    if (IsStringFieldType(dataType)) {
        FOwnData.Assign(TextBytes(dataType, data), CharacterSize(dataType));
    } else {
        FOwnData.Assign(data);
    }
    FDataType = dataType;
    FState = TState::Owned;
}

void TKESVariant::LinkText(TBytes data, TKESBaseFieldType dataType) {
    const std::size_t size = TextBytes(dataType, data).size() + CharacterSize(dataType);
    if (size > data.size()) return SetData(data, dataType);
    LinkExactly(data.first(size), dataType);
}

bool TKESVariant::CopyDataToAddress(platform::TMutableBytes buffer) const {
    if (IsNull()) return false;
    const TBytes data = Data();
    if (data.size() > buffer.size()) throw EKESException(20056, "Buffer size exceeded");
    if (IsStringDataType() && data.size() <= 1) return false;
    // A linked value may be written back to where it lies.
    if (data.data() != buffer.data()) std::copy(data.begin(), data.end(), buffer.begin());
    return true;
}

void TKESVariant::Cast(TKESBaseFieldType dataType) {
    if (dataType == FDataType) return;
    if (IsNull()) return Clear(dataType);
    if (IsStringDataType() && IsStringFieldType(dataType) && CharacterSize(dataType) == CharacterSize(FDataType)) {
        SetData(Data(), dataType);
    } else {
        FOwnData.Assign(ConvertValueBuffer(Data(), FDataType, dataType).Bytes());
        FDataType = dataType;
        FState = TState::Owned;
    }
    if (IsStringDataType() && Content().empty()) SetNull();
}

void TKESVariant::SetDataType(TKESBaseFieldType dataType) {
    try {
        Cast(dataType);
    } catch (const EKESException&) {
        Clear(dataType);
    }
}

void TKESVariant::TryToReduceWideStringToAnsiString() {
    if (IsWideStringDataType() && platform::FitsAnsi(AsWideString())) Cast(bftVarchar);
}

TKESValueBuffer TKESVariant::Converted(TKESBaseFieldType type) const {
    if (IsNull()) throw EKESException(30016, "Value is Null");
    return ConvertValueBuffer(Data(), FDataType, type);
}

platform::TAnsiString TKESVariant::AsAnsiString() const {
    if (IsNull()) return {};
    if (IsAnsiStringFieldType(FDataType)) return platform::TAnsiString(platform::TerminatedAnsiOf(Data()));
    const TKESValueBuffer text = Converted(bftVarchar);
    return platform::TAnsiString(platform::AnsiOf(text.Bytes().first(text.Bytes().size() - 1)));
}

std::u16string TKESVariant::AsWideString() const {
    if (IsNull()) return {};
    if (IsWideStringDataType()) return platform::TerminatedWideOf(Data());
    return platform::TerminatedWideOf(Converted(bftWideVarchar).Bytes());
}

std::string TKESVariant::AsString() const {
    return CharacterSize(FDataType) == sizeof(char16_t) ? platform::ToUtf8(AsWideString())
                                                        : platform::ToUtf8(AsAnsiString());
}

TVariant TKESVariant::AsVariant() const {
    if (IsNull()) return TVariant::Null();
    if (IsAnsiStringFieldType(FDataType) || FDataType == bftBlob) return AsAnsiString();
    if (IsWideStringDataType()) return AsWideString();
    if (IsFloatFieldType(FDataType)) return AsDouble();
    switch (FDataType) {
        case bftSignedInt8: return AsShortint();
        case bftSignedInt16: return AsSmallint();
        case bftSignedInt32: return AsInteger();
        case bftSignedInt64: return AsInt64();
        case bftUnsignedInt8: return AsByte();
        case bftUnsignedInt16: return AsWord();
        case bftUnsignedInt32: return AsCardinal();
        case bftDate: return AsTDate();
        case bftTime: return AsTTime();
        case bftDateTime: return AsTDateTime();
        case bftLogical: return AsBoolean();
        default: throw EKESException(30114, "Unsupported Variant Type %s", BaseFieldTypeToSQLName(FDataType));
    }
}

void TKESVariant::ConvertOwnData(TKESBaseFieldType type) {
    const TKESBaseFieldType ownType = FDataType;
    FDataType = type;
    FState = TState::Owned;
    try {
        Cast(ownType);
    } catch (const EKESException&) {
        Clear(ownType);
        throw;
    }
}

void TKESVariant::SetAsKESDateTime(TKESDateTime value) {
    value.Store(FOwnData.AssignFixed(TKESDateTime::StoredSize));
    TakeOwnData(bftDateTime);
}

void TKESVariant::SetText(TBytes characters, TKESBaseFieldType type) {
    if (characters.empty()) return Clear(FDataType == bftUnknown ? type : FDataType);
    FOwnData.Assign(characters, CharacterSize(type));
    TakeOwnData(type);
}

void TKESVariant::SetAsString(std::string_view utf8) {
    if (platform::FitsAnsi(utf8)) return SetAsAnsiString(platform::ToAnsi(utf8));
    SetAsWideString(platform::ToWide(utf8));
}

void TKESVariant::SetAsVariant(const TVariant& value) {
    const TVariant::TValue& held = value.Value();
    switch (value.Type()) {
        case platform::varEmpty:
        case platform::varNull: return SetNull();
        case platform::varShortInt: return SetAsShortint(std::get<std::int8_t>(held));
        case platform::varSmallint: return SetAsSmallint(std::get<std::int16_t>(held));
        case platform::varInteger: return SetAsInteger(std::get<std::int32_t>(held));
        case platform::varInt64: return SetAsInt64(std::get<std::int64_t>(held));
        case platform::varByte: return SetAsByte(std::get<std::uint8_t>(held));
        case platform::varWord: return SetAsWord(std::get<std::uint16_t>(held));
        case platform::varLongWord: return SetAsCardinal(std::get<std::uint32_t>(held));
        case platform::varSingle: return SetAsSingle(std::get<float>(held));
        case platform::varDouble: return SetAsDouble(std::get<double>(held));
        case platform::varCurrency: return SetAsCurrency(std::get<platform::TCurrency>(held).ToDouble());
        case platform::varDate: return SetAsTDateTime(std::get<platform::TDateTime>(held));
        case platform::varBoolean: return SetAsBoolean(std::get<bool>(held));
        case platform::varString: return SetAsAnsiString(std::get<platform::TAnsiString>(held));
        case platform::varUString: return SetAsWideString(std::get<std::u16string>(held));
        default: throw EKESException(30113, "Unsupported Variant Type %s", std::to_string(value.Type()));
    }
}

TKESCompareResult TKESVariant::CompareInCommonType(const TKESVariant& value, TKESCompareOptions options) const {
    const TKESCompareResult result =
        CompareValues(View(), value.View(), {options.CaseInsensitive, options.PartialKey ? value.StrLen() : -1});
    if (options.TrueFalseNullLogic) return result;
    switch (result) {
        case cmprLeftNull: return cmprLower;
        case cmprRightNull: return cmprGreater;
        case cmprBothNull: return cmprEqual;
        default: return result;
    }
}

}  // namespace kes
