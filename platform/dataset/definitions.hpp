#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dataset/field_type.hpp"
#include "platform/dataset/named_list.hpp"
#include "platform/dataset/option_set.hpp"

namespace platform {

/// The characters of a GUID's text, braces included.
inline constexpr int GuidTextSize = 38;

/// One column of a dataset.
struct TFieldDef {
    std::string Name;
    TFieldType DataType = ftUnknown;
    /// Characters or bytes, for the types that take a size.
    int Size = 0;
    bool Required = false;
};

using TFieldDefs = TNamedList<TFieldDef>;

enum TIndexOption : std::uint8_t {
    ixPrimary,
    ixUnique,
    ixDescending,
    ixCaseInsensitive,
    ixExpression,
    ixNonMaintained
};
using TIndexOptions = TOptionSet<TIndexOption>;

/// One index of a dataset. The three lists are read by SplitFieldNameList.
struct TIndexDef {
    std::string Name;
    std::string Fields;
    TIndexOptions Options;
    std::string DescFields;
    std::string CaseInsFields;
};

class TIndexDefs : public TNamedList<TIndexDef> {
public:
    using TNamedList::TNamedList;

    /// The index over exactly these fields, else the first that begins with them, else null.
    const TIndexDef* GetIndexForFields(std::string_view fields) const;
    /// The same, but raises EDatabaseError when there is none.
    const TIndexDef& FindIndexForFields(std::string_view fields) const;
};

}  // namespace platform
