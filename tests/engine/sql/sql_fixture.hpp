#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/engine/components/database_fixture.hpp"

namespace kes {

/// The records from the first on, with commas between the values and blanks between the records.
inline std::string RowsOf(platform::TDataSet& dataSet) {
    std::vector<std::string> rows;
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) {
        std::vector<std::string> values;
        for (const platform::TField* field : dataSet.Fields())
            values.push_back(field->IsNull() ? "NULL" : field->AsString());
        rows.push_back(platform::Join(values, ","));
    }
    return platform::Join(rows, " ");
}

/// Runs SQL on the database "db".
class TSqlFixture : public TDatabaseFixture {
protected:
    /// Returns the number of rows affected.
    static std::int64_t Execute(const std::string& sql) {
        TKESQuery query("db", sql);
        query.ExecSQL();
        return query.RowsAffected();
    }

    static std::string Rows(const std::string& sql) {
        TKESQuery query("db", sql);
        query.Open();
        return RowsOf(query);
    }
};

}  // namespace kes
