#include "engine/storage/local/blob_fields.hpp"

#include <algorithm>
#include <utility>

#include "engine/codecs/streams/temporary_stream.hpp"
#include "engine/foundation/exception.hpp"
#include "engine/foundation/record_buffer.hpp"
#include "engine/storage/table/table_access.hpp"

namespace kes {

using platform::TBytes;
using platform::TMutableBytes;

namespace {

constexpr std::size_t HandleOffset = TKESPageItemID::StoredSize;

/// What the field of a record says when it never had a value, and when its value has been deleted.
constexpr TKESPageItemID NeverStored{0, 0};
constexpr TKESPageItemID NoLongerStored{InvalidPageNo, 0xFFFF};

TKESPageItemID LocationOf(const TKESFieldDef& field, TBytes record) {
    return TKESPageItemID::Load(field.DataIn(record));
}

void SetHandle(const TKESFieldDef& field, TMutableBytes record, std::uint32_t handle) {
    platform::Store<std::uint32_t>(field.MutableDataIn(record), HandleOffset, handle);
}

void SetLocation(const TKESFieldDef& field, TMutableBytes record, TKESPageItemID location) {
    location.Store(field.MutableDataIn(record));
    SetHandle(field, record, 0);
}

[[noreturn]] void RaiseUnreadable() {
    throw EKESException(20162, "Cannot read BLOB field value");
}

bool Writes(const std::shared_ptr<TKESLocalBLOBStream>& stream) {
    return stream->OpenMode() != bomRead;
}

}  // namespace

TKESStoredBLOB TKESBLOBFields::GetDirectBlobData(const TKESFieldDef& field, TBytes record) {
    if (IsFieldNull(field, record)) return EmptyValue();
    if (const TWaitingValue* waiting = FindWaiting(field, record)) {
        TKESStoredBLOB copy{waiting->Value.NumBlocks, waiting->Value.UncompressedSize, EmptyValue().Data};
        copy.Data->LoadFromStream(*waiting->Value.Data);
        return copy;
    }
    const TKESPageItemID location = LocationOf(field, record);
    const bool isRepairing = LCursor.Session().SuppressDBHeaderErrors();
    if (!IsBLOBLocation(location)) {
        if (isRepairing) RaiseUnreadable();
        return EmptyValue();
    }

    const TKESReadScope reading(LTable, SessionID(), 20214);
    TKESStoredBLOB stored = LTable.BLOBManager().Read(SessionID(), location);
    if (isRepairing) CheckIsWhole(field, stored);
    return stored.Data && stored.UncompressedSize != 0 ? std::move(stored) : EmptyValue();
}

// A value whose field is not NULL was stored, so an empty one has lost its bytes. Of one that is there, only its own
// size, its block count and, when it is compressed, the checksums of its blocks can tell that it is not whole.
void TKESBLOBFields::CheckIsWhole(const TKESFieldDef& field, const TKESStoredBLOB& stored) const {
    if (!stored.Data || stored.UncompressedSize <= 0) RaiseUnreadable();
    TKESStoredBLOB copy{stored.NumBlocks, stored.UncompressedSize, EmptyValue().Data};
    copy.Data->LoadFromStream(*stored.Data);
    TKESLocalBLOBStream stream(field, std::move(copy), bomRead);
    const auto contentSize = std::ssize(stream.ReadAll());
    const TKESStoredBLOB found = stream.TakeValue();
    const bool isPlain = field.BLOBCompressionAlgorithm == acaNone;
    if (contentSize != stored.UncompressedSize || found.UncompressedSize != stored.UncompressedSize ||
        found.NumBlocks != stored.NumBlocks || (isPlain && found.Data->Size() != stored.UncompressedSize)) {
        RaiseUnreadable();
    }
}

void TKESBLOBFields::SetDirectBlobData(const TKESFieldDef& field, TMutableBytes record, TKESStoredBLOB value) {
    TWaitingValue* waiting = FindWaiting(field, record);
    if (!waiting) {
        if (++FLastHandle == 0) ++FLastHandle;
        waiting = &FWaitingValues.emplace_back(TWaitingValue{FLastHandle});
        SetHandle(field, record, FLastHandle);
    }
    SetFieldNull(field, record, value.UncompressedSize == 0);
    waiting->Value = std::move(value);
}

std::int64_t TKESBLOBFields::SizeOf(const TKESFieldDef& field, TBytes record) {
    if (IsFieldNull(field, record)) return 0;
    if (const TWaitingValue* waiting = FindWaiting(field, record)) return waiting->Value.UncompressedSize;
    const TKESPageItemID location = LocationOf(field, record);
    if (!IsBLOBLocation(location)) return 0;

    const TKESReadScope reading(LTable, SessionID(), 20214);
    return LTable.BLOBManager().SizeOf(SessionID(), location);
}

void TKESBLOBFields::ReadValue(const TKESFieldDef& field, TBytes record, TKESVariant& value) {
    value.Clear(field.BaseFieldType);
    if (IsFieldNull(field, record)) return;
    TKESLocalBLOBStream stream(field, GetDirectBlobData(field, record), bomRead);
    if (stream.Size() > 0) value.SetData(stream.ReadAll(), field.BaseFieldType);
}

void TKESBLOBFields::WriteValue(const TKESFieldDef& field, TMutableBytes record, TBytes content) {
    TKESLocalBLOBStream stream(field, EmptyValue(), bomWrite);
    stream.WriteBuffer(content);
    SetDirectBlobData(field, record, stream.TakeValue());
}

std::weak_ptr<TKESStream> TKESBLOBFields::OpenStream(const TKESFieldDef& field, TBytes record,
                                                     TKESBLOBOpenMode openMode) {
    const auto writesField = [&](const auto& open) {
        return open->FieldNo() == field.FieldNoReference && Writes(open);
    };
    if (openMode != bomRead && std::any_of(FBLOBStreams.begin(), FBLOBStreams.end(), writesField)) {
        throw EKESException(10115, "BLOB field already opened. FieldNo = %d, FieldName = %s", field.FieldNoReference,
                            field.Name);
    }
    TKESStoredBLOB value = openMode == bomWrite ? EmptyValue() : GetDirectBlobData(field, record);
    return FBLOBStreams.emplace_back(std::make_shared<TKESLocalBLOBStream>(field, std::move(value), openMode));
}

/// A stream whose content cannot be finished stays open, so that no post goes ahead without it.
template <class TTest>
void TKESBLOBFields::CloseStreamsIf(TMutableBytes record, TTest test) {
    for (auto stream = FBLOBStreams.begin(); stream != FBLOBStreams.end();) {
        if (!test(*stream)) {
            ++stream;
            continue;
        }
        if (Writes(*stream) && (*stream)->Modified()) {
            SetDirectBlobData(LCursor.FieldDefs()[(*stream)->FieldNo()], record, (*stream)->TakeValue());
        }
        stream = FBLOBStreams.erase(stream);
    }
}

void TKESBLOBFields::CloseStreams(const TKESFieldDef& field, TMutableBytes record) {
    CloseStreamsIf(record, [&](const auto& stream) { return stream->FieldNo() == field.FieldNoReference; });
}

void TKESBLOBFields::CloseWriteStreams(TMutableBytes record) {
    CloseStreamsIf(record, Writes);
}

void TKESBLOBFields::DropChanges() {
    std::erase_if(FBLOBStreams, Writes);
    FWaitingValues.clear();
}

void TKESBLOBFields::WriteBlobsOfNewRecord(TMutableBytes record) {
    TKESBaseBLOBManager& store = LTable.BLOBManager();
    for (const int fieldNo : LTable.FieldManager().BLOBFieldNumbers()) {
        const TKESFieldDef& field = LCursor.FieldDefs()[fieldNo];
        // A location in the buffer is that of the record which the buffer held before, and stays that record's.
        TKESStoredBLOB copy;
        const TWaitingValue* waiting = FindWaiting(field, record);
        if (!waiting && !IsFieldNull(field, record)) copy = GetDirectBlobData(field, record);
        const TKESStoredBLOB& value = waiting ? waiting->Value : copy;

        const bool isStored = value.UncompressedSize > 0 && !IsFieldNull(field, record);
        SetLocation(field, record, isStored ? store.Write(SessionID(), value) : NeverStored);
    }
}

void TKESBLOBFields::WriteChangedBlobs(TMutableBytes record) {
    TKESBaseBLOBManager& store = LTable.BLOBManager();
    // In a file a new value may take the place of the old one, which a failure brings back. Elsewhere nothing does, so
    // the old values go last.
    std::vector<TKESPageItemID> replaced;
    for (const int fieldNo : LTable.FieldManager().BLOBFieldNumbers()) {
        const TKESFieldDef& field = LCursor.FieldDefs()[fieldNo];
        TKESPageItemID location = LocationOf(field, record);
        if (const TWaitingValue* waiting = FindWaiting(field, record)) {
            if (IsBLOBLocation(location) && LCursor.CanUndoChanges()) {
                store.Delete(SessionID(), std::exchange(location, NoLongerStored));
            } else if (IsBLOBLocation(location)) {
                replaced.push_back(std::exchange(location, NoLongerStored));
            }
            if (!IsFieldNull(field, record)) location = store.Write(SessionID(), waiting->Value);
        }
        SetLocation(field, record, location);
    }
    for (const TKESPageItemID location : replaced) store.Delete(SessionID(), location);
}

void TKESBLOBFields::DeleteBlobs(TBytes record) {
    for (const int fieldNo : LTable.FieldManager().BLOBFieldNumbers()) {
        const TKESFieldDef& field = LCursor.FieldDefs()[fieldNo];
        const TKESPageItemID location = LocationOf(field, record);
        if (!IsFieldNull(field, record) && IsBLOBLocation(location)) LTable.BLOBManager().Delete(SessionID(), location);
    }
}

TKESStoredBLOB TKESBLOBFields::EmptyValue() const {
    return {.Data = std::make_unique<TKESTemporaryStream>(LTable.DisableTempFiles())};
}

TKESBLOBFields::TWaitingValue* TKESBLOBFields::FindWaiting(const TKESFieldDef& field, TBytes record) {
    const auto handle = platform::Load<std::uint32_t>(field.DataIn(record), HandleOffset);
    const auto found = std::find_if(FWaitingValues.begin(), FWaitingValues.end(),
                                    [handle](const TWaitingValue& waiting) { return waiting.Handle == handle; });
    return found == FWaitingValues.end() ? nullptr : &*found;
}

}  // namespace kes
