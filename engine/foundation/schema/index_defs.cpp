#include "engine/foundation/schema/index_defs.hpp"

#include <algorithm>

#include "engine/foundation/exception.hpp"
#include "engine/foundation/schema/field_defs.hpp"
#include "engine/foundation/schema/stream_forms.hpp"
#include "engine/foundation/stream.hpp"
#include "platform/base/letter_case.hpp"

// The stream form is a 4-byte count and, for each index, its name and object id, then:
//
//     size                         for each column:  size
//     1     IndexType                                1     length of FieldName
//     1     Unique                                   ...   FieldName
//     1     Primary                                  1     Descending
//     4     number of columns                        1     CaseInsensitive
//     4     RootPageNo                               4     MaxIndexedSize

namespace kes {

using platform::TStream;

namespace {

bool Gives(const TKESIndexColumn& column, const TKESOrderColumn& wanted, const TKESFieldDefs& fieldDefs) {
    if (!platform::SameAsciiText(column.FieldName, wanted.FieldName)) return false;
    if (wanted.Descending.value_or(column.Descending) != column.Descending) return false;
    if (wanted.CaseInsensitive.value_or(column.CaseInsensitive) == column.CaseInsensitive) return true;
    const TKESFieldDef* field = fieldDefs.GetDefByName(wanted.FieldName);
    return column.CaseInsensitive && field && !IsStringFieldType(field->BaseFieldType);
}

void WriteIndex(const TKESIndexDef& index, TStream& stream) {
    WriteMetaObject(index, stream);
    WriteValueToStream<TKESIndexType>(index.IndexType, stream, 10344);
    WriteFlag(index.Unique, stream, 10345);
    WriteFlag(index.Primary, stream, 10346);
    WriteValueToStream<std::int32_t>(index.ColumnCount(), stream, 10347);
    WriteValueToStream<TPageNo>(index.RootPageNo, stream, 10348);
    for (const TKESIndexColumn& column : index.Columns) {
        WriteName(column.FieldName, stream, {10354, 10355});
        WriteFlag(column.Descending, stream, 10356);
        WriteFlag(column.CaseInsensitive, stream, 10357);
        WriteValueToStream<std::int32_t>(column.MaxIndexedSize, stream, 20169);
    }
}

TKESIndexDef ReadIndex(TStream& stream) {
    TKESIndexDef index{ReadMetaObject(stream)};
    index.IndexType = ReadValueInRange<TKESIndexType>(stream, 10349, itBTree, itAnotherOne);
    index.Unique = ReadFlag(stream, 10350);
    index.Primary = ReadFlag(stream, 10351);
    const int columnCount = ReadCount(stream, 10352);
    index.RootPageNo = ReadValueFromStream<TPageNo>(stream, 10353);
    while (index.ColumnCount() < columnCount) {
        index.Columns.push_back({.FieldName = ReadName(stream, {10358, 10359}),
                                 .Descending = ReadFlag(stream, 10360),
                                 .CaseInsensitive = ReadFlag(stream, 10361),
                                 .MaxIndexedSize = ReadValueFromStream<std::int32_t>(stream, 20168)});
    }
    return index;
}

}  // namespace

void TKESIndexDef::AssignByNames(const TKESOrder& order) {
    Columns.clear();
    for (const TKESOrderColumn& column : order) {
        Columns.push_back(
            {column.FieldName, column.Descending.value_or(false), column.CaseInsensitive.value_or(false)});
    }
}

const TKESIndexDef* TKESIndexDefs::FindIndex(const TKESOrder& order, TSessionID sessionID,
                                             const TKESFieldDefs& fieldDefs) const {
    const auto isGivenBy = [&](const TKESOrderColumn& wanted, const TKESIndexColumn& column) {
        return Gives(column, wanted, fieldDefs);
    };
    for (const TKESIndexDef& index : *this) {
        if (index.Columns.size() < order.size() || !index.IsVisibleTo(sessionID)) continue;
        if (std::equal(order.begin(), order.end(), index.Columns.begin(), isGivenBy)) return &index;
    }
    return nullptr;
}

void TKESIndexDefs::LoadFromStream(TStream& stream) {
    Clear();
    for (int left = ReadCount(stream, 10159); left > 0; --left) Add(ReadIndex(stream));
}

void TKESIndexDefs::SaveToStream(TStream& stream) const {
    const auto isStored = [](const TKESIndexDef& index) { return !index.Temporary; };
    WriteValueToStream<std::int32_t>(static_cast<std::int32_t>(std::count_if(begin(), end(), isStored)), stream, 10343);
    for (const TKESIndexDef& index : *this) {
        if (isStored(index)) WriteIndex(index, stream);
    }
}

void RaiseBLOBNotIndexable(std::string_view fieldName) {
    throw EKESException(
        20295,
        "Cannot index BLOB field '%s'. Direct indexing of BLOB fields is not supported yet, please use "
        "CAST(blob_field, string) function to convert BLOB field to a string expression before indexing.",
        fieldName);
}

}  // namespace kes
