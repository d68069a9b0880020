#pragma once

#include <string>
#include <string_view>

#include "platform/base/variant.hpp"
#include "platform/dataset/field_type.hpp"
#include "platform/dataset/named_list.hpp"

namespace platform {

class TField;

/// The value that stands in for one marker of an SQL text.
struct TParam {
    /// Binds the parameter to a value and gives it the type that suits the value; NULL leaves the type as it is.
    void SetValue(TVariant value);
    /// The same with a type of the caller's choice, such as ftMemo or ftTime.
    void SetValue(TVariant value, TFieldType type);
    /// Binds the parameter to the type and the present value of a field.
    void AssignField(const TField& field);

    std::string Name;
    TFieldType DataType = ftUnknown;
    TVariant Value;
    /// Whether the program has given a value. A detail query fills the others from its master.
    bool Bound = false;
};

class TParams : public TNamedList<TParam> {
public:
    /// One parameter for each marker of `sql`; see GetMarkersFromSQL.
    static TParams Parse(std::string_view sql);

    /// The first parameter of that name. Raises EDatabaseError when there is none.
    TParam& ParamByName(std::string_view name);
    /// Each parameter takes the type and value of the one of its name in `source`; those without a name pair off in
    /// their order.
    void AssignValues(const TParams& source);
};

}  // namespace platform
