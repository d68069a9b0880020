#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/foundation/schema/meta_object_defs.hpp"
#include "engine/foundation/schema/restructure_names.hpp"
#include "engine/storage/disk/system/transacted_file.hpp"

namespace kes {

/// A table's entry in the table list.
///
///   offset  size  field
///        0   256  TableName              a length byte, then 8-bit text
///      247     1  after a name of at most 246 characters: 1 when a restructure put the table aside, 2 when it
///                 replaced it with a new table that is whole
///      248     4  then the TableID again
///      252     4  and the TableID of the new table, or -1 while there is none
///      256     4  TableID
///      260     4  MetaDataFilePageNo
///      264     4  MostUpdatedFilePageNo
///      268     4  LocksFilePageNo
struct TKESTableListItem {
    bool operator==(const TKESTableListItem&) const = default;

    std::string TableName;
    TObjectID TableID = InvalidObjectID;
    TPageNo MetaDataFilePageNo = InvalidPageNo;
    TPageNo MostUpdatedFilePageNo = InvalidPageNo;
    TPageNo LocksFilePageNo = InvalidPageNo;
    /// Files written elsewhere may hold anything after a name, so a note counts only when the TableID that it holds
    /// bears it out, and the name is the one that a restructure puts the noted new table aside under (any such name
    /// while there is no new table).
    TKESSetAside SetAside = TKESSetAside::No;
    TObjectID NewTableID = InvalidObjectID;
    /// Not stored: a table that a restructure put aside, and has not finished with, names this one as its new table.
    bool BeingFilled = false;
};

/// The tables of a database, in the order of their creation. Every operation reads the list anew, and the changes join
/// those of the system session. The caller holds the lock of the table list.
class TKESTableListFile {
public:
    /// Names count up to their 255th character, and the case of a to z does not count; that of other letters does.
    static bool IsSameTableName(std::string_view name1, std::string_view name2);

    TKESTableListFile(TKESDiskPageManager& pageManager, TPageNo startPageNo)
        : FHandle(pageManager, TKESPageType::TableList, startPageNo) {}

    /// The bytes of an entry.
    static constexpr std::size_t ItemSize = 272;
    /// An entry as Load reads it, the notes of a restructure checked against the entry itself only.
    static TKESTableListItem ParseItem(platform::TBytes bytes);

    std::vector<TKESTableListItem> Load() const;
    bool TableExists(std::string_view tableName) const;
    /// Raises 30396 for an unknown name.
    TKESTableListItem OpenTable(std::string_view tableName) const;

    /// Raises 30395 for a name that is taken, or that the code page cannot spell.
    void CheckNewName(std::string_view tableName) const;
    /// The name has passed CheckNewName. The new table of a restructure, `forRestructure`, is noted beside the table
    /// that its restructure put aside, and the answer is then true. No other table is ever noted, whatever its name.
    bool AddTable(TKESTableListItem item, bool forRestructure);
    /// Raises 30405 for an unknown name.
    void RemoveTable(std::string_view tableName);
    /// Raises 30397 for an unknown name, 30451 for a new one that another table has, and 30395 as CheckNewName does.
    /// The table counts as put aside only when a restructure puts it aside, `forRestructure`, under the name for it;
    /// a name alone, which anybody may give, says nothing.
    void RenameTable(std::string_view tableName, std::string newTableName, bool forRestructure);
    /// Notes that the table put aside as `oldTableName` is replaced by `tableName`. Raises 30397 for an unknown name.
    void MarkReplaced(std::string_view oldTableName, std::string_view tableName);

    /// For a repair, which has the file to itself: writes `items` as the whole list.
    /// REQUIRES: the list's first page is empty and its only one, as a repair makes it when the list does not read.
    void Replace(const std::vector<TKESTableListItem>& items) { Save(items); }

private:
    void Save(const std::vector<TKESTableListItem>& items);

    TKESInternalDBTransactedAccessFile FHandle;
};

}  // namespace kes
