#pragma once

#include <cstdint>
#include <optional>

#include "engine/storage/btree/btree.hpp"

namespace kes {

/// Counts the records in front of the leaves of a tree, for record numbers. The tree stores no such counts, so they are
/// added up along the leaves; the leaf that was asked about last is remembered, and a scan that asks for every row's
/// number never has far to go.
///
/// The tree's owner calls Forget when it changes the tree. `outdatedAt` is any number that differs whenever the tree,
/// as that session sees it, may have changed in another way.
class TKESRunningTotal {
public:
    /// How many records a leaf stands for.
    using TLeafWeight = std::int64_t (*)(const TKESBTreePage& leaf);

    struct TLeaf {
        /// Some entry of the leaf.
        TKESKeyPath Position;
        std::int64_t RecordsBefore = 0;
    };

    explicit TKESRunningTotal(TLeafWeight weight) : FWeight(weight) {}

    /// The records in all leaves before that of `position`.
    std::int64_t RecordsBeforeLeaf(const TKESBTree& tree, std::uint64_t outdatedAt, const TKESKeyPath& position);
    /// The leaf of the record that has `recordsBefore` others in front of it; nothing when there are too few.
    std::optional<TLeaf> FindLeaf(const TKESBTree& tree, std::uint64_t outdatedAt, std::int64_t recordsBefore);

    void Forget() { FLeaf.reset(); }
    /// For a change within that one leaf, which leaves the records in front of it as they were.
    void ForgetUnlessAt(TPageNo leafPageNo);

private:
    bool Start(const TKESBTree& tree, std::uint64_t outdatedAt);
    bool Step(const TKESBTree& tree, TKESSide side);

    TLeafWeight FWeight;
    std::optional<TLeaf> FLeaf;
    TSessionID FSessionID = 0;
    std::uint64_t FOutdatedAt = 0;
};

}  // namespace kes
