#pragma once

#include <string>

namespace kes {

class TKESBaseSession;
class TKESDatabase;
class TKESDataSet;
class TKESSession;

/// One reference to an open database, which keeps it from closing by itself. The program may still close or destroy
/// the database; the use is then void, and its dataset has been disconnected.
class TKESDatabaseUse {
public:
    /// Opens the database of that name, as TKESSession::OpenDatabase does, for `dataSet` if there is one.
    TKESDatabaseUse(TKESSession& session, const std::string& databaseName, TKESDataSet* dataSet = nullptr);
    explicit TKESDatabaseUse(TKESDatabase& database);
    TKESDatabaseUse(const TKESDatabaseUse&) = delete;
    TKESDatabaseUse& operator=(const TKESDatabaseUse&) = delete;
    ~TKESDatabaseUse();

    bool IsVoid() const { return LDatabase == nullptr; }
    /// Both raise EDatabaseError when the use is void.
    TKESDatabase& Database() const;
    TKESBaseSession& EngineSession() const;

private:
    friend class TKESDatabase;

    TKESDatabase* LDatabase;
    TKESDataSet* LDataSet = nullptr;
};

}  // namespace kes
