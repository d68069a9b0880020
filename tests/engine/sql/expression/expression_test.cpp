#include "engine/sql/expression/expression.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "engine/sql/lexer/lexer.hpp"
#include "tests/engine/foundation/values/sample_values.hpp"
#include "tests/support/errors.hpp"

namespace kes {
namespace {

/// Every name is a NULL column of the SQL type of that name, with the size 10 where the type has one.
class TColumnsNamedByType : public TKESScope {
public:
    TKESColumn& Resolve(const TKESColumnName& name, TKESColumnUse) override {
        return FColumns.emplace_back(SQLNameToAdvancedFieldType(name.FieldName));
    }

private:
    class TColumn : public TKESColumn {
    public:
        explicit TColumn(TKESAdvancedFieldType type) : FType(type) {}
        TKESAdvancedFieldType FieldType() const override { return FType; }
        int FieldSize() const override { return IsSizedAdvancedFieldType(FType) ? 10 : 0; }
        const TKESVariant& Value() override { return FNull; }
        bool IsNull() override { return true; }

    private:
        TKESAdvancedFieldType FType;
        TKESVariant FNull;
    };

    std::deque<TColumn> FColumns;
};

class Expression : public testing::Test {
protected:
    TKESExpression Value(const std::string& text) { return Parse(TKESExpression::ParseForValueExpression, text); }
    TKESExpression Condition(const std::string& text) { return Parse(TKESExpression::ParseForBooleanExpression, text); }

    TKESSQLParams FParams;

private:
    TKESExpression Parse(decltype(&TKESExpression::ParseForValueExpression) parse, const std::string& text) {
        TKESLexer lexer(text, FParams);
        lexer.GetNextCommand();
        TKESExpression expression = parse(lexer, nullptr);
        EXPECT_TRUE(lexer.AtEnd()) << text.substr(0, 100);
        expression.Bind(FScope);
        return expression;
    }

