#include "engine/foundation/values/field_types.hpp"

#include <gtest/gtest.h>

#include "tests/support/errors.hpp"

namespace kes {
namespace {

TEST(FieldTypes, TheFirstRowOfTheTypeTableAnswers) {
    EXPECT_EQ(BaseFieldTypeToSQLName(bftVarchar), "STRING");
    EXPECT_EQ(BaseFieldTypeToSQLName(bftDouble), "FLOAT");
    EXPECT_EQ(BaseFieldTypeToSQLName(bftBFile), "Unknown");
    EXPECT_EQ(AdvancedFieldTypeToSQLName(aftTimeStamp), "TIMESTAMP");
    EXPECT_EQ(BaseFieldTypeToAdvancedFieldType(bftSignedInt32), aftInteger);
    EXPECT_EQ(BaseFieldTypeToAdvancedFieldType(bftChar), aftChar);
    EXPECT_EQ(AdvancedFieldTypeToBaseFieldType(aftAutoIncByte), bftUnsignedInt8);
    EXPECT_EQ(AdvancedFieldTypeToFieldType(aftCardinal), platform::ftLargeint);
    EXPECT_EQ(FieldTypeToAdvancedFieldType(platform::ftWideString), aftWideChar);
    EXPECT_EQ(FieldTypeToAdvancedFieldType(platform::ftBCD), aftDouble);
    EXPECT_EQ(SQLNameToAdvancedFieldType("varChar2"), aftString);
    EXPECT_EQ(SQLNameToAdvancedFieldType("TEXT"), aftUnknown);
    EXPECT_KES_ERROR(30289, FieldTypeToAdvancedFieldType(platform::ftFMTBcd));
}

TEST(FieldTypes, DataSizesAreThoseOfStoredRecords) {
    const int sizesForTen[] = {11, 22, 11, 22, 1, 2, 4, 8, 1, 2, 4, 4, 8, 10, 4, 4, 8, 10, 10, 10, 2, 8, 11, 11};
    for (int type = bftChar; type <= bftVarBytes; ++type) {
        EXPECT_EQ(GetFieldDataSize(TKESBaseFieldType(type), 10), sizesForTen[type - bftChar]) << type;
    }
    EXPECT_KES_ERROR(30050, GetFieldDataSize(bftUnknown));
    EXPECT_KES_ERROR(30050, GetFieldDataSize(TKESBaseFieldType(200)));
}

TEST(FieldTypes, EveryPairHasItsCommonType) {
    constexpr auto No = bftUnknown, Ch = bftChar, WCh = bftWideChar, VC = bftVarchar, WVC = bftWideVarchar,
                   I8 = bftSignedInt8, I16 = bftSignedInt16, I32 = bftSignedInt32, I64 = bftSignedInt64,
                   U8 = bftUnsignedInt8, U16 = bftUnsignedInt16, U32 = bftUnsignedInt32, Sg = bftSingle, Db = bftDouble,
                   Ex = bftExtended, Da = bftDate, Ti = bftTime, DT = bftDateTime, CL = bftClob, WCL = bftWideClob,
                   Lg = bftLogical, Cu = bftCurrency;
    // clang-format off
    const TKESBaseFieldType types[21] =
        {Ch,  WCh, VC,  WVC, I8,  I16, I32, I64, U8,  U16, U32, Sg,  Db,  Ex,  Da,  Ti,  DT,  CL,  WCL, Lg,  Cu};
    const TKESBaseFieldType common[21][21] = {
        {Ch,  WCh, VC,  WVC, Ch,  Ch,  Ch,  Ch,  Ch,  Ch,  Ch,  Ch,  Ch,  Ch,  Ch,  Ch,  Ch,  Ch,  WCh, Ch,  Ch},
        {WCh, WCh, WCh, WVC, WCh, WCh, WCh, WCh, WCh, WCh, WCh, WCh, WCh, WCh, WCh, WCh, WCh, WCh, WCh, WCh, WCh},
        {VC,  WCh, VC,  WVC, VC,  VC,  VC,  VC,  VC,  VC,  VC,  VC,  VC,  VC,  VC,  VC,  VC,  VC,  WVC, VC,  VC},
        {WVC, WVC, WVC, WVC, WVC, WVC, WVC, WVC, WVC, WVC, WVC, WVC, WVC, WVC, WVC, WVC, WVC, WVC, WVC, WVC, WVC},
        {Ch,  WCh, VC,  WVC, I8,  I16, I32, I64, I16, I32, I64, Sg,  Db,  Ex,  Da,  Ti,  DT,  No,  No,  I8,  Cu},
        {Ch,  WCh, VC,  WVC, I16, I16, I32, I64, I16, I32, I64, Sg,  Db,  Ex,  Da,  Ti,  DT,  No,  No,  I16, Cu},
        {Ch,  WCh, VC,  WVC, I32, I32, I32, I64, I32, I32, I64, Sg,  Db,  Ex,  Da,  Ti,  DT,  No,  No,  I32, Cu},
        {Ch,  WCh, VC,  WVC, I64, I64, I64, I64, I64, I64, I64, Sg,  Db,  Ex,  Da,  Ti,  DT,  No,  No,  I64, Cu},
        {Ch,  WCh, VC,  WVC, I16, I16, I32, I64, U8,  U16, U32, Sg,  Db,  Ex,  Da,  Ti,  DT,  No,  No,  U8,  Cu},
        {Ch,  WCh, VC,  WVC, I32, I32, I32, I64, U16, U16, U32, Sg,  Db,  Ex,  Da,  Ti,  DT,  No,  No,  U16, Cu},
        {Ch,  WCh, VC,  WVC, I64, I64, I64, I64, U32, U32, U32, Sg,  Db,  Ex,  Da,  Ti,  DT,  No,  No,  U32, Cu},
        {Ch,  WCh, VC,  WVC, Sg,  Sg,  Sg,  Sg,  Sg,  Sg,  Sg,  Sg,  Db,  Ex,  Da,  Ti,  DT,  No,  No,  Sg,  Cu},
        {Ch,  WCh, VC,  WVC, Db,  Db,  Db,  Db,  Db,  Db,  Db,  Db,  Db,  Ex,  Da,  Ti,  DT,  No,  No,  Db,  Cu},
        {Ch,  WCh, VC,  WVC, Ex,  Ex,  Ex,  Ex,  Ex,  Ex,  Ex,  Ex,  Ex,  Ex,  Da,  Ti,  DT,  No,  No,  Ex,  Cu},
        {Ch,  WCh, VC,  WVC, Da,  Da,  Da,  Da,  Da,  Da,  Da,  Da,  Da,  Da,  Da,  DT,  DT,  No,  No,  No,  No},
        {Ch,  WCh, VC,  WVC, Ti,  Ti,  Ti,  Ti,  Ti,  Ti,  Ti,  Ti,  Ti,  Ti,  DT,  Ti,  DT,  No,  No,  No,  No},
        {Ch,  WCh, VC,  WVC, DT,  DT,  DT,  DT,  DT,  DT,  DT,  DT,  DT,  DT,  DT,  DT,  DT,  No,  No,  No,  No},
        {Ch,  WCh, VC,  WVC, No,  No,  No,  No,  No,  No,  No,  No,  No,  No,  No,  No,  No,  Ch,  WCh, No,  No},
        {WCh, WCh, WVC, WVC, No,  No,  No,  No,  No,  No,  No,  No,  No,  No,  No,  No,  No,  WCh, WCh, No,  No},
        {Ch,  WCh, VC,  WVC, I8,  I16, I32, I64, U8,  U16, U32, Sg,  Db,  Ex,  No,  No,  No,  No,  No,  Lg,  No},
        {Ch,  WCh, VC,  WVC, Cu,  Cu,  Cu,  Cu,  Cu,  Cu,  Cu,  Sg,  Db,  Ex,  No,  No,  No,  No,  No,  No,  Cu},
    };
    // clang-format on
    for (int row = 0; row < 21; ++row) {
        const TKESBaseFieldType first = types[row];
        for (int column = 0; column < 21; ++column) {
            const TKESBaseFieldType second = types[column];
            EXPECT_EQ(GetCompatibleBaseFieldType(first, second), common[row][column]) << row << ", " << column;
            const bool textAndDate =
                IsStringFieldType(std::min(first, second)) && IsDateTimeFieldType(std::max(first, second));
            EXPECT_EQ(GetCompatibleBaseFieldType(first, second, TKESPreferredType::DateTime),
                      textAndDate ? std::max(first, second) : common[row][column]);
        }
        for (const TKESBaseFieldType alone : {bftUnknown, bftBlob, bftBytes, bftVarBytes, bftBFile}) {
            EXPECT_EQ(GetCompatibleBaseFieldType(first, alone), bftUnknown);
            EXPECT_EQ(GetCompatibleBaseFieldType(alone, first), bftUnknown);
        }
    }
    EXPECT_EQ(GetCompatibleAdvancedFieldType(aftSmallint, aftAutoInc), aftAutoInc);
    EXPECT_EQ(GetCompatibleAdvancedFieldType(aftWord, aftShortint), aftInteger);
}

}  // namespace
}  // namespace kes
