#pragma once

#include <filesystem>

#include "engine/components/database.hpp"
#include "engine/components/session.hpp"

namespace kes {

/// A silent component through which maintenance has a file to itself, without changing anything about the program's own
/// component. It has a session of its own, so no other connection of the process can share its open file.
class TKESPrivateConnection : public TKESDatabase {
public:
    explicit TKESPrivateConnection(const std::filesystem::path& fileName);

    /// Opens with the password of `database`, whose OnPassword may supply another; read-only if that one is, or if the
    /// file cannot be written.
    void OpenAs(TKESDatabase& database);
    /// The same, but raises 20230 unless this is the only connection and can write.
    void OpenForWritingAs(TKESDatabase& database);

    /// Cuts the unused pages off the end of the open file.
    void Truncate();
    /// Makes the free-space maps of the open file anew from its pages, which a repair trusts over the maps.
    void RebuildSpaceMaps();
    /// Mends the table list of the open file from its pages and the tables' files, and answers what it did.
    std::string RebuildTableList();

private:
    TKESSession FSession;
};

}  // namespace kes
