#include "engine/foundation/schema/table_defs.hpp"

#include <gtest/gtest.h>

#include "tests/support/bytes.hpp"
#include "tests/support/errors.hpp"

namespace kes {
namespace {

using platform::TByteVector;
using test::FromHex;
using test::ToHex;

// clang-format off
constexpr const char* FieldsForm =
    "02000000"
    "02 6964 05000000  07 0c 00000000"
    "0200000000000000 0a00000000000000 0100000000000000 6400000000000000 ff  07 00 04000000 2a000000"
    "03 8aedf8 06000000  13 21 00000000  01 09 00900100"
    "0100000000000000 0000000000000000 0000000000000000 ffffffffffffff7f 00  00 ff";

constexpr const char* IndexesForm =
    "01000000"
    "02 706b 07000000  00 00 ff 02000000 09000000"
    "02 6964 00 00 14000000  01 78 ff ff 08000000";

constexpr const char* ConstraintsForm =
    "03000000"
    "03 01 6e 01000000  00000000 00000000 05000000  01 00  02 01 74  03 02 6964"
    "04 01 63 02000000  00000000 00000000 05000000  01 00  02 01 74  03 02 6964  07 00 04000000 01000000  00 ff"
    "00 07 435f504b246964 03000000  00000000 00000000 07000000  01000000 00  02000000 01 74  03000000 02 706b"
    "01000000  05000000 03000000 02 6964";
// clang-format on

template <class TDefs>
std::string Saved(const TDefs& defs) {
    platform::TMemoryStream stream;
    defs.SaveToStream(stream);
    return ToHex(stream.Bytes());
}

template <class TDefs>
TDefs Loaded(const TByteVector& bytes) {
    platform::TMemoryStream stream(bytes);
    TDefs defs;
    defs.LoadFromStream(stream);
    return defs;
}

template <class TDefs>
void ExpectForm(const TDefs& defs, const char* form) {
    EXPECT_EQ(Saved(defs), ToHex(FromHex(form)));
    EXPECT_EQ(Saved(Loaded<TDefs>(FromHex(form))), ToHex(FromHex(form)));
}

TEST(FieldDefs, HaveTheirStreamForm) {
    TKESFieldDefs fields;
    TKESFieldDef& id = fields.AddField("id", aftAutoInc);
    id.ObjectID = 5;
    id.AutoincIncrement = 2;
    id.AutoincInitialValue = 10;
    id.AutoincMinValue = 1;
    id.AutoincMaxValue = 100;
    id.AutoincCycled = true;
    id.DefaultValue.SetAsInteger(42);
    TKESFieldDef& memo = fields.AddField("Šíř", aftMemo);
    memo.ObjectID = 6;
    memo.BLOBCompressionAlgorithm = acaZLIB;
    memo.BLOBCompressionMode = 9;
    ExpectForm(fields, FieldsForm);
    EXPECT_EQ(Loaded<TKESFieldDefs>(FromHex(FieldsForm)).GetDefNumberByName("šÍŘ"), 1);
}

TEST(FieldDefs, LieBehindTheNullBitmapWithoutGaps) {
    TKESFieldDefs fields;
    fields.AddField("blob", aftBlob);
    for (int i = 0; i < 8; ++i) fields.AddField("text", aftWideString, 3);
    fields.RecalcFieldOffsets();
    EXPECT_EQ(fields[0].MemoryOffset, 2);
    EXPECT_EQ(fields[1].MemoryOffset, 12);
    EXPECT_EQ(fields[1].DiskOffset, 8);
    EXPECT_EQ(fields.GetMemoryRecordBufferSize(), 76);
    EXPECT_EQ(fields.GetDiskRecordBufferSize(), 72);

    EXPECT_KES_ERROR(30007, fields.AddField("none", aftUnknown));
    EXPECT_KES_ERROR(30007, fields.AddField("negative", aftString, -1));
    EXPECT_KES_ERROR(30008, fields[0].SetFieldDefDataType(bftBFile));
}

TEST(IndexDefs, HaveTheirStreamFormWithoutTheTemporaryOnes) {
    TKESIndexDefs indexes;
    indexes.AddCreated().Temporary = true;
    indexes.Add({{"pk", 7}, itBTree, {{"id"}, {"x", true, true, 8}}, false, true, 9});
    ExpectForm(indexes, IndexesForm);
}

TEST(IndexDefs, FindTheFirstIndexThatGivesAnOrder) {
    TKESFieldDefs fields;
    fields.AddField("id", aftInteger);
    fields.AddField("name", aftString, 9);
    TKESIndexDefs indexes;
    indexes.Add({{"both"}, itBTree, {{"ID", true, true}, {"NAME", true, true}}});
    indexes.Add({{"name"}, itBTree, {{"name"}}});
    indexes.Add({{"mine"}, itBTree, {{"id"}}, false, false, InvalidPageNo, true, 3});

    const struct {
        TKESOrder Order;
        TSessionID SessionID;
        std::string Found;
    } cases[] = {
        {{{"id"}}, 0, "both"},
        {{{"id", true, false}}, 0, "both"},
        {{{"id", false}}, 0, ""},
        {{{"id", false}}, 3, "mine"},
        {{{"id", false, true}}, 3, ""},
        {{{"id"}, {"name", true, true}}, 0, "both"},
        {{{"id"}, {"name", true, false}}, 0, ""},
        {{{"name", false, true}}, 0, ""},
        {{{"name"}, {"id"}}, 0, ""},
    };
    for (const auto& c : cases) {
        const TKESIndexDef* found = indexes.FindIndex(c.Order, c.SessionID, fields);
        EXPECT_EQ(found ? found->Name : "", c.Found) << "case " << &c - cases;
    }
}

TEST(ConstraintDefs, HaveTheirStreamForm) {
    TKESConstraintDefs constraints;
    constraints.AddNotNull("id").Name = "n";
    constraints.AddCheck("id").Name = "c";
    constraints[1].MinValue.SetAsInteger(1);
    ConvertIndexDefToConstraintDef({{"pk", 7}, itBTree, {{"id"}}, false, true}, constraints)
        ->Columns[0]
        .ColumnObjectID = 5;
    for (int i = 0; i < 3; ++i) {
        constraints[i].ObjectID = i + 1;
        constraints[i].TableName = "t";
        constraints[i].ColumnObjectID = 5;
    }
    ExpectForm(constraints, ConstraintsForm);

    constraints[0].ColumnName = std::string(255, 'x');
    platform::TMemoryStream stream;
    EXPECT_KES_ERROR(10247, constraints.SaveToStream(stream));
    EXPECT_EQ(stream.Size(), 0);
}

template <class TDefs>
void ExpectRefused(const char* form, std::size_t offset, const char* patch, int code) {
    TByteVector bytes = FromHex(form);
    std::ranges::copy(FromHex(patch), bytes.begin() + offset);
    EXPECT_KES_ERROR(code, Loaded<TDefs>(bytes)) << patch << " at " << offset;
}

template <class TDefs>
void ExpectEveryCutRefused(const char* form) {
    for (TByteVector bytes = FromHex(form); !bytes.empty();) {
        bytes.pop_back();
        EXPECT_THROW(Loaded<TDefs>(bytes), EKESException) << bytes.size();
    }
}

TEST(TableDefs, DamagedFormsRaiseTheCodeOfTheItem) {
    ExpectRefused<TKESFieldDefs>(FieldsForm, 0, "ffffffff", 10159);
    ExpectRefused<TKESFieldDefs>(FieldsForm, 11, "19", 10187);
    ExpectRefused<TKESFieldDefs>(FieldsForm, 12, "02", 10188);
    ExpectRefused<TKESFieldDefs>(FieldsForm, 13, "ffffff7f", 10189);
    ExpectRefused<TKESFieldDefs>(FieldsForm, 74, "04", 10192);
    ExpectRefused<TKESIndexDefs>(IndexesForm, 11, "02", 10349);
    ExpectRefused<TKESIndexDefs>(IndexesForm, 14, "ffffff7f", 10352);
    ExpectRefused<TKESConstraintDefs>(ConstraintsForm, 4, "01", 30316);
    ExpectRefused<TKESConstraintDefs>(ConstraintsForm, 23, "00", 10252);
    ExpectRefused<TKESConstraintDefs>(ConstraintsForm, 24, "01", 10253);
    ExpectRefused<TKESConstraintDefs>(ConstraintsForm, 97, "01010000", 30305);

    TKESFieldDefs tooLargeTogether;
    for (int i = 0; i < 4; ++i) tooLargeTogether.AddField("text", aftString, 1 << 28);
    EXPECT_KES_ERROR(10189, Loaded<TKESFieldDefs>(FromHex(Saved(tooLargeTogether))));

    ExpectEveryCutRefused<TKESFieldDefs>(FieldsForm);
    ExpectEveryCutRefused<TKESIndexDefs>(IndexesForm);
    ExpectEveryCutRefused<TKESConstraintDefs>(ConstraintsForm);
}

}  // namespace
}  // namespace kes
