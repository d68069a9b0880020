#include <optional>

#include "engine/foundation/exception.hpp"
#include "engine/storage/btree/btree.hpp"

namespace kes {
namespace {

bool HasEntryBeside(const TKESKeyPath::TItem& item, TKESSide side) {
    return side == TKESSide::Left ? item.EntryNo > 0 : item.EntryNo + 1 < item.EntryCount;
}

int StepTo(TKESSide side) {
    return side == TKESSide::Left ? -1 : 1;
}

void CheckNotEmpty(const TKESKeyPath& position, int errorCode) {
    if (position.Count() == 0) throw EKESException(errorCode, "Index error: invalid position");
}

[[noreturn]] void RaiseBrokenLink(TKESSide side) {
    throw EKESException(side == TKESSide::Right ? 20070 : 20071, "Index error: invalid page number");
}

}  // namespace

TKESBTreePage TKESBTree::GetIndexPage(TPageNo pageNo, int level) const {
    auto page = TKESBTreePage::Open(LPageManager.GetPage(FSessionID, pageNo, TKESPageType::Index), LKeyRef);
    if (level >= TKESKeyPath::MaxLevels || page.IsRoot() != (level == 0)) {
        throw EKESException(20032, "Index integrity error. Circular links. PageNo=%d EntryNo=%d", pageNo, 0);
    }
    return page;
}

std::optional<TKESBTreePage> TKESBTree::GetNeighbour(const TKESBTreePage& page, TKESSide side) const {
    const TPageNo pageNo = page.NeighbourPageNo(side);
    if (pageNo == InvalidPageNo) return std::nullopt;
    auto neighbour = GetIndexPage(pageNo, 1);
    if (pageNo == page.PageNo() || neighbour.NeighbourPageNo(Opposite(side)) != page.PageNo() ||
        neighbour.IsLeaf() != page.IsLeaf()) {
        RaiseBrokenLink(side);
    }
    return neighbour;
}

// A stored tree may hold empty leaves, though merging leaves none behind.
std::optional<TKESBTreePage> TKESBTree::GetFirstLeafWithEntries(TPageNo pageNo) const {
    int level = 1;
    std::optional page = GetIndexPage(pageNo, level);
    while (!page->IsLeaf()) page = GetIndexPage(page->ChildPageNo(0), ++level);
    const TPageNo firstLeaf = page->PageNo();
    while (page && page->EntryCount() == 0) {
        if (page->NeighbourPageNo(TKESSide::Right) == firstLeaf) RaiseBrokenLink(TKESSide::Right);
        page = GetNeighbour(*page, TKESSide::Right);
    }
    return page;
}

void TKESBTree::DescendToEnd(TKESSide side, TPageNo pageNo, TKESKeyPath& path) const {
    for (;;) {
        const auto page = GetIndexPage(pageNo, path.Count());
        const int entryNo = side == TKESSide::Left ? 0 : page.EntryCount() - 1;
        path.AddItem({pageNo, entryNo, page.EntryCount()});
        if (page.IsLeaf()) return;
        pageNo = page.ChildPageNo(entryNo);
    }
}

bool TKESBTree::GotoEnd(TKESSide side, TKESKeyPath& position) const {
    position.Clear();
    DescendToEnd(side, FRootPageNo, position);
    return position.Leaf().EntryCount > 0 || GotoNeighbourLeaf(Opposite(side), position);
}

bool TKESBTree::GotoNeighbour(TKESSide side, TKESKeyPath& position) const {
    CheckNotEmpty(position, 20069);
    if (!HasEntryBeside(position.Leaf(), side)) return GotoNeighbourLeaf(side, position);
    position.Leaf().EntryNo += StepTo(side);
    return true;
}

bool TKESBTree::GotoNeighbourLeaf(TKESSide side, TKESKeyPath& position) const {
    TKESKeyPath path = position;
    do {
        const TPageNo leafPageNo = path.Leaf().PageNo;
        do {
            path.DeleteLastItem();
            if (path.Count() == 0) return false;
        } while (!HasEntryBeside(path.Leaf(), side));

        TKESKeyPath::TItem& item = path.Leaf();
        item.EntryNo += StepTo(side);
        const auto node = GetIndexPage(item.PageNo, path.Count() - 1);
        if (node.IsLeaf() || item.EntryNo >= node.EntryCount()) node.RaiseDamaged(item.EntryNo);
        DescendToEnd(Opposite(side), node.ChildPageNo(item.EntryNo), path);

        // Nodes and links must tell the same story, or damage to one of them could send a scan round in circles.
        if (path.Count() != position.Count() ||
            GetIndexPage(path.Leaf().PageNo, 1).NeighbourPageNo(Opposite(side)) != leafPageNo) {
            RaiseBrokenLink(side);
        }
    } while (path.Leaf().EntryCount == 0);
    position = path;
    return true;
}

TKESBTreePage TKESBTree::GetLeaf(const TKESKeyPath& position) const {
    CheckNotEmpty(position, 20068);
    auto leaf = GetIndexPage(position.Leaf().PageNo, position.Count() - 1);
    if (!leaf.IsLeaf() || position.Leaf().EntryNo >= leaf.EntryCount())
        throw EKESException(20068, "Index error: invalid position");
    return leaf;
}

inline int TKESBTree::CompareKeyWithEntry(const TKESSearchKey& key, const TKESBTreePage& leaf, int entryNo) const {
    const TKESKeyOrder order = LKeyRef.CompareShortKeys(key.ShortKey.data(), leaf.GetPKey(entryNo), key.FieldCount);
    if (order != TKESKeyOrder::Undecided) return static_cast<int>(order);
    return LKeyRef.CompareFullKeys(FSessionID, key, leaf.GetPReference(entryNo));
}

inline int TKESBTree::ComparePlaceWithEntry(const TKESSearchKey& key, TTie tie, const TKESBTreePage& leaf,
                                            int entryNo) const {
    if (const int order = CompareKeyWithEntry(key, leaf, entryNo)) return order;
    if (key.Reference.empty()) return static_cast<int>(tie);
    return LKeyRef.CompareReferences(key.Reference.data(), leaf.GetPReference(entryNo));
}

inline bool TKESBTree::BelongsBeforeChild(const TKESSearchKey& key, TTie tie, const TKESBTreePage& node,
                                          int entryNo) const {
    const TKESKeyOrder order = LKeyRef.CompareShortKeys(key.ShortKey.data(), node.GetPKey(entryNo), key.FieldCount);
    if (order == TKESKeyOrder::Lower || order == TKESKeyOrder::Greater) return order == TKESKeyOrder::Lower;
    if (order == TKESKeyOrder::Equal && key.Reference.empty()) return tie == TTie::Before;
    // A separator has neither a reference nor a record behind it, so the child's first entry stands in for it.
    const auto leaf = GetFirstLeafWithEntries(node.ChildPageNo(entryNo));
    return !leaf || ComparePlaceWithEntry(key, tie, *leaf, 0) < 0;
}

/// Finds the place where the key belongs. The path ends at the entry after that place, which may be one past the last.
TKESBTreePage TKESBTree::Descend(const TKESSearchKey& key, TTie tie, TKESKeyPath& path) const {
    path.Clear();
    for (TPageNo pageNo = FRootPageNo;;) {
        auto page = GetIndexPage(pageNo, path.Count());
        const int count = page.EntryCount();
        const TKESEntryRange candidates = LKeyRef.NarrowDown(key, page.SearchableEntries());
        if (page.IsLeaf()) {
            const int entryNo =
                candidates.FirstWhere([&](int i) { return ComparePlaceWithEntry(key, tie, page, i) <= 0; });
            path.AddItem({pageNo, entryNo, count});
            return page;
        }
        const int entryNo = candidates.FirstWhere([&](int i) { return BelongsBeforeChild(key, tie, page, i); }) - 1;
        path.AddItem({pageNo, entryNo, count});
        pageNo = page.ChildPageNo(entryNo);
    }
}

/// Entries are in order from leaf to leaf, so a place between two entries of a leaf is the only one for the key, and so
/// is a place at the end of a leaf that has no neighbour on that side.
bool TKESBTree::BelongsAt(const TKESSearchKey& key, const TKESBTreePage& leaf, const TKESKeyPath::TItem& place) const {
    const int count = leaf.EntryCount();
    const int entryNo = place.EntryNo;
    if (!leaf.IsLeaf() || count != place.EntryCount || entryNo < 0 || entryNo > count || !leaf.HasRoomForEntry())
        return false;
    const bool afterLower = entryNo > 0 ? ComparePlaceWithEntry(key, TTie::After, leaf, entryNo - 1) > 0
                                        : leaf.NeighbourPageNo(TKESSide::Left) == InvalidPageNo;
    return afterLower && (entryNo < count ? ComparePlaceWithEntry(key, TTie::After, leaf, entryNo) < 0
                                          : leaf.NeighbourPageNo(TKESSide::Right) == InvalidPageNo);
}

bool TKESBTree::FindEntry(const TKESSearchKey& key, TKESKeyPath& position) const {
    const auto leaf = Descend(key, TTie::Before, position);
    const int entryNo = position.Leaf().EntryNo;
    return entryNo < leaf.EntryCount() && ComparePlaceWithEntry(key, TTie::Before, leaf, entryNo) == 0;
}

bool TKESBTree::FindByCondition(TKESSide side, TKESSearchCondition condition, const TKESSearchKey& key,
                                TKESKeyPath& position) const {
    // Whether the entries that are wanted end at the key on this side, and on the other one.
    const bool boundBelow = condition == scEqual || condition == scGreater || condition == scGreaterEqual;
    const bool boundAbove = condition == scEqual || condition == scLower || condition == scLowerEqual;
    const bool first = side == TKESSide::Left;
    const bool inclusive = condition != scGreater && condition != scLower;

    // The leaf where the position ends, while the descent holds it.
    std::optional<TKESBTreePage> leaf;
    if (first ? boundBelow : boundAbove) {
        leaf = Descend(key, first == inclusive ? TTie::Before : TTie::After, position);
        const bool atEntry = first && position.Leaf().EntryNo < position.Leaf().EntryCount;
        if (!atEntry) {
            leaf.reset();
            if (!GotoNeighbour(Opposite(side), position)) return false;
        }
    } else if (!GotoEnd(side, position)) {
        return false;
    }
    if (!(first ? boundAbove : boundBelow)) return true;

    if (!leaf) leaf = GetLeaf(position);
    const int order = CompareKeyWithEntry(key, *leaf, position.Leaf().EntryNo);
    return order == 0 ? inclusive : (order > 0) == first;
}

}  // namespace kes