    TColumnsNamedByType FScope;
};

std::string Repeated(std::string_view text, int count) {
    std::string result;
    for (int i = 0; i < count; ++i) result += text;
    return result;
}

TEST_F(Expression, EachSyntaxErrorHasItsCode) {
    // clang-format off
    const struct { const char* text; int code; } cases[] = {
        {"NOT NOT a", 30066}, {"a AND", 30069}, {"a OR FROM", 30070}, {"a IS MAYBE", 30067},
        {"a LIKE 'x' ESCAPE 'ab'", 20294}, {"a IN (SELECT 1 FROM t)", 30066},
        {"COUNT(* 1)", 30073}, {"SUM a", 30074}, {"COUNT(DISTINCT a)", 30102}, {"MIN(a b)", 30075},
        {"COALESCE()", 20276}, {"COALESCE(a, FROM)", 20275},
        {"CAST(a AS BLOB)", 30077}, {"CAST(NULL INTEGER)", 30077}, {"CAST(a INTEGER b)", 30076},
        {"CAST(a AS FLOAT(10, 2))", 30465},
        {"CASE END", 30467}, {"CASE a END", 30468}, {"CASE a WHEN THEN", 30469}, {"CASE a WHEN 1 END", 30470},
        {"CASE a WHEN 1 THEN 2 ELSE END", 30471}, {"CASE a WHEN 1 THEN 2", 30472},
        {"CASE WHEN THEN", 30474}, {"CASE WHEN a END", 30475}, {"CASE WHEN a THEN END", 30476},
        {"CASE WHEN a THEN 2 ELSE END", 30477}, {"CASE WHEN a THEN 2", 30478},
        {"DATE 1", 20283}, {"DATE '2020-02-30'", 20284}, {"TIME 1", 20285}, {"TIME '1:00:00'", 20286},
        {"TIMESTAMP 1", 20287}, {"TIMESTAMP '2020-01-01'", 20288},
        {"ABS 1", 20261}, {"ABS('a')", 20262}, {"ABS(1, 2)", 20263},
        {"POWER 1", 20264}, {"POWER()", 20265}, {"POWER(1)", 20267}, {"POWER(1, )", 20268}, {"POWER(1, 2, 3)", 20266},
        {"ROUND 1", 30502}, {"ROUND()", 30503}, {"ROUND(1, )", 30504}, {"ROUND(1, 2, FROM)", 30505},
        {"ROUND(1 2)", 30506},
        {"POS a", 30078}, {"POS()", 30079}, {"POS(a)", 30080}, {"POS(a, )", 30081}, {"POS(a, b, c)", 30082},
        {"LENGTH a", 30083}, {"LENGTH(NULL)", 30085}, {"LENGTH(a b)", 30084},
        {"EXTRACT a", 20277}, {"EXTRACT(WEEK FROM a)", 20278}, {"EXTRACT(ZONE FROM a)", 20279},
        {"EXTRACT(DAY, a)", 20280}, {"EXTRACT(DAY FROM SYSDATE)", 20281}, {"EXTRACT(DAY FROM a + 1)", 20282},
        {"UPPER a", 30090}, {"TRIM(a b)", 30091}, {"LOWER()", 30092},
        {"SUBSTRING a", 30098}, {"SUBSTRING()", 30099}, {"SUBSTRING(a)", 30100}, {"SUBSTRING(a, 'b')", 30101},
        {"SUBSTRING(a, 1 2)", 30103}, {"SUBSTRING(a, 1, 2, 3)", 30104},
        {"TOSTRING a", 30093}, {"TOSTRING()", 30094}, {"TOSTRING(a)", 30095}, {"TOSTRING(a, b)", 30096},
        {"TOSTRING(a, 'D' 1)", 30097},
        {"TODATE a", 30105}, {"TODATE()", 30107}, {"TODATE(a)", 30108}, {"TODATE(a, b)", 30109},
        {"TODATE(a, 'D' 1)", 30106},
        {"MIMETOBIN a", 30479}, {"MIMETOBIN(a)", 30480}, {"MIMETOBIN('a' 1)", 30481}};
    // clang-format on
    for (const auto& c : cases) EXPECT_KES_ERROR(c.code, Condition(c.text)) << c.text;
}

TEST_F(Expression, AnErrorTellsWhereItIs) {
    try {
        Condition("a = 1 AND\n  POS(a b) > 0");
        FAIL();
    } catch (const EKESException& error) {
        EXPECT_EQ(error.Message(),
                  "Token ',' or 'IN' expected, but 'b' found at line 2, column 9 - Native error: 30080");
    }
}

TEST_F(Expression, DeclaresAColumnThatHoldsItsValues) {
    const struct {
        const char* text;
        TKESAdvancedFieldType type;
        int size = 0;
    } cases[] = {{"2147483646", aftInteger},
                 {"2147483647", aftLargeint},
                 {"[INTEGER] / 2", aftInteger},
                 {"[AUTOINC] + 1", aftInteger},
                 {"1 - cardinal", aftLargeint},
                 {"ROUND(single)", aftInteger},
                 {"SUM(byte)", aftLargeint},
                 {"SUM(money)", aftCurrency},
                 {"''", aftString, 1},
                 {"'Ωx'", aftWideString, 2},
                 {"string + [INTEGER]", aftString, 21},
                 {"guid || guid", aftChar, 76},
                 {"string || widechar || [DATE]", aftWideChar, 46},
                 {"UPPER(widememo)", aftWideString, 4096},
                 {"TRIM(word)", aftString, 5},
                 {"SUBSTRING(memo, 1, 5000)", aftString, 5000},
                 {"MAX(string)", aftString, 10},
                 {"CAST(12 AS VARCHAR)", aftString, 11},
                 {"CAST(memo AS CHAR(20))", aftChar, 20},
                 {"COALESCE(largeint, 'abc')", aftString, 20},
                 {"CASE string WHEN 'a' THEN 1 ELSE 0.5 END", aftDouble},
                 {"TODATE(string, 'HH24')", aftTime},
                 {"TOSTRING(NOW, 'DD.MM.')", aftString, 6},
                 {"MIMETOBIN('AAEC')", aftString, 3}};
    for (const auto& c : cases) {
        TKESExpression expression = Value(c.text);
        EXPECT_EQ(expression.GetDataType(), c.type) << c.text;
        EXPECT_EQ(expression.GetDataSize(), c.size) << c.text;
    }
    EXPECT_KES_ERROR(30283, Value("blob + 1").GetDataType());
}

TEST_F(Expression, AParameterIsAConstantOfItsKind) {
    FParams = {
        {"i", Int(4)}, {"s", Text("4")}, {"d", Whole(bftDate, 10)}, {"yes", Truth(true)}, {"none", TKESVariant()}};
    EXPECT_EQ(Shown(Value(":i + :i").GetValue()), "INTEGER 8");
    EXPECT_EQ(Shown(Value(":i + :s").GetValue()), "STRING 44");
    EXPECT_EQ(Shown(Value(":d - :i + 1").GetValue()), "DATE 7");
    EXPECT_TRUE(Condition(":yes AND :none IS NULL AND word = :none AND '%' LIKE '4%' ESCAPE :s").GetResult());
}

TEST_F(Expression, ALargeObjectGetsExactBytes) {
    EXPECT_EQ(Shown(Value("MIMETOBIN('AAEA')").GetValueFor(bftWideClob)), "BLOB 000100");
    EXPECT_EQ(Shown(Value("'ab'").GetValueFor(bftWideClob)), "STRING ab");
}

TEST_F(Expression, DeepNestingTakesLinearTimeAndTooDeepIsAnError) {
    const struct {
        const char* open;
        const char* core;
        const char* close;
    } shapes[] = {{"(", "1 = 1", ")"},
                  {"(", "1", ")"},
                  {"NOT (NOT (", "TRUE", "))"},
                  {"(UPPER(", "1", ") || '')"},
                  {"CASE WHEN ", "1", " = 1 THEN 1 END"},
                  {"SQR(-", "1", ")"}};
    for (const auto& shape : shapes) {
        const auto nested = [&](int depth) {
            return Repeated(shape.open, depth) + shape.core + Repeated(shape.close, depth);
        };
        EXPECT_TRUE(Condition(nested(240)).GetResult()) << shape.open;
        EXPECT_KES_ERROR(30507, Condition(nested(5000))) << shape.open;
    }
}

TEST_F(Expression, ALongChainNeedsNoStack) {
    constexpr int length = 30000;
    EXPECT_TRUE(Condition(Repeated("1 = 0 OR ", length) + "1 = 1").GetResult());
    EXPECT_EQ(Value(Repeated("2 / 2 * ", length) + "3").GetValue().AsInteger(), 3);
}

}  // namespace
}  // namespace kes
