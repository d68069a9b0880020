#include "engine/components/blob_stream.hpp"

#include <algorithm>
#include <utility>

#include "engine/components/cursor_scopes.hpp"
#include "engine/components/data_set.hpp"
#include "engine/components/engine_error.hpp"
#include "engine/components/user_interface.hpp"
#include "engine/foundation/exception.hpp"
#include "platform/base/scope.hpp"

// BLOB streams, and the dataset's side of them.

namespace kes {
namespace {

using platform::TField;

constexpr int TableStayedLocked = 20214;

/// What a program reads of a record that cannot be had any more.
class TEmptyBlobStream final : public platform::TBlobStream {
public:
    std::size_t Read(platform::TMutableBytes /*buffer*/) override { return 0; }
    std::size_t Write(platform::TBytes /*buffer*/) override { return 0; }
    std::int64_t Seek(std::int64_t /*offset*/, platform::TSeekOrigin /*origin*/) override { return 0; }
    void SetSize(std::int64_t /*size*/) override {}
    void Close() override {}
};

/// Whether the fields show a record that was read some time ago, and that nobody has been kept from changing since.
bool IsBrowsing(const platform::TDataSet& dataSet) {
    return dataSet.State() == platform::dsBrowse || dataSet.State() == platform::dsInspect;
}

/// Runs `action`, and raises the cursor's complaint of a locked table as EKESEngineError.
template <class TAction>
auto WithLockAsRecordError(const TAction& action) {
    try {
        return action();
    } catch (const EKESException& error) {
        if (error.NativeError() == TableStayedLocked) throw EKESEngineError(TKESRecordError::TableLocked);
        throw;
    }
}

}  // namespace

TKESBLOBStream::~TKESBLOBStream() {
    try {
        Close();
    } catch (const std::exception&) {
        if (LDataSet.IsEditing()) LDataSet.FBLOBFailure = std::current_exception();
    }
}

std::shared_ptr<TKESStream> TKESBLOBStream::Stream() const {
    auto stream = FStream.lock();
    if (!stream) throw platform::EStreamError("BLOB stream is closed");
    return stream;
}

void TKESBLOBStream::Close() {
    if (!std::exchange(FStream, {}).expired()) LDataSet.CloseBlob(LField);
}

std::unique_ptr<platform::TBlobStream> TKESDataSet::InternalCreateBlobStream(TField& field,
                                                                             platform::TBlobStreamMode mode) {
    const int fieldNo = field.FieldNo() - 1;
    if (mode == platform::bmWrite || mode == platform::bmReadWrite) {
        if (ReadOnly) throw EKESException(10107, "Dataset is in read only mode");
        if (!IsEditing()) throw EKESException(10111, "Dataset not in edit or insert mode");
        const auto stream = CreateCursorBLOBStream(fieldNo, mode == platform::bmWrite ? bomWrite : bomReadWrite);
        FBLOBWriters.push_back({&field, stream});
        if (mode == platform::bmWrite) SetModified(true);
        return std::make_unique<TKESBLOBStream>(*this, field, stream);
    }

    if (GetActiveRecordBuffer().empty()) return std::make_unique<TEmptyBlobStream>();
    std::weak_ptr<TKESStream> stream;
    const auto open = [&] { stream = CreateCursorBLOBStream(fieldNo, bomRead); };
    if (mode == platform::bmCopy) {
        open();
    } else if (!ReadBLOBOrRefresh(open)) {
        return std::make_unique<TEmptyBlobStream>();
    }
    return std::make_unique<TKESBLOBStream>(*this, field, stream);
}

std::int64_t TKESDataSet::InternalBlobSize(const TField& field) {
    std::int64_t size = 0;
    ReadBLOBOrRefresh(
        [&] { ReadBLOBSafely([&] { size = LHandle->GetBLOBSize(field.FieldNo() - 1, GetActiveRecordBuffer()); }); });
    return size;
}

bool TKESDataSet::ReadBLOBOrRefresh(const std::function<void()>& read) {
    try {
        read();
        return true;
    } catch (const EKESEngineError& error) {
        if (!IsBrowsing(*this)) throw;
        // A refresh would only wait for the same lock again.
        if (error.ErrorCode() == TKESRecordError::TableLocked) return false;
    }
    // Controls ask for their BLOBs again during the refresh, and must not start another.
    if (State() == platform::dsBrowse && !FIsRefreshing) {
        const platform::TScopedValue refreshing(FIsRefreshing, true);
        Refresh();
    }
    return false;
}

std::weak_ptr<TKESStream> TKESDataSet::CreateCursorBLOBStream(int fieldNo, TKESBLOBOpenMode openMode) {
    const platform::TMutableBytes record = GetActiveRecordBuffer();
    const TKESCurrentRecordScope current(*LHandle, record);
    const TKESPositionScope position(*LHandle, LHandle->GetBookmark(record));
    auto stream =
        WithLockAsRecordError([&] { return LHandle->InternalCreateBlobStream(fieldNo, openMode, IsBrowsing(*this)); });
    if (stream.expired()) throw EKESEngineError(TKESRecordError::UpdateRecordDeleted);
    return stream;
}

void TKESDataSet::ReadBLOBSafely(const std::function<void()>& read) {
    if (!IsBrowsing(*this) || !LHandle->Session().Settings().MultiUser) return WithLockAsRecordError(read);

    const TKESTableLockScope lock(*LHandle);
    if (!lock.IsHeld()) throw EKESEngineError(TKESRecordError::TableLocked);
    const platform::TMutableBytes record = GetActiveRecordBuffer();
    const TKESCurrentRecordScope current(*LHandle, record);
    const TKESPositionScope position(*LHandle, LHandle->GetBookmark(record));
    if (LHandle->GetRecordBuffer(grmCurrent) != grrOK) throw EKESEngineError(TKESRecordError::UpdateRecordDeleted);
    read();
}

void TKESDataSet::CloseBlob(TField& field) {
    bool modified = false;
    std::erase_if(FBLOBWriters, [&](const TBLOBWriter& writer) {
        if (writer.Field != &field) return false;
        if (const auto stream = writer.Stream.lock()) modified = modified || stream->Modified();
        return true;
    });
    {
        // What was written belongs to the edited record, whichever record the fields are showing just now.
        const TKESCurrentRecordScope current(*LHandle, modified ? Window().Active().Bytes : GetActiveRecordBuffer());
        LHandle->InternalCloseBLOB(field.FieldNo() - 1);
    }
    if (!modified) return;
    try {
        FieldChanged(field);
    } catch (const std::exception& error) {
        UserInterface().ReportException(error);
    }
}

void TKESDataSet::CloseBLOBReaders() {
    for (const TField* field : Fields()) {
        if (field->IsBlob() && field->FieldNo() > 0) LHandle->InternalCloseBLOB(field->FieldNo() - 1);
    }
}

void TKESDataSet::CloseBLOBWriters() {
    while (!FBLOBWriters.empty()) CloseBlob(*FBLOBWriters.back().Field);
    if (FBLOBFailure) std::rethrow_exception(std::exchange(FBLOBFailure, nullptr));
}

}  // namespace kes
