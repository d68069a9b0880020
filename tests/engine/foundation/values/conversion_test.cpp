#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/foundation/values/sample_values.hpp"
#include "tests/support/errors.hpp"

namespace kes {
namespace {

TEST(ValueConversion, ConvertsBetweenTheTypes) {
    const struct {
        TKESVariant value;
        TKESBaseFieldType type;
        const char* result;
    } cases[] = {
        {Text("žák"), bftWideChar, "WIDECHAR žák"},
        {Wide("žΩ"), bftVarchar, "STRING ž?"},
        {Text("ab"), bftBlob, "BLOB 616200"},
        {Text("a", bftWideClob), bftBlob, "BLOB 61000000"},
        {Text("ab", bftClob), bftVarchar, "STRING ab"},
        {Text("", bftClob), bftVarchar, "STRING NULL"},
        {Text(" -42"), bftSignedInt16, "SMALLINT -42"},
        {Text("300"), bftUnsignedInt8, "BYTE 44"},
        {Text("3000000000"), bftUnsignedInt32, "CARDINAL 3000000000"},
        {Text("5000000000", bftClob), bftSignedInt64, "LARGEINT 5000000000"},
        {Wide("1.5e3"), bftSingle, "SINGLE 1500"},
        {Text("1,23456"), bftCurrency, "CURRENCY 1.2346"},
        {Text("true"), bftLogical, "LOGICAL ffff"},
        {Text("1"), bftLogical, "LOGICAL ffff"},
        {Text("yes"), bftLogical, "LOGICAL 0000"},
        {Text("2011-09-23 10:20:30"), bftDate, "DATE 734403"},
        {Text("2011-09-23"), bftDateTime, "DATETIME 734403+0"},
        {Wide("23.9.2011 1:00"), bftDateTime, "DATETIME 734403+3600000"},
        {Text("01:00:01"), bftTime, "TIME 3601000"},
        {Int(-7), bftWideVarchar, "WIDESTRING -7"},
        {Int(-1), bftUnsignedInt16, "WORD 65535"},
        {Int(10), bftDateTime, "DATETIME 10+0"},
        {Whole(bftSignedInt64, 1LL << 32), bftLogical, "LOGICAL ffff"},
        {Float(-2.75), bftSignedInt32, "INTEGER -2"},
        {Float(2.75), bftDateTime, "DATETIME 2+64800000"},
        {Float(86400001.5), bftTime, "TIME 1"},
        {Float(0.1), bftVarchar, "STRING 0,1"},
        {Float(0.1), bftLogical, "LOGICAL ffff"},
        {Float(1.23456, bftCurrency), bftVarchar, "STRING 1,2346"},
        {Whole(bftDate, 734403), bftVarchar, "STRING 23.9.2011"},
        {Whole(bftDate, NoDate), bftVarchar, "STRING NULL"},
        {Whole(bftDate, NoDate), bftLogical, "LOGICAL 0000"},
        {Whole(bftTime, 3600000), bftVarchar, "STRING 1:00:00"},
        {Whole(bftTime, 0), bftVarchar, "STRING NULL"},
        {Whole(bftTime, 5), bftDateTime, "DATETIME -2147483648+5"},
        {Moment(734403, 3600000), bftVarchar, "STRING 23.9.2011 1:00:00"},
        {Moment(NoDate, 0), bftVarchar, "STRING NULL"},
        {Moment(10, 43200000), bftExtended, "EXTENDED 10.5"},
        {Moment(NoDate, 28800000), bftCurrency, "CURRENCY 0.3333"},
        {Moment(10, 500), bftSignedInt16, "SMALLINT 10"},
        {Moment(10, 500), bftTime, "TIME 500"},
        {Raw(bftLogical, "0200"), bftVarchar, "STRING True"},
        {Truth(true), bftDouble, "FLOAT 1"},
    };
    for (auto c : cases) {
        c.value.Cast(c.type);
        EXPECT_EQ(Shown(c.value), c.result);
    }
}

TEST(ValueConversion, AFailureLeavesTheValueAsItWas) {
    const struct {
        TKESVariant value;
        TKESBaseFieldType type;
        int code;
    } cases[] = {{Text("abc"), bftSignedInt32, 30051},
                 {Text("3000000000"), bftSignedInt32, 30051},
                 {Text("1,5"), bftDouble, 30051},
                 {Text("1e999"), bftDouble, 30051},
                 {Text("2011-13-01"), bftDate, 30051},
                 {Wide("2011-09-23"), bftDate, 30051},
                 {Float(1e300), bftSingle, 30051},
                 {Float(1e19), bftSignedInt64, 30051},
                 {Float(NAN), bftSignedInt8, 30051},
                 {Float(1e18, bftCurrency), bftVarchar, 30051},
                 {Whole(bftDate, 99999999), bftVarchar, 30051},
                 {Truth(true), bftDate, 30052},
                 {Truth(true), bftCurrency, 30052},
                 {Float(1, bftCurrency), bftTime, 30052},
                 {Int(1), bftBlob, 30052},
                 {Text("a"), bftClob, 30052},
                 {Text("a"), bftBytes, 30052},
                 {Raw(bftBlob, "61"), bftVarchar, 30052}};
    for (auto c : cases) {
        const std::string before = Shown(c.value);
        EXPECT_KES_ERROR(c.code, c.value.Cast(c.type)) << before;
        EXPECT_EQ(Shown(c.value), before);
    }
}

}  // namespace
}  // namespace kes
