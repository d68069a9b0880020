#pragma once

#include <string>
#include <vector>

#include "platform/base/bytes.hpp"

namespace kes::bench {

struct TRow {
    int ID;
    int Group;
    std::string Name;
};

/// What both sides store and look for; the same on every run. Below 100,000 rows the single inserts and the BLOBs get
/// fewer in proportion.
struct TSampleData {
    static constexpr int GroupCount = 1000;
    static constexpr std::size_t BlobSize = 1 << 20;

    explicit TSampleData(int rowCount);

    static std::string LabelOf(int group) { return "group " + std::to_string(group); }
    platform::TBytes Blob(int id) const { return platform::TBytes(Noise).subspan(id, BlobSize); }
    /// Raises unless `content` is that BLOB.
    void CheckBlob(int id, platform::TBytes content) const;

    /// In shuffled order.
    std::vector<TRow> Rows;
    std::vector<TRow> ExtraRows;
    /// Those of Rows, shuffled again.
    std::vector<int> IDsToFind;
    int BlobCount;
    platform::TByteVector Noise;
};

}  // namespace kes::bench
