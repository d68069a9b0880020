#pragma once

#include <string>
#include <string_view>

#include "engine/components/adv_defs.hpp"
#include "engine/components/maintenance/table_options.hpp"
#include "engine/foundation/schema/index_defs.hpp"

// Names, values and definitions as the SQL processor reads them back, whatever the format settings are.

namespace kes {

/// The name between apostrophes, unless it is one plain word that is not reserved.
std::string QuoteSqlName(std::string_view name);

/// A value of a column of that type, for an INSERT. Times lose their milliseconds. Raises EConvertError for a float
/// that is not finite.
std::string SqlValueText(const TKESVariant& value, TKESAdvancedFieldType type);

/// The elements of a CREATE TABLE.
std::string SqlColumnText(const TKESAdvFieldDef& column, const TKESExportToSqlOptions& options);
std::string SqlIndexText(const TKESIndexDef& index);

}  // namespace kes
