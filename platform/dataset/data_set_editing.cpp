
#include "platform/base/format.hpp"
#include "platform/base/scope.hpp"
#include "platform/dataset/data_set.hpp"

// Adding, changing and deleting the records of a dataset.

namespace platform {

template <class TOperation>
void TDataSet::RunWithRetries(const TDataSetErrorEvent& onError, TOperation operation) {
    while (true) {
        try {
            FWindow.UpdateCursorPos();
            FWindow.CursorPosChanged();
            return operation();
        } catch (const EDatabaseError& error) {
            const TDataAction action = onError ? onError(*this, error) : daFail;
            if (action == daFail) throw;
            if (action == daAbort) throw EAbort();
        }
    }
}

void TDataSet::CheckBrowseMode() {
    Guarded([&] {
        CheckActive();
        DataEvent(deCheckBrowseMode);
        if (FState == dsSetKey) return Post();
        if (!IsEditing()) return;
        DataEvent(deUpdateRecord);
        if (FModified) {
            Post();
        } else {
            Cancel();
        }
    });
}

void TDataSet::CheckCanModify() const {
    if (!CanModify()) throw EDatabaseError("Cannot modify a read-only dataset", *this);
}

void TDataSet::CheckRequiredFields() const {
    for (const TField* field : LFields) {
        if (field->Required() && field->FieldKind() == fkData && field->IsNull()) {
            throw EDatabaseError(Format("Field '%s' must have a value", field->FieldName()));
        }
    }
}

void TDataSet::BeginEditState(TDataSetState state) {
    for (TField* field : LFields) field->FModified = false;
    CalculateFields(FWindow.Active().Bytes);
    SetState(state);
}

void TDataSet::Insert() {
    Guarded([&] { BeginNewRecord(false); });
}

void TDataSet::Append() {
    Guarded([&] { BeginNewRecord(true); });
}

void TDataSet::BeginNewRecord(bool append) {
    CheckBrowseMode();
    CheckCanModify();
    FireAndGoOn(BeforeInsert);
    FireAndGoOn(BeforeScroll);
    InternalInitRecord(FWindow.Spare().Bytes);
    {
        const TScopeFail withdraw([this] { AbandonEdit(); });
        if (append) {
            FBof = false;
            FEof = true;
            LoadWindow([this] { FWindow.AppendSpare(); });
        } else {
            FWindow.InsertSpare();
        }
        BeginEditState(dsInsert);
        DoOnNewRecord();
    }
    FModified = false;
    DataEvent(deDataSetChange);
    Fire(AfterInsert);
    Fire(AfterScroll);
}

void TDataSet::AppendRecord(const std::vector<TVariant>& values) {
    Guarded([&] {
        Append();
        const TScopeFail cancel([this] { Cancel(); });
        int index = 0;
        for (const TVariant& value : values) {
            TField& field = Field(index++);
            if (!value.IsEmpty()) field.SetValue(value);
        }
        Post();
    });
}

void TDataSet::Edit() {
    Guarded([&] {
        if (IsEditing()) return;
        CheckBrowseMode();
        if (IsEmpty()) return Insert();
        CheckCanModify();
        FireAndGoOn(BeforeEdit);
        RunWithRetries(OnEditError, [this] { InternalEdit(); });
        FOldRecord = FWindow.Active().Bytes;
        BeginEditState(dsEdit);
        DataEvent(deDataSetChange);
        Fire(AfterEdit);
    });
}

void TDataSet::Post() {
    Guarded([&] {
        if (!IsEditing()) throw EDatabaseError("Dataset not in edit or insert mode", *this);
        DataEvent(deUpdateRecord);
        DataEvent(deCheckBrowseMode);
        Fire(BeforePost);
        bool holdsStoredRecord = false;
        RunWithRetries(OnPostError, [&] { holdsStoredRecord = InternalPost(); });
        SetState(dsBrowse);
        if (holdsStoredRecord && FWindow.Capacity() == 1) {
            FWindow.Active().Flag = bfCurrent;
            CalculateFields(FWindow.Active().Bytes);
            WindowLoaded(false, false);
        } else {
            Resync();
        }
        Fire(AfterPost);
    });
}

void TDataSet::Cancel() {
    Guarded([&] {
        if (!IsEditing()) return;
        DataEvent(deCheckBrowseMode);
        Fire(BeforeCancel);
        const bool wasNew = FState == dsInsert;
        if (wasNew) Fire(BeforeScroll);
        AbandonEdit();
        Fire(AfterCancel);
        if (wasNew) Fire(AfterScroll);
    });
}

void TDataSet::DropEdit() {
    if (!IsEditing()) return;
    FWindow.UpdateCursorPos();
    InternalCancel();
    CopyBytes(FOldRecord, FWindow.Active().Bytes);
}

void TDataSet::AbandonEdit() {
    if (!Active()) return;
    DropEdit();
    SetState(dsBrowse);
    ResyncAtActiveRecord();
}

void TDataSet::Delete() {
    Guarded([&] {
        CheckActive();
        if (FState == dsInsert || FState == dsSetKey) return Cancel();
        if (IsEmpty()) throw EDatabaseError("Cannot perform this operation on an empty dataset", *this);
        DataEvent(deCheckBrowseMode);
        Fire(BeforeDelete);
        Fire(BeforeScroll);
        // Not Cancel: had another user deleted the record meanwhile, that would make its neighbour the one to go.
        DropEdit();
        if (IsEditing()) SetState(dsBrowse);
        RunWithRetries(OnDeleteError, [this] { InternalDelete(); });
        // The record is gone for good, and a read of its neighbours that fails must not say otherwise: the window is
        // then left empty, and the next move or refresh reads it again.
        try {
            Resync();
        } catch (const std::exception&) {
            FWindow.Clear();
            WindowLoaded(true, true);
        }
        Fire(AfterDelete);
        Fire(AfterScroll);
    });
}

}  // namespace platform
