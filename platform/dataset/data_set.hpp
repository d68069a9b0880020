#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/variant.hpp"
#include "platform/dataset/component.hpp"
#include "platform/dataset/data_source.hpp"
#include "platform/dataset/database_error.hpp"
#include "platform/dataset/definitions.hpp"
#include "platform/dataset/field.hpp"
#include "platform/dataset/option_set.hpp"
#include "platform/dataset/record_window.hpp"

namespace platform {

enum TDataSetState : std::uint8_t {
    dsInactive,
    dsBrowse,
    dsEdit,
    dsInsert,
    dsSetKey,      ///< the fields show a search key
    dsCalcFields,  ///< they show the record whose calculated fields are wanted
    dsFilter,      ///< they show the record that a filter is asked about
    dsOldValue,    ///< they show the edited record as it was
    dsInspect,     ///< they show, for reading, a record that need not be the active one
};

/// Names a record, or nothing for a closed or empty dataset.
using TBookmark = std::optional<TBookmarkData>;

enum TResyncOption : std::uint8_t { rmExact, rmCenter };
using TResyncMode = TOptionSet<TResyncOption>;

enum TLocateOption : std::uint8_t { loCaseInsensitive, loPartialKey };
using TLocateOptions = TOptionSet<TLocateOption>;

/// What an error handler wants done: pass the error on, raise EAbort in its place, or try again.
enum TDataAction : std::uint8_t { daFail, daAbort, daRetry };

using TDataSetNotifyEvent = std::function<void(TDataSet&)>;
using TDataSetErrorEvent = std::function<TDataAction(TDataSet&, const EDatabaseError&)>;

/// Records in some order, one of which is active and shows through the fields. This class keeps the states, the events
/// and the data links; a derived class supplies the records, and must call CloseQuietly in its destructor.
///
/// Whatever leaves the active record first ends an edit, as CheckBrowseMode does. Misuse raises EDatabaseError.
class TDataSet : public TComponent, protected TRecordSource {
public:
    ~TDataSet() override;

    bool Active() const { return FState != dsInactive; }
    /// Stands on the first record. Does nothing when open; stays closed on failure.
    void Open();
    /// Drops a pending edit.
    void Close();
    TDataSetState State() const { return FState; }
    bool IsEditing() const { return FState == dsEdit || FState == dsInsert; }
    /// These raise when the dataset is closed, and when it is open.
    void CheckActive() const;
    void CheckInactive() const;

    /// The columns: those of the open dataset, or those from which a closed one is to be created.
    TFieldDefs& FieldDefs() { return FFieldDefs; }
    const TFieldDefs& FieldDefs() const { return FFieldDefs; }

    /// Unless the program has added fields of its own, each open makes one for every column and each close destroys
    /// them.
    const std::vector<TField*>& Fields() const { return LFields; }
    int FieldCount() const { return static_cast<int>(LFields.size()); }
    /// Raises EListError for a position outside the list.
    TField& Field(int index) const { return *CheckedItem(LFields, index); }
    /// Names are compared in any letter case. FindField gives null where FieldByName raises.
    TField* FindField(std::string_view name) const;
    TField& FieldByName(std::string_view name) const;
    /// The field that shows column `fieldNo`, counted from 1, or null.
    TField* FieldByNumber(int fieldNo) const;
    /// The fields of a list of names.
    std::vector<TField*> GetFieldList(std::string_view names) const;
    /// The value of the one field named, or an array with the values of several.
    TVariant FieldValues(std::string_view names) const;
    /// These give a closed dataset a field that lasts as long as the dataset. It then has no fields but these.
    TField& AddField(TFieldDef definition, TFieldKind kind = fkData);
    TField& AddLookupField(TFieldDef definition, TLookup lookup);

    bool IsEmpty() const { return FWindow.Count() == 0; }
    /// Whether the dataset is empty, or the last move was to that end or tried to pass it.
    bool Bof() const { return FBof; }
    bool Eof() const { return FEof; }
    void First();
    void Last();
    void Next() { MoveBy(1); }
    void Prior() { MoveBy(-1); }
    /// Returns how far it got.
    int MoveBy(int distance);
    /// Ends an edit and reads the records again.
    void Refresh();
    /// 0 while closed. On a filtered dataset these three may have to read every record.
    virtual std::int64_t RecordCount() = 0;
    /// The number of the active record, from 1; -1 when there is none or it is new.
    virtual std::int64_t RecNo() = 0;
    virtual void SetRecNo(std::int64_t value) = 0;

    TBookmark GetBookmark() const;
    /// Does nothing for an empty bookmark, and raises when the record is gone.
    void GotoBookmark(const TBookmark& bookmark);

    /// Makes the first record active whose `keyFields` have the `keyValues`: one value, or an array of them.
    virtual bool Locate(std::string_view keyFields, const TVariant& keyValues, TLocateOptions options = {}) = 0;
    /// The FieldValues of `resultFields` in that record, or NULL. The active record stays.
    virtual TVariant Lookup(std::string_view keyFields, const TVariant& keyValues, std::string_view resultFields) = 0;

