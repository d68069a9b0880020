#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/components/data_set.hpp"
#include "engine/components/key_buffers.hpp"
#include "engine/components/maintenance/table_options.hpp"
#include "engine/components/progress_event.hpp"

namespace kes {

/// The values of the leading fields of an index, as in `FindKey({"Pong", 3})`.
using TKESKeyValues = std::initializer_list<platform::TVariant>;

/// A dataset over one table, in the order of one of its indexes or else as the records are stored.
class TKESTable : public TKESDataSet {
public:
    explicit TKESTable(TComponent* owner = nullptr);
    TKESTable(std::string databaseName, std::string tableName);
    ~TKESTable() override;

    const std::string& TableName() const { return FTableName; }
    void SetTableName(std::string name);
    bool Temporary() const { return FTemporary; }
    /// True also makes "TEMP" the DatabaseName.
    void SetTemporary(bool temporary);
    /// Keep every other user out while the table is open.
    bool Exclusive = false;
    /// Counts when the database was opened on demand; otherwise the database's own setting does.
    bool DisableTempFiles = false;

    /// Any failure reads as false.
    bool Exists();
    /// Raises when it cannot tell. Ask this one before replacing a table.
    bool TableExists();
    /// Reads the definitions from the table, opening it for the call if need be.
    void UpdateIndexDefs();
    /// The last value that this connection gave an auto-increment column.
    std::int64_t LastAutoincValue(int fieldIndex);
    std::int64_t LastAutoincValue(std::string_view fieldName);

    /// The index is chosen by its name or by its leading fields, and the other way then reads empty. Choosing another
    /// keeps the active record and drops the range; choosing one that does not exist, or has too few fields to follow
    /// the master, raises and changes nothing.
    std::string IndexName() const { return FFieldsIndex ? std::string() : FIndexName; }
    void SetIndexName(std::string name) {
        Guarded([&] { SelectIndex(std::move(name), false); });
    }
    std::string IndexFieldNames() const { return FFieldsIndex ? FIndexName : std::string(); }
    void SetIndexFieldNames(const std::string& fieldNames) {
        Guarded([&] { SelectIndex(fieldNames, !fieldNames.empty()); });
    }
    int IndexFieldCount() const { return static_cast<int>(LIndexFields.size()); }
    /// Raises EDatabaseError for a bad position, and for a column that no field shows.
    platform::TField& GetIndexKeyField(int index) const;
    bool GetIsIndexField(const platform::TField& field) const;
    /// The bytes that the fields of the index take in a record.
    int KeySize() const;
    /// See TKESCursor.
    TKESFoundIndex FindOrCreateIndex(const TKESOrder& order);
    bool IndexExists(const TKESOrder& order);
    void ApplyDistinct(const TKESOrder& order);
    /// Shows the distinct values that `other`, an open dataset on the same table, shows.
    void ApplyDistinct(const TKESDataSet& other);

    /// Goes to the first record with that key; without one it stays and returns false.
    bool FindKey(TKESKeyValues keyValues);
    /// Goes to the first record at or behind that key, or else to the last.
    void FindNearest(TKESKeyValues keyValues);
    /// The same in steps: after SetKey, which clears the key, or EditKey, the index fields show and take the key.
    void SetKey() { BeginKeyEdit(Keys(10286).Lookup, true); }
    void EditKey() { BeginKeyEdit(Keys(10286).Lookup, false); }
    bool GotoKey();
    void GotoNearest();
    /// Settings of the key or range end that the fields are showing; see TKESKey.
    bool KeyExclusive() { return EditedKey(10282).Exclusive; }
    void SetKeyExclusive(bool exclusive) { EditedKey(10283).Exclusive = exclusive; }
    int KeyFieldCount() { return EditedKey(10284).FieldCount; }
    void SetKeyFieldCount(int count) { EditedKey(10285).FieldCount = count; }
    /// These also end the editing of a key, keeping or dropping what was written.
    void Post() override;
    void Cancel() override;

