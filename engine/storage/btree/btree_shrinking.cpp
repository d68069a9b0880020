#include "engine/storage/btree/btree.hpp"

namespace kes {

TPageNo TKESBTree::DeleteLeafEntry(const TKESKeyPath& position) {
    auto leaf = GetLeaf(position);
    leaf.DeleteEntryAt(position.Leaf().EntryNo);
    const bool merged = TryMerge(leaf, position, position.Count() - 1);
    return merged || leaf.EntryCount() == 0 ? InvalidPageNo : leaf.PageNo();
}

/// A page that is less than half full goes into a neighbour that has room for it, by preference the left one.
bool TKESBTree::TryMerge(TKESBTreePage& page, const TKESKeyPath& path, int level) {
    if (level == 0) CollapseRoot(page);
    if (level == 0 || !page.IsUnderflowed()) return false;

    for (const TKESSide side : {TKESSide::Left, TKESSide::Right}) {
        auto neighbour = GetNeighbour(page, side);
        if (!neighbour || !page.CanMergeWith(*neighbour)) continue;
        MoveEntries(page, side, *neighbour);

        auto parent = GetIndexPage(path[level - 1].PageNo, level - 1);
        MoveSeparator(parent, path, level - 1, side, neighbour->PageNo());
        parent.DeleteEntryAt(path[level - 1].EntryNo);
        TryMerge(parent, path, level - 1);
        LPageManager.RemovePage(FSessionID, page.PageNo());
        return true;
    }
    return false;
}

/// Gives the page's entries to its neighbour on that side, and takes the page out of the chain.
void TKESBTree::MoveEntries(TKESBTreePage& page, TKESSide side, TKESBTreePage& neighbour) {
    const TKESSide otherSide = Opposite(side);
    if (auto other = GetNeighbour(page, otherSide)) other->SetNeighbourPageNo(side, neighbour.PageNo());
    neighbour.SetNeighbourPageNo(otherSide, page.NeighbourPageNo(otherSide));
    if (page.EntryCount() == 0) return;

    // Entry 0 of the right one of two nodes comes to lie in the middle, where its key counts.
    TKESBTreePage& right = side == TKESSide::Left ? page : neighbour;
    if (!right.IsLeaf()) SetKeyToFirstUnder(right, 0, right.PageNo());
    neighbour.InsertEntriesAt(side == TKESSide::Left ? neighbour.EntryCount() : 0, page.Entries());
}

/// The child of `node` on the path has gone into its neighbour on that side. Moves the separator that stood between
/// the two, in the nearest ancestor that they share, to the child's other end.
void TKESBTree::MoveSeparator(const TKESBTreePage& node, const TKESKeyPath& path, int level, TKESSide side,
                              TPageNo mergedPageNo) {
    const int childNo = path[level].EntryNo;
    const bool onlyChild = node.EntryCount() == 1;
    if (side == TKESSide::Left) {
        // Otherwise the separator is about to be deleted: as the child's entry, or with a node that is left empty.
        if (childNo > 0 || onlyChild) return;
        while (level >= 0 && path[level].EntryNo == 0) --level;
        if (level >= 0) GetIndexPage(path[level].PageNo, level).UpdateKey(path[level].EntryNo, node.GetPKey(1));
        return;
    }

    while (level >= 0 && path[level].EntryNo == path[level].EntryCount - 1) --level;
    if (level < 0) return;
    auto ancestor = GetIndexPage(path[level].PageNo, level);
    if (onlyChild) {
        SetKeyToFirstUnder(ancestor, path[level].EntryNo + 1, mergedPageNo);
    } else {
        ancestor.UpdateKey(path[level].EntryNo + 1, node.GetPKey(childNo));
    }
}

void TKESBTree::SetKeyToFirstUnder(TKESBTreePage& node, int entryNo, TPageNo pageNo) {
    if (const auto leaf = GetFirstLeafWithEntries(pageNo)) node.UpdateKey(entryNo, leaf->GetPKey(0));
}

void TKESBTree::CollapseRoot(TKESBTreePage& root) {
    for (int level = 1; !root.IsLeaf() && root.EntryCount() == 1; ++level) {
        const auto child = GetIndexPage(root.ChildPageNo(0), level);
        root.Reset(child.IsLeaf());
        root.InsertEntriesAt(0, child.Entries());
        LPageManager.RemovePage(FSessionID, child.PageNo());
    }
}

void TKESBTree::Empty() {
    auto root = GetIndexPage(FRootPageNo, 0);
    FreePagesUnder(root, 0);
    root.Reset(true);
}

void TKESBTree::FreeAllPages() {
    FreePagesUnder(GetIndexPage(FRootPageNo, 0), 0);
    LPageManager.RemovePage(FSessionID, FRootPageNo);
}

void TKESBTree::FreePagesUnder(const TKESBTreePage& page, int level) {
    if (page.IsLeaf()) return;
    for (int entryNo = 0; entryNo < page.EntryCount(); ++entryNo) {
        const auto child = GetIndexPage(page.ChildPageNo(entryNo), level + 1);
        // A damaged entry must not cost another tree its pages, nor free one of ours twice.
        if (entryNo > 0 && child.NeighbourPageNo(TKESSide::Left) != page.ChildPageNo(entryNo - 1))
            page.RaiseDamaged(entryNo);
        FreePagesUnder(child, level + 1);
        LPageManager.RemovePage(FSessionID, child.PageNo());
    }
}

}  // namespace kes