    virtual bool CanModify() const { return true; }
    /// Whether a field has been written since the edit or insert began.
    bool Modified() const { return FModified; }
    /// These begin a new record, shown in front of the active one or behind the last.
    void Insert();
    void Append();
    /// Appends and posts a record whose first fields have these values; an empty variant leaves a field as it is.
    void AppendRecord(const std::vector<TVariant>& values);
    /// On an empty dataset this is Insert.
    void Edit();
    /// Stores the record, which stays active. On failure the edit goes on.
    virtual void Post();
    virtual void Cancel();
    /// The next record becomes active, or else the one before. A new record is only cancelled.
    void Delete();
    /// Posts an edit that has changed something and cancels any other. Raises when the dataset is closed.
    void CheckBrowseMode();

    /// A stream on a BLOB field of the active record. Both writing modes need an edit or an insert.
    std::unique_ptr<TBlobStream> CreateBlobStream(const TField& field, TBlobStreamMode mode);

    /// The source of the master, when this is a detail dataset.
    virtual TDataSource* DataSource() const { return nullptr; }
    /// Whether this is the dataset of `source`, or a master of that however far up.
    bool IsLinkedTo(const TDataSource& source) const;
    /// Between these the data links hear nothing; they catch up afterwards. Calls nest.
    void DisableControls() { ++FDisableCount; }
    void EnableControls();

    /// Whether OnCalcFields also runs after each change of a field.
    bool AutoCalcFields = true;
    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeScroll, AfterScroll, BeforeRefresh, AfterRefresh;
    TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit, BeforeDelete, AfterDelete;
    TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
    TDataSetNotifyEvent OnCalcFields, OnNewRecord;
    TDataSetErrorEvent OnEditError, OnPostError, OnDeleteError;

protected:
    /// Lets the fields show another record for the length of a scope, unseen by the data links.
    class [[nodiscard]] TTemporaryState {
    public:
        TTemporaryState(TDataSet& dataSet, TDataSetState state, TMutableBytes record);
        TTemporaryState(const TTemporaryState&) = delete;
        TTemporaryState& operator=(const TTemporaryState&) = delete;
        ~TTemporaryState();

    private:
        TDataSet& LDataSet;
        TDataSetState FState;
        TMutableBytes LRecord;
        bool FModified;
    };

    explicit TDataSet(TComponent* owner) : TComponent(owner) {}

    /// Runs the work of a public operation, from which a failed allocation reaches the caller as RaiseOutOfMemory
    /// raises it.
    template <class TOperation>
    decltype(auto) Guarded(TOperation&& operation) const {
        try {
            return std::forward<TOperation>(operation)();
        } catch (const std::bad_alloc&) {
            RaiseOutOfMemory();
            throw;
        }
    }
    /// Called while a std::bad_alloc is handled; by default it passes on as it is.
    [[noreturn]] virtual void RaiseOutOfMemory() const { throw; }

    /// Gets at the records, fills FieldDefs and returns the size of a record. The fields are bound next.
    virtual std::size_t OpenCursor() = 0;
    /// The fields have been bound to the columns, at an open or by RebindFields.
    virtual void FieldsBound() {}
    /// The last step before the first record is fetched.
    virtual void InternalOpen() {}
    /// Undoes both, also when one of them has failed half way.
    virtual void CloseCursor() = 0;
    virtual void InternalRefresh() {}
    /// Runs `fetches`, which reads several records that ought to be of one moment.
    virtual void FetchTogether(const std::function<void()>& fetches) { fetches(); }

    /// Nothing for NULL. Otherwise the value in the field's exchange form, `data.size()` bytes: copied into `data`, or
    /// where it lies in `record` when it is stored in that form. An empty `data` only asks whether it is NULL.
    virtual std::optional<TBytes> GetFieldData(const TField& field, TBytes record, TMutableBytes data) = 0;
    /// Nothing stands for NULL.
    virtual void SetFieldData(const TField& field, TMutableBytes record, std::optional<TBytes> data) = 0;
    /// Raises unless the state allows `field` to be written.
    virtual void CheckWritable(const TField& field) const = 0;
    virtual std::unique_ptr<TBlobStream> InternalCreateBlobStream(TField& field, TBlobStreamMode mode) = 0;
    /// The size of a BLOB field that is not NULL. A dataset that can tell it without reading the value should.
    virtual std::int64_t InternalBlobSize(const TField& field) { return CreateBlobStream(field, bmRead)->Size(); }

