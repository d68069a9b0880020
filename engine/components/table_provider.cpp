#include <algorithm>
#include <utility>

#include "engine/components/table.hpp"
#include "platform/base/text.hpp"
#include "platform/dataset/field_names.hpp"

// What a table does for a provider.

namespace kes {

using platform::TIndexDef;

void TKESTable::PSSetCommandText(std::string commandText) {
    if (!commandText.empty()) SetTableName(std::move(commandText));
}

bool TKESTable::HasFieldsFor(const TIndexDef& index) const {
    return Fields().empty() || std::ranges::all_of(platform::SplitFieldNameList(index.Fields),
                                                   [this](const std::string& name) { return FindField(name); });
}

platform::TIndexDefs TKESTable::PSGetIndexDefs(platform::TIndexOptions options) {
    UpdateIndexDefs();
    platform::TIndexDefs indexes;
    for (const TIndexDef& index : IndexDefs()) {
        if ((options.IsEmpty() || index.Options.HasAnyOf(options)) && HasFieldsFor(index)) indexes.Add(index);
    }
    return indexes;
}

std::string TKESTable::PSGetKeyFields() {
    if (!Exists()) return {};
    const auto unique = PSGetIndexDefs({platform::ixPrimary, platform::ixUnique});
    if (!unique.IsEmpty()) return unique[0].Fields;
    std::vector<std::string> names;
    for (const platform::TField* field : Fields()) names.push_back(field->FieldName());
    return platform::Join(names, ";");
}

std::optional<TIndexDef> TKESTable::PSGetDefaultOrder() {
    const auto indexes = PSGetIndexDefs({});
    const TIndexDef* chosen = FFieldsIndex ? indexes.GetIndexForFields(FIndexName) : indexes.Find(FIndexName);
    if (chosen) return *chosen;
    for (const auto option : {platform::ixPrimary, platform::ixUnique}) {
        const auto index =
            std::ranges::find_if(indexes, [&](const TIndexDef& each) { return each.Options.Has(option); });
        if (index != indexes.end()) return *index;
    }
    return std::nullopt;
}

void TKESTable::PSSetParams(const platform::TParams& params) {
    if (params.IsEmpty()) {
        if (Active()) CancelRange();
        return;
    }
    const auto assignValues = [&] {
        for (int i = 0; i < params.Count(); ++i) {
            (params[i].Name.empty() ? GetIndexKeyField(i) : FieldByName(params[i].Name)).SetValue(params[i].Value);
        }
    };
    Open();
    SetRangeStart();
    assignValues();
    SetRangeEnd();
    assignValues();
    ApplyRange();
}

}  // namespace kes
