#pragma once

#include "engine/foundation/navigation.hpp"
#include "engine/foundation/page_item_id.hpp"
#include "engine/foundation/session_id.hpp"
#include "platform/base/bytes.hpp"

namespace kes {

/// The records of a table, as far as its indexes need them.
class TKESRecordSource {
public:
    virtual ~TKESRecordSource() = default;

    /// False, with `record` untouched, when there is no such record; any id may be asked for.
    virtual bool ReadRecord(TSessionID sessionID, TKESPageItemID recordID, platform::TMutableBytes record) = 0;
    /// One step in storage order, which is that of the ids. Any result but grrOK leaves the rest of `info`, and its
    /// buffer, as they were.
    virtual void GetRecordBuffer(TSessionID sessionID, TKESNavigationInfo& info) = 0;
};

}  // namespace kes
