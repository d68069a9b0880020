#include "engine/components/maintenance/database_rebuild.hpp"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "engine/components/maintenance/private_connection.hpp"
#include "engine/components/maintenance/record_copy.hpp"
#include "engine/components/maintenance/table_copy.hpp"
#include "engine/foundation/exception.hpp"
#include "engine/foundation/schema/restructure_names.hpp"
#include "engine/storage/disk/file/file_format.hpp"
#include "engine/storage/local/local_cursor.hpp"
#include "engine/storage/local/local_session.hpp"
#include "platform/base/format.hpp"
#include "platform/base/letter_case.hpp"
#include "platform/base/scope.hpp"
#include "platform/system/file.hpp"

namespace kes {
namespace {

using platform::EException;
using platform::FileSystem;
using platform::Format;

/// Raised by the repair-mode open of a table whose records lie on pages that do not read, once it has done the rest.
constexpr int LostRecordPages = 20305;

/// The file behind any links, which is the one to replace.
std::filesystem::path RealFileOf(const TKESDatabase& database) {
    std::error_code missing;
    const auto file = std::filesystem::canonical(database.DatabaseFileName(), missing);
    return missing ? database.DatabaseFileName() : file;
}

/// One run of RebuildDatabase. Unless it succeeds, it takes the file that it has created with it.
class TRebuild {
public:
    TRebuild(TKESDatabase& database, const TKESRebuildOptions& options, const TKESProgressReport& report,
             std::string& log)
        : LDatabase(database),
          LOptions(options),
          LReport(report),
          LLog(log),
          FOld(RealFileOf(database)),
          FNew(options.NewDatabaseFileName.value_or(RealFileOf(database) += ".tmp")) {}

    ~TRebuild() {
        if (!FDiscardNewFile) return;
        platform::Quietly([this] { FNew.Close(); });
        platform::Quietly([this] { FNew.DeleteDatabase(); });
    }

    bool Run() {
        const bool inPlace = !LOptions.NewDatabaseFileName;
        CheckDifferentFiles(FOld.DatabaseFileName(), FNew.DatabaseFileName());
        if (inPlace) {
            FOld.OpenForWritingAs(LDatabase);
        } else {
            FOld.OpenAs(LDatabase);
        }
        CheckMayRebuild();
        if (!CreateNewFile() || !CopyTables()) return false;
        LReport(100);
        FNew.Truncate();
        FNew.FlushBuffers();
        FNew.Close();
        if (inPlace) ReplaceOldFile();
        FDiscardNewFile = false;
        return true;
    }

private:
    /// Only the repair may take a file that is marked for one: a copy by any other rebuild would drop the mark with
    /// nothing put back and no log. A file of an old format is whole, and any rebuild converts it.
    void CheckMayRebuild() {
        if (LOptions.Repairs || !FOld.Handle()->RepairNeeded()) return;
        if (dynamic_cast<TKESLocalSession&>(*FOld.Handle()).FormatVersion() < OldestUsableFormatVersion) return;
        throw EKESException(20302, "Database needs repair. Changes to it were not completely written");
    }

    bool CreateNewFile() {
        const TKESFileSettings& settings = LOptions.Settings;
        FNew.Password = settings.Password;
        FNew.CryptoAlgorithm = settings.CryptoAlgorithm;
        FNew.PageSize = settings.PageSize;
        FNew.PageCountInExtent = settings.PageCountInExtent;
        FNew.MaxConnections = settings.MaxConnections;
        FDiscardNewFile = !FNew.Exists();
        try {
            FNew.CreateDatabase();
            FDiscardNewFile = true;
            FNew.Open();
            return true;
        } catch (const EException& error) {
            LogFailure(30449, Format("Create database error: '%s'", error.what()));
            return false;
        }
    }

    /// The old file is still open, so that nobody writes to it between the copy and this.
    void ReplaceOldFile() {
        // The flush of the folder may fail when the new file is in place already.
        const platform::TScopeExit followTheFile([this] {
            if (FNew.Exists()) return;
            LDatabase.Password = LOptions.Settings.Password;
            LDatabase.CryptoAlgorithm = LOptions.Settings.CryptoAlgorithm;
        });
        FileSystem().Replace(FNew.DatabaseFileName(), FOld.DatabaseFileName());
    }

