#include "engine/components/cursor_scopes.hpp"
#include "engine/components/table.hpp"
#include "engine/foundation/exception.hpp"

// Searching a table's index for a key, and restricting the table to a range of it or to the details of a master.

namespace kes {

using platform::EDatabaseError;
using platform::TField;

TKESKeyBuffers& TKESTable::Keys(int errorCode) {
    if (!FKeys) FKeys = std::make_unique<TKESKeyBuffers>(CheckedHandle(errorCode));
    return *FKeys;
}

TKESKey& TKESTable::EditedKey(int errorCode) {
    TKESKey& key = *Keys(errorCode).Edited;
    if (State() != platform::dsSetKey) throw EDatabaseError("Dataset not in edit or insert mode", *this);
    return key;
}

void TKESTable::BeginKeyEdit(TKESKey& key, bool clear) {
    CheckBrowseMode();
    FKeys->Edited = &key;
    FKeys->BeforeEdit = key;
    if (clear) key.Reset(*FCursor);
    BeginKeyState(key.Record, key.Modified);
}

void TKESTable::EndKeyEdit(bool commit) {
    DataEvent(platform::deCheckBrowseMode);
    if (commit) {
        FKeys->Edited->Modified = Modified();
    } else {
        *FKeys->Edited = FKeys->BeforeEdit;
    }
    SetState(platform::dsBrowse);
    DataEvent(platform::deDataSetChange);
}

void TKESTable::Post() {
    if (State() == platform::dsSetKey) return EndKeyEdit(true);
    TKESDataSet::Post();
}

void TKESTable::Cancel() {
    if (State() == platform::dsSetKey) return EndKeyEdit(false);
    TKESDataSet::Cancel();
}

void TKESTable::CheckWritable(const TField& field) const {
    CheckWritableState();
    if (State() != platform::dsSetKey) return;
    if (field.FieldNo() < 0 || (IndexFieldCount() > 0 && !GetIsIndexField(field))) {
        throw EKESException(20019, "Field %s is not in the current index", field.FieldName());
    }
}

void TKESTable::CheckHasIndex() const {
    if (IndexFieldCount() == 0) throw EDatabaseError("No index currently active", *this);
}

void TKESTable::AssignKeyValues(TKESKey& key, TKESKeyValues values) {
    CheckHasIndex();
    key.Reset(*FCursor);
    const TTemporaryState state(*this, platform::dsSetKey, key.Record);
    for (const platform::TVariant& value : values) GetIndexKeyField(key.FieldCount++).SetValue(value);
    key.Modified = Modified();
}

bool TKESTable::FindKey(TKESKeyValues keyValues) {
    return Guarded([&] {
        CheckBrowseMode();
        AssignKeyValues(Keys(10289).Lookup, keyValues);
        return GotoKey();
    });
}

void TKESTable::FindNearest(TKESKeyValues keyValues) {
    Guarded([&] {
        CheckBrowseMode();
        AssignKeyValues(Keys(10289).Lookup, keyValues);
        GotoNearest();
    });
}

bool TKESTable::SearchKey(TKESSearchCondition condition) {
    const TKESKey& key = FKeys->Lookup;
    Window().CursorPosChanged();
    // Nobody may delete the record between the search and the reading.
    const TKESTableLockScope lock(*FCursor);
    if (!FCursor->FindKey(condition, key.Record, key.ComparedFieldCount(IndexFieldCount()))) return false;
    if (!Window().Fetch(platform::gmCurrent)) throw EKESException(10026, "Cannot retrieve record");
    return true;
}

bool TKESTable::GotoKey() {
    return Guarded([&] {
        Keys(10290);
        CheckBrowseMode();
        FireAndGoOn(BeforeScroll);
        if (!SearchKey(scEqual)) return false;
        ResyncAroundSpare({platform::rmCenter});
        Fire(AfterScroll);
        return true;
    });
}

void TKESTable::GotoNearest() {
    Guarded([&] {
        const TKESKey& key = Keys(10291).Lookup;
        CheckBrowseMode();
        if (SearchKey(key.Exclusive ? scGreater : scGreaterEqual)) return ResyncAroundSpare({platform::rmCenter});
        FCursor->InternalLast();
        Resync({platform::rmCenter});
    });
}

void TKESTable::SetRange(TKESKeyValues startValues, TKESKeyValues endValues) {
    Guarded([&] {
        CheckBrowseMode();
        AssignKeyValues(Keys(10289).RangeStart, startValues);
        AssignKeyValues(Keys(10289).RangeEnd, endValues);
        ApplyRange();
    });
}

void TKESTable::ApplyRange() {
    Guarded([&] {
        CheckBrowseMode();
        CheckHasIndex();
        if (Keys(10296).SetCursorRange(IndexFieldCount())) First();
    });
}

void TKESTable::CancelRange() {
    Guarded([&] {
        CheckBrowseMode();
        if (FKeys && FKeys->ResetCursorRange()) ResyncAtActiveRecord();
    });
}

void TKESTable::SetMasterSource(platform::TDataSource* source) {
    CheckNotCircular(source);
    FMasterLink.SetDataSource(source);
}

bool TKESTable::LoadRangeFromMaster() {
    const auto masterFields = FMasterLink.Fields();
    if (masterFields.empty()) return false;
    TKESKey& key = Keys(10299).RangeStart;
    key.Reset(*FCursor);
    key.Modified = true;
    const TTemporaryState state(*this, platform::dsSetKey, key.Record);
    for (const TField* masterField : masterFields) GetIndexKeyField(key.FieldCount++).Assign(*masterField);
    FKeys->RangeEnd = key;
    return true;
}

void TKESTable::ApplyMasterRange() {
    if (LoadRangeFromMaster()) FKeys->SetCursorRange(IndexFieldCount());
}

void TKESTable::HandleMasterChange() {
    CheckBrowseMode();
    if (LoadRangeFromMaster()) ApplyRange();
}

}  // namespace kes
