#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/storage/local/local_cursor.hpp"
#include "engine/storage/local/local_session.hpp"
#include "engine/storage/table/database_data_list.hpp"
#include "platform/system/temporary_folder.hpp"

namespace kes {

enum class TTestStorage : std::uint8_t { PlainFile, SharedEncryptedFile, Memory, Temporary };

inline std::string NameOfStorage(const testing::TestParamInfo<TTestStorage>& info) {
    constexpr const char* names[] = {"PlainFile", "SharedEncryptedFile", "Memory", "Temporary"};
    return names[static_cast<int>(info.param)];
}

inline void PrintTo(TKESRecordError error, std::ostream* out) {
    *out << static_cast<int>(error);
}

/// A new, empty database of one kind. Its sessions and cursors must go before it does.
class TTestDatabase {
public:
    explicit TTestDatabase(TTestStorage storage, int pageSize = 4096) {
        Settings.DatabaseFileName = FFolder / "test.kes";
        Settings.PageSize = pageSize;
        Settings.MaxSessionCount = 4;
        if (storage == TTestStorage::Memory) Settings.DatabaseName = MemoryDatabaseName;
        if (storage == TTestStorage::Temporary) Settings.DatabaseName = TemporaryDatabaseName;
        if (storage == TTestStorage::SharedEncryptedFile) {
            Settings.MultiUser = true;
            Settings.Password.Password = "secret";
        }
        if (IsFile()) TKESLocalSession(Settings).CreateDatabase();
    }
    ~TTestDatabase() { DatabaseDataList().Clear(); }

    bool IsFile() const { return Settings.DatabaseName.empty(); }

    /// Sessions of different names meet only in the file, as those of two processes do.
    std::unique_ptr<TKESLocalSession> Connect(const std::string& sessionName = {}) const {
        TKESSessionSettings settings = Settings;
        settings.SessionName = sessionName;
        auto session = std::make_unique<TKESLocalSession>(settings);
        session->SetConnected(true);
        return session;
    }

    TKESSessionSettings Settings;

private:
    platform::TTemporaryFolder FFolder;
};

inline std::unique_ptr<TKESLocalCursor> OpenCursor(TKESLocalSession& session, const std::string& tableName = "t") {
    auto cursor = std::make_unique<TKESLocalCursor>(session, tableName);
    cursor->OpenTable();
    return cursor;
}

inline TKESVariant Number(std::optional<int> number) {
    TKESVariant value;
    if (number) value.SetAsInteger(*number);
    return value;
}

inline TKESVariant Text(std::string_view text) {
    TKESVariant value;
    value.SetAsString(text);
    return value;
}

inline TKESVariant Blob(platform::TBytes content) {
    TKESVariant value;
    if (!content.empty()) value.SetData(content, bftBlob);
    return value;
}

inline TKESIndexDef IndexOn(std::string name, std::vector<TKESIndexColumn> columns) {
    return {{.Name = std::move(name)}, itBTree, std::move(columns)};
}

inline void AddPrimaryKey(TKESTableDefs& defs, std::vector<TKESIndexColumn> columns) {
    TKESIndexDef& index = defs.IndexDefs.Add(IndexOn("pk", std::move(columns)));
    index.Primary = true;
    ConvertIndexDefToConstraintDef(index, defs.ConstraintDefs);
}

/// Posts a new record with these values in its first fields.
inline TKESRecordError Insert(TKESCursor& cursor, const std::vector<TKESVariant>& values) {
    cursor.InternalInitRecord(cursor.CurrentRecordBuffer(), true);
    for (int fieldNo = 0; fieldNo < std::ssize(values); ++fieldNo) cursor.SetFieldValue(values[fieldNo], fieldNo);
    return cursor.InternalPost(true);
}

inline TKESVariant ValueOf(TKESCursor& cursor, int fieldNo) {
    TKESVariant value;
    cursor.GetFieldValue(value, fieldNo);
    return value;
}

/// One field of all visible records as text, separated by blanks; "-" stands for NULL.
inline std::string ColumnOf(TKESCursor& cursor, int fieldNo = 0) {
    std::string texts;
    for (cursor.InternalFirst(); cursor.GetRecordBuffer(grmNext) == grrOK;) {
        const TKESVariant value = ValueOf(cursor, fieldNo);
        texts += (texts.empty() ? "" : " ") + (value.IsNull() ? "-" : value.AsString());
    }
    return texts;
}

inline void Goto(TKESCursor& cursor, int recNo) {
    cursor.SetRecNo(recNo);
    ASSERT_EQ(cursor.GetRecordBuffer(grmCurrent), grrOK);
}

}  // namespace kes
