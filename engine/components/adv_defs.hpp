#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "engine/foundation/schema/field_defs.hpp"
#include "platform/dataset/definitions.hpp"
#include "platform/dataset/named_list.hpp"

namespace kes {

/// A column with all that the engine can keep about it; platform::TFieldDef has only the first four members.
struct TKESAdvFieldDef {
    std::string Name;
    TKESAdvancedFieldType DataType = aftUnknown;
    int Size = 0;
    bool Required = false;
    TKESCompressionAlgorithm BLOBCompressionAlgorithm = acaNone;
    std::uint8_t BLOBCompressionMode = 0;
    int BLOBBlockSize = DefaultBLOBBlockSize;

    /// Each is NULL when there is none.
    TKESVariant DefaultValue{};
    TKESVariant MinValue{};
    TKESVariant MaxValue{};

    std::int64_t AutoincIncrement = 1;
    std::int64_t AutoincInitialValue = 0;
    std::int64_t AutoincMinValue = 0;
    std::int64_t AutoincMaxValue = std::numeric_limits<std::int64_t>::max();
    bool AutoincCycled = false;

    /// That of the stored column. A restructure knows a renamed column by it.
    TObjectID ObjectID = InvalidObjectID;
};

class TKESAdvFieldDefs : public platform::TNamedList<TKESAdvFieldDef> {
public:
    using TNamedList::TNamedList;

    /// Raises 30349 when there is none of that name.
    void DeleteFieldDef(std::string_view fieldName);
};

/// An index with all that the engine can keep about it. The lists are read by platform::SplitFieldNameList.
struct TKESAdvIndexDef {
    std::string Name;
    std::string Fields;
    platform::TIndexOptions Options;
    std::string DescFields;
    std::string CaseInsFields;
    /// For each field, how much of its value the index pages hold; an entry that is empty or missing means 20.
    std::string MaxIndexedSizes;
    bool Temporary = false;
};

/// How the names of the indexes begin that the SQL processor makes for its own use.
inline constexpr std::string_view TemporaryIndexPrefix = "TEMPORARY_INDEX_";

class TKESAdvIndexDefs : public platform::TNamedList<TKESAdvIndexDef> {
public:
    using TNamedList::TNamedList;

    /// Raises 20190 when there is none of that name.
    void DeleteIndexDef(std::string_view indexName);
    /// A copy without the indexes that are temporary, or are named as those of the SQL processor are.
    TKESAdvIndexDefs WithoutTemporaryIndexes() const;
};

}  // namespace kes
