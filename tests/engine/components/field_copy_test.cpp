#include "engine/components/field_copy.hpp"

#include <gtest/gtest.h>

#include "tests/engine/components/database_fixture.hpp"
#include "tests/support/bytes.hpp"

namespace kes {
namespace {

using platform::TVariant;
using test::FromHex;

using FieldCopy = TDatabaseFixture;

TEST_F(FieldCopy, CarriesAValueIntoAFieldOfAnotherType) {
    const TVariant picture = FromHex("0100 0001 02000000 abcd");
    const TVariant ansi = platform::ToAnsi("žák");
    const struct {
        TKESAdvancedFieldType from;
        TVariant value;
        TKESAdvancedFieldType to;
        TVariant result;
    } cases[] = {{aftInteger, TVariant::Null(), aftLargeint, TVariant::Null()},
                 {aftLargeint, std::int64_t{1} << 40, aftLargeint, std::int64_t{1} << 40},
                 {aftGraphic, picture, aftBlob, FromHex("abcd")},
                 {aftGraphic, FromHex("0100 0001 03000000 abcd"), aftGraphic, FromHex("0100 0001 03000000 abcd")},
                 {aftBlob, picture, aftBlob, picture},
                 {aftWideString, u"žák", aftMemo, ansi},
                 {aftMemo, ansi, aftWideString, u"žák"},
                 {aftMemo, ansi, aftWideMemo, u"žák"},
                 {aftWideMemo, u"žák", aftFormattedMemo, ansi},
                 {aftWideString, u"ž", aftBlob, FromHex("7e01")},
                 {aftWideMemo, u"ž", aftBlob, FromHex("7e01")},
                 {aftBlob, FromHex("7e01 61"), aftWideString, u"ž"},
                 {aftVarBytes, FromHex("010002"), aftVarBytes, FromHex("010002")}};
    for (const auto& c : cases) {
        const auto sizeOf = [](TKESAdvancedFieldType type) { return IsSizedAdvancedFieldType(type) ? 3 : 0; };
        TKESTable table("db", "pair");
        table.AdvFieldDefs() = {{"source", c.from, sizeOf(c.from)}, {"dest", c.to, sizeOf(c.to)}};
        table.CreateTable();
        table.Open();
        table.AppendRecord({c.value, "1"});
        table.Edit();
        CopyDataSetFieldValue(table.FieldByName("source"), table.FieldByName("dest"));
        table.Post();
        EXPECT_EQ(table.FieldByName("dest").Value(), c.result)
            << AdvancedFieldTypeToSQLName(c.from) << " to " << AdvancedFieldTypeToSQLName(c.to);
    }
}

}  // namespace
}  // namespace kes
