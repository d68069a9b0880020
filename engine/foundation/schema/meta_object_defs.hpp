#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/foundation/exception.hpp"
#include "platform/base/exception.hpp"
#include "platform/base/letter_case.hpp"
#include "platform/base/text.hpp"

namespace kes {

/// Identifies a table, field, index or constraint within its database.
using TObjectID = std::int32_t;
inline constexpr TObjectID InvalidObjectID = -1;

inline constexpr int MaxNameLength = 255;

/// `name` as a database keeps it: at most MaxNameLength characters, with "?" for those that the code page lacks.
inline platform::TAnsiString StoredName(std::string_view name) {
    return platform::ToAnsi(name).substr(0, MaxNameLength);
}

/// The name that comes back when `name` is stored.
inline std::string ShortName(std::string_view name) {
    return platform::ToUtf8(StoredName(name));
}

/// Raises 30395 when the code page lacks a character of `name`, which would then come back as another name. The
/// message begins with `kind`, such as "Field", and shows the name as it is given.
inline void CheckNameCanBeStored(std::string_view name, std::string_view kind) {
    if (!platform::FitsAnsi(name)) {
        throw EKESException(30395, "%s name '%s' has characters that cannot be stored", kind, name);
    }
}

/// What every definition has.
struct TKESMetaObjectDef {
    std::string Name;
    TObjectID ObjectID = InvalidObjectID;
};

/// An ordered list of definitions, copied by value. Names are looked up without regard to letter case. Adding or
/// removing a definition invalidates references to all of them; a position outside the list raises EListError.
template <class TDef>
class TKESMetaObjectDefs {
public:
    int Count() const { return static_cast<int>(FDefs.size()); }
    bool IsEmpty() const { return FDefs.empty(); }

    TDef& operator[](int position) { return platform::CheckedItem(FDefs, position); }
    const TDef& operator[](int position) const { return platform::CheckedItem(FDefs, position); }
    auto begin() { return FDefs.begin(); }
    auto end() { return FDefs.end(); }
    auto begin() const { return FDefs.begin(); }
    auto end() const { return FDefs.end(); }

    TDef& Add(TDef def) { return FDefs.emplace_back(std::move(def)); }
    TDef& AddCreated() { return FDefs.emplace_back(); }
    void Delete(int position) { FDefs.erase(FDefs.begin() + (&(*this)[position] - FDefs.data())); }
    void Clear() { FDefs.clear(); }

    /// The position of the first such definition, or -1.
    int GetDefNumberByName(std::string_view name) const {
        return PositionOf([name](const TDef& def) { return platform::SameText(def.Name, name); });
    }
    int GetDefNumberByObjectId(TObjectID id) const {
        return PositionOf([id](const TDef& def) { return def.ObjectID == id; });
    }

    /// The first such definition, or null.
    TDef* GetDefByName(std::string_view name) { return DefAt(GetDefNumberByName(name)); }
    const TDef* GetDefByName(std::string_view name) const { return DefAt(GetDefNumberByName(name)); }
    TDef* GetDefByObjectId(TObjectID id) { return DefAt(GetDefNumberByObjectId(id)); }
    const TDef* GetDefByObjectId(TObjectID id) const { return DefAt(GetDefNumberByObjectId(id)); }

private:
    template <class TTest>
    int PositionOf(TTest test) const {
        const auto found = std::find_if(FDefs.begin(), FDefs.end(), test);
        return found == FDefs.end() ? -1 : static_cast<int>(found - FDefs.begin());
    }
    TDef* DefAt(int position) { return position < 0 ? nullptr : &FDefs[position]; }
    const TDef* DefAt(int position) const { return position < 0 ? nullptr : &FDefs[position]; }

    std::vector<TDef> FDefs;
};

}  // namespace kes
