#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/components/user_interface.hpp"
#include "tests/engine/components/database_fixture.hpp"

namespace kes {

/// A user who watches the wait dialogs, and may press Abort.
class TWatchingUser final : public TKESUserInterface {
public:
    std::unique_ptr<TKESProgress> BeginProgress(const std::string& text, bool showAtOnce) override;

    /// The text of each dialog, every percentage, and "closed", each followed by a blank.
    std::string Seen;
    bool Aborts = false;

private:
    TKESScopedUserInterface FInUse{*this};
};

/// The definitions of a table and the exact bytes of its records, a line each.
std::string Snapshot(const std::string& databaseName, const std::string& tableName);

class TMaintenanceFixture : public TDatabaseFixture {
protected:
    /// Creates "everything", with a column of every type, defaults, bounds, all kinds of index, and awkward values.
    void CreateEverything();
    /// Creates a table of one integer column N that holds 1 to `count`.
    static void CreateNumbers(const std::string& tableName, int count);
    /// Sorted, and separated by blanks.
    std::string TableNames();
    std::string FileNames() const;

    TKESTable Everything{"db", "everything"};
};

}  // namespace kes
