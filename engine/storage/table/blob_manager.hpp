#pragma once

#include <cstdint>
#include <memory>

#include "engine/foundation/page_item_id.hpp"
#include "engine/foundation/session_id.hpp"
#include "engine/foundation/stream.hpp"

namespace kes {

/// A BLOB value as it is stored. How it is packed is told by its column.
struct TKESStoredBLOB {
    std::int32_t NumBlocks = 0;
    std::int64_t UncompressedSize = 0;
    /// The whole stream is the chain of compressed blocks, or the plain bytes of an uncompressed column. Its position
    /// means nothing. May be null for the empty value.
    std::unique_ptr<TKESStream> Data;
};

/// The first 6 bytes of a BLOB field say where its value is stored. Pages 0 and -1 stand for nowhere.
inline bool IsBLOBLocation(TKESPageItemID location) {
    return location.PageNo != 0 && location.PageNo != InvalidPageNo;
}

/// The store of a table's BLOB values. A value is never changed in place, and belongs to the one stored record that
/// holds its location. What a location means is the store's own affair, as long as IsBLOBLocation holds for it.
class TKESBaseBLOBManager {
public:
    virtual ~TKESBaseBLOBManager() = default;

    /// A copy that the caller may keep and change. A location whose value is gone gives the empty value or raises.
    virtual TKESStoredBLOB Read(TSessionID sessionID, TKESPageItemID location) = 0;
    /// The UncompressedSize that Read would give, without reading the data.
    virtual std::int64_t SizeOf(TSessionID sessionID, TKESPageItemID location) = 0;
    /// Stores a copy of a value that is not empty.
    virtual TKESPageItemID Write(TSessionID sessionID, const TKESStoredBLOB& value) = 0;
    virtual void Delete(TSessionID sessionID, TKESPageItemID location) = 0;
    /// Deletes every value. Called while the records are still there.
    virtual void Empty(TSessionID sessionID) = 0;
};

}  // namespace kes
