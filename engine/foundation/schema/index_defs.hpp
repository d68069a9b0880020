#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/foundation/page_item_id.hpp"
#include "engine/foundation/schema/meta_object_defs.hpp"
#include "engine/foundation/session_id.hpp"
#include "platform/base/stream.hpp"

namespace kes {

class TKESFieldDefs;

enum TKESIndexType : std::uint8_t { itBTree, itAnotherOne };

inline constexpr int DefaultMaxIndexedSize = 20;

struct TKESIndexColumn {
    std::string FieldName;
    bool Descending = false;
    bool CaseInsensitive = false;
    /// How many bytes of a value the index pages hold; the records decide between values that agree so far.
    int MaxIndexedSize = DefaultMaxIndexedSize;
};

/// One column of an order that some index is to provide. What is left open may be either way in an existing index,
/// and is ascending or case-sensitive in a new one.
struct TKESOrderColumn {
    std::string FieldName;
    std::optional<bool> Descending;
    std::optional<bool> CaseInsensitive;
};
using TKESOrder = std::vector<TKESOrderColumn>;

struct TKESIndexDef : TKESMetaObjectDef {
    int ColumnCount() const { return static_cast<int>(Columns.size()); }
    /// Replaces the columns by those of `order`.
    void AssignByNames(const TKESOrder& order);
    /// A temporary index serves only the session that made it.
    bool IsVisibleTo(TSessionID sessionID) const { return !Temporary || SessionID == sessionID; }

    TKESIndexType IndexType = itBTree;
    std::vector<TKESIndexColumn> Columns;
    bool Unique = false;
    bool Primary = false;
    TPageNo RootPageNo = InvalidPageNo;
    /// A temporary index is never stored, and lives until the table is closed.
    bool Temporary = false;
    TSessionID SessionID = InvalidSessionID;
};

class TKESIndexDefs : public TKESMetaObjectDefs<TKESIndexDef> {
public:
    /// The first index that the session may use and whose leading columns give `order`, or null. Asking for a
    /// case-sensitive column binds text fields only.
    const TKESIndexDef* FindIndex(const TKESOrder& order, TSessionID sessionID, const TKESFieldDefs& fieldDefs) const;

    /// Replaces the list. A damaged form raises the read code of the item at fault.
    void LoadFromStream(platform::TStream& stream);
    /// Leaves the temporary indexes out.
    void SaveToStream(platform::TStream& stream) const;
};

/// Raises 20295: large objects have no order.
[[noreturn]] void RaiseBLOBNotIndexable(std::string_view fieldName);

}  // namespace kes
