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

    /// Copies the record to the start of `record`; false when there is no such record.
    virtual bool ReadRecord(TSessionID sessionID, TKESPageItemID recordID, platform::TMutableBytes record) = 0;
    /// One step in storage order, which is the order of the record ids.
    virtual void GetRecordBuffer(TSessionID sessionID, TKESNavigationInfo& navigationInfo) = 0;
};

}  // namespace kes
