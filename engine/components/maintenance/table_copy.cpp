#include "engine/components/maintenance/table_copy.hpp"

#include <optional>

#include "engine/components/database.hpp"
#include "engine/components/maintenance/record_copy.hpp"
#include "engine/components/maintenance/table_scopes.hpp"
#include "engine/foundation/exception.hpp"
#include "engine/foundation/unique_name.hpp"
#include "platform/base/format.hpp"
#include "platform/base/letter_case.hpp"
#include "platform/base/scope.hpp"
#include "platform/system/file.hpp"

namespace kes {
namespace {

/// A refusal that goes into the log, without its code, when errors are ignored.
class ERefusedCopy : public EKESException {
public:
    ERefusedCopy(int code, const std::string& text) : EKESException(code, text), Text(text) {}

    std::string Text;
};

/// The table that a copy goes to, together with its database when that has to be opened for the purpose.
class TCopyDestination {
public:
    TCopyDestination(TKESTable& source, const std::string& tableName, const TKESCopyTableOptions& options)
        : LSource(source), LOptions(options), FTable(source.Owner()) {
        const std::filesystem::path& fileName = options.DestDatabaseFileName;
        const std::filesystem::path& ownFileName = source.Database()->DatabaseFileName();
        FDatabaseText = (fileName.empty() ? ownFileName : fileName).string();
        if (fileName.empty()) {
            PlaceBeside(source, FTable, tableName);
        } else if (IsInMemory()) {
            FTable.SetInMemory(true);
        } else if (platform::IsSameFile(fileName, ownFileName)) {
            if (platform::SameText(tableName, source.TableName()))
                Refuse(30447, "Cannot copy table '%s.%s' into it self");
            PlaceBeside(source, FTable, tableName);
        } else {
            OpenDatabase();
        }
        FTable.SetTableName(tableName);
    }

    TKESTable& Table() { return FTable; }

    void CreateTable() {
        if (FTable.TableExists()) {
            if (!LOptions.OverwriteExistingTable) Refuse(IsInMemory() ? 10515 : 30448, "Table '%s.%s' already exists");
            FTable.DeleteTable();
        }
        CreateEmptyCopy(LSource, FTable, LOptions.CopyIndexes, FDatabaseText);
    }

private:
    bool IsInMemory() const { return LOptions.DestDatabaseFileName == MemoryDatabaseName; }

    void OpenDatabase() {
        FDatabase.emplace(MakeUniqueName("TempDb"), LOptions.DestDatabaseFileName);
        FDatabase->Password = LOptions.DestDatabasePassword;
        FDatabase->SilentMode = true;
        FDatabase->Open();
        FTable.SetSessionName(FDatabase->SessionName());
        FTable.SetDatabaseName(FDatabase->DatabaseName());
    }

    [[noreturn]] void Refuse(int code, std::string_view format) const {
        throw ERefusedCopy(code, platform::Format(format, FDatabaseText, LSource.TableName()));
    }

    TKESTable& LSource;
    const TKESCopyTableOptions& LOptions;
    /// How messages name the database.
    std::string FDatabaseText;
    std::optional<TKESDatabase> FDatabase;
    TKESTable FTable;
};

/// Runs a step that precedes the records, and returns whether the copy can go on.
bool Prepare(const std::function<void()>& step, std::string& log, const TKESCopyTableOptions& options) {
    try {
        step();
        return true;
    } catch (const platform::EException& error) {
        if (!options.IgnoreErrors) throw;
        const auto* refusal = dynamic_cast<const ERefusedCopy*>(&error);
        log += refusal ? refusal->Text : error.Message();
        return false;
    }
}

/// Runs the steps that come before Before, and returns whether the operation can go on. After ends it all the same.
bool BeforeBeginning(const TKESLongOperation& operation, const std::function<bool()>& steps) {
    const auto finish = [&] {
        if (operation.After) operation.After();
    };
    const platform::TScopeFail finishAnyway(finish);
    const bool goesOn = steps();
    if (!goesOn) finish();
    return goesOn;
}

void CheckEveryColumnHasField(const TKESTable& table) {
    for (const platform::TFieldDef& column : table.FieldDefs()) {
        if (table.FindField(column.Name)) continue;
        throw EKESException(20297, "Cannot copy table \"%s\". Field object for field \"%s\" is not created.",
                            table.TableName(), column.Name);
    }
}

}  // namespace

void PlaceBeside(const TKESTable& table, TKESTable& newTable, const std::string& tableName) {
    newTable.SetSessionName(table.SessionName());
    newTable.SetDatabaseName(table.DatabaseName());
    newTable.SetTemporary(table.Temporary());
    newTable.DisableTempFiles = table.DisableTempFiles;
    newTable.SetTableName(tableName);
}

void CreateEmptyCopy(TKESTable& table, TKESTable& copy, bool withIndexes, const std::string& destName) {
    copy.AdvFieldDefs() = table.AdvFieldDefs();
    if (withIndexes) copy.AdvIndexDefs() = table.AdvIndexDefs().WithoutTemporaryIndexes();
    try {
        copy.CreateTable();
    } catch (const platform::EException& error) {
        throw ERefusedCopy(
            30450, platform::Format("Create table '%s.%s' error: '%s'", destName, table.TableName(), error.what()));
    }
}

bool Attempt(const std::function<void()>& action, std::string& log, std::string_view entryFormat) {
    try {
        action();
        return true;
    } catch (const platform::EException& error) {
        log += platform::Format(entryFormat, error.what());
        return false;
    }
}

bool TKESTable::CopyTable(const std::string& newTableName, std::string& log, const TKESCopyTableOptions& options) {
    return Guarded([&] {
        const TKESReopenedTable reopened(*this);
        const TKESLongOperation operation{SentBy(*this, BeforeCopy), SentBy(*this, OnCopyProgress),
                                          SentBy(*this, AfterCopy), "Copy Table...", IsSilent(*this)};
        std::optional<TCopyDestination> dest;
        const bool goesOn = BeforeBeginning(operation, [&] {
            if (!Prepare([&] { dest.emplace(*this, newTableName, options); }, log, options)) return false;
            CheckEveryColumnHasField(*this);
            return true;
        });
        if (!goesOn) return false;

        bool complete = false;
        operation.Run([&](const TKESProgressReport& report) {
            if (!Prepare([&] { dest->CreateTable(); }, log, options)) return;
            dest->Table().Open();
            complete = CopyDataSetRecords(*this, dest->Table(), log,
                                          {.OwnerName = FTableName,
                                           .IgnoreErrors = options.IgnoreErrors,
                                           .OnProgress = report,
                                           .MinProgress = options.MinProgress,
                                           .MaxProgress = options.MaxProgress}) == TKESCopyResult::Complete;
            dest->Table().Close();
            dest.reset();
        });
        return complete;
    });
}

bool TKESTable::CopyTable(const std::string& newTableName, const TKESCopyTableOptions& options) {
    std::string log;
    return CopyTable(newTableName, log, options);
}

}  // namespace kes
