#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/foundation/values/variant.hpp"
#include "platform/base/letter_case.hpp"

namespace kes {

struct TKESSQLParam {
    std::string Name;
    TKESVariant Value;
};

/// The values that a query hands to its statements. The n-th "?" of the text takes the n-th of them.
using TKESSQLParams = std::vector<TKESSQLParam>;

/// The first parameter of that name in any letter case, or null.
inline const TKESSQLParam* GetParamByName(const TKESSQLParams& params, std::string_view name) {
    for (const TKESSQLParam& param : params) {
        if (platform::SameAsciiText(param.Name, name)) return &param;
    }
    return nullptr;
}

}  // namespace kes
