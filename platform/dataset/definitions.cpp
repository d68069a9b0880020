#include "platform/dataset/definitions.hpp"

#include <algorithm>

#include "platform/base/format.hpp"
#include "platform/dataset/database_error.hpp"
#include "platform/dataset/field_names.hpp"

namespace platform {

const TIndexDef* TIndexDefs::GetIndexForFields(std::string_view fields) const {
    const auto wanted = SplitFieldNameList(fields);
    const TIndexDef* firstLonger = nullptr;
    for (const TIndexDef& index : *this) {
        const auto names = SplitFieldNameList(index.Fields);
        if (names.size() < wanted.size() || !std::equal(wanted.begin(), wanted.end(), names.begin(), SameText))
            continue;
        if (names.size() == wanted.size()) return &index;
        if (!firstLonger) firstLonger = &index;
    }
    return firstLonger;
}

const TIndexDef& TIndexDefs::FindIndexForFields(std::string_view fields) const {
    const TIndexDef* index = GetIndexForFields(fields);
    if (!index) throw EDatabaseError(Format("No index begins with the fields '%s'", fields));
    return *index;
}

}  // namespace platform
