#include "engine/foundation/record_buffer.hpp"

#include <gtest/gtest.h>

#include "tests/support/bytes.hpp"
#include "tests/support/errors.hpp"

namespace kes {
namespace {

using platform::TBytes;
using platform::TByteVector;
using test::FromHex;
using test::ToHex;

/// A record of one field, full of stale bytes.
struct TOneField {
    TOneField(TKESAdvancedFieldType type, int size) {
        Fields.AddField("f", type, size);
        Fields.RecalcFieldOffsets();
        Record.assign(Fields.GetMemoryRecordBufferSize(), std::byte{0x77});
    }

    std::string Stored() const { return IsFieldNull(Fields[0], Record) ? "null" : ToHex(Fields[0].DataIn(Record)); }

    TKESFieldDefs Fields;
    TByteVector Record;
};

TEST(RecordBuffer, ExchangesFieldsInTheFormsOfADataset) {
    const struct {
        TKESAdvancedFieldType Type;
        const char* Data;
        const char* Stored;
    } cases[] = {
        {aftShortint, "feff", "fe"},
        {aftByte, "fe00", "fe"},
        {aftCardinal, "ffffffff00000000", "ffffffff"},
        {aftAutoIncSmallint, "feffffff", "feff"},
        {aftAutoIncWord, "feff0000", "feff"},
        {aftSingle, "000000000000f83f", "0000c03f"},
        {aftExtended, "000000000000f83f", "00000000000000c0ff3f"},
        {aftString, "61000000", "61000000"},
        {aftBytes, "00ff0100", "00ff0100"},
    };
    for (const auto& c : cases) {
        TOneField one(c.Type, 3);
        SetRecordFieldData(one.Fields[0], FromHex(c.Data), one.Record);
        EXPECT_EQ(one.Stored(), c.Stored);
        TByteVector data(FromHex(c.Data).size(), std::byte{0x55});
        const std::optional<TBytes> value = GetRecordFieldData(one.Fields[0], data, one.Record);
        ASSERT_TRUE(value);
        EXPECT_EQ(ToHex(*value), c.Data);
    }
}

TEST(RecordBuffer, TextDataEndsAtItsTerminatorAndWithinItsField) {
    const struct {
        TKESAdvancedFieldType Type;
        const char* Data;
        const char* Stored;
    } cases[] = {
        {aftString, "610062", "610000"},
        {aftString, "61", "610000"},
        {aftString, "61626364", "616200"},
        {aftString, "0061", "null"},
        {aftString, "", "null"},
        {aftWideString, "000100000101", "000100000000"},
        {aftWideString, "00006100", "null"},
    };
    for (const auto& c : cases) {
        TOneField one(c.Type, 2);
        SetRecordFieldData(one.Fields[0], FromHex(c.Data), one.Record);
        EXPECT_EQ(one.Stored(), c.Stored) << c.Data;
    }
}

TEST(RecordBuffer, AValueIsConvertedAndStoredWholeOrNotAtAll) {
    TOneField text(aftString, 3);
    TKESVariant value;
    value.SetAsInteger(42);
    SetRecordFieldValue(text.Fields[0], text.Record, value);
    EXPECT_EQ(text.Stored(), "34320000");

    value.SetAsInteger(1234);
    EXPECT_KES_ERROR(20056, SetRecordFieldValue(text.Fields[0], text.Record, value));
    GetRecordFieldValue(text.Fields[0], text.Record, value);
    EXPECT_EQ(value.DataSize(), 3);

    TOneField number(aftInteger, 0);
    value.SetAsString("x");
    EXPECT_KES_ERROR(30051, SetRecordFieldValue(number.Fields[0], number.Record, value));
    EXPECT_EQ(number.Stored(), "null");
    GetRecordFieldValue(number.Fields[0], number.Record, value);
    EXPECT_TRUE(value.IsNull());
    EXPECT_EQ(value.DataType(), bftUnknown);

    // Midnight reads as the empty text.
    value.SetAsKESTime(0);
    SetRecordFieldValue(text.Fields[0], text.Record, value);
    EXPECT_EQ(text.Stored(), "null");
}

TEST(RecordBuffer, GarbageGoesFromTextFieldsOnly) {
    TKESFieldDefs fields;
    fields.AddField("null", aftString, 1);
    fields.AddField("text", aftString, 3);
    fields.AddField("wide", aftWideString, 2);
    fields.AddField("number", aftByte);
    fields.RecalcFieldOffsets();
    TByteVector record = FromHex("09 6161 61007777 000100007777 77");
    ClearStringFieldsGarbage(fields, record);
    EXPECT_EQ(record, FromHex("09 0000 61000000 000100000000 77"));
}

}  // namespace
}  // namespace kes
