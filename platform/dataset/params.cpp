#include "platform/dataset/params.hpp"

#include <algorithm>
#include <utility>

#include "platform/base/format.hpp"
#include "platform/dataset/database_error.hpp"
#include "platform/dataset/field.hpp"
#include "platform/dataset/sql_text.hpp"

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
    TParams params;
    for (std::string& name : GetMarkersFromSQL(sql)) params.Add({.Name = std::move(name)});
    return params;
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
