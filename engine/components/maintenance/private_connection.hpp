#pragma once

#include <filesystem>

#include "engine/components/database.hpp"

namespace kes {

/// A silent and exclusive component, in the session of a program's component, through which maintenance reaches a file
/// without changing anything about the program's own.
class TKESPrivateConnection : public TKESDatabase {
public:
    TKESPrivateConnection(const TKESDatabase& database, const std::filesystem::path& fileName);

    /// Opens with the password of `database`, whose OnPassword may supply another. A file that others are using is
    /// shared with them.
    void OpenAs(TKESDatabase& database);
    /// The same, but raises 20230 unless this is the only connection and can write.
    void OpenAloneAs(TKESDatabase& database);

    /// Cuts the unused pages off the end of the open file.
    void Truncate();
};

}  // namespace kes
