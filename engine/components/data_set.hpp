#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/components/adv_defs.hpp"
#include "engine/components/database_use.hpp"
#include "engine/foundation/cursor.hpp"
#include "platform/dataset/data_set.hpp"
#include "platform/dataset/params.hpp"

namespace kes {

class TKESBLOBStream;
class TKESDatabase;
class TKESSession;

enum TFilterOption : std::uint8_t { foCaseInsensitive, foNoPartialCompare };
using TFilterOptions = platform::TOptionSet<TFilterOption>;
/// Sees a record through the dataset's fields, and clears `accept` to hide it. It must not move or change the dataset.
/// An exception is reported to the user, and `accept` counts as it then stands.
using TFilterRecordEvent = std::function<void(platform::TDataSet& dataSet, bool& accept)>;

enum TUpdateKind : std::uint8_t { ukModify, ukInsert, ukDelete };
/// Returns whether it has applied the change.
using TUpdateRecordEvent = std::function<bool(platform::TDataSet& delta, TUpdateKind updateKind)>;

/// A dataset over a cursor of the engine: what tables and queries have in common.
///
/// A record that the engine refuses raises EKESEngineError, another failure of the engine EKESException. So does an
/// operation of this class that needs the dataset open, with "Nil pointer occured" and a code of its own.
class TKESDataSet : public platform::TDataSet {
public:
    const std::string& DatabaseName() const { return FDatabaseName; }
    /// The name of a database component of the session, "MEMORY", or the name of a file.
    void SetDatabaseName(std::string name);
    const std::string& SessionName() const { return FSessionName; }
    /// Empty for the default session.
    void SetSessionName(std::string name);
    bool InMemory() const { return FInMemory; }
    /// True also makes "MEMORY" the DatabaseName.
    void SetInMemory(bool inMemory);
    /// Opening sets it when the records cannot be changed, and it stays so.
    bool ReadOnly = false;
    bool CanModify() const override { return !ReadOnly; }

    /// The database, while the dataset is open or busy with it; else null.
    TKESDatabase* Database() const;
    TKESSession& DBSession() const;
    std::vector<std::string> GetDatabaseNameList() const;
    /// Opens the database and keeps it attached for as long as the result, or another like it, is held.
    std::shared_ptr<TKESDatabaseUse> AttachDatabase();
    /// Closes the dataset and lets go of all that it holds in its database, even when an event handler raises.
    virtual void Disconnect();

    /// The columns in full. Opening reads them from the table, and closing clears them.
    TKESAdvFieldDefs& AdvFieldDefs() { return FAdvFieldDefs; }
    /// The indexes of a table; a query has none. Closing clears the extended list.
    platform::TIndexDefs& IndexDefs() { return FIndexDefs; }
    TKESAdvIndexDefs& AdvIndexDefs() { return FAdvIndexDefs; }

    std::int64_t RecordCount() override;
    std::int64_t RecNo() override;
    /// A number outside the records means the first or the last.
    void SetRecNo(std::int64_t value) override;
    /// Whether the record still exists and is visible.
    bool BookmarkValid(const platform::TBookmark& bookmark);
    /// -1, 0 or 1 in the dataset's order. An empty bookmark comes after all others.
    int CompareBookmarks(const platform::TBookmark& bookmark1, const platform::TBookmark& bookmark2);

    /// While Filtered, the dataset shows only the records that satisfy the Filter text and OnFilterRecord. A change
    /// that matters to an open dataset takes it to its first record; a text that does not parse changes nothing.
    bool Filtered() const { return FFiltered; }
    void SetFiltered(bool filtered);
    const std::string& Filter() const { return FFilter; }
    void SetFilter(std::string text) { SetFilterData(std::move(text), FFilterOptions); }
    TFilterOptions FilterOptions() const { return FFilterOptions; }
    void SetFilterOptions(TFilterOptions options) { SetFilterData(FFilter, options); }
    void SetFilterData(std::string text, TFilterOptions options);
    const TFilterRecordEvent& OnFilterRecord() const { return FOnFilterRecord; }
    void SetOnFilterRecord(TFilterRecordEvent handler);

