#include "platform/dataset/data_set.hpp"

// Moving a dataset from record to record.

namespace platform {

void TDataSet::WindowLoaded(bool atFirst, bool atLast) {
    FBof = atFirst || IsEmpty();
    FEof = atLast || IsEmpty();
    DataEvent(deDataSetChange);
}

void TDataSet::First() {
    Guarded([&] {
        CheckBrowseMode();
        FireAndGoOn(BeforeScroll);
        LoadWindow([this] { FWindow.LoadFirst(); });
        WindowLoaded(true, false);
        Fire(AfterScroll);
    });
}

void TDataSet::Last() {
    Guarded([&] {
        CheckBrowseMode();
        FireAndGoOn(BeforeScroll);
        LoadWindow([this] { FWindow.LoadLast(); });
        WindowLoaded(false, true);
        Fire(AfterScroll);
    });
}

int TDataSet::MoveBy(int distance) {
    return Guarded([&] {
        CheckBrowseMode();
        FireAndGoOn(BeforeScroll);
        if (distance == 0 || (distance > 0 ? FEof : FBof)) return 0;

        int moved = 0;
        while (moved < distance && FWindow.MoveNext()) ++moved;
        while (moved > distance && FWindow.MovePrior()) --moved;
        WindowLoaded(moved > distance, moved < distance);
        Fire(AfterScroll);
        return moved;
    });
}

void TDataSet::Refresh() {
    Guarded([&] {
        Fire(BeforeRefresh);
        CheckBrowseMode();
        InternalRefresh();
        ResyncAtActiveRecord();
        Fire(AfterRefresh);
    });
}

void TDataSet::ResyncAtActiveRecord() {
    if (IsEmpty()) InternalFirst();
    FWindow.CursorPosChanged();
    FWindow.UpdateCursorPos();
    Resync();
}

void TDataSet::Resync(TResyncMode mode) {
    LoadWindow([&] {
        if (mode.Has(rmExact) ? FWindow.Fetch(gmCurrent) : FWindow.FetchNearest()) {
            return FWindow.LoadAroundSpare(RowAfterResync(mode));
        }
        if (mode.Has(rmExact)) throw EDatabaseError("Record not found", *this);
        FWindow.Clear();
    });
    WindowLoaded(false, false);
}

void TDataSet::ResyncAroundSpare(TResyncMode mode) {
    LoadWindow([&] { FWindow.LoadAroundSpare(RowAfterResync(mode)); });
    WindowLoaded(false, false);
}

int TDataSet::RowAfterResync(TResyncMode mode) const {
    return mode.Has(rmCenter) ? (FWindow.Capacity() - 1) / 2 : FWindow.ActiveIndex();
}

TBookmark TDataSet::GetBookmark() const {
    return Guarded([&]() -> TBookmark {
        if (IsEmpty() || FWindow.Active().Flag == bfBOF || FWindow.Active().Flag == bfEOF) return std::nullopt;
        return FWindow.Active().Bookmark;
    });
}

void TDataSet::GotoBookmark(const TBookmark& bookmark) {
    Guarded([&] {
        if (!bookmark) return;
        CheckBrowseMode();
        FireAndGoOn(BeforeScroll);
        FWindow.CursorPosChanged();
        InternalGotoBookmark(*bookmark);
        Resync({rmExact, rmCenter});
        Fire(AfterScroll);
    });
}

}  // namespace platform
