#include "tests/sql/runner/record_check.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/engine.hpp"
#include "platform/base/format.hpp"
#include "platform/base/number_text.hpp"
#include "platform/base/scope.hpp"
#include "tests/sql/runner/md5.hpp"

namespace test {
namespace {

using platform::Format;
using TValues = std::vector<std::string>;

std::string PrintInteger(const platform::TField& field) {
    switch (field.DataType()) {
        case platform::ftBoolean: return field.AsBoolean() ? "1" : "0";
        case platform::ftFloat:
        case platform::ftCurrency: return platform::FloatToFixedStr(std::trunc(field.AsFloat()) + 0.0, 0);
        // A text is printed as the integer that it begins with, as the scripts were written for: 0 for "abc".
        case platform::ftString:
        case platform::ftFixedChar:
        case platform::ftWideString:
        case platform::ftGuid:
        case platform::ftMemo:
        case platform::ftFmtMemo:
        case platform::ftWideMemo: return std::to_string(std::strtoll(field.AsString().c_str(), nullptr, 10));
        default: return std::to_string(field.AsLargeInt());
    }
}

std::string Print(const platform::TField& field, char type) {
    if (field.IsNull()) return "NULL";
    switch (type) {
        case 'I': return PrintInteger(field);
        case 'R': return platform::FloatToFixedStr(field.AsFloat(), 3, '.');
        default: return field.AsString();
    }
}

TValues ReadValues(kes::TKESQuery& query, const std::string& types, const std::string& sortMode) {
    std::vector<TValues> rows;
    for (; !query.Eof(); query.Next()) {
        TValues& row = rows.emplace_back();
        for (int i = 0; i < query.FieldCount(); ++i) row.push_back(Print(query.Field(i), types[i]));
    }
    if (sortMode == "rowsort") std::sort(rows.begin(), rows.end());
    TValues values;
    for (const TValues& row : rows) values.insert(values.end(), row.begin(), row.end());
    if (sortMode == "valuesort") std::sort(values.begin(), values.end());
    return values;
}

std::string Hashed(const TValues& values) {
    std::string text;
    for (const std::string& value : values) text += value + "\n";
    return Format("%d values hashing to %s", values.size(), Md5(text));
}

std::optional<std::string> CheckQuery(const TScriptRecord& record, kes::TKESQuery& query) {
    const std::string& types = record.Header[1];
    const platform::TScopeExit close([&] { query.Close(); });
    query.Open();
    if (query.FieldCount() != std::ssize(types)) {
        return Format("expected %d columns, got %d", types.size(), query.FieldCount());
    }
    TValues values = ReadValues(query, types, record.Header.size() > 2 ? record.Header[2] : "nosort");
    if (record.Expected.size() == 1 && record.Expected[0].find(" values hashing to ") != std::string::npos) {
        values = {Hashed(values)};
    }
    if (values == record.Expected) return std::nullopt;
    return Format("expected [%s], got [%s]", platform::Join(record.Expected, ", "), platform::Join(values, ", "));
}

bool HasCode(const platform::EException& error, const std::string& code) {
    const std::int32_t number = platform::StrToInt(code);
    if (const auto* coded = dynamic_cast<const kes::EKESException*>(&error)) return coded->NativeError() == number;
    // A record-level error quotes the message of its cause, which ends in the code, filled up with zeros or blanks.
    const auto* refusal = dynamic_cast<const kes::EKESEngineError*>(&error);
    return refusal && (refusal->ErrorMessage().ends_with(Format("Native error: %.5d", number)) ||
                       refusal->ErrorMessage().ends_with(Format("Native error: %5d", number)));
}

std::optional<std::string> CheckFailure(const TScriptRecord& record, kes::TKESQuery& query) {
    try {
        query.ExecSQL();
    } catch (const platform::EException& error) {
        const bool saysAll = std::ranges::all_of(
            record.Expected, [&](const std::string& part) { return error.Message().find(part) != std::string::npos; });
        if ((record.Header.size() < 3 || HasCode(error, record.Header[2])) && saysAll) return std::nullopt;
        const std::string code = record.Header.size() < 3 ? "" : record.Header[2] + " ";
        return Format("expected error %s[%s], got: %s", code, platform::Join(record.Expected, ", "), error.Message());
    }
    return "expected an error, but the statement succeeded";
}

}  // namespace

std::optional<std::string> CheckRecord(const TScriptRecord& record, kes::TKESQuery& query) {
    const std::vector<std::string>& header = record.Header;
    const std::string kind = header.size() < 2 ? "" : header[0] == "statement" ? header[1] : header[0];
    try {
        query.SetSQL(record.SQL);
        if (kind == "query") return CheckQuery(record, query);
        if (kind == "error") return CheckFailure(record, query);
        if (kind != "ok") return "unknown record: " + platform::Join(header, " ");
        query.ExecSQL();
        return std::nullopt;
    } catch (const std::exception& error) {
        return error.what();
    }
}

}  // namespace test