    /// False when the rebuild cannot go on.
    bool CopyTables() {
        TKESBaseSession& session = *FOld.Handle();
        // A file that needs the repair has reached no other rebuild. In the others this only makes the copy read every
        // value in full, so that none is copied short.
        session.SetSuppressDBHeaderErrors(true);
        const platform::TScopeExit beStrictAgain([&] { session.SetSuppressDBHeaderErrors(false); });
        // The maps may call pages free that are in use, and a mending would then lose them or write over them.
        if (LOptions.IgnoreErrors && !FOld.ReadOnly) {
            Attempt([&] { FOld.RebuildSpaceMaps(); }, LLog, "Cannot rebuild the free-space maps: '%s'");
            Attempt([&] { LLog += FOld.RebuildTableList(); }, LLog, "Cannot rebuild the table list: '%s'");
        }
        const std::vector<std::string> names = session.GetTablesList();
        const std::map<std::string, std::string> targets = TargetNames(session, names);
        const int count = static_cast<int>(names.size());
        for (int i = 0; i < count; ++i) {
            const auto target = targets.find(names[i]);
            if (target == targets.end()) continue;
            try {
                if (!CopyTable(names[i], target->second, i * 100 / count, (i + 1) * 100 / count)) return false;
            } catch (const EException& error) {
                LogFailure(20199, Format("Problem occured while copying table '%s': '%s'", names[i], error.what()));
                if (dynamic_cast<const EKESDestinationError*>(&error)) return false;
            }
        }
        return true;
    }

    /// The name that each table gets in the new file; a table that is left out has none. A restructure that could be
    /// neither finished nor undone leaves the old table aside, beside what there is of the new one, and the repair puts
    /// the old one back under its name. One that finished but could not drop the old table leaves it replaced, and the
    /// repair drops it. Where the name that the old table had is not known for sure, nothing is put back or dropped.
    std::map<std::string, std::string> TargetNames(TKESBaseSession& session, const std::vector<std::string>& names) {
        std::map<std::string, std::string> targets;
        for (const std::string& name : names) targets.emplace(name, name);
        if (!LOptions.IgnoreErrors) return targets;
        for (const std::string& name : names) {
            const std::optional<std::string> original = NameBeforeRestructure(name);
            if (!original) continue;
            const TKESSetAsideNote note = session.SetAside(name);
            switch (note.State) {
                case TKESSetAside::No:
                    LLog += Format(
                        "Table '%s' has the name of an old table that a restructure puts aside, but none put it "
                        "aside; it is kept as it is\r\n",
                        name);
                    break;
                case TKESSetAside::Replaced:
                    targets.erase(name);
                    LLog += Format("Table '%s' was dropped: a restructure had replaced it with '%s'\r\n", name,
                                   note.NewTableName);
                    break;
                case TKESSetAside::Unfinished:
                    if (note.NewTableName.empty() && IsCutShort(name, *original)) break;
                    PutBack(name, note.NewTableName.empty() ? *original : note.NewTableName, !note.NewTableName.empty(),
                            targets);
                    break;
            }
        }
        return targets;
    }

    /// Whether the name that a copy was put aside from may have lost its end in the copy's name, where no new table
    /// tells it whole. Such a copy is kept under its own name, and the log says so.
    bool IsCutShort(const std::string& name, const std::string& originalName) {
        if (!MayHaveBeenCut(originalName)) return false;
        LLog += Format(
            "Table '%s' is kept as it is: a restructure that did not finish put aside a table whose name begins with "
            "'%s', and the rest of that name is not known\r\n",
            name, originalName);
        return true;
    }

