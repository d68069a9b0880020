#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/components/maintenance/file_settings.hpp"
#include "engine/components/progress_event.hpp"
#include "engine/foundation/password.hpp"
#include "engine/foundation/session.hpp"
#include "platform/dataset/component.hpp"

namespace kes {

class TKESDatabase;
class TKESDatabaseUse;
class TKESLocalSession;
class TKESSession;

/// The password was wrong. Set another and return true to try again.
using TKESPasswordEvent = std::function<bool(TKESDatabase&)>;
/// The file was not closed correctly. Return true to repair it.
using TKESOnNeedRepairEvent = std::function<bool(TKESDatabase&)>;
/// A rebuild begins or has ended.
using TKESRebuildEvent = std::function<void(TKESDatabase&)>;

/// A connection to one database file. Tables and queries find it in its session by its DatabaseName, and open it when
/// they need it. Misuse raises EDatabaseError, a failure of the engine EKESException.
class TKESDatabase : public platform::TComponent {
public:
    /// The database joins `owner` when that is a session, and else the default session.
    explicit TKESDatabase(TComponent* owner = nullptr);
    /// A database of the default session that goes by the name `databaseName`.
    TKESDatabase(std::string databaseName, std::filesystem::path databaseFileName);
    ~TKESDatabase() override;

    const std::string& DatabaseName() const { return FDatabaseName; }
    /// Needs a closed database, and a name that no other of the session has unless both have HandleShared.
    void SetDatabaseName(std::string name);
    const std::filesystem::path& DatabaseFileName() const { return FDatabaseFileName; }
    /// Another file name closes the database.
    void SetDatabaseFileName(std::filesystem::path fileName);
    const std::string& SessionName() const { return FSessionName; }
    /// Needs a closed database. The session need not exist until the database opens.
    void SetSessionName(std::string name);
    /// Raises 20007 once the engine has stopped.
    TKESSession& Session() const;
    /// Whether a session made the component on demand, and will destroy it.
    bool Temporary() const { return FTemporary; }

    bool Connected() const { return LHandle != nullptr; }
    /// Does nothing when connected, and stays closed on failure. A wrong password raises 30445 unless OnPassword or
    /// the user supplies another; a file that was not closed correctly is repaired if OnNeedRepair or the user says so.
    void Open();
    /// Closes the datasets too, and rolls an open transaction back.
    void Close();
    /// Without it, the database closes with its last dataset, even when the program opened it.
    bool KeepConnection() const { return FKeepConnection; }
    void SetKeepConnection(bool keep);
    int RefCount() const { return FRefCount; }
    int DataSetCount() const;
    void CloseDataSets();
    /// The engine session, or null while closed.
    TKESBaseSession* Handle() const { return LHandle; }
    /// Closes, then borrows the connection of another database of the same session until either of them closes.
    void SetHandle(TKESBaseSession* handle);

    /// Whether the file exists.
    bool Exists() const;
    /// These three need a closed component, and leave alone a file that anybody has open. CreateDatabase replaces any
    /// other file of that name; RenameDatabase replaces none. Only CreateDatabase raises when the file system refuses.
    void CreateDatabase();
    void DeleteDatabase();
    void RenameDatabase(const std::filesystem::path& newDatabaseFileName);

    /// Connects for the call if need be. A database that cannot be opened gives an empty list; a list that cannot be
    /// read raises.
    std::vector<std::string> GetTablesList();
    /// Connects if need be, and stays connected.
    bool TableExists(std::string_view tableName);

    bool InTransaction() const { return LHandle && LHandle->InTransaction(); }
    /// These need an open database.
    void StartTransaction();
    void Commit(bool doFlushBuffers = true);
    void Rollback();
    void FlushBuffers();
    /// The connections to the file from all processes.
    int GetDBFileConnectionsCount();

    // Rebuilds copy every table into a new file, and need a closed component. One that fails or is stopped leaves no
    // new file, and the old one in its place. Those without a file name replace the database, and raise 20230 unless
    // they can have it for themselves and write to it. Unless errors are ignored, they raise 30449 when the new file
    // cannot be created and 20199 when a table cannot be copied. Only a repair takes a file that needs one: the others
    // raise 20302 and leave it as it is.

