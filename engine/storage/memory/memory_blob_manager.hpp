#pragma once

#include <cstdint>
#include <unordered_map>

#include "engine/foundation/memory_manager.hpp"
#include "engine/storage/table/blob_manager.hpp"

namespace kes {

/// The BLOB values of a memory table, a block of memory each. Locations are taken from a counter, so a
/// record buffer that has outlived its value reads as empty.
class TKESMemoryBLOBManager final : public TKESBaseBLOBManager {
public:
    TKESStoredBLOB Read(TSessionID sessionID, TKESPageItemID location) override;
    std::int64_t SizeOf(TSessionID sessionID, TKESPageItemID location) override;
    TKESPageItemID Write(TSessionID sessionID, const TKESStoredBLOB& value) override;
    void Delete(TSessionID /*sessionID*/, TKESPageItemID location) override { FBlocks.erase(location.PageNo); }
    void Empty(TSessionID /*sessionID*/) override { FBlocks.clear(); }

private:
    struct TBlock {
        std::int32_t NumBlocks;
        std::int64_t UncompressedSize;
        TKESBuffer Data;
    };

    std::unordered_map<TPageNo, TBlock> FBlocks;
    TPageNo FLastHandle = 0;
};

}  // namespace kes
