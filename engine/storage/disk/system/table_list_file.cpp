#include "engine/storage/disk/system/table_list_file.hpp"

#include <algorithm>
#include <ranges>
#include <utility>

#include "engine/foundation/exception.hpp"
#include "platform/base/letter_case.hpp"
#include "platform/base/text.hpp"

namespace kes {
namespace {

using TItems = std::vector<TKESTableListItem>;

constexpr std::size_t MaxTableNameLength = 255;
/// The mark and two TableIDs.
constexpr std::size_t SetAsideOffset = 1 + MaxOldTableNameLength;
constexpr std::uint8_t PutAsideMark = 1;
constexpr std::uint8_t ReplacedMark = 2;

std::string CutName(std::string_view name) {
    if (name.size() <= MaxTableNameLength) return std::string(name);
    return platform::ToUtf8(platform::ToWide(name).substr(0, MaxTableNameLength));
}

void CheckFitsCodePage(std::string_view name) {
    if (!platform::FitsAnsi(name)) {
        throw EKESException(30395, "Cannot create table. Table name '%s' has characters that cannot be stored", name);
    }
}

TKESTableListItem LoadItem(platform::TBytes bytes) {
    const std::uint8_t nameLength = platform::Load<std::uint8_t>(bytes);
    TKESTableListItem item{platform::ToUtf8(platform::AnsiOf(bytes.subspan(1, nameLength))),
                           platform::Load<TObjectID>(bytes, 256), platform::Load<TPageNo>(bytes, 260),
                           platform::Load<TPageNo>(bytes, 264), platform::Load<TPageNo>(bytes, 268)};
    if (nameLength > MaxOldTableNameLength || platform::Load<TObjectID>(bytes, SetAsideOffset + 1) != item.TableID) {
        return item;
    }
    const std::uint8_t mark = platform::Load<std::uint8_t>(bytes, SetAsideOffset);
    if (mark != PutAsideMark && mark != ReplacedMark) return item;
    item.SetAside = mark == PutAsideMark ? TKESSetAside::Unfinished : TKESSetAside::Replaced;
    item.NewTableID = platform::Load<TObjectID>(bytes, SetAsideOffset + 5);
    return item;
}

void StoreItem(const TKESTableListItem& item, platform::TMutableBytes bytes) {
    const platform::TAnsiString name = platform::ToAnsi(CutName(item.TableName));
    platform::Store<std::uint8_t>(bytes, 0, static_cast<std::uint8_t>(name.size()));
    platform::CopyBytes(platform::BytesOf(name), bytes.subspan(1));
    platform::Store<TObjectID>(bytes, 256, item.TableID);
    platform::Store<TPageNo>(bytes, 260, item.MetaDataFilePageNo);
    platform::Store<TPageNo>(bytes, 264, item.MostUpdatedFilePageNo);
    platform::Store<TPageNo>(bytes, 268, item.LocksFilePageNo);
    if (item.SetAside == TKESSetAside::No || name.size() > MaxOldTableNameLength) return;
    platform::Store<std::uint8_t>(bytes, SetAsideOffset,
                                  item.SetAside == TKESSetAside::Unfinished ? PutAsideMark : ReplacedMark);
    platform::Store<TObjectID>(bytes, SetAsideOffset + 1, item.TableID);
    platform::Store<TObjectID>(bytes, SetAsideOffset + 5, item.NewTableID);
}

/// Whether a note may belong to the entry: a note names a new table, and the entry has the name that the restructure of
/// that table put it aside under. Without a new table, as between the restructure's rename and its create, any such
/// name will do.
bool IsCopyOf(const TKESTableListItem& item, const TKESTableListItem* newTable) {
    return newTable ? IsNameForOldTable(item.TableName, newTable->TableName)
                    : NameBeforeRestructure(item.TableName).has_value();
}

/// A new table that is no longer there is none; a table replaced by none is an ordinary one, and so is one whose name
/// is not that of the note's copy.
void CheckNewTables(TItems& items) {
    for (TKESTableListItem& item : items) {
        if (item.SetAside == TKESSetAside::No) continue;
        const auto found = std::ranges::find(items, item.NewTableID, &TKESTableListItem::TableID);
        TKESTableListItem* const newTable = found == items.end() ? nullptr : &*found;
        if (!newTable) item.NewTableID = InvalidObjectID;
        if ((!newTable && item.SetAside == TKESSetAside::Replaced) || !IsCopyOf(item, newTable)) {
            item.SetAside = TKESSetAside::No;
            item.NewTableID = InvalidObjectID;
        }
    }
    for (const TKESTableListItem& item : items) {
        if (item.SetAside != TKESSetAside::Unfinished || item.NewTableID == InvalidObjectID) continue;
        std::ranges::find(items, item.NewTableID, &TKESTableListItem::TableID)->BeingFilled = true;
    }
}

TItems::iterator Find(TItems& items, std::string_view tableName) {
    return std::ranges::find_if(items, [&](const TKESTableListItem& item) {
        return TKESTableListFile::IsSameTableName(item.TableName, tableName);
    });
}

TItems::iterator FindOrRaise(TItems& items, std::string_view tableName, int errorCode) {
    const auto found = Find(items, tableName);
    if (found == items.end()) throw EKESException(errorCode, "Table '%s' not exists.", tableName);
    return found;
}

}  // namespace

TKESTableListItem TKESTableListFile::ParseItem(platform::TBytes bytes) {
    return LoadItem(bytes);
}

bool TKESTableListFile::IsSameTableName(std::string_view name1, std::string_view name2) {
    return platform::SameAsciiText(CutName(name1), CutName(name2));
}

TItems TKESTableListFile::Load() const {
    const platform::TByteVector content = FHandle.ReadFile(SystemSessionID);
    TItems items;
    for (platform::TBytes rest = content; rest.size() >= ItemSize; rest = rest.subspan(ItemSize)) {
        items.push_back(LoadItem(rest));
    }
    CheckNewTables(items);
    return items;
}

bool TKESTableListFile::TableExists(std::string_view tableName) const {
    TItems items = Load();
    return Find(items, tableName) != items.end();
}

TKESTableListItem TKESTableListFile::OpenTable(std::string_view tableName) const {
    TItems items = Load();
    return std::move(*FindOrRaise(items, tableName, 30396));
}

void TKESTableListFile::CheckNewName(std::string_view tableName) const {
    CheckFitsCodePage(tableName);
    if (TableExists(tableName)) throw EKESException(30395, "Cannot create table. Table '%s' already exists", tableName);
}

bool TKESTableListFile::AddTable(TKESTableListItem item, bool forRestructure) {
    TItems items = Load();
    const auto putAside = std::ranges::find_if(items | std::views::reverse, [&](const TKESTableListItem& other) {
        return forRestructure && other.SetAside == TKESSetAside::Unfinished && other.NewTableID == InvalidObjectID &&
               IsNameForOldTable(other.TableName, item.TableName);
    });
    // Unlike the other changes this one moves no byte that is there, so the old pages can stay, unless it notes the
    // new table beside the old one.
    const bool noted = putAside != items.rend();
    if (noted) {
        putAside->NewTableID = item.TableID;
        FHandle.Clear(SystemSessionID);
    }
    items.push_back(std::move(item));
    Save(items);
    return noted;
}

void TKESTableListFile::RemoveTable(std::string_view tableName) {
    TItems items = Load();
    items.erase(FindOrRaise(items, tableName, 30405));
    FHandle.Clear(SystemSessionID);
    Save(items);
}

void TKESTableListFile::RenameTable(std::string_view tableName, std::string newTableName, bool forRestructure) {
    TItems items = Load();
    const auto item = FindOrRaise(items, tableName, 30397);
    if (const auto namesake = Find(items, newTableName); namesake != items.end() && namesake != item) {
        throw EKESException(30451, "Table %s already exists", newTableName);
    }
    CheckFitsCodePage(newTableName);
    const bool putsAside = forRestructure && IsNameForOldTable(newTableName, item->TableName);
    item->SetAside = putsAside ? TKESSetAside::Unfinished : TKESSetAside::No;
    item->NewTableID = InvalidObjectID;
    item->TableName = std::move(newTableName);
    FHandle.Clear(SystemSessionID);
    Save(items);
}

void TKESTableListFile::MarkReplaced(std::string_view oldTableName, std::string_view tableName) {
    TItems items = Load();
    const TObjectID replacement = FindOrRaise(items, tableName, 30397)->TableID;
    const auto item = FindOrRaise(items, oldTableName, 30397);
    item->SetAside = TKESSetAside::Replaced;
    item->NewTableID = replacement;
    FHandle.Clear(SystemSessionID);
    Save(items);
}

void TKESTableListFile::Save(const TItems& items) {
    platform::TByteVector content(items.size() * ItemSize);
    for (std::size_t i = 0; i < items.size(); ++i) StoreItem(items[i], std::span(content).subspan(i * ItemSize));
    FHandle.WriteFile(SystemSessionID, content);
}

}  // namespace kes