    /// The old table takes the place of the new one that its restructure made or, where that made none, the name that
    /// it had when no other table has it. Nothing is put back twice under one name.
    void PutBack(const std::string& name, const std::string& originalName, bool replacesNewTable,
                 std::map<std::string, std::string>& targets) {
        const bool taken = std::ranges::any_of(targets, [&](const auto& target) {
            return platform::SameAsciiText(target.second, originalName) &&
                   !(replacesNewTable && target.first == originalName);
        });
        if (taken) {
            LLog += Format(
                "Table '%s' is kept as it is: a restructure of '%s' that did not finish put it aside, and "
                "another table has that name\r\n",
                name, originalName);
            return;
        }
        targets.erase(originalName);
        targets[name] = originalName;
        LLog += Format("Table '%s' was put back as it was before a restructure that did not finish\r\n", originalName);
    }

    /// False when it was stopped.
    bool CopyTable(const std::string& name, const std::string& newName, int minProgress, int maxProgress) {
        TKESTable table(FOld.DatabaseName(), name);
        table.SetSessionName(FOld.SessionName());
        // A table that cannot be mended may still give its records, so that failure waits until they are copied.
        std::string mendingError;
        if (LOptions.IgnoreErrors && !FOld.ReadOnly) Attempt([&] { Mend(table); }, mendingError, "%s");
        table.Open();

        TKESTable copy(FNew.DatabaseName(), newName);
        copy.SetSessionName(FNew.SessionName());
        try {
            CreateEmptyCopy(table, copy, true, FNew.DatabaseFileName().string());
            copy.Open();
        } catch (const EException& error) {
            throw EKESDestinationError(error.Message());
        }
        const TKESCopyResult result = CopyDataSetRecords(table, copy, LLog,
                                                         {.OwnerName = name,
                                                          .IgnoreErrors = LOptions.IgnoreErrors,
                                                          .PrivateDestination = true,
                                                          .OnProgress = LReport,
                                                          .MinProgress = minProgress,
                                                          .MaxProgress = maxProgress});
        if (result == TKESCopyResult::Stopped) return false;
        if (!mendingError.empty()) throw EException(mendingError);
        return true;
    }

    /// Raises also when the mending had to give records up, of which the copy would know nothing.
    void Mend(TKESTable& table) {
        const auto countRecords = [&] {
            TKESLocalCursor cursor(*FOld.Handle(), table.TableName());
            cursor.OpenTable();
            return cursor.RecordCount();
        };
        std::int64_t expected = 0;
        platform::Quietly([&] { expected = countRecords(); });
        // The pages whose records are lost, which the count cannot tell where the counters do not read.
        std::string lostPages;
        try {
            table.OpenInRepairMode();
        } catch (const EKESException& error) {
            if (error.NativeError() != LostRecordPages) throw;
            lostPages = error.Message();
        }
        if (const std::int64_t found = countRecords(); found < expected) {
            throw EException(Format("Only %d of %d records were found", found, expected) +
                             (lostPages.empty() ? "" : ": " + lostPages));
        }
        if (!lostPages.empty()) throw EException(lostPages);
    }

    /// Raises too, unless errors are ignored.
    void LogFailure(int code, const std::string& text) {
        LLog += text;
        if (!LOptions.IgnoreErrors) throw EKESException(code, text);
    }

    TKESDatabase& LDatabase;
    const TKESRebuildOptions& LOptions;
    const TKESProgressReport& LReport;
    std::string& LLog;
    TKESPrivateConnection FOld;
    TKESPrivateConnection FNew;
    bool FDiscardNewFile = false;
};

}  // namespace

bool RebuildDatabase(TKESDatabase& database, const TKESRebuildOptions& options, const TKESLongOperation& operation,
                     std::string& log) {
    log.clear();
    bool rebuilt = false;
    operation.Run([&](const TKESProgressReport& report) { rebuilt = TRebuild(database, options, report, log).Run(); });
    return rebuilt;
}

void CheckDifferentFiles(const std::filesystem::path& source, const std::filesystem::path& target) {
    if (platform::IsSameFile(source, target)) {
        throw platform::EDatabaseError(Format("Cannot write file '%s' over the file that it is made from", target));
    }
}

}  // namespace kes
