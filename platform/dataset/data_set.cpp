#include "platform/dataset/data_set.hpp"

#include <algorithm>
#include <utility>

#include "platform/base/scope.hpp"
#include "platform/dataset/listeners.hpp"

// Opening and closing, the states, and what the data links are told.

namespace platform {

TDataSet::~TDataSet() {
    for (TDataSource* source : LDataSources) source->LDataSet = nullptr;
}

void TDataSet::Open() {
    Guarded([&] {
        if (Active()) return;
        Fire(BeforeOpen);
        {
            const TScopeFail shut([this] { Shut(); });
            FCursorOpen = true;
            FRecordSize = OpenCursor();
            BindFields();
            InternalOpen();
            LoadWindow([this] { FWindow.LoadFirst(); });
        }
        FBof = true;
        FEof = IsEmpty();
        FState = dsBrowse;
        DataEvent(deReopen);
        Fire(AfterOpen);
        Fire(AfterScroll);
    });
}

void TDataSet::RebindFields() {
    DropDefaultFields();
    {
        const TScopeFail close([this] { CloseQuietly(); });
        BindFields();
        LoadWindow([this] { FWindow.LoadFirst(); });
    }
    FBof = true;
    FEof = IsEmpty();
    DataEvent(deReopen);
}

void TDataSet::Close() {
    Guarded([&] {
        if (!Active()) return;
        Fire(BeforeClose);
        {
            const TScopeFail shut([this] { CloseQuietly(); });
            DropEdit();
            SetState(dsInactive);
        }
        Shut();
        Fire(AfterClose);
    });
}

void TDataSet::CloseQuietly() noexcept {
    if (!FCursorOpen) return;
    FDisableCount = 0;
    Quietly([this] { DropEdit(); });
    Quietly([this] { SetState(dsInactive); });
    Quietly([this] { Shut(); });
}

void TDataSet::Shut() {
    const TScopeExit release([this] {
        FWindow.Release();
        FOldRecord.clear();
        DropDefaultFields();
    });
    FCursorOpen = false;
    FBof = true;
    FEof = true;
    CloseCursor();
}

void TDataSet::CheckActive() const {
    if (!Active()) throw EDatabaseError("Cannot perform this operation on a closed dataset", *this);
}

void TDataSet::CheckInactive() const {
    if (Active()) throw EDatabaseError("Cannot perform this operation on an open dataset", *this);
}

void TDataSet::CheckNotCircular(const TDataSource* master) const {
    if (master && IsLinkedTo(*master)) throw EDatabaseError("Circular datalinks are not allowed", *this);
}

bool TDataSet::IsLinkedTo(const TDataSource& source) const {
    const TDataSet* dataSet = source.DataSet();
    return dataSet == this || (dataSet && dataSet->DataSource() && IsLinkedTo(*dataSet->DataSource()));
}

void TDataSet::SetState(TDataSetState state) {
    if (state == FState) return;
    FState = state;
    FModified = false;
    if (state != dsEdit) FOldRecord.clear();
    DataEvent(deUpdateState);
}

void TDataSet::BeginKeyState(TMutableBytes key, bool modified) {
    LStateRecord = key;
    SetState(dsSetKey);
    FModified = modified;
    DataEvent(deDataSetChange);
}

TDataSet::TTemporaryState::TTemporaryState(TDataSet& dataSet, TDataSetState state, TMutableBytes record)
    : LDataSet(dataSet),
      FState(std::exchange(dataSet.FState, state)),
      LRecord(std::exchange(dataSet.LStateRecord, record)),
      FModified(std::exchange(dataSet.FModified, false)) {
    ++LDataSet.FTemporaryStateCount;
}

TDataSet::TTemporaryState::~TTemporaryState() {
    --LDataSet.FTemporaryStateCount;
    LDataSet.FState = FState;
    LDataSet.LStateRecord = LRecord;
    LDataSet.FModified = FModified;
}

void TDataSet::DataEvent(TDataEvent event, TField* field) {
    if (LDataSources.empty() || FTemporaryStateCount > 0) return;
    if (FDisableCount > 0) return FMissedEvents.Set(event);
    ForEachListener(LDataSources, [&](TDataSource& source) { source.DataEvent(event, field); });
}

void TDataSet::EnableControls() {
    Guarded([&] {
        if (FDisableCount == 0 || --FDisableCount > 0) return;
        const auto missed = std::exchange(FMissedEvents, {});
        if (missed.Has(deReopen)) return DataEvent(deReopen);
        if (missed.Has(deUpdateState)) DataEvent(deUpdateState);
        if (missed.Has(deDataSetChange) || missed.Has(deFieldChange)) DataEvent(deDataSetChange);
    });
}

int TDataSet::WantedWindowCapacity() const {
    int capacity = 1;
    for (const TDataSource* source : LDataSources) {
        for (const TDataLink* link : source->LLinks) capacity = std::max(capacity, link->BufferCount());
    }
    return capacity;
}

void TDataSet::FitWindowToLinks() {
    const int capacity = WantedWindowCapacity();
    if (Active() && capacity != FWindow.Capacity()) FetchTogether([&] { FWindow.SetCapacity(capacity); });
}

TDisabledControls::~TDisabledControls() {
    Quietly([this] { LDataSet.EnableControls(); });
}

}  // namespace platform
