#pragma once

#include <vector>

#include "engine/foundation/navigation.hpp"
#include "engine/foundation/schema/meta_object_defs.hpp"
#include "platform/base/bytes.hpp"

namespace kes {

/// A stretch of an index: the entries whose leading columns compare with a key as Condition says. "Lower" and
/// "greater" follow the index, so they swap on a descending column.
struct TKESScanSearchCondition {
    TObjectID IndexID = InvalidObjectID;
    TKESSearchCondition Condition = scNone;
    /// A record of the table with the key values in their fields.
    platform::TByteVector KeyRecordBuffer;
    /// How many leading columns of the index the key covers.
    int KeyFieldCount = 0;
};

using TKESScanSearchConditionArray = std::vector<TKESScanSearchCondition>;

}  // namespace kes
