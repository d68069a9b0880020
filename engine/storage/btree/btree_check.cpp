#include <array>
#include <unordered_set>

#include "engine/foundation/exception.hpp"
#include "engine/storage/btree/btree.hpp"

namespace kes {

/// One walk over a whole tree, from left to right.
class TKESBTree::TChecker {
public:
    explicit TChecker(const TKESBTree& tree) : LTree(tree) { FLastOnLevel.fill({InvalidPageNo, InvalidPageNo}); }

    std::vector<TPageNo> Run() {
        CheckPage(LTree.FRootPageNo, 0, nullptr, nullptr);
        for (const TLink& last : FLastOnLevel) {
            if (last.RightPageNo != InvalidPageNo) RaiseBadLink(20034, last.PageNo);
        }
        return {FPages.begin(), FPages.end()};
    }

private:
    struct TLink {
        TPageNo PageNo;
        TPageNo RightPageNo;
    };

    [[noreturn]] static void RaiseBadLink(int code, TPageNo pageNo) {
        throw EKESException(code, "Index integrity error. Invlaid leaf link. PageNo=%d EntryNo=%d", pageNo, 0);
    }

    [[noreturn]] static void RaiseBadOrder(int code, const TKESBTreePage& page, int entryNo) {
        throw EKESException(code, "Index integrity error. PageNo=%d EntryNo=%d", page.PageNo(), entryNo);
    }

    TKESKeyOrder Compare(const std::byte* key1, const std::byte* key2) const {
        return LTree.LKeyRef.CompareShortKeys(key1, key2, LTree.LKeyRef.PartCount());
    }

    /// `low` and `high` are the separators around the page, or null at the ends of the tree.
    void CheckPage(TPageNo pageNo, int level, const std::byte* low, const std::byte* high) {
        if (!FPages.insert(pageNo).second) {
            throw EKESException(20032, "Index integrity error. Circular links. PageNo=%d EntryNo=%d", pageNo, 0);
        }
        const auto page = LTree.GetIndexPage(pageNo, level);
        CheckLinks(page, level);
        const int count = page.EntryCount();
        for (int entryNo = page.IsLeaf() ? 0 : 1; entryNo < count; ++entryNo) {
            const std::byte* key = page.GetPKey(entryNo);
            if (high && Compare(key, high) == TKESKeyOrder::Greater) RaiseBadOrder(20030, page, entryNo);
            if (low && Compare(key, low) == TKESKeyOrder::Lower) RaiseBadOrder(20031, page, entryNo);
        }
        if (page.IsLeaf()) return CheckLeaf(page, level);

        for (int entryNo = 0; entryNo < count; ++entryNo) {
            const std::byte* childLow = entryNo > 0 ? page.GetPKey(entryNo) : low;
            const std::byte* childHigh = entryNo + 1 < count ? page.GetPKey(entryNo + 1) : high;
            if (childLow && childHigh && Compare(childLow, childHigh) == TKESKeyOrder::Greater)
                RaiseBadOrder(20029, page, entryNo);
            CheckPage(page.ChildPageNo(entryNo), level + 1, childLow, childHigh);
        }
    }

    void CheckLinks(const TKESBTreePage& page, int level) {
        TLink& last = FLastOnLevel[level];
        if (page.NeighbourPageNo(TKESSide::Left) != last.PageNo) RaiseBadLink(20033, page.PageNo());
        if (last.PageNo != InvalidPageNo && last.RightPageNo != page.PageNo()) RaiseBadLink(20034, last.PageNo);
        last = {page.PageNo(), page.NeighbourPageNo(TKESSide::Right)};
    }

    void CheckLeaf(const TKESBTreePage& leaf, int level) {
        if (FLeafLevel.value_or(level) != level) leaf.RaiseDamaged();
        FLeafLevel = level;
        for (int entryNo = 0; entryNo < leaf.EntryCount(); ++entryNo) {
            if (!FLastEntry.empty() && !FollowsLastEntry(leaf, entryNo))
                RaiseBadOrder(entryNo > 0 ? 20028 : 20194, leaf, entryNo);
            FLastEntry.assign(leaf.GetPKey(entryNo), leaf.GetPKey(entryNo + 1));
        }
    }

    bool FollowsLastEntry(const TKESBTreePage& leaf, int entryNo) const {
        const TKESKeyOrder order = Compare(FLastEntry.data(), leaf.GetPKey(entryNo));
        if (order != TKESKeyOrder::Equal) return order != TKESKeyOrder::Greater;
        return LTree.LKeyRef.CompareReferences(&FLastEntry[LTree.LKeyRef.ShortKeySize()], leaf.GetPReference(entryNo)) <
               0;
    }

    const TKESBTree& LTree;
    std::unordered_set<TPageNo> FPages;
    std::array<TLink, TKESKeyPath::MaxLevels> FLastOnLevel;
    std::optional<int> FLeafLevel;
    platform::TByteVector FLastEntry;
};

std::vector<TPageNo> TKESBTree::CheckIntegrity() const {
    return TChecker(*this).Run();
}

}  // namespace kes
