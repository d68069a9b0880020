#pragma once

#include <string>

#include "engine/sql/operators/operator.hpp"
#include "engine/storage/local/local_cursor.hpp"
#include "engine/storage/local/local_session.hpp"

namespace kes {

/// The rows of a query in a table of the temporary database, which is deleted with this object.
class TKESResultTable {
public:
    /// Creates the table with these columns, and marks them as used.
    TKESResultTable(const TKESNamedFields& columns, bool disableTempFiles);
    TKESResultTable(const TKESResultTable&) = delete;
    TKESResultTable& operator=(const TKESResultTable&) = delete;
    ~TKESResultTable();

    /// Executes `root`, which delivers the columns, and appends its rows. The operator is not needed afterwards.
    void Materialize(TKESAO& root);

    TKESCursor& Cursor() { return FCursor; }

private:
    TKESFieldLinks LFields;
    TKESLocalSession FSession;
    TKESLocalCursor FCursor;
};

}  // namespace kes
