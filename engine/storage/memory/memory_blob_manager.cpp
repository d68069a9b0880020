#include "engine/storage/memory/memory_blob_manager.hpp"

#include <limits>
#include <memory>
#include <utility>

#include "engine/codecs/streams/memory_stream.hpp"

namespace kes {

TKESStoredBLOB TKESMemoryBLOBManager::Read(TSessionID /*sessionID*/, TKESPageItemID location) {
    const auto found = FBlocks.find(location.PageNo);
    if (found == FBlocks.end()) return {};
    const TBlock& block = found->second;
    return {block.NumBlocks, block.UncompressedSize, std::make_unique<TKESMemoryStream>(block.Data)};
}

std::int64_t TKESMemoryBLOBManager::SizeOf(TSessionID /*sessionID*/, TKESPageItemID location) {
    const auto found = FBlocks.find(location.PageNo);
    return found == FBlocks.end() ? 0 : found->second.UncompressedSize;
}

TKESPageItemID TKESMemoryBLOBManager::Write(TSessionID /*sessionID*/, const TKESStoredBLOB& value) {
    TBlock block{value.NumBlocks, value.UncompressedSize, MemoryManager.GetMem(value.Data->Size())};
    value.Data->SetPosition(0);
    ReadBufferFromStream(block.Data, *value.Data, 10117);
    do {
        FLastHandle = FLastHandle % std::numeric_limits<TPageNo>::max() + 1;
    } while (FBlocks.contains(FLastHandle));
    FBlocks.emplace(FLastHandle, std::move(block));
    return {FLastHandle, 0};
}

}  // namespace kes
