#include "platform/dataset/record_window.hpp"

#include <algorithm>
#include <utility>

namespace platform {

void TRecordWindow::Allocate(int capacity, std::size_t recordSize) {
    FBuffers.assign(static_cast<std::size_t>(capacity) + 1, {.Bytes = TByteVector(recordSize)});
    Clear();
}

void TRecordWindow::Release() {
    FBuffers.clear();
    Clear();
}

void TRecordWindow::Clear() {
    FFirst = 0;
    FCount = 0;
    FActive = 0;
    FCursorAt = Nowhere;
}

void TRecordWindow::SetCapacity(int capacity) {
    while (FActive >= capacity) DropFirst();
    FCount = std::min(FCount, capacity);
    std::rotate(FBuffers.begin(), FBuffers.begin() + FFirst, FBuffers.end());
    FFirst = 0;
    FBuffers.resize(static_cast<std::size_t>(capacity) + 1, {.Bytes = TByteVector(FBuffers.front().Bytes.size())});
    CursorPosChanged();
    if (FCount > 0) Fill();
}

void TRecordWindow::UpdateCursorPos() {
    if (FCount > 0) PutCursorOn(FActive);
}

void TRecordWindow::PutCursorOn(int index) {
    if (FCursorAt == index) return;
    const TRecordBuffer& record = Record(index);
    switch (record.Flag) {
        case bfBOF: LSource.InternalFirst(); break;
        case bfEOF: LSource.InternalLast(); break;
        default: LSource.InternalGotoBookmark(record.Bookmark);
    }
    FCursorAt = index;
}

bool TRecordWindow::Fetch(TGetMode mode) {
    if (FCursorAt != Nowhere) CopyBytes(Record(FCursorAt).Bytes, Spare().Bytes);
    CursorPosChanged();
    Spare().Flag = bfCurrent;
    return LSource.GetRecord(Spare(), mode);
}

void TRecordWindow::StartFromSpare() {
    FFirst = static_cast<int>(BufferOf(FCount));
    FCount = 1;
    FActive = 0;
    FCursorAt = 0;
}

void TRecordWindow::MoveSpareTo(int index) {
    if (index > 0) {
        for (int i = FCount; i > index; --i) std::swap(Record(i), Record(i - 1));
    } else {
        // The buffer in front of the first record is the last of the ring, and the spare itself when all are in use.
        const int front = Capacity();
        if (FCount != front) std::swap(Spare(), Record(front));
        FFirst = static_cast<int>(BufferOf(front));
    }
    FCount = std::min(FCount + 1, Capacity());
}

void TRecordWindow::DropFirst() {
    FFirst = static_cast<int>(BufferOf(1));
    --FCount;
    --FActive;
}

bool TRecordWindow::ExtendForward() {
    const int last = FCount - 1;
    PutCursorOn(last);
    // A new record bears the bookmark of the record that follows it.
    if (!Fetch(Record(last).Flag == bfInserted ? gmCurrent : gmNext)) return false;
    if (++FCount > Capacity()) DropFirst();
    FCursorAt = FCount - 1;
    return true;
}

bool TRecordWindow::ExtendBackward() {
    PutCursorOn(0);
    if (!Fetch(gmPrior)) return false;
    MoveSpareTo(0);
    ++FActive;
    FCursorAt = 0;
    return true;
}

void TRecordWindow::Fill() {
    while (FCount < Capacity() && ExtendForward()) {
    }
    while (FCount < Capacity() && ExtendBackward()) {
    }
}

void TRecordWindow::LoadFirst() {
    LSource.InternalFirst();
    if (!Fetch(gmNext)) return Clear();
    StartFromSpare();
    while (FCount < Capacity() && ExtendForward()) {
    }
}

void TRecordWindow::LoadLast() {
    LSource.InternalLast();
    if (!Fetch(gmPrior)) return Clear();
    StartFromSpare();
    while (FCount < Capacity() && ExtendBackward()) {
    }
}

bool TRecordWindow::MoveNext() {
    if (FCount == 0 || (FActive == FCount - 1 && !ExtendForward())) return false;
    ++FActive;
    return true;
}

bool TRecordWindow::MovePrior() {
    if (FCount == 0 || (FActive == 0 && !ExtendBackward())) return false;
    --FActive;
    return true;
}

void TRecordWindow::LoadAroundSpare(int row) {
    StartFromSpare();
    while (FActive < row && ExtendBackward()) {
    }
    Fill();
}

void TRecordWindow::InsertSpare() {
    Spare().Flag = FCount == 0 ? bfBOF : bfInserted;
    Spare().Bookmark = Active().Bookmark;
    MoveSpareTo(FActive);
    CursorPosChanged();
}

void TRecordWindow::AppendSpare() {
    Spare().Flag = bfEOF;
    StartFromSpare();
    CursorPosChanged();
    while (FCount < Capacity() && ExtendBackward()) {
    }
}

}  // namespace platform
