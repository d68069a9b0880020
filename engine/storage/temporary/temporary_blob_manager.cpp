#include "engine/storage/temporary/temporary_blob_manager.hpp"

#include <utility>

namespace kes {

TKESTemporaryBLOBManager::TKESTemporaryBLOBManager(bool disableTempFiles)
    : FDisableTempFiles(disableTempFiles), FBLOBFile(std::make_unique<TKESTemporaryStream>(disableTempFiles)) {}

TKESStoredBLOB TKESTemporaryBLOBManager::Read(TSessionID /*sessionID*/, TKESPageItemID location) {
    if (!Holds(location)) return {};
    const TEntry& entry = FEntries[location.PageNo - 1];
    auto data = std::make_unique<TKESTemporaryStream>(FDisableTempFiles);
    data->LoadFromStreamWithPosition(*FBLOBFile, entry.Position, entry.CompressedSize);
    return {entry.NumBlocks, entry.UncompressedSize, std::move(data)};
}

std::int64_t TKESTemporaryBLOBManager::SizeOf(TSessionID /*sessionID*/, TKESPageItemID location) {
    return Holds(location) ? FEntries[location.PageNo - 1].UncompressedSize : 0;
}

TKESPageItemID TKESTemporaryBLOBManager::Write(TSessionID /*sessionID*/, const TKESStoredBLOB& value) {
    const std::int64_t position = FBLOBFile->Seek(0, platform::soEnd);
    value.Data->SaveToStream(*FBLOBFile);
    FEntries.push_back({value.NumBlocks, value.UncompressedSize, position, value.Data->Size()});
    return {static_cast<TPageNo>(FEntries.size()), 0};
}

void TKESTemporaryBLOBManager::Empty(TSessionID /*sessionID*/) {
    FBLOBFile = std::make_unique<TKESTemporaryStream>(FDisableTempFiles);
    FEntries.clear();
}

}  // namespace kes
