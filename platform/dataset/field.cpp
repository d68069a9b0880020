#include "platform/dataset/field.hpp"

#include <algorithm>
#include <limits>
#include <utility>

#include "platform/base/date_time_text.hpp"
#include "platform/base/format.hpp"
#include "platform/base/scope.hpp"
#include "platform/dataset/data_set.hpp"
#include "platform/dataset/database_error.hpp"

namespace platform {
namespace {

bool IsAnsiType(TFieldType type) {
    return type == ftString || type == ftFixedChar || type == ftGuid;
}

bool IsIntegerType(TFieldType type) {
    return type >= ftSmallint && type <= ftLargeint;
}

bool IsBytesType(TFieldType type) {
    return type == ftBytes || type == ftVarBytes;
}

bool IsWideType(TFieldType type) {
    return type == ftWideString || type == ftWideMemo;
}

/// The types whose value is made of bytes that may as well be 8-bit text.
bool HoldsAnsi(TFieldType type) {
    return IsAnsiType(type) || IsBytesType(type) || (IsBlobType(type) && type != ftWideMemo);
}

std::size_t DataSizeOf(const TFieldDef& definition) {
    const auto size = static_cast<std::size_t>(std::max(definition.Size, 0));
    switch (definition.DataType) {
        case ftString:
        case ftFixedChar:
        case ftGuid:
        case ftBytes:
        case ftVarBytes: return size + 1;
        case ftWideString: return (size + 1) * sizeof(char16_t);
        case ftSmallint:
        case ftWord:
        case ftBoolean: return 2;
        case ftInteger:
        case ftAutoInc:
        case ftDate:
        case ftTime: return 4;
        case ftLargeint:
        case ftFloat:
        case ftCurrency:
        case ftDateTime:
        case ftTimeStamp: return 8;
        default:
            if (IsBlobType(definition.DataType)) return 0;
            throw EDatabaseError(Format("Field '%s' is of an unknown type", definition.Name));
    }
}

template <class T>
constexpr std::pair<std::int64_t, std::int64_t> RangeOf = {std::numeric_limits<T>::min(),
                                                           std::numeric_limits<T>::max()};

std::pair<std::int64_t, std::int64_t> IntegerRangeOf(TFieldType type) {
    switch (type) {
        case ftSmallint: return RangeOf<std::int16_t>;
        case ftWord: return RangeOf<std::uint16_t>;
        case ftLargeint: return RangeOf<std::int64_t>;
        default: return RangeOf<std::int32_t>;
    }
}

/// Of 32 bits, if they suffice.
TVariant IntegerValueOf(std::int64_t value) {
    return std::in_range<std::int32_t>(value) ? TVariant(static_cast<std::int32_t>(value)) : TVariant(value);
}

TVariant BlobValueOf(TFieldType type, TByteVector content) {
    if (type == ftWideMemo) return WideOf(content);
    if (type == ftMemo || type == ftFmtMemo) return TAnsiString(AnsiOf(content));
    return content;
}

[[noreturn]] void RaiseOutOfRange(const TField& field, std::int64_t value, std::int64_t min, std::int64_t max) {
    throw EDatabaseError(
        Format("The value %d of field '%s' lies outside the range %d to %d", value, field.FieldName(), min, max));
}

}  // namespace

TField::TField(TDataSet& dataSet, TFieldDef definition, TFieldKind kind)
    : LDataSet(dataSet), FDefinition(std::move(definition)), FKind(kind) {
    FitToDefinition();
}

void TField::BindToColumn(const TFieldDefs& columns) {
    const int index = columns.IndexOf(FieldName());
    if (index < 0) throw EDatabaseError(Format("Field '%s' not found", FieldName()), LDataSet);
    const TFieldDef& column = columns[index];
    if (column.DataType != DataType()) {
        throw EDatabaseError(Format("Field '%s' is not of the type of its column", FieldName()), LDataSet);
    }
    FFieldNo = index + 1;
    FDefinition.Size = column.Size;
    FitToDefinition();
}

void TField::FitToDefinition() {
    if (DataType() == ftGuid) FDefinition.Size = GuidTextSize;
    FBuffer.assign(DataSizeOf(FDefinition), std::byte{0});
    std::tie(FMin, FMax) = IntegerRangeOf(DataType());
}

int TField::Index() const {
    const auto& fields = LDataSet.Fields();
    return static_cast<int>(std::find(fields.begin(), fields.end(), this) - fields.begin());
}

void TField::SetIntegerRange(std::int64_t min, std::int64_t max) {
    FMin = min;
    FMax = max;
}

bool TField::ShowsValidatedData() const {
    return FValidating && LDataSet.State() != dsOldValue;
}

std::optional<TBytes> TField::ReadData() const {
    if (ShowsValidatedData()) return FValidatedData;
    return LDataSet.ReadField(*this, FBuffer);
}

std::int64_t TField::LoadInteger(TBytes data) const {
    switch (DataType()) {
        case ftSmallint: return Load<std::int16_t>(data);
        case ftWord: return Load<std::uint16_t>(data);
        case ftLargeint: return Load<std::int64_t>(data);
        default: return FMin < 0 ? std::int64_t{Load<std::int32_t>(data)} : Load<std::uint32_t>(data);
    }
}

TDateTime TField::LoadMoment(TBytes data) const {
    const auto first = Load<std::int32_t>(data);
    if (DataType() == ftTime) return {static_cast<double>(first) / MSecsPerDay};
    if (DataType() == ftDate) return {static_cast<double>(first) - DateDelta};
    return TimeStampToDateTime({.Date = first, .Time = Load<std::int32_t>(data, 4)});
}

bool TField::IsNull() const {
    return LDataSet.Guarded(
        [&]() -> bool { return ShowsValidatedData() ? !FValidatedData : !LDataSet.ReadField(*this, {}).has_value(); });
}

TVariant TField::Value() const {
    return LDataSet.Guarded([&]() -> TVariant {
        const auto data = ReadData();
        if (!data) return TVariant::Null();
        switch (DataType()) {
            case ftString:
            case ftFixedChar:
            case ftGuid: return TAnsiString(TerminatedAnsiOf(*data));
            case ftWideString: return TerminatedWideOf(*data);
            case ftSmallint: return Load<std::int16_t>(*data);
            case ftWord: return Load<std::uint16_t>(*data);
            case ftInteger:
            case ftAutoInc: return IntegerValueOf(LoadInteger(*data));
            case ftLargeint: return Load<std::int64_t>(*data);
            case ftFloat:
            case ftCurrency: return Load<double>(*data);
            case ftBoolean: return Load<std::int16_t>(*data) != 0;
            case ftDate:
            case ftTime:
            case ftDateTime:
            case ftTimeStamp: return LoadMoment(*data);
            case ftBytes:
            case ftVarBytes: return TByteVector(data->begin(), data->end() - 1);
            default: return BlobValueOf(DataType(), AsBytes());
        }
    });
}

TVariant TField::OldValue() const {
    return LDataSet.Guarded([&]() -> TVariant {
        if (!LDataSet.IsEditing()) return Value();
        const TDataSet::TTemporaryState state(LDataSet, dsOldValue, LDataSet.OldRecord());
        // In OnValidate, the buffer holds the value that is about to be stored.
        const TScopedValue keepBuffer(FBuffer, FBuffer);
        return Value();
    });
}

bool TField::AsBoolean() const {
    return LDataSet.Guarded([&]() -> bool {
        const TVariant value = Value();
        return !value.IsNull() && value.AsBoolean();
    });
}

std::int32_t TField::AsInteger() const {
    return LDataSet.Guarded([&]() -> std::int32_t {
        const std::int64_t value = AsLargeInt();
        const auto [min, max] = RangeOf<std::int32_t>;
        if (value < min || value > max) RaiseOutOfRange(*this, value, min, max);
        return static_cast<std::int32_t>(value);
    });
}

std::int64_t TField::AsLargeInt() const {
    return LDataSet.Guarded([&]() -> std::int64_t {
        if (IsIntegerType(DataType())) {
            const auto data = ReadData();
            return data ? LoadInteger(*data) : 0;
        }
        const TVariant value = Value();
        return value.IsNull() ? 0 : value.AsInt64();
    });
}

double TField::AsFloat() const {
    return LDataSet.Guarded([&]() -> double {
        const TVariant value = Value();
        return value.IsNull() ? 0 : value.AsDouble();
    });
}

TDateTime TField::AsDateTime() const {
    return LDataSet.Guarded([&]() -> TDateTime {
        const TVariant value = Value();
        return value.IsNull() ? TDateTime{} : value.AsDateTime();
    });
}

std::string TField::AsString() const {
    return LDataSet.Guarded([&]() -> std::string {
        if (IsAnsiType(DataType())) return TerminatedAnsiToUtf8(ReadData().value_or(TBytes()));
        if (HoldsAnsi(DataType())) return ToUtf8(AsAnsiString());
        if (IsNull()) return {};
        if (DataType() == ftDate) return DateToStr(AsDateTime());
        if (DataType() == ftTime) return TimeToStr(AsDateTime());
        return Value().AsString();
    });
}

TAnsiString TField::AsAnsiString() const {
    return LDataSet.Guarded([&]() -> TAnsiString {
        if (!HoldsAnsi(DataType())) return ToAnsi(AsString());
        if (IsBlob()) return TAnsiString(AnsiOf(AsBytes()));
        return TAnsiString(TerminatedAnsiOf(ReadData().value_or(TBytes())));
    });
}

std::u16string TField::AsWideString() const {
    return LDataSet.Guarded(
        [&]() -> std::u16string { return IsWideType(DataType()) ? Value().AsWideString() : ToWide(AsString()); });
}

TByteVector TField::AsBytes() const {
    return LDataSet.Guarded([&]() -> TByteVector {
        if (!IsBlob()) return Value().AsBytes();
        return IsNull() ? TByteVector() : CreateBlobStream(bmRead)->ReadAll();
    });
}

void TField::Clear() {
    LDataSet.Guarded([&] {
        if (IsBlob()) {
            WriteBlob({});
        } else {
            LDataSet.WriteField(*this, std::nullopt);
        }
    });
}

void TField::WriteBuffer() {
    LDataSet.WriteField(*this, FBuffer);
}

void TField::WritePadded(TBytes bytes, std::size_t capacity) {
    const std::size_t count = std::min(bytes.size(), capacity);
    if (count == 0) return Clear();
    std::fill(std::copy_n(bytes.begin(), count, FBuffer.begin()), FBuffer.end(), std::byte{0});
    WriteBuffer();
}

void TField::WriteMoment(TDateTime moment) {
    const TTimeStamp stamp = DateTimeToTimeStamp(moment);
    Store<std::int32_t>(FBuffer, 0, DataType() == ftTime ? stamp.Time : stamp.Date);
    if (DataType() == ftDateTime || DataType() == ftTimeStamp) Store<std::int32_t>(FBuffer, 4, stamp.Time);
    WriteBuffer();
}

void TField::WriteBlob(TBytes bytes) {
    const auto stream = CreateBlobStream(bmWrite);
    stream->WriteBuffer(bytes);
    stream->Close();
}

void TField::Validate(std::optional<TBytes> data) {
    if (!OnValidate || FValidating) return;
    FValidatedData = data;
    const TScopedValue validating(FValidating, true);
    OnValidate(*this);
}

void TField::SetAsLargeInt(std::int64_t value) {
    LDataSet.Guarded([&] {
        if (!IsIntegerType(DataType())) return SetValue(value);
        if (value < FMin || value > FMax) RaiseOutOfRange(*this, value, FMin, FMax);
        if (FBuffer.size() == 2) {
            Store<std::uint16_t>(FBuffer, 0, static_cast<std::uint16_t>(value));
        } else if (FBuffer.size() == 4) {
            Store<std::int32_t>(FBuffer, 0, static_cast<std::int32_t>(value));
        } else {
            Store<std::int64_t>(FBuffer, 0, value);
        }
        WriteBuffer();
    });
}

void TField::SetAsString(std::string_view utf8) {
    LDataSet.Guarded([&] {
        if (HoldsAnsi(DataType())) return SetAsAnsiString(ToAnsi(utf8));
        SetValue(utf8);
    });
}

void TField::SetAsAnsiString(TAnsiView text) {
    LDataSet.Guarded([&] {
        if (HoldsAnsi(DataType())) return SetAsBytes(BytesOf(text));
        SetValue(TAnsiString(text));
    });
}

void TField::SetAsWideString(std::u16string_view text) {
    LDataSet.Guarded([&] {
        if (IsWideType(DataType())) return SetAsBytes(BytesOf(text));
        SetValue(std::u16string(text));
    });
}

void TField::SetAsBytes(TBytes bytes) {
    LDataSet.Guarded([&] {
        if (IsBlob()) return WriteBlob(bytes);
        if (DataType() == ftWideString) return WritePadded(bytes, FBuffer.size() - sizeof(char16_t));
        if (HoldsAnsi(DataType())) return WritePadded(bytes, FBuffer.size() - 1);
        throw EDatabaseError(Format("Field '%s' cannot hold bytes", FieldName()));
    });
}

void TField::SetValue(const TVariant& value) {
    LDataSet.Guarded([&] {
        const TFieldType type = DataType();
        if (value.IsNull()) return Clear();
        if (const auto* bytes = std::get_if<TByteVector>(&value.Value())) return SetAsBytes(*bytes);
        if (IsWideType(type)) return SetAsWideString(value.AsWideString());
        if (HoldsAnsi(type)) return SetAsAnsiString(value.AsAnsiString());
        if (value.IsText() && value.AsWideString().empty()) return Clear();
        if (IsIntegerType(type)) return SetAsLargeInt(value.AsInt64());

        if (type == ftBoolean) {
            Store<std::int16_t>(FBuffer, 0, value.AsBoolean() ? -1 : 0);
        } else if (type == ftFloat || type == ftCurrency) {
            Store<double>(FBuffer, 0, value.AsDouble());
        } else {
            return WriteMoment(value.AsDateTime());
        }
        WriteBuffer();
    });
}

void TField::Assign(const TField& source) {
    LDataSet.Guarded([&] {
        if (&source == this) return;
        if (source.IsNull()) return Clear();
        if (source.IsBlob()) {
            const auto content = source.CreateBlobStream(bmCopy);
            if (IsBlob() && IsWideType(DataType()) == IsWideType(source.DataType())) return LoadFromStream(*content);
            return SetValue(BlobValueOf(source.DataType(), content->ReadAll()));
        }
        // A variant does not know that it is only a time, and would show a date with it.
        if (source.DataType() == ftTime && (HoldsAnsi(DataType()) || IsWideType(DataType()))) {
            return SetAsString(source.AsString());
        }
        SetValue(source.Value());
    });
}

void TField::CheckIsBlob() const {
    if (!IsBlob()) throw EDatabaseError(Format("Field '%s' is not a BLOB", FieldName()), LDataSet);
}

std::unique_ptr<TBlobStream> TField::CreateBlobStream(TBlobStreamMode mode) const {
    return LDataSet.Guarded([&]() -> std::unique_ptr<TBlobStream> { return LDataSet.CreateBlobStream(*this, mode); });
}

std::int64_t TField::BlobSize() const {
    return LDataSet.Guarded([&]() -> std::int64_t {
        CheckIsBlob();
        return IsNull() ? 0 : LDataSet.InternalBlobSize(*this);
    });
}

void TField::LoadFromStream(TStream& source) {
    LDataSet.Guarded([&] {
        const auto stream = CreateBlobStream(bmWrite);
        stream->CopyFrom(source);
        stream->Close();
    });
}

void TField::SaveToStream(TStream& target) const {
    LDataSet.Guarded([&] {
        if (!IsNull()) target.CopyFrom(*CreateBlobStream(bmRead));
    });
}

}  // namespace platform
