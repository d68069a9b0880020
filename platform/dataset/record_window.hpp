#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/base/bytes.hpp"

namespace platform {

/// Names a record to the dataset that it came from.
using TBookmarkData = std::array<std::byte, 7>;

/// What the bookmark of a record buffer means.
enum TBookmarkFlag : std::uint8_t {
    bfCurrent,   ///< the record itself
    bfBOF,       ///< nothing: this is a new record of an empty dataset
    bfEOF,       ///< nothing: this is a new record behind the last one
    bfInserted,  ///< the record that this new one stands in front of
};

struct TRecordBuffer {
    /// The record in the form of its source, then the calculated fields.
    TByteVector Bytes;
    TBookmarkData Bookmark{};
    TBookmarkFlag Flag = bfCurrent;
};

enum TGetMode : std::uint8_t { gmCurrent, gmNext, gmPrior };

/// A cursor over records in some order.
class TRecordSource {
public:
    /// Moves as `mode` says and fills the bytes and the bookmark of `record`. False when there is no such record;
    /// a failure to read must raise, so that nobody takes it for the end. When the cursor stands on a record of the
    /// window, `record` arrives as a copy of that one, so that a source can go on from a record that is gone.
    virtual bool GetRecord(TRecordBuffer& record, TGetMode mode) = 0;
    /// Stand before the first record, after the last one, and on a given one.
    virtual void InternalFirst() = 0;
    virtual void InternalLast() = 0;
    virtual void InternalGotoBookmark(const TBookmarkData& bookmark) = 0;

protected:
    ~TRecordSource() = default;
};

/// A run of neighbouring records held in memory, one of which is the active record. It is as long as a grid needs
/// it, and one record long otherwise. A fetch that raises leaves it a valid run.
class TRecordWindow {
public:
    explicit TRecordWindow(TRecordSource& source) : LSource(source) {}

    /// Makes an empty window for up to `capacity` records of `recordSize` bytes.
    void Allocate(int capacity, std::size_t recordSize);
    void Release();
    int Capacity() const { return static_cast<int>(FBuffers.size()) - 1; }
    /// Keeps the active record and as many of its neighbours as fit, and fetches more when there is room.
    void SetCapacity(int capacity);

    int Count() const { return FCount; }
    int ActiveIndex() const { return FActive; }
    TRecordBuffer& Record(int index) { return FBuffers[BufferOf(index)]; }
    TRecordBuffer& Active() { return Record(FActive); }
    const TRecordBuffer& Active() const { return FBuffers[BufferOf(FActive)]; }
    /// A buffer outside the run, whose content lasts until the window next fetches.
    TRecordBuffer& Spare() { return Record(FCount); }

    /// Puts the source's cursor on the active record.
    void UpdateCursorPos();
    /// Someone else has moved the source's cursor.
    void CursorPosChanged() { FCursorAt = Nowhere; }

    void LoadFirst();
    void LoadLast();
    /// False at that end of the source.
    bool MoveNext();
    bool MovePrior();

    /// Moves the source's cursor and reads its record into the spare buffer; false when there is none.
    bool Fetch(TGetMode mode);
    /// Fetches the cursor's record or, when that is gone, the next one, or else the one before.
    bool FetchNearest() { return Fetch(gmCurrent) || Fetch(gmNext) || Fetch(gmPrior); }
    /// Starts afresh from the record in the spare buffer, on which the source's cursor stands. It becomes the active
    /// record, at position `row` if enough records lie before it.
    void LoadAroundSpare(int row);
    void Clear();

    /// These make the spare buffer the active record: a new one in front of the active record, or behind the last.
    void InsertSpare();
    void AppendSpare();

private:
    static constexpr int Nowhere = -1;

    /// Where the record at `index` of the run lies in FBuffers.
    std::size_t BufferOf(int index) const {
        const auto position = static_cast<std::size_t>(FFirst + index);
        return position < FBuffers.size() ? position : position - FBuffers.size();
    }
    void PutCursorOn(int index);
    void StartFromSpare();
    /// These add a record at one end; when the window is full, it loses one at the other.
    bool ExtendForward();
    bool ExtendBackward();
    void Fill();
    void MoveSpareTo(int index);
    void DropFirst();

    TRecordSource& LSource;
    /// A ring: the run starts at FFirst and goes on from the front when it reaches the end, and at least one buffer
    /// lies outside it. A record that leaves the window at one end gives its buffer to the one that enters, so that
    /// moving along the records moves no buffers.
    std::vector<TRecordBuffer> FBuffers;
    int FFirst = 0;
    int FCount = 0;
    int FActive = 0;
    int FCursorAt = Nowhere;
};

}  // namespace platform