    /// These go to a record that satisfies the Filter text, also when the dataset is not Filtered.
    bool FindFirst() { return FindRecord(true, platform::gmNext); }
    bool FindLast() { return FindRecord(true, platform::gmPrior); }
    bool FindNext() { return FindRecord(false, platform::gmNext); }
    bool FindPrior() { return FindRecord(false, platform::gmPrior); }
    /// Both raise 10271 on a closed dataset.
    bool Locate(std::string_view keyFields, const platform::TVariant& keyValues,
                platform::TLocateOptions options = {}) override;
    platform::TVariant Lookup(std::string_view keyFields, const platform::TVariant& keyValues,
                              std::string_view resultFields) override;

    // For the layers that work with engine values. Field numbers count the cursor's fields from 0.

    /// The cursor, or null while closed. Its current record buffer is not the dataset's: that is GetActiveRecordBuffer.
    TKESCursor* Handle() const { return LHandle; }
    using TDataSet::GetActiveRecordBuffer;
    /// The active record as it is stored now; nothing when it is new or gone.
    std::optional<platform::TByteVector> GetCurrentRecord();
    static platform::TBookmarkData BookmarkOf(TKESPageItemID recordID);
    /// An empty BLOB reads as NULL.
    void GetFieldValue(TKESVariant& value, int fieldNo, TKESFieldAccess access = TKESFieldAccess::Visible);
    void SetFieldValue(const TKESVariant& value, int fieldNo, TKESFieldAccess access = TKESFieldAccess::Visible);
    /// TKESCursor::CopyFieldValue from the active record into the one that `dest` is editing.
    void CopyFieldValue(int srcFieldNo, TKESFieldAccess access, int destFieldNo, TKESDataSet& dest);
    /// `filter` is bound to the cursor and not owned; null removes it. The active record stays until the next move.
    void SetSQLFilter(TKESBaseExpression* filter);
    /// Shows only these fields until the dataset is closed, and goes to the first record.
    void ApplyProjection(const std::vector<TKESProjectedField>& fields);
    bool IsDistinctApplied() const;

    // For a provider: something that serves the records to a client and applies the client's changes.

    bool PSIsSQLBased() const { return true; }
    bool PSIsSQLSupported() const { return true; }
    std::string PSGetQuoteChar() const { return "`"; }
    bool PSInTransaction() const;
    void PSStartTransaction();
    void PSEndTransaction(bool commit);
    /// Runs `sql` in the dataset's database and returns the number of rows affected.
    std::int64_t PSExecuteStatement(std::string sql, const platform::TParams& params);
    /// Opens an open dataset anew.
    void PSReset();
    /// What OnUpdateRecord answers; true without a handler.
    bool PSUpdateRecord(TUpdateKind updateKind, platform::TDataSet& delta);
    TUpdateRecordEvent OnUpdateRecord;

protected:
    explicit TKESDataSet(TComponent* owner);

    /// An open cursor that lasts until DestroyHandle, which is also called after a failure here.
    virtual TKESCursor& CreateHandle() = 0;
    virtual void DestroyHandle() = 0;
    /// Raises `errorCode` when the dataset is closed.
    TKESCursor& CheckedHandle(int errorCode) const;
    /// Fills FieldDefs and AdvFieldDefs.
    virtual void ReadFieldDefs(const TKESCursor& cursor);
    /// Names another database without the checks and the notice of SetDatabaseName.
    void StoreDatabaseName(std::string_view name);

    /// As the engine's 30015.
    [[noreturn]] void RaiseOutOfMemory() const override;
    void FieldsBound() override;
    void InternalOpen() override;
    void InternalRefresh() override;
    void CheckWritable(const platform::TField& field) const override;
    /// Raises 10007 unless the fields show a record that can be written.
    void CheckWritableState() const;
    /// The field that shows the table's own column of that number, or null.
    platform::TField* FieldOfColumn(int physicalFieldNo) const;
    /// Whether a field is refreshing the dataset, having found the record of its BLOB gone.
    bool IsRefreshing() const { return FIsRefreshing; }

private:
    friend class TKESBLOBStream;

