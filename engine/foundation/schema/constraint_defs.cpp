#include "engine/foundation/schema/constraint_defs.hpp"

#include <array>
#include <utility>

#include "engine/foundation/exception.hpp"
#include "engine/foundation/schema/stream_forms.hpp"
#include "engine/foundation/stream.hpp"

// The stream form is a 4-byte count and, for each constraint, a byte for its type, its name and object id, then:
//
//     not null and check:  size                     primary key and unique:  size
//     TableSchemaObjectID  4                        TableSchemaObjectID      4
//     TableObjectID        4                        TableObjectID            4
//     ColumnObjectID       4                        IndexObjectID            4
//     TableSchemaName      1 + k                    TableSchemaName          4 + k
//     TableName            1 + k                    TableName                4 + k
//     ColumnName           1 + k                    IndexName                4 + k
//     MinValue, MaxValue   check only               number of columns        4
//                                                   each ColumnObjectID      4
//                                                        ColumnName          4 + k
//
// These names carry their length twice: first k, and then k bytes of which the first is the length, k - 1.

namespace kes {

using platform::TStream;

namespace {

template <class TSize>
void WriteSizedName(std::string_view name, TStream& stream, TKESNameCodes codes) {
    WriteValueToStream<TSize>(static_cast<TSize>(StoredName(name).size() + 1), stream, codes.Length);
    WriteName(name, stream, {codes.Text, codes.Text});
}

template <class TSize>
std::string ReadSizedName(TStream& stream, TKESNameCodes codes) {
    std::array<std::byte, MaxNameLength + 1> buffer;
    const auto highest = static_cast<TSize>(std::min<std::size_t>(buffer.size(), std::numeric_limits<TSize>::max()));
    const platform::TMutableBytes bytes(buffer.data(), ReadValueInRange<TSize>(stream, codes.Length, 1, highest));
    ReadBufferFromStream(bytes, stream, codes.Text);
    const auto length = platform::Load<std::uint8_t>(bytes);
    if (length >= bytes.size()) RaiseReadError(stream, codes.Text, stream.Position(), length + 1, std::ssize(bytes));
    return platform::ToUtf8(platform::AnsiOf(bytes.subspan(1, length)));
}

/// The error codes of the items of a not-null or check constraint.
struct TColumnRuleCodes {
    int TableSchemaObjectID;
    int TableObjectID;
    int ColumnObjectID;
    TKESNameCodes TableSchemaName;
    TKESNameCodes TableName;
    TKESNameCodes ColumnName;
};

constexpr TColumnRuleCodes WriteNotNullCodes{10240, 10241, 10242, {10243, 10244}, {10245, 10246}, {10247, 10248}};
constexpr TColumnRuleCodes ReadNotNullCodes{10249, 10250, 10251, {10252, 10253}, {10254, 10255}, {10256, 10257}};
constexpr TColumnRuleCodes WriteCheckCodes{10227, 10228, 10229, {10221, 10222}, {10223, 10224}, {10225, 10226}};
constexpr TColumnRuleCodes ReadCheckCodes{10230, 10231, 10232, {10233, 10234}, {10235, 10236}, {10237, 10238}};

const TColumnRuleCodes& WriteCodesOf(const TKESConstraintDef& constraint) {
    return constraint.ConstraintType == ctCheck ? WriteCheckCodes : WriteNotNullCodes;
}

void CheckFitsSizeByte(const std::string& name, int errorCode) {
    if (StoredName(name).size() >= MaxNameLength) throw EKESException(errorCode, "Name '%s' is too long", name);
}

void WriteColumnRule(const TKESConstraintDef& constraint, TStream& stream) {
    const TColumnRuleCodes& codes = WriteCodesOf(constraint);
    WriteValueToStream<TObjectID>(constraint.TableSchemaObjectID, stream, codes.TableSchemaObjectID);
    WriteValueToStream<TObjectID>(constraint.TableObjectID, stream, codes.TableObjectID);
    WriteValueToStream<TObjectID>(constraint.ColumnObjectID, stream, codes.ColumnObjectID);
    WriteSizedName<std::uint8_t>(constraint.TableSchemaName, stream, codes.TableSchemaName);
    WriteSizedName<std::uint8_t>(constraint.TableName, stream, codes.TableName);
    WriteSizedName<std::uint8_t>(constraint.ColumnName, stream, codes.ColumnName);
    if (constraint.ConstraintType != ctCheck) return;
    constraint.MinValue.SaveToStream(stream);
    constraint.MaxValue.SaveToStream(stream);
}

void ReadColumnRule(TKESConstraintDef& constraint, TStream& stream) {
    const TColumnRuleCodes& codes = constraint.ConstraintType == ctCheck ? ReadCheckCodes : ReadNotNullCodes;
    constraint.TableSchemaObjectID = ReadValueFromStream<TObjectID>(stream, codes.TableSchemaObjectID);
    constraint.TableObjectID = ReadValueFromStream<TObjectID>(stream, codes.TableObjectID);
    constraint.ColumnObjectID = ReadValueFromStream<TObjectID>(stream, codes.ColumnObjectID);
    constraint.TableSchemaName = ReadSizedName<std::uint8_t>(stream, codes.TableSchemaName);
    constraint.TableName = ReadSizedName<std::uint8_t>(stream, codes.TableName);
    constraint.ColumnName = ReadSizedName<std::uint8_t>(stream, codes.ColumnName);
    if (constraint.ConstraintType != ctCheck) return;
    constraint.MinValue.LoadFromStream(stream);
    constraint.MaxValue.LoadFromStream(stream);
}

void WriteKey(const TKESConstraintDef& constraint, TStream& stream) {
    WriteValueToStream<TObjectID>(constraint.TableSchemaObjectID, stream, 30313);
    WriteValueToStream<TObjectID>(constraint.TableObjectID, stream, 30314);
    WriteValueToStream<TObjectID>(constraint.IndexObjectID, stream, 30318);
    WriteSizedName<std::int32_t>(constraint.TableSchemaName, stream, {30315, 30316});
    WriteSizedName<std::int32_t>(constraint.TableName, stream, {30317, 30318});
    WriteSizedName<std::int32_t>(constraint.IndexName, stream, {30323, 30324});
    WriteValueToStream<std::int32_t>(static_cast<std::int32_t>(constraint.Columns.size()), stream, 30319);
    for (const TKESConstraintColumn& column : constraint.Columns) {
        WriteValueToStream<TObjectID>(column.ColumnObjectID, stream, 30320);
        WriteSizedName<std::int32_t>(column.ColumnName, stream, {30321, 30322});
    }
}

void ReadKey(TKESConstraintDef& constraint, TStream& stream) {
    constraint.TableSchemaObjectID = ReadValueFromStream<TObjectID>(stream, 30303);
    constraint.TableObjectID = ReadValueFromStream<TObjectID>(stream, 30304);
    constraint.IndexObjectID = ReadValueFromStream<TObjectID>(stream, 30317);
    constraint.TableSchemaName = ReadSizedName<std::int32_t>(stream, {30305, 30306});
    constraint.TableName = ReadSizedName<std::int32_t>(stream, {30307, 30308});
    constraint.IndexName = ReadSizedName<std::int32_t>(stream, {30321, 30322});
    for (int left = ReadCount(stream, 30309); left > 0; --left) {
        TKESConstraintColumn& column = constraint.Columns.emplace_back();
        column.ColumnObjectID = ReadValueFromStream<TObjectID>(stream, 30310);
        column.ColumnName = ReadSizedName<std::int32_t>(stream, {30311, 30312});
    }
}

void CheckKnownType(TKESConstraintType type) {
    if (type == ctFK || type > ctCheck) throw EKESException(30316, "Unknown Constraint Type: '%d'", type);
}

}  // namespace

TKESConstraintDef& TKESConstraintDefs::AddNotNull(std::string columnName) {
    return Add({.ConstraintType = ctNotNull, .ColumnName = std::move(columnName)});
}

TKESConstraintDef& TKESConstraintDefs::AddCheck(std::string columnName) {
    return Add({.ConstraintType = ctCheck, .ColumnName = std::move(columnName)});
}

void TKESConstraintDefs::LoadFromStream(TStream& stream) {
    Clear();
    for (int left = ReadCount(stream, 10159); left > 0; --left) {
        const auto type = ReadValueFromStream<TKESConstraintType>(stream, 10220);
        CheckKnownType(type);
        TKESConstraintDef& constraint = Add({ReadMetaObject(stream), type});
        if (constraint.IsKey()) {
            ReadKey(constraint, stream);
        } else {
            ReadColumnRule(constraint, stream);
        }
    }
}

void TKESConstraintDefs::CheckCanBeSaved() const {
    for (const TKESConstraintDef& constraint : *this) {
        CheckKnownType(constraint.ConstraintType);
        if (constraint.IsKey()) continue;
        const TColumnRuleCodes& codes = WriteCodesOf(constraint);
        CheckFitsSizeByte(constraint.TableSchemaName, codes.TableSchemaName.Length);
        CheckFitsSizeByte(constraint.TableName, codes.TableName.Length);
        CheckFitsSizeByte(constraint.ColumnName, codes.ColumnName.Length);
    }
}

void TKESConstraintDefs::SaveToStream(TStream& stream) const {
    CheckCanBeSaved();
    WriteValueToStream<std::int32_t>(Count(), stream, 10158);
    for (const TKESConstraintDef& constraint : *this) {
        WriteValueToStream<TKESConstraintType>(constraint.ConstraintType, stream, 10219);
        WriteMetaObject(constraint, stream);
        if (constraint.IsKey()) {
            WriteKey(constraint, stream);
        } else {
            WriteColumnRule(constraint, stream);
        }
    }
}

TKESConstraintDef* ConvertIndexDefToConstraintDef(const TKESIndexDef& indexDef, TKESConstraintDefs& constraintDefs) {
    if (!indexDef.Primary && !indexDef.Unique) return nullptr;
    TKESConstraintDef constraint{.ConstraintType = indexDef.Primary ? ctPK : ctUnique,
                                 .IndexName = indexDef.Name,
                                 .IndexObjectID = indexDef.ObjectID};
    std::string name = indexDef.Primary ? "C_PK" : "C_Unique";
    for (const TKESIndexColumn& column : indexDef.Columns) {
        constraint.Columns.push_back({column.FieldName});
        name += "$" + column.FieldName;
    }
    constraint.Name = ShortName(name);
    return &constraintDefs.Add(std::move(constraint));
}

}  // namespace kes