    /// Shows only the records between two keys, from the first on. An end without values is NULL, not open.
    void SetRange(TKESKeyValues startValues, TKESKeyValues endValues);
    /// The same in steps, as for a key.
    void SetRangeStart() { BeginKeyEdit(Keys(10286).RangeStart, true); }
    void EditRangeStart() { BeginKeyEdit(Keys(10286).RangeStart, false); }
    void SetRangeEnd() { BeginKeyEdit(Keys(10286).RangeEnd, true); }
    void EditRangeEnd() { BeginKeyEdit(Keys(10286).RangeEnd, false); }
    void ApplyRange();
    void CancelRange();

    /// A detail table shows the records whose leading index fields equal the MasterFields of the master's active
    /// record, and gives those values to its new records.
    platform::TDataSource* MasterSource() const { return FMasterLink.DataSource(); }
    void SetMasterSource(platform::TDataSource* source);
    const std::string& MasterFields() const { return FMasterLink.FieldNames(); }
    void SetMasterFields(std::string fieldNames) { FMasterLink.SetFieldNames(std::move(fieldNames)); }
    platform::TDataSource* DataSource() const override { return MasterSource(); }

    // The structure. All but the index operations and DeleteTable need the table closed, and all but EmptyTable refuse
    // to run in a transaction.

    /// Creates the table, in place of any of that name, from AdvFieldDefs and AdvIndexDefs, or where one of those is
    /// empty from FieldDefs or IndexDefs.
    void CreateTable();
    void DeleteTable();
    void EmptyTable();
    void RenameTable(const std::string& newTableName);
    void RenameField(const std::string& fieldName, const std::string& newFieldName);
    void AddIndex(const std::string& name, const std::string& fields, platform::TIndexOptions options = {},
                  const std::string& descFields = {}, const std::string& caseInsFields = {});
    void DeleteIndex(const std::string& name);
    void DeleteAllIndexes();
    /// The structure that RestructureTable gives the table. Reading the definitions sets both to the present one.
    TKESAdvFieldDefs& RestructureFieldDefs() { return FRestructureFieldDefs; }
    TKESAdvIndexDefs& RestructureIndexDefs() { return FRestructureIndexDefs; }
    /// Carries the records over into that structure. Unless all of them arrive the table stays as it was: a structure
    /// that cannot be created, or a stop, gives false with the reason added to `log`, and a record that does not fit
    /// raises. False also when only the dropping of the old table failed.
    bool RestructureTable(std::string& log);
    bool RestructureTable();
    /// Opens the table once in the way that mends its list of record pages.
    void OpenInRepairMode();

    // Moving records. These return false when they have added anything to `log`. An open table is opened anew, which
    // drops a pending edit; its filter and master link decide which records go out.

    /// Makes a new table like this one and copies the records. Without IgnoreErrors it raises 30447 for a copy onto
    /// itself, 30448 or 10515 when the name is taken, 30450 when the table cannot be created, and the first error of a
    /// record.
    bool CopyTable(const std::string& newTableName, std::string& log, const TKESCopyTableOptions& options = {});
    bool CopyTable(const std::string& newTableName, const TKESCopyTableOptions& options = {});
    /// Creates the closed table, in place of any of that name, after the pattern of the open `source`, and fills it.
    /// `indexDefs` counts only for a source that is not the engine's.
    bool ImportTable(platform::TDataSet& source, std::string& log, const platform::TIndexDefs* indexDefs = nullptr);
    bool ImportTable(platform::TDataSet& source);
    /// Gives `destination` this table's columns, has `createTable` create it, fills it and leaves it open. This table
    /// is left as it was, or open when `destination` could not be created or opened.
    bool ExportTable(platform::TDataSet& destination, const std::function<void()>& createTable, std::string& log);
    bool ExportTable(platform::TDataSet& destination, const std::function<void()>& createTable);
    /// Brings the records of `source` into this table, which is created if need be, and leaves both open. Records are
    /// equal when they agree in the index `indexName`, else in the primary one, else in all common fields. A new record
    /// that breaks a constraint or does not convert is skipped; any other error ends the move.
    void BatchMove(TKESDataSet& source, TKESBatchMoveType moveType, const std::string& indexName = {});

    /// Writes the closed table as an SQL script. A stream or a file gets 8-bit text, and a character outside the code
    /// page raises EConvertError; the file is replaced only by a complete script.
    void ExportToSQL(platform::TStream& stream);
    void ExportToSQL(const std::filesystem::path& fileName);
    std::string ExportToSQL();
    TKESExportToSqlOptions ExportToSqlOptions;

