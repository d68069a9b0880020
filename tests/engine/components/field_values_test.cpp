#include "tests/engine/components/database_fixture.hpp"
#include "tests/support/bytes.hpp"

namespace kes {
namespace {

using platform::TVariant;
using FieldValues = TDatabaseFixture;

platform::TDateTime Moment(platform::TDateParts date, platform::TTimeParts time = {}) {
    return platform::CombineDateAndTime(platform::EncodeDate(date), platform::EncodeTime(time));
}

TEST_F(FieldValues, OfEveryTypeSurviveAReopen) {
    const struct {
        TKESAdvancedFieldType type;
        TVariant value;
        /// How the engine reads what the field has written.
        const char* engineText = nullptr;
    } columns[] = {
        {aftChar, platform::ToAnsi("kůň"), "kůň"},
        {aftString, platform::ToAnsi("žluťa"), "žluťa"},
        {aftWideChar, u"日本"},
        {aftWideString, u"Ωmega"},
        {aftGuid, platform::ToAnsi("{12345678-9ABC-DEF0-1234-56789ABCDEF0}")},
        {aftShortint, std::int16_t{-128}, "-128"},
        {aftSmallint, std::int16_t{-32768}},
        {aftInteger, INT32_MIN},
        {aftLargeint, std::int64_t{INT64_MIN}},
        {aftByte, std::uint16_t{255}, "255"},
        {aftWord, std::uint16_t{65535}},
        {aftCardinal, std::int64_t{UINT32_MAX}, "4294967295"},
        {aftAutoInc, 7},
        {aftAutoIncShortint, -5, "-5"},
        {aftAutoIncSmallint, -300},
        {aftAutoIncInteger, 70'000},
        {aftAutoIncLargeint, std::int64_t{1} << 40},
        {aftAutoIncByte, 200},
        {aftAutoIncWord, 60'000},
        {aftAutoIncCardinal, std::int64_t{4'000'000'000}, "4000000000"},
        {aftSingle, 1.5, "1,5"},
        {aftDouble, 0.1},
        {aftExtended, -1e300},
        {aftCurrency, 12.34567},
        {aftBoolean, true},
        {aftDate, Moment({1, 1, 1})},
        {aftTime, platform::EncodeTime({23, 59, 59, 999})},
        {aftDateTime, Moment({1899, 12, 29}, {6}), "29.12.1899 6:00:00"},
        {aftTimeStamp, Moment({2024, 2, 29}, {1, 2, 3, 4})},
        {aftBytes, test::FromHex("0001FF0002")},
        {aftVarBytes, test::FromHex("0000000001")},
        {aftBlob, platform::TByteVector(300'000, std::byte{7})},
        {aftGraphic, test::FromHex("0100000100000000")},
        {aftMemo, platform::ToAnsi("řádek\r\n"), "řádek\r\n"},
        {aftFormattedMemo, platform::ToAnsi("{text}")},
        {aftWideMemo, u"日本語", "日本語"},
    };
    std::vector<TVariant> values;
    for (const auto& column : columns) {
        Games.AdvFieldDefs().Add(
            {"c" + std::to_string(values.size()), column.type, 5, IsAutoincAdvancedFieldType(column.type)});
        values.push_back(column.value);
    }
    Games.CreateTable();
    Games.Open();
    Games.AppendRecord(values);
    Games.AppendRecord({});
    Db.Close();

    Games.Open();
    for (int i = 0; i < Games.FieldCount(); ++i) {
        SCOPED_TRACE(AdvancedFieldTypeToSQLName(columns[i].type));
        EXPECT_EQ(Games.Field(i).Value(), columns[i].value);
        TKESVariant value;
        Games.GetFieldValue(value, i);
        if (columns[i].engineText) {
            EXPECT_EQ(value.AsString(), columns[i].engineText);
        }
    }
    Games.Next();
    for (int i = 0; i < Games.FieldCount(); ++i) {
        EXPECT_EQ(Games.Field(i).IsNull(), !IsAutoincAdvancedFieldType(columns[i].type)) << i;
    }
}

TEST_F(FieldValues, ConvertAreCutOrAreRefused) {
    Games.AdvFieldDefs() = {
        {"Text", aftString, 4}, {"Tiny", aftByte}, {"Price", aftDouble}, {"Day", aftDate}, {"At", aftTime}};
    Games.CreateTable();
    Games.Open();
    platform::TField& text = Games.Field(0);
    platform::TField& tiny = Games.Field(1);
    EXPECT_KES_ERROR(10007, text.SetAsString("x"));

    Games.AppendRecord({"příliš", "12", "1,5", "3.2.2001", "4:05"});
    std::vector<std::string> texts;
    for (const platform::TField* field : Games.Fields()) texts.push_back(field->AsString());
    EXPECT_EQ(platform::Join(texts, "|"), "příl|12|1,5|3.2.2001|4:05:00");

    Games.Edit();
    EXPECT_THROW(tiny.SetAsInteger(256), platform::EDatabaseError);
    EXPECT_THROW(tiny.SetAsString("many"), platform::EConvertError);
    text.Assign(Games.Field(4));
    EXPECT_EQ(text.AsString(), "4:05");
    text.Assign(tiny);
    EXPECT_EQ(text.AsInteger(), 12);
    text.SetAsString("");
    tiny.SetAsString("");
    EXPECT_TRUE(text.IsNull() && tiny.IsNull());
    EXPECT_EQ(tiny.AsInteger(), 0);
    EXPECT_EQ(text.OldValue().AsString(), "příl");
}

TEST_F(FieldValues, OfANewRecordAreTheDefaults) {
    Games.AdvFieldDefs() = {{"Number", aftInteger}, {"Memo", aftMemo}, {"Blob", aftBlob}, {"Wide", aftWideMemo}};
    Games.AdvFieldDefs()[0].DefaultValue.SetAsInteger(3);
    Games.AdvFieldDefs()[1].DefaultValue.SetAsString("žádný popis");
    Games.AdvFieldDefs()[2].DefaultValue.SetAsString("UPPER('abc')");
    Games.AdvFieldDefs()[3].DefaultValue.SetAsString("none");
    Games.CreateTable();
    Games.Open();
    Games.AppendRecord({});
    EXPECT_EQ(Games.Field(0).AsInteger(), 3);
    EXPECT_EQ(Games.Field(1).AsString(), "žádný popis");
    EXPECT_EQ(Games.Field(2).AsString(), "ABC");
    EXPECT_TRUE(Games.Field(3).IsNull());
}

TEST_F(FieldValues, FindTheirColumnsWhateverTheFieldsAre) {
    OpenGames();
    platform::TDataSource games;
    games.SetDataSet(&Games);

    TKESTable view("db", "games");
    view.AddField({"Twice", platform::ftInteger}, platform::fkCalculated);
    view.AddField({"Year", platform::ftInteger});
    view.AddLookupField({"First", platform::ftString, 10}, {"Year", &games, "Year", "Name"});
    view.OnCalcFields = [&](platform::TDataSet&) { view.Field(0).SetAsInteger(2 * view.Field(1).AsInteger()); };
    view.Open();
    EXPECT_EQ(Column(view, "Twice"), "3944 3956 3956 3970 3960");
    EXPECT_EQ(Column(view, "First"), "Pong Chess Chess Cesta pacman");

    view.First();
    TKESVariant notes;
    view.GetFieldValue(notes, 3);
    EXPECT_EQ(notes.AsString(), "bats");
    view.SetIndexName("pk");
    EXPECT_EQ(DatabaseErrorOf([&] { view.FindKey({1}); }), "Cannot access index field 'Id'");
}

TEST_F(FieldValues, FollowAProjection) {
    OpenGames();
    Games.SetIndexName("by_name");
    Games.ApplyProjection({{"Notes", "x"}, {"Name", "x"}});
    EXPECT_EQ(Column(Games, "x_1"), "Cesta Hangman Chess pacman Pong");
    ASSERT_TRUE(Games.FindKey({"Pong"}));
    EXPECT_EQ(Games.FieldByName("x").AsString(), "bats");

    Games.Close();
    Games.Open();
    EXPECT_EQ(Games.FieldCount(), 4);
}

}  // namespace
}  // namespace kes