    /// A BLOB stream that may change its field.
    struct TBLOBWriter {
        platform::TField* Field;
        std::weak_ptr<TKESStream> Stream;
    };

    std::size_t OpenCursor() final;
    void CloseCursor() final;
    void CheckDBSessionName() const;
    bool GetRecord(platform::TRecordBuffer& record, platform::TGetMode mode) final;
    void InternalFirst() final { LHandle->InternalFirst(); }
    void InternalLast() final { LHandle->InternalLast(); }
    void InternalGotoBookmark(const platform::TBookmarkData& bookmark) final;
    void FetchTogether(const std::function<void()>& fetches) final;
    /// Nothing when the record is gone or hidden. The cursor stays where it is.
    std::optional<platform::TByteVector> ReadRecordAt(const platform::TBookmarkData& bookmark);

    std::optional<platform::TBytes> GetFieldData(const platform::TField& field, platform::TBytes record,
                                                 platform::TMutableBytes data) final;
    void SetFieldData(const platform::TField& field, platform::TMutableBytes record,
                      std::optional<platform::TBytes> data) final;
    void ColumnChanged(int fieldNo, TKESFieldAccess access);
    void InternalInitRecord(platform::TMutableBytes record) final;
    void InternalEdit() final;
    void InternalCancel() final;
    bool InternalPost() final;
    void InternalDelete() final;

    std::unique_ptr<platform::TBlobStream> InternalCreateBlobStream(platform::TField& field,
                                                                    platform::TBlobStreamMode mode) final;
    std::int64_t InternalBlobSize(const platform::TField& field) final;
    /// Runs a program's read of a BLOB. While browsing, a record that cannot be had is no error, but gives false.
    bool ReadBLOBOrRefresh(const std::function<void()>& read);
    /// This and the next raise EKESEngineError when the record is gone or its table stays locked.
    std::weak_ptr<TKESStream> CreateCursorBLOBStream(int fieldNo, TKESBLOBOpenMode openMode);
    /// Runs `read`, which reads a BLOB of the active record, when no other user can have replaced that BLOB.
    void ReadBLOBSafely(const std::function<void()>& read);
    /// Closes every stream of the field, and stores what was written.
    void CloseBlob(platform::TField& field);
    void CloseBLOBWriters();
    /// A stream must not outlive its field.
    void CloseBLOBReaders();

    void ActivateFilters(const std::string& text, TFilterOptions options);
    bool IsRecordFilterActive() const { return FFiltered && FOnFilterRecord; }
    void UpdateFilterRecord();
    bool InternalFilterRecord(platform::TMutableBytes record);
    bool FindRecord(bool restart, platform::TGetMode direction);
    /// Leaves the cursor on the record found.
    std::optional<platform::TRecordBuffer> LocateRecord(std::string_view keyFields, const platform::TVariant& keyValues,
                                                        platform::TLocateOptions options);

    std::string FDatabaseName;
    std::string FSessionName;
    bool FInMemory = false;
    std::weak_ptr<TKESDatabaseUse> FDatabaseUse;
    std::shared_ptr<TKESDatabaseUse> FProviderTransaction;
    TKESCursor* LHandle = nullptr;

    TKESAdvFieldDefs FAdvFieldDefs;
    platform::TIndexDefs FIndexDefs;
    TKESAdvIndexDefs FAdvIndexDefs;

    bool FFiltered = false;
    std::string FFilter;
    TFilterOptions FFilterOptions;
    TFilterRecordEvent FOnFilterRecord;

    std::vector<TBLOBWriter> FBLOBWriters;
    /// Why a stream that was destroyed could not store its content. The post raises it.
    std::exception_ptr FBLOBFailure;
    bool FIsRefreshing = false;
};

}  // namespace kes