    platform::TDataSetNotifyEvent BeforeCopy, AfterCopy, BeforeImport, AfterImport, BeforeExport, AfterExport;
    platform::TDataSetNotifyEvent BeforeRestructure, AfterRestructure, BeforeBatchMove, AfterBatchMove;
    TKESProgressEvent OnCopyProgress, OnImportProgress, OnExportProgress, OnRestructureProgress, OnBatchMoveProgress;

    // For a provider.

    std::string PSGetTableName() const { return FTableName; }
    void PSSetCommandText(std::string commandText);
    /// The indexes that have any of `options`; all of them for no options.
    platform::TIndexDefs PSGetIndexDefs(platform::TIndexOptions options);
    /// The fields of the first unique index, or else all fields.
    std::string PSGetKeyFields();
    /// The chosen index, else the primary one, else the first unique one.
    std::optional<platform::TIndexDef> PSGetDefaultOrder();
    /// Sets the range to the records whose fields have the parameters' values.
    void PSSetParams(const platform::TParams& params);

private:
    void ValidateTableName() const;
    /// How the table is opened in `database`.
    TKESCursorOptions CursorOptions(const TKESDatabase& database) const;
    /// An open cursor on the table, which must be destroyed before `use`.
    std::unique_ptr<TKESCursor> CreateEngineCursor(const TKESDatabaseUse& use, bool repairing = false);
    /// Runs `action` on the table's cursor, or on one that is opened for the call.
    void WithCursor(const std::function<void(TKESCursor&)>& action);
    /// A cursor, not opened, for an operation on the table as a whole. It must be destroyed before `use`.
    std::unique_ptr<TKESCursor> CreateExclusiveCursor(const TKESDatabaseUse& use) const;
    void ChangeIndexes(const std::function<void(TKESCursor&)>& change);
    TKESCursor& CreateHandle() override;
    void DestroyHandle() override;
    void ReadFieldDefs(const TKESCursor& cursor) override;
    void ReadIndexDefs(const TKESCursor& cursor);
    void FieldsBound() override;
    void InternalOpen() override;
    void DoOnNewRecord() override;
    void WriteBlobDefaults();

    std::string ResolveIndexName(const std::string& value, bool isFieldList);
    void SelectIndex(std::string value, bool isFieldList);
    void SwitchToIndex(std::string indexName);
    void GetIndexInfo();
    /// Call it when the open table has got or lost an index. Losing the chosen one means storage order.
    void IndexesChanged();
    bool HasFieldsFor(const platform::TIndexDef& index) const;

    /// Raises `errorCode` when the table is closed.
    TKESKeyBuffers& Keys(int errorCode);
    TKESKey& EditedKey(int errorCode);
    void BeginKeyEdit(TKESKey& key, bool clear);
    void EndKeyEdit(bool commit);
    void CheckWritable(const platform::TField& field) const override;
    void CheckHasIndex() const;
    void AssignKeyValues(TKESKey& key, TKESKeyValues values);
    /// Leaves the record found in the window's spare buffer.
    bool SearchKey(TKESSearchCondition condition);
    /// Makes both range drafts the key of the master's active record; false when there is no master to follow.
    bool LoadRangeFromMaster();
    void ApplyMasterRange();
    void HandleMasterChange();

    std::string FTableName;
    bool FTemporary = false;
    /// The new table of a restructure, which this component fills.
    bool FFillsForRestructure = false;
    /// The old table of a restructure, which this component has put aside.
    bool FPutsAsideForRestructure = false;
    std::string FIndexName;
    bool FFieldsIndex = false;
    platform::TMasterDataLink FMasterLink{*this};
    TKESAdvFieldDefs FRestructureFieldDefs;
    TKESAdvIndexDefs FRestructureIndexDefs;

    // While the table is open.
    std::shared_ptr<TKESDatabaseUse> FOpenUse;
    std::unique_ptr<TKESCursor> FCursor;
    /// The fields of the chosen index; null for a column that no field shows.
    std::vector<platform::TField*> LIndexFields;
    /// Made when first needed.
    std::unique_ptr<TKESKeyBuffers> FKeys;
};

}  // namespace kes
