#include "engine/sql/statements/table_definition.hpp"

#include <algorithm>
#include <limits>
#include <utility>

#include "engine/foundation/exception.hpp"
#include "engine/sql/statements/constant_scope.hpp"
#include "engine/sql/statements/name_parser.hpp"
#include "platform/base/format.hpp"
#include "platform/base/number_text.hpp"

namespace kes {
namespace {

using platform::Format;

/// A default that is one of these words is evaluated for each new record.
constexpr TReservedWord ClockWords[] = {rwNOW, rwCURRENT_TIMESTAMP, rwCURRENT_TIME, rwCURRENT_DATE, rwSYSDATE};

constexpr std::pair<TKESAdvancedFieldType, TKESAdvancedFieldType> AutoincTypes[] = {
    {aftShortint, aftAutoIncShortint}, {aftSmallint, aftAutoIncSmallint}, {aftInteger, aftAutoInc},
    {aftLargeint, aftAutoIncLargeint}, {aftByte, aftAutoIncByte},         {aftWord, aftAutoIncWord},
    {aftCardinal, aftAutoIncCardinal}};

std::string ParseSign(TKESLexer& lexer) {
    return lexer.At("-") || lexer.At("+") ? lexer.TakeToken().Text : "";
}

std::int64_t ParseInteger(TKESLexer& lexer) {
    const std::string sign = ParseSign(lexer);
    Require(lexer, lexer.At(tktInt), 30292, "Integer");
    const auto value = platform::TryStrToInt64(sign + lexer.GetCurrentToken().Text);
    if (!value) lexer.RaiseMissing(30291, "Integer");
    lexer.TakeToken();
    return *value;
}

/// A number beyond the range of T stays beyond what a table accepts.
template <class T>
T ParseSaturated(TKESLexer& lexer) {
    return static_cast<T>(
        std::clamp<std::int64_t>(ParseInteger(lexer), std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
}

/// A signed integer or float, or a quoted text, such as a date.
TKESVariant ParseBound(TKESLexer& lexer) {
    TKESVariant value;
    if (lexer.At(tktQuotedString)) {
        value.SetAsString(TakeText(lexer));
    } else if (lexer.LookNextToken(lexer.At(tktOperator) ? 1 : 0).Is(tktFloat)) {
        const std::string sign = ParseSign(lexer);
        const auto number = platform::TryStrToDouble(sign + lexer.GetCurrentToken().Text, '.');
        if (!number) lexer.RaiseMissing(30292, "Integer");
        lexer.TakeToken();
        value.SetAsDouble(*number);
    } else {
        value.SetAsInt64(ParseInteger(lexer));
    }
    return value;
}

TKESVariant TextValue(std::string_view text) {
    TKESVariant value;
    value.SetAsString(text);
    return value;
}

/// A stored default that is text may be read as an expression, so a text is stored as a string constant.
TKESVariant TextDefault(std::string_view text) {
    return TextValue(platform::Quoted(text, '"'));
}

std::optional<TKESVariant> TryEvaluate(TKESExpression& expression) {
    if (expression.IsEmpty()) return std::nullopt;
    try {
        return BindConstant(expression).GetValue();
    } catch (const platform::EException&) {
        return std::nullopt;
    }
}

void ParseDefault(TKESLexer& lexer, TSQLFieldDef& field) {
    lexer.RequireToken(30161);
    const TToken& token = lexer.GetCurrentToken();
    const TReservedWord word = token.Is(tktQuotedString) ? FindReservedWord(token.Text) : token.ReservedWord;
    if (std::ranges::count(ClockWords, word) > 0) {
        field.DefaultValue = TextValue(TakeText(lexer));
        return;
    }
    if (token.Is(tktQuotedString)) {
        field.DefaultValue = TextDefault(TakeText(lexer));
        return;
    }

    const int start = lexer.GetCurrentTokenNo();
    TKESExpression expression = TKESExpression::ParseForValueExpression(lexer, nullptr);
    std::optional<TKESVariant> value = TryEvaluate(expression);
    if (!value) {
        lexer.SetCurrentTokenNo(start);
        lexer.Raise(30297, Format("Error parsing parameter '%s'", token.Text));
    }
    if (field.DefaultValue) throw EKESException(30299, "default value for column '%s' declared twice", field.FieldName);
    if (IsIntegerFieldType(value->DataType())) value->Cast(bftSignedInt64);
    field.DefaultValue = value->IsStringDataType() && !value->IsNull() ? TextDefault(value->AsString()) : *value;
}

/// Plain AUTOINC takes its width from the name of a type.
void ParseAutoincWidth(TKESLexer& lexer, TSQLFieldDef& field, bool isPlainAutoinc) {
    if (!isPlainAutoinc) lexer.RaiseUnexpectedToken(30294);
    TKESAdvancedFieldType type = SQLNameToAdvancedFieldType(lexer.GetCurrentToken().Text);
    for (const auto& [integer, autoinc] : AutoincTypes) {
        if (type == integer) type = autoinc;
    }
    if (!IsAutoincAdvancedFieldType(type)) {
        lexer.Raise(30295, Format("Unsupported Autoinc DataType (%s) found", lexer.GetCurrentToken().Text));
    }
    field.FieldType = type;
    lexer.TakeToken();
}

void ParseAutoincOptions(TKESLexer& lexer, TSQLFieldDef& field) {
    const bool isPlainAutoinc = field.FieldType == aftAutoInc;
    while (!lexer.Accept(tktRightParenthesis)) {
        lexer.RequireToken(30290);
        if (lexer.Accept(rwINCREMENT)) {
            field.AutoincIncrement = ParseInteger(lexer);
        } else if (lexer.Accept(rwINITIALVALUE) || lexer.Accept(rwSTARTVALUE)) {
            field.AutoincLastValue = ParseInteger(lexer);
        } else if (lexer.Accept(rwMINVALUE)) {
            field.AutoincMinValue = ParseInteger(lexer);
        } else if (lexer.Accept(rwMAXVALUE)) {
            field.AutoincMaxValue = ParseInteger(lexer);
        } else if (lexer.Accept(rwNOMINVALUE)) {
            field.AutoincMinValue = 0;
        } else if (lexer.Accept(rwNOMAXVALUE)) {
            field.AutoincMaxValue = std::numeric_limits<std::int64_t>::max();
        } else if (lexer.At(rwCYCLED) || lexer.At(rwNOCYCLED)) {
            field.AutoincCycled = lexer.TakeToken().Is(rwCYCLED);
        } else {
            ParseAutoincWidth(lexer, field, isPlainAutoinc);
        }
        lexer.Accept(tktComma);
    }
}

void ParseFieldType(TKESLexer& lexer, TSQLFieldDef& field) {
    const TToken& name = lexer.GetCurrentToken();
    Require(lexer, name.IsIdentifier() || name.Is(tktReservedWord), 30228, "Field type");
    field.FieldType = SQLNameToAdvancedFieldType(name.Text);
    if (field.FieldType == aftUnknown) lexer.Raise(30232, Format("Unknown field type '%s'", name.Text));
    lexer.TakeToken();

    if (IsSizedAdvancedFieldType(field.FieldType)) {
        RequireParenthesis(lexer, tktLeftParenthesis, 30233);
        Require(lexer, lexer.At(tktInt), 30235, "Decimal constant");
        field.Length = ParseSaturated<int>(lexer);
        RequireParenthesis(lexer, tktRightParenthesis, 30236);
    } else if (IsAutoincAdvancedFieldType(field.FieldType) && lexer.Accept(tktLeftParenthesis)) {
        ParseAutoincOptions(lexer, field);
    }
}

void ParseNotNull(TKESLexer& lexer) {
    lexer.RequireToken(30161);
    if (lexer.Accept(rwNULL)) return;
    lexer.Raise(lexer.At(tktReservedWord) ? 2011 : 30237,
                Format("'NULL' expected (for NOT NULL), but '%s' found", lexer.GetCurrentToken().Text));
}

bool AtEndOfElement(const TKESLexer& lexer) {
    return lexer.At(tktComma) || lexer.At(tktRightParenthesis);
}

void ParseColumnOption(TKESLexer& lexer, TSQLFieldDef& field, std::vector<TKESIndex>& indexes) {
    switch (lexer.TakeToken().ReservedWord) {
        case rwNOT:
            ParseNotNull(lexer);
            field.Required = true;
            break;
        case rwNULL: field.Required = false; break;
        case rwBLOBBLOCKSIZE: field.BlobBlockSize = ParseSaturated<int>(lexer); break;
        case rwBLOBCOMPRESSIONMODE: field.BlobCompressionMode = ParseSaturated<std::uint8_t>(lexer); break;
        case rwBLOBCOMPRESSIONALGORITHM:
            field.BlobCompressionAlgorithm =
                GetCompressionAlgorithmByName(AtEndOfElement(lexer) ? "" : TakeText(lexer));
            break;
        case rwDEFAULT: ParseDefault(lexer, field); break;
        case rwMINVALUE: field.MinValue = ParseBound(lexer); break;
        case rwMAXVALUE: field.MaxValue = ParseBound(lexer); break;
        case rwNOMINVALUE: field.MinValue = TKESVariant(); break;
        case rwNOMAXVALUE: field.MaxValue = TKESVariant(); break;
        case rwPRIMARY:
            lexer.Accept(rwKEY);
            indexes.push_back({.Primary = true, .IndexFields = {{field.FieldName}}});
            break;
        case rwUNIQUE: indexes.push_back({.Unique = true, .IndexFields = {{field.FieldName}}}); break;
        default:
            // An unknown word is passed over.
            Require(lexer, AtEndOfElement(lexer) || IsNameOrWord(lexer.GetCurrentToken()), 30229, "')' or ',' symbol");
    }
}

void ParseColumn(TKESLexer& lexer, TKESTableDefinition& definition) {
    TSQLFieldDef& field = definition.SQLFieldDefs.emplace_back();
    field.CreateIfNotExists = CheckIfNotExists(lexer, 30488, 30489);
    field.FieldName = ParseName(lexer, 30227, "Field name");
    ParseFieldType(lexer, field);
    while (!AtEndOfElement(lexer)) ParseColumnOption(lexer, field, definition.Indexes);
}

TKESIndex ParseTableConstraint(TKESLexer& lexer) {
    TKESIndex index = {.Unique = lexer.Accept(rwUNIQUE)};
    index.Primary = !index.Unique && lexer.Accept(rwPRIMARY);
    if (index.Primary) {
        lexer.Accept(rwKEY);
    } else {
        ExpectIndexKeyword(lexer);
    }
    if (!lexer.At(tktLeftParenthesis)) index.IndexName = ParseName(lexer, 30269, "index name");
    RequireParenthesis(lexer, tktLeftParenthesis, 30273);
    do {
        index.IndexFields.push_back({ParseName(lexer, 30274, "Field name")});
        while (CheckIndexColumnOption(lexer, index.IndexFields.back())) {
        }
    } while (!lexer.TakeToken().Is(tktRightParenthesis));
    return index;
}

std::string DefaultName(const TKESIndex& index) {
    std::string name = index.Primary ? "C_PK" : index.Unique ? "C_Unique" : "i";
    for (const TKESIndexColumn& column : index.IndexFields) name += "$" + column.FieldName;
    return name;
}

}  // namespace

TKESTableDefinition ParseTableDefinition(TKESLexer& lexer) {
    TKESTableDefinition definition;
    lexer.Expect(tktLeftParenthesis, 30226);
    do {
        if (lexer.At(rwPRIMARY) || lexer.At(rwUNIQUE) || lexer.At(rwINDEX)) {
            definition.Indexes.push_back(ParseTableConstraint(lexer));
        } else {
            ParseColumn(lexer, definition);
        }
    } while (lexer.Accept(tktComma));
    RequireParenthesis(lexer, tktRightParenthesis, 30229);

    for (TKESIndex& index : definition.Indexes) {
        if (index.IndexName.empty()) index.IndexName = DefaultName(index);
    }
    return definition;
}

bool CheckIfNotExists(TKESLexer& lexer, int notCode, int existsCode) {
    if (!lexer.Accept(rwIF)) return false;
    lexer.Expect(rwNOT, notCode);
    lexer.Expect(rwEXISTS, existsCode);
    return true;
}

void ExpectIndexKeyword(TKESLexer& lexer) {
    Require(lexer, lexer.At(rwINDEX), lexer.At(tktReservedWord) ? 30268 : 30267, "'INDEX' keyword");
    lexer.TakeToken();
}

bool CheckIndexColumnOption(TKESLexer& lexer, TKESIndexColumn& column) {
    if (lexer.At(rwASC) || lexer.At(rwDESC)) {
        column.Descending = lexer.TakeToken().Is(rwDESC);
    } else if (lexer.At(rwCASE) || lexer.At(rwNOCASE)) {
        column.CaseInsensitive = lexer.TakeToken().Is(rwNOCASE);
    } else {
        return false;
    }
    return true;
}

}  // namespace kes