    /// Makes `record` a new one.
    virtual void InternalInitRecord(TMutableBytes record) = 0;
    virtual void DoOnNewRecord() { FireAndGoOn(OnNewRecord); }
    /// These work on the active record, with the cursor standing on it. The last two are also called when an event
    /// handler has closed the dataset or ended the edit, and must then raise.
    virtual void InternalEdit() {}
    virtual void InternalCancel() {}
    virtual void InternalDelete() = 0;
    /// Leaves the cursor on the stored record. Returns true when the active buffer, bookmark included, holds just
    /// what fetching that record would give.
    virtual bool InternalPost() = 0;

    void CloseQuietly() noexcept;
    /// Raises when following `master` would make the dataset a detail of itself.
    void CheckNotCircular(const TDataSource* master) const;
    /// Raises when a required field of the active record is NULL.
    void CheckRequiredFields() const;
    void Fire(const TDataSetNotifyEvent& event) {
        if (event) event(*this);
    }
    /// For an event after which the work goes on. Raises when the handler has closed the dataset.
    void FireAndGoOn(const TDataSetNotifyEvent& event) {
        Fire(event);
        CheckActive();
    }
    void DataEvent(TDataEvent event, TField* field = nullptr);
    void FieldChanged(TField& field);
    void SetModified(bool modified) { FModified = modified; }
    void SetState(TDataSetState state);
    /// Enters dsSetKey, in which the fields show `key`.
    void BeginKeyState(TMutableBytes key, bool modified);
    /// The columns of the open dataset are others now: makes its fields anew and goes to the first record.
    void RebindFields();

    /// The record that the fields show in the present state; empty when there is none.
    TMutableBytes GetActiveRecordBuffer();
    /// The edited record as it was; empty unless a stored record is being edited.
    TMutableBytes OldRecord() { return FOldRecord; }
    TRecordWindow& Window() { return FWindow; }
    /// Fills in the calculated and lookup fields of a record that has just been read.
    void CalculateFields(TMutableBytes record) {
        if (FHasCalculatedFields) RunCalculation(record);
    }
    /// Reads the records around the cursor again. When the cursor's record is gone, rmExact raises, and otherwise a
    /// neighbour takes its place.
    void Resync(TResyncMode mode = {});
    /// The same when the cursor's record has been read into the window's spare buffer already.
    void ResyncAroundSpare(TResyncMode mode);
    /// Resync from the active record, wherever the cursor is.
    void ResyncAtActiveRecord();

private:
    friend class TDataLink;
    friend class TDataSource;
    friend class TField;

    void BindFields();
    void DropDefaultFields();
    void Shut();
    /// GetFieldData of the record that the fields show, `data` being the field's own buffer.
    std::optional<TBytes> ReadField(const TField& field, TMutableBytes data);
    void WriteField(TField& field, std::optional<TBytes> data);
    void RunCalculation(TMutableBytes record);

    int WantedWindowCapacity() const;
    void FitWindowToLinks();
    /// Runs a step of the window, through FetchTogether when it may read more than one record.
    template <class TStep>
    void LoadWindow(TStep step) {
        if (FWindow.Capacity() == 1) return step();
        FetchTogether(step);
    }
    int RowAfterResync(TResyncMode mode) const;
    /// Sets Bof and Eof after the window has been loaded afresh.
    void WindowLoaded(bool atFirst, bool atLast);

    void BeginNewRecord(bool append);
    /// Takes back what an edit or insert has done, and leaves the state as it is.
    void DropEdit();
    /// The same, and returns to browsing.
    void AbandonEdit();
    void BeginEditState(TDataSetState state);
    void CheckCanModify() const;
    template <class TOperation>
    void RunWithRetries(const TDataSetErrorEvent& onError, TOperation operation);

    TDataSetState FState = dsInactive;
    /// From OpenCursor to CloseCursor, which is a little longer than the dataset is active.
    bool FCursorOpen = false;
    TFieldDefs FFieldDefs;
    std::vector<std::unique_ptr<TField>> FFields;
    std::vector<TField*> LFields;
    bool FDefaultFields = false;
    bool FHasCalculatedFields = false;
    std::size_t FRecordSize = 0;

    TRecordWindow FWindow{*this};
    /// What the fields show in the states that do not show the active record.
    TMutableBytes LStateRecord;
    TByteVector FOldRecord;
    bool FBof = true;
    bool FEof = true;
    bool FModified = false;

    std::vector<TDataSource*> LDataSources;
    int FDisableCount = 0;
    int FTemporaryStateCount = 0;
    TOptionSet<TDataEvent> FMissedEvents;
};

/// Disables the controls of a dataset for the length of a scope.
class [[nodiscard]] TDisabledControls {
public:
    explicit TDisabledControls(TDataSet& dataSet) : LDataSet(dataSet) { LDataSet.DisableControls(); }
    TDisabledControls(const TDisabledControls&) = delete;
    TDisabledControls& operator=(const TDisabledControls&) = delete;
    /// A link that fails to catch up is left as it is.
    ~TDisabledControls();

private:
    TDataSet& LDataSet;
};

}  // namespace platform
