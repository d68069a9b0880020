#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/codecs/streams/temporary_stream.hpp"
#include "engine/storage/table/blob_manager.hpp"

namespace kes {

/// The BLOB values of a temporary table, one behind the other in a temporary stream. The room of a deleted value comes
/// back only when the table is emptied. A location is the value's ordinal, counted from 1.
class TKESTemporaryBLOBManager final : public TKESBaseBLOBManager {
public:
    explicit TKESTemporaryBLOBManager(bool disableTempFiles);

    TKESStoredBLOB Read(TSessionID sessionID, TKESPageItemID location) override;
    std::int64_t SizeOf(TSessionID sessionID, TKESPageItemID location) override;
    TKESPageItemID Write(TSessionID sessionID, const TKESStoredBLOB& value) override;
    void Delete(TSessionID /*sessionID*/, TKESPageItemID /*location*/) override {}
    void Empty(TSessionID sessionID) override;

private:
    struct TEntry {
        std::int32_t NumBlocks;
        std::int64_t UncompressedSize;
        std::int64_t Position;
        std::int64_t CompressedSize;
    };

    bool Holds(TKESPageItemID location) const {
        return location.PageNo >= 1 && location.PageNo <= std::ssize(FEntries);
    }

    const bool FDisableTempFiles;
    std::unique_ptr<TKESTemporaryStream> FBLOBFile;
    std::vector<TEntry> FEntries;
};

}  // namespace kes
