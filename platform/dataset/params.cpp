#include "platform/dataset/params.hpp"

#include <algorithm>
#include <utility>

#include "platform/base/format.hpp"
#include "platform/dataset/database_error.hpp"
#include "platform/dataset/field.hpp"

namespace platform {
namespace {

TFieldType FieldTypeOf(TVarType type) {
    switch (type) {
        case varShortInt:
        case varSmallint: return ftSmallint;
        case varByte:
        case varWord: return ftWord;
        case varInteger: return ftInteger;
        case varLongWord:
        case varInt64: return ftLargeint;
        case varSingle:
        case varDouble: return ftFloat;
        case varCurrency: return ftCurrency;
        case varDate: return ftDateTime;
        case varBoolean: return ftBoolean;
        case varString: return ftString;
        case varUString: return ftWideString;
        case varByteArray: return ftBlob;
        default: return ftUnknown;
    }
}

/// Finds the parameter markers of an SQL text.
class TMarkerScanner {
public:
    explicit TMarkerScanner(std::string_view sql) : FRest(sql) {}

    TParams Scan() {
        TParams params;
        while (!FRest.empty()) {
            if (Skip("--")) {
                SkipPast("\n");
            } else if (Skip("/*")) {
                SkipPast("*/");
            } else if (StartsWithOneOf("'\"[`")) {
                TakeDelimited();
            } else if (Skip(":")) {
                params.Add({.Name = StartsWithOneOf("'\"[") ? TakeDelimited() : TakeWord()});
            } else if (Skip("?")) {
                params.Add({});
            } else {
                FRest.remove_prefix(1);
            }
        }
        return params;
    }

private:
    bool StartsWithOneOf(std::string_view characters) const {
        return !FRest.empty() && characters.find(FRest.front()) != std::string_view::npos;
    }

    bool Skip(std::string_view text) {
        if (!FRest.starts_with(text)) return false;
        FRest.remove_prefix(text.size());
        return true;
    }

    void SkipPast(std::string_view text) {
        while (!FRest.empty() && !Skip(text)) FRest.remove_prefix(1);
    }

    char Take() {
        const char c = FRest.front();
        FRest.remove_prefix(1);
        return c;
    }

    std::string TakeWord() {
        std::string word;
        while (!FRest.empty() && !StartsWithOneOf(" \t\r\n;<>=(),/*:?|.+-")) word += Take();
        return word;
    }

    std::string TakeDelimited() {
        const char opening = Take();
        const char closing = opening == '[' ? ']' : opening;
        std::string text;
        while (!FRest.empty()) {
            char c = Take();
            if (c == closing && !Skip({&closing, 1})) break;
            if (opening == '`' && c == '\\' && !FRest.empty()) c = Take();
            text += c;
        }
        return text;
    }

    std::string_view FRest;
};

}  // namespace

void TParam::SetValue(TVariant value) {
    const TFieldType type = value.IsNull() ? DataType : FieldTypeOf(value.Type());
    SetValue(std::move(value), type);
}

void TParam::SetValue(TVariant value, TFieldType type) {
    Value = std::move(value);
    DataType = type;
    Bound = true;
}

void TParam::AssignField(const TField& field) {
    SetValue(field.Value(), field.DataType());
}

TParams TParams::Parse(std::string_view sql) {
    return TMarkerScanner(sql).Scan();
}

TParam& TParams::ParamByName(std::string_view name) {
    TParam* param = Find(name);
    if (!param) throw EDatabaseError(Format("Parameter '%s' not found", name));
    return *param;
}

void TParams::AssignValues(const TParams& source) {
    auto nextUnnamed = source.begin();
    for (TParam& param : *this) {
        const TParam* match = source.Find(param.Name);
        if (param.Name.empty()) {
            nextUnnamed = std::find_if(nextUnnamed, source.end(), [](const TParam& each) { return each.Name.empty(); });
            match = nextUnnamed == source.end() ? nullptr : &*nextUnnamed++;
        }
        if (match) param = {param.Name, match->DataType, match->Value, match->Bound};
    }
}

}  // namespace platform
