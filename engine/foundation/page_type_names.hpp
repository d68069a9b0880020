#pragma once

#include <array>
#include <string_view>

namespace kes {

/// What messages call the page types of the database file, by type number.
inline constexpr std::array<std::string_view, 13> PageTypeNames = {
    "Unknown Page",           "Empty Page",     "EAM Page",        "PFS Page",           "FileSystemDirectory Page",
    "ActiveSessionList Page", "TableList Page", "TableLocks Page", "TableMetaData Page", "TableMostUpdated Page",
    "TableRecord Page",       "TableBlob Page", "TableIndex Page"};

}  // namespace kes
