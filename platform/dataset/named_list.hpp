#pragma once

#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "platform/base/exception.hpp"
#include "platform/base/letter_case.hpp"

namespace platform {

/// An ordered list of items that have a `Name`. A reference to an item holds until the list next changes.
template <class TItem>
class TNamedList {
public:
    TNamedList() = default;
    TNamedList(std::initializer_list<TItem> items) : FItems(items) {}

    int Count() const { return static_cast<int>(FItems.size()); }
    bool IsEmpty() const { return FItems.empty(); }

    /// Raises EListError for a position outside the list.
    TItem& operator[](int index) { return CheckedItem(FItems, index); }
    const TItem& operator[](int index) const { return CheckedItem(FItems, index); }
    auto begin() { return FItems.begin(); }
    auto end() { return FItems.end(); }
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

    /// The position of the first item of that name in any letter case, or -1.
    int IndexOf(std::string_view name) const {
        const auto item = std::find_if(begin(), end(), [&](const TItem& each) { return SameText(each.Name, name); });
        return item == end() ? -1 : static_cast<int>(item - begin());
    }
    /// That item, or null.
    const TItem* Find(std::string_view name) const {
        const int index = IndexOf(name);
        return index < 0 ? nullptr : &(*this)[index];
    }
    TItem* Find(std::string_view name) {
        const int index = IndexOf(name);
        return index < 0 ? nullptr : &(*this)[index];
    }

    TItem& Add(TItem item) { return FItems.emplace_back(std::move(item)); }
    /// Removes the first item of that name; false when there is none.
    bool Remove(std::string_view name) {
        const int index = IndexOf(name);
        if (index >= 0) FItems.erase(begin() + index);
        return index >= 0;
    }
    void Clear() { FItems.clear(); }

private:
    std::vector<TItem> FItems;
};

}  // namespace platform
