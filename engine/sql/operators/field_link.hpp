#pragma once

#include <string>
#include <vector>

#include "engine/foundation/schema/field_defs.hpp"
#include "engine/sql/expression/scope.hpp"

namespace kes {

/// One column of a plan, and the one place where its value in the current row is kept. The operator that makes the
/// column owns it; those above pass it on as it is, and put the value back here when they replay a row. So an
/// expression is bound once, wherever in the plan it ends up.
class TKESFieldLink : public TKESColumn {
public:
    /// A column that an operator computes.
    TKESFieldLink(std::string fieldName, TKESAdvancedFieldType type, int size);
    /// A column of the table that `cursor` has open.
    TKESFieldLink(TKESCursor& cursor, const TKESFieldDef& field);
    TKESFieldLink(const TKESFieldLink&) = delete;
    TKESFieldLink& operator=(const TKESFieldLink&) = delete;

    const std::string& FieldName() const { return FFieldName; }
    TKESAdvancedFieldType FieldType() const override { return FFieldType; }
    int FieldSize() const override { return FFieldSize; }
    /// The type of every Value.
    TKESBaseFieldType ValueType() const { return FValueType; }
    /// The definition in the base table; null for a computed column.
    const TKESFieldDef* TableField() const { return LField; }
    /// For a column that may come to hold NULL, which a result table would replace by a number.
    void DropAutoinc();

    /// Whether anything reads the column. Operators neither fetch nor keep the others.
    bool IsUsed() const { return FIsUsed; }
    void MarkUsed() { FIsUsed = true; }

    const TKESVariant& Value() override { return IsStoredBLOB() && !IsNull() ? ReadBLOB() : FSlot; }
    bool IsNull() override { return FSlot.IsNull(); }
    std::optional<int> FieldNoIn(const TKESCursor& cursor) const override;

    /// Takes the value from a record of the base table, which must stay as it is while the row is current.
    void Load(platform::TBytes record);
    /// Takes `value`, converted to the column's type; it must stay as it is while the row is current.
    void Assign(const TKESVariant& value);
    /// What there is to keep of a row: the value, but only the reference to a large object in a base table.
    const TKESVariant& Slot() const { return FSlot; }
    TKESVariant& SlotForWriting() {
        FIsBLOBRead = false;
        return FSlot;
    }

    /// Stores the value in `field` of the current record buffer of `destination`.
    void CopyFieldValue(TKESCursor& destination, const TKESFieldDef& field);

private:
    bool IsStoredBLOB() const { return LField && LField->IsBLOB(); }
    platform::TByteVector RecordWithBLOB() const;
    const TKESVariant& ReadBLOB();

    TKESVariant FSlot;
    TKESCursor* LCursor = nullptr;
    const TKESFieldDef* LField = nullptr;
    std::string FFieldName;
    TKESAdvancedFieldType FFieldType;
    TKESBaseFieldType FValueType;
    int FFieldSize;
    bool FIsUsed = false;
    bool FIsBLOBRead = false;
    TKESVariant FBLOBContent;
};

using TKESFieldLinks = std::vector<TKESFieldLink*>;

/// A column under the name that a table or a select list gives it.
struct TKESNamedField {
    std::string Name;
    TKESFieldLink* Field = nullptr;
};

using TKESNamedFields = std::vector<TKESNamedField>;

TKESFieldLinks FieldsOf(const TKESNamedFields& columns);
/// The first column of that name in any letter case, or null.
TKESFieldLink* FindField(const TKESNamedFields& columns, std::string_view name);
TKESFieldLinks UsedFields(const TKESFieldLinks& fields);

struct TKESSortKey {
    TKESFieldLink* Field = nullptr;
    bool Descending = false;
};

using TKESSortKeys = std::vector<TKESSortKey>;

TKESSortKeys AscendingKeys(const TKESFieldLinks& fields);
/// Raises 20295 for a large object, which can no more be sorted, grouped or joined on than indexed.
void RequireSortable(const TKESFieldLink& field);

}  // namespace kes
