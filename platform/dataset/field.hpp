#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/bytes.hpp"
#include "platform/base/date_time.hpp"
#include "platform/base/stream.hpp"
#include "platform/base/text.hpp"
#include "platform/base/variant.hpp"
#include "platform/dataset/definitions.hpp"
#include "platform/dataset/field_type.hpp"

namespace platform {

class TDataSet;
class TDataSource;

enum TFieldKind : std::uint8_t { fkData, fkCalculated, fkLookup };
enum TBlobStreamMode : std::uint8_t {
    bmRead,       ///< reads as empty when another user has deleted the record
    bmWrite,      ///< starts empty
    bmReadWrite,  ///< starts with the value
    bmCopy,       ///< bmRead that raises when the record is gone, for a value that is to be stored elsewhere
};

/// A stream on the value of a BLOB field. What is written reaches the record when the stream is closed or destroyed,
/// or when the record is posted.
class TBlobStream : public TStream {
public:
    /// Does what destruction would, but can raise. The stream is of no use afterwards.
    virtual void Close() = 0;
    /// Cuts the value off at the position.
    void Truncate() { SetSize(Position()); }
};

/// Where a lookup field finds its value: in `ResultField` of that record of the source's dataset whose
/// `LookupKeyFields` equal the `KeyFields` of the field's own record. The source must outlive the field.
struct TLookup {
    std::string KeyFields;
    const TDataSource* Source = nullptr;
    std::string LookupKeyFields;
    std::string ResultField;
};

/// One column of a dataset, and its value in the dataset's current record.
///
/// Every reader and writer converts as TVariant does, and raises what that raises. NULL reads as zero, false or
/// empty; an empty text or no bytes write NULL. A text that is too long is cut, and an integer outside the field's
/// range raises EDatabaseError. Writing needs the dataset to be editing, inserting or taking a key.
///
/// A field and its dataset exchange a value in these forms, DataSize bytes long:
///
///     ftString, ftFixedChar, ftGuid    8-bit text, then zeros
///     ftWideString                     UTF-16 text, then zeros
///     ftSmallint, ftWord               16-bit integer, signed and unsigned
///     ftInteger, ftAutoInc             32-bit integer, unsigned when the field's range is
///     ftLargeint                       64-bit integer
///     ftFloat, ftCurrency              double
///     ftBoolean                        16 bits: 0, or all bits set
///     ftDate, ftTime                   32 bits: that member of a TTimeStamp
///     ftDateTime, ftTimeStamp          both members, the date first
///     ftBytes, ftVarBytes              Size bytes, then a zero
///     the BLOB types                   nothing; they go through streams
class TField {
public:
    /// Raises EDatabaseError for a type that no field can have.
    TField(TDataSet& dataSet, TFieldDef definition, TFieldKind kind);
    TField(const TField&) = delete;
    TField& operator=(const TField&) = delete;

    TDataSet& DataSet() const { return LDataSet; }
    const TFieldDef& Definition() const { return FDefinition; }
    const std::string& FieldName() const { return FDefinition.Name; }
    TFieldType DataType() const { return FDefinition.DataType; }
    int Size() const { return FDefinition.Size; }
    int DataSize() const { return static_cast<int>(FBuffer.size()); }
    bool IsBlob() const { return IsBlobType(DataType()); }
    TFieldKind FieldKind() const { return FKind; }
    /// The number of the column, from 1, while the dataset is open; -1 for a calculated or lookup field.
    int FieldNo() const { return FFieldNo; }
    /// The position among the dataset's fields.
    int Index() const;

    /// Whether Post refuses a record in which the field is NULL.
    bool Required() const { return FDefinition.Required; }
    void SetRequired(bool required) { FDefinition.Required = required; }
    /// For an integer column whose range is not that of the field's type. DataSize bytes must be able to hold it.
    void SetIntegerRange(std::int64_t min, std::int64_t max);

    bool IsNull() const;
    bool AsBoolean() const;
    std::int32_t AsInteger() const;
    std::int64_t AsLargeInt() const;
    double AsFloat() const;
    TDateTime AsDateTime() const;
    std::string AsString() const;
    TAnsiString AsAnsiString() const;
    std::u16string AsWideString() const;
    /// The content of a BLOB or bytes field, or the bytes of a text.
    TByteVector AsBytes() const;
    /// Text for the text and memo types, bytes for the other BLOB types and the bytes types.
    TVariant Value() const;
    /// While a record is being edited, the value that it had before; NULL for a new record.
    TVariant OldValue() const;

    void Clear();
    void SetAsInteger(std::int32_t value) { SetAsLargeInt(value); }
    void SetAsLargeInt(std::int64_t value);
    void SetAsDateTime(TDateTime value) { SetValue(value); }
    void SetAsString(std::string_view utf8);
    void SetAsAnsiString(TAnsiView text);
    void SetAsWideString(std::u16string_view text);
    void SetAsBytes(TBytes bytes);
    void SetValue(const TVariant& value);
    /// Takes the value of a field of this or another dataset.
    void Assign(const TField& source);

    /// A stream on the value of a BLOB field: see TDataSet::CreateBlobStream. This and the next three raise
    /// EDatabaseError for any other field.
    std::unique_ptr<TBlobStream> CreateBlobStream(TBlobStreamMode mode) const;
    std::int64_t BlobSize() const;
    /// Replaces the value by the whole of `source`.
    void LoadFromStream(TStream& source);
    void SaveToStream(TStream& target) const;
    /// Whether the field has been written since the last edit or insert began.
    bool Modified() const { return FModified; }

    /// Runs before a value is stored, with the field reading as that value. Raise to refuse it.
    std::function<void(TField&)> OnValidate;

private:
    friend class TDataSet;

    /// Takes the number and the size of the column of the field's name. Raises when there is none of its type.
    void BindToColumn(const TFieldDefs& columns);
    void FitToDefinition();
    void CheckIsBlob() const;
    bool ShowsValidatedData() const;
    /// The value in its exchange form, valid until the field is next used or its dataset moves; nothing for NULL.
    std::optional<TBytes> ReadData() const;
    /// Stores FBuffer as the value.
    void WriteBuffer();
    /// Stores as much of `bytes` as fits into `capacity`, followed by zeros.
    void WritePadded(TBytes bytes, std::size_t capacity);
    void WriteMoment(TDateTime moment);
    void WriteBlob(TBytes bytes);
    void Validate(std::optional<TBytes> data);
    std::int64_t LoadInteger(TBytes data) const;
    TDateTime LoadMoment(TBytes data) const;

    TDataSet& LDataSet;
    TFieldDef FDefinition;
    TFieldKind FKind;
    TLookup FLookup;
    int FFieldNo = 0;
    /// Where a calculated or lookup field lies in a record: a byte that is 0 for NULL, then the value.
    std::size_t FOffset = 0;
    std::int64_t FMin = 0;
    std::int64_t FMax = 0;
    mutable TByteVector FBuffer;
    bool FValidating = false;
    std::optional<TBytes> FValidatedData;
    bool FModified = false;
};

}  // namespace platform
