#include <array>
#include <limits>
#include <utility>

#include "engine/components/cursor_scopes.hpp"
#include "engine/components/data_set.hpp"
#include "engine/components/engine_error.hpp"
#include "engine/foundation/exception.hpp"
#include "engine/foundation/record_buffer.hpp"
#include "engine/foundation/values/date_time.hpp"

// The values of a dataset's fields, and the storing of its records.

namespace kes {
namespace {

using platform::TBytes;
using platform::TField;
using platform::TMutableBytes;

bool HasDateAndTime(const TField& field) {
    return field.DataType() == platform::ftDateTime || field.DataType() == platform::ftTimeStamp;
}

/// The two forms of a moment agree from 1899-12-30 on. Before it the engine negates the time of day.
void EngineMomentToFieldForm(TMutableBytes data) {
    const auto moment = TKESDateTime::Load(data);
    if (moment.Date >= platform::DateDelta && moment.Time >= 0 && moment.Time < platform::MSecsPerDay) return;
    const platform::TTimeStamp stamp = platform::DateTimeToTimeStamp(KESDateTimeToDateTime(moment));
    TKESDateTime{stamp.Date, stamp.Time}.Store(data);
}

TKESDateTime FieldFormToEngineMoment(TBytes data) {
    const auto stamp = TKESDateTime::Load(data);
    return {stamp.Date, stamp.Date < platform::DateDelta ? -stamp.Time : stamp.Time};
}

template <class T>
void LimitTo(TField& field) {
    field.SetIntegerRange(std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
}

const TKESFieldDefs& FieldDefsOf(const TKESCursor& cursor, TKESFieldAccess access) {
    return access == TKESFieldAccess::Direct ? cursor.FieldDefs() : cursor.VisibleFieldDefs();
}

/// False also for a bad number, which is the cursor's to refuse.
bool HoldsBLOB(const TKESCursor& cursor, int fieldNo, TKESFieldAccess access, TBytes record) {
    const TKESFieldDefs& columns = FieldDefsOf(cursor, access);
    return fieldNo >= 0 && fieldNo < columns.Count() && columns[fieldNo].IsBLOB() &&
           !IsFieldNull(columns[fieldNo], record);
}

}  // namespace

void TKESDataSet::FieldsBound() {
    // These columns are shown through wider fields.
    for (TField* field : Fields()) {
        if (field->FieldKind() != platform::fkData) continue;
        switch (LHandle->VisibleFieldDefs()[field->FieldNo() - 1].BaseFieldType) {
            case bftSignedInt8: LimitTo<std::int8_t>(*field); break;
            case bftSignedInt16: LimitTo<std::int16_t>(*field); break;
            case bftUnsignedInt8: LimitTo<std::uint8_t>(*field); break;
            case bftUnsignedInt16: LimitTo<std::uint16_t>(*field); break;
            case bftUnsignedInt32: LimitTo<std::uint32_t>(*field); break;
            default: break;
        }
    }
}

std::optional<TBytes> TKESDataSet::GetFieldData(const TField& field, TBytes record, TMutableBytes data) {
    // A data field is bound to a visible column of the cursor for as long as the dataset is open.
    std::optional<TBytes> value = GetRecordFieldData(LHandle->VisibleFieldDefs()[field.FieldNo() - 1], data, record);
    if (value && !data.empty() && HasDateAndTime(field)) {
        platform::CopyBytes(*value, data);
        EngineMomentToFieldForm(data);
        value = data;
    }
    return value;
}

void TKESDataSet::SetFieldData(const TField& field, TMutableBytes record, std::optional<TBytes> data) {
    std::array<std::byte, TKESDateTime::StoredSize> moment;
    if (data && HasDateAndTime(field)) {
        FieldFormToEngineMoment(*data).Store(moment);
        data = moment;
    }
    LHandle->SetFieldData(field.FieldNo() - 1, data.value_or(TBytes()), record);
}

void TKESDataSet::CheckWritableState() const {
    if (State() < platform::dsEdit || State() > platform::dsFilter) {
        throw EKESException(10007, "Dataset not in edit or insert mode");
    }
}

void TKESDataSet::CheckWritable(const TField& /*field*/) const {
    CheckWritableState();
}

void TKESDataSet::GetFieldValue(TKESVariant& value, int fieldNo, TKESFieldAccess access) {
    TKESCursor& cursor = CheckedHandle(10315);
    const TBytes record = GetActiveRecordBuffer();
    if (record.empty()) return value.Clear();
    const auto read = [&] { cursor.GetFieldValue(value, fieldNo, access, record); };
    if (HoldsBLOB(cursor, fieldNo, access, record)) return ReadBLOBSafely(read);
    read();
}

void TKESDataSet::SetFieldValue(const TKESVariant& value, int fieldNo, TKESFieldAccess access) {
    TKESCursor& cursor = CheckedHandle(10316);
    CheckWritableState();
    cursor.SetFieldValue(value, fieldNo, access, GetActiveRecordBuffer());
    ColumnChanged(fieldNo, access);
}

void TKESDataSet::CopyFieldValue(int srcFieldNo, TKESFieldAccess access, int destFieldNo, TKESDataSet& dest) {
    TKESCursor& cursor = CheckedHandle(10500);
    TKESCursor& destCursor = dest.CheckedHandle(10504);
    dest.CheckWritableState();
    const TMutableBytes record = GetActiveRecordBuffer();
    if (record.empty()) return dest.SetFieldValue(TKESVariant(), destFieldNo);

    const auto copy = [&] {
        const TKESCurrentRecordScope from(cursor, record);
        const TKESCurrentRecordScope to(destCursor, dest.GetActiveRecordBuffer());
        cursor.CopyFieldValue(srcFieldNo, access, destFieldNo, destCursor);
    };
    if (HoldsBLOB(cursor, srcFieldNo, access, record)) {
        ReadBLOBSafely(copy);
    } else {
        copy();
    }
    dest.ColumnChanged(destFieldNo, TKESFieldAccess::Visible);
}

void TKESDataSet::ColumnChanged(int fieldNo, TKESFieldAccess access) {
    SetModified(true);
    TField* field = access == TKESFieldAccess::Visible ? FieldByNumber(fieldNo + 1) : FieldOfColumn(fieldNo);
    if (field) FieldChanged(*field);
}

TField* TKESDataSet::FieldOfColumn(int physicalFieldNo) const {
    const TKESFieldDefs& visible = LHandle->VisibleFieldDefs();
    for (int i = 0; i < visible.Count(); ++i) {
        if (visible[i].FieldNoReference == physicalFieldNo) return FieldByNumber(i + 1);
    }
    return nullptr;
}

void TKESDataSet::InternalInitRecord(TMutableBytes record) {
    LHandle->InternalInitRecord(record, true);
    LHandle->SetBookmark(record, TKESPageItemID(), BookmarkInserted);
}

void TKESDataSet::InternalEdit() {
    const TKESCurrentRecordScope current(CheckedHandle(10065), GetActiveRecordBuffer());
    RaiseEngineError(LHandle->InternalEdit(), LHandle->ErrorMessage());
}

void TKESDataSet::InternalCancel() {
    FBLOBWriters.clear();
    FBLOBFailure = nullptr;
    const TKESCurrentRecordScope current(*LHandle, GetActiveRecordBuffer());
    LHandle->InternalCancel();
}

bool TKESDataSet::InternalPost() {
    if (!Active()) throw EKESException(10029, "Dataset is not opened");
    if (!IsEditing()) throw EKESException(10030, "Dataset is not in insert or edit mode");
    CloseBLOBWriters();
    CheckRequiredFields();
    if (ReadOnly) throw EKESException(10032, "Dataset is in read only mode");

    platform::TRecordBuffer& record = Window().Active();
    const TKESCurrentRecordScope current(*LHandle, record.Bytes);
    RaiseEngineError(LHandle->InternalPost(State() == platform::dsInsert), LHandle->ErrorMessage());
    record.Bookmark = BookmarkOf(LHandle->CurrentRecordID);
    return !LHandle->Restrictions().IsViewRestricted();
}

void TKESDataSet::InternalDelete() {
    if (!Active()) throw EKESException(10068, "Dataset is not opened");
    if (IsEmpty()) throw EKESException(10071, "Nil pointer occured");
    if (ReadOnly) throw EKESException(10069, "Dataset is in read only mode");
    const TKESCurrentRecordScope current(*LHandle, GetActiveRecordBuffer());
    RaiseEngineError(LHandle->InternalDelete(), LHandle->ErrorMessage());
}

}  // namespace kes