    /// A stop raises 30456.
    void CompactDatabase();
    void CompactDatabase(const std::filesystem::path& newDatabaseFileName);
    /// Takes whatever can still be read, and returns the log of what was lost. Where nothing was replaced, as on a full
    /// disk or after a stop, it raises 30456 with the log, and the file still needs the repair.
    std::string RepairDatabase();
    /// False when there is no new file.
    bool RepairDatabase(const std::filesystem::path& newDatabaseFileName, std::string& log);
    /// Returns the log, which is empty on success. The empty password ends the encryption.
    std::string ChangePassword(const std::string& newPassword) { return ChangePassword(newPassword, CryptoAlgorithm); }
    std::string ChangePassword(const std::string& newPassword, TKESCryptoAlgorithm newCryptoAlgorithm);
    /// False when nothing was replaced. Raises 20274 unless there is to be at least one connection.
    bool ChangeDatabaseSettings(std::string& log, const TKESFileSettings& newSettings, bool ignoreErrors = false);

    /// Cuts the unused pages off the end of the file. Raises 20230 as a rebuild does.
    void TruncateDatabase();
    /// Writes a program and behind it the database into one file, which can be run and also opened as a database.
    void MakeExecutableDatabase(const std::filesystem::path& exeStubFileName,
                                const std::filesystem::path& exeDbFileName);

    // Read when the database is created or opened. Opening sets ReadOnly and the last four to those of the file.

    /// Empty for a file that is not encrypted.
    std::string Password;
    bool Exclusive = false;
    /// Whether other sessions and processes may use the file at the same time.
    bool MultiUser = false;
    /// Whether to borrow the connection of an open database of the same name that has HandleShared too.
    bool HandleShared = false;
    bool ReadOnly = false;
    TKESCryptoAlgorithm CryptoAlgorithm = craRijndael_128;
    int PageSize = TKESSessionSettings().PageSize;
    int PageCountInExtent = TKESSessionSettings().PageCountInExtent;
    int MaxConnections = TKESSessionSettings().MaxSessionCount;

    /// Never ask the user and show no progress. OnNeedRepair is not asked either.
    bool SilentMode = false;
    /// Keep in memory what would spill into temporary files.
    bool DisableTempFiles = false;

    TKESPasswordEvent OnPassword;
    TKESOnNeedRepairEvent OnNeedRepair;
    TKESRebuildEvent BeforeRepair, AfterRepair, BeforeCompact, AfterCompact;
    TKESRebuildEvent BeforeChangePassword, AfterChangePassword;
    TKESRebuildEvent BeforeChangeDatabaseSettings, AfterChangeDatabaseSettings;
    TKESProgressEvent OnRepairProgress, OnCompactProgress, OnChangePasswordProgress, OnChangeDatabaseSettingsProgress;

private:
    friend class TKESDatabaseUse;
    friend class TKESDataSet;
    friend class TKESSession;

    /// Checks that the component has a name, joins the session that it names, and starts that.
    void CheckNames();
    /// CheckNames, for an operation that needs the database closed.
    void CheckReadyForFileOperation();
    void CheckNotConnected() const;
    /// Deals with a wrong password or a needed repair before an operation on the closed file, and reads its settings.
    void OpenAndClose();
    TKESBaseSession& ConnectedHandle() const;
    void ValidateName(const std::string& name);
    void JoinSession(TKESSession& session);
    /// The session is going away; `heir` is null when the engine stops.
    void LeaveSessionFor(TKESSession* heir);

    TKESSessionSettings SessionSettings() const;
    void CreateEngineSession();
    void ConnectAndRepair();
    void FreeEngineSession();
    bool RequestPassword();
    bool RequestRepair();
    void AddReference();
    void CloseQueries();
    void CloseBorrowers();

    TKESSession* LSession = nullptr;
    std::string FSessionName;
    std::string FDatabaseName;
    std::filesystem::path FDatabaseFileName;
    bool FKeepConnection = true;
    bool FTemporary = false;

    /// The connection in use: the component's own, or a borrowed one.
    TKESBaseSession* LHandle = nullptr;
    std::unique_ptr<TKESLocalSession> FOwnHandle;
    std::vector<TKESDatabaseUse*> LUses;
    int FRefCount = 0;
    bool FClosing = false;
    /// Set during a repair, whose own opens must not offer another.
    bool FNoRequestAutoRepair = false;
};

}  // namespace kes
