#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "engine/foundation/navigation.hpp"
#include "engine/storage/btree/btree_page.hpp"
#include "engine/storage/btree/key_path.hpp"
#include "engine/storage/btree/key_ref.hpp"
#include "engine/storage/pages/page_manager.hpp"

namespace kes {

/// A B+-tree as one session sees it. The object holds no page and no state, and is made on the stack for an operation.
///
/// The root keeps its page number for life: the tree grows by moving the root's entries into two new children and
/// shrinks by moving those of an only child up. Operations that answer false leave their path unspecified, unless they
/// say otherwise. Damaged pages raise an index error; after any error the session's changes must be cancelled.
class TKESBTree {
public:
    TKESBTree(TKESPageManager& pageManager, const TKESBTreeKeyRef& keyRef, TSessionID sessionID, TPageNo rootPageNo)
        : LPageManager(pageManager), LKeyRef(keyRef), FSessionID(sessionID), FRootPageNo(rootPageNo) {}

    /// Makes an empty tree and answers its root. Raises 20020 unless a page has room for three entries.
    static TPageNo Create(TKESPageManager& pageManager, const TKESBTreeKeyRef& keyRef, TSessionID sessionID);

    TSessionID SessionID() const { return FSessionID; }

    /// The first (Left) or last (Right) entry; false when there is none.
    bool GotoEnd(TKESSide side, TKESKeyPath& position) const;
    /// The entry beside `position`. At the end of the tree: false, and the position stays.
    bool GotoNeighbour(TKESSide side, TKESKeyPath& position) const;
    /// The nearest entry beside `position` that lies in another leaf; otherwise as GotoNeighbour.
    bool GotoNeighbourLeaf(TKESSide side, TKESKeyPath& position) const;
    /// The entry with this key and this reference.
    bool FindEntry(const TKESSearchKey& key, TKESKeyPath& position) const;
    /// The first (Left) or last (Right) entry whose key stands to `key` as the condition says.
    bool FindByCondition(TKESSide side, TKESSearchCondition condition, const TKESSearchKey& key,
                         TKESKeyPath& position) const;
    /// The leaf that a position lies in. Raises 20068 when it has no such entry.
    TKESBTreePage GetLeaf(const TKESKeyPath& position) const;

    /// Both answer the leaf when it is the only page that has changed and is not empty now; else InvalidPageNo.
    TPageNo InsertLeafEntry(const TKESSearchKey& key);
    /// As InsertLeafEntry, where `place` is a guess such as the position of a search for the key. The entry goes there
    /// when the leaf has room and shows by its entries that the entry belongs there; else the tree is searched.
    TPageNo InsertLeafEntry(const TKESSearchKey& key, const TKESKeyPath& place);
    TPageNo DeleteLeafEntry(const TKESKeyPath& position);
    /// Fills an empty tree with entries that are in order, far faster than inserting them would.
    void Load(std::span<const std::byte* const> entries);
    void Empty();
    /// Removes every page, the root too.
    void FreeAllPages();

    /// Tests the whole tree for order, links and balance, as far as short keys tell, and answers its pages.
    std::vector<TPageNo> CheckIntegrity() const;

private:
    class TChecker;
    /// Where a search without a reference stops among entries with an equal key.
    enum class TTie : std::int8_t { Before = -1, After = 1 };

    TKESBTreePage GetIndexPage(TPageNo pageNo, int level) const;
    TKESBTreePage AddIndexPage(bool isLeaf);
    std::optional<TKESBTreePage> GetNeighbour(const TKESBTreePage& page, TKESSide side) const;
    std::optional<TKESBTreePage> GetFirstLeafWithEntries(TPageNo pageNo) const;
    void DescendToEnd(TKESSide side, TPageNo pageNo, TKESKeyPath& path) const;

    int CompareKeyWithEntry(const TKESSearchKey& key, const TKESBTreePage& leaf, int entryNo) const;
    int ComparePlaceWithEntry(const TKESSearchKey& key, TTie tie, const TKESBTreePage& leaf, int entryNo) const;
    bool BelongsBeforeChild(const TKESSearchKey& key, TTie tie, const TKESBTreePage& node, int entryNo) const;
    TKESBTreePage Descend(const TKESSearchKey& key, TTie tie, TKESKeyPath& path) const;
    bool BelongsAt(const TKESSearchKey& key, const TKESBTreePage& leaf, const TKESKeyPath::TItem& place) const;

    void InsertEntry(TKESBTreePage& page, const TKESKeyPath& path, int level, platform::TBytes key,
                     platform::TBytes reference);
    void SplitRoot(TKESBTreePage& root, platform::TBytes upperHalf);
    void SplitNonRoot(TKESBTreePage& page, const TKESKeyPath& path, int level, platform::TBytes upperHalf);

    bool TryMerge(TKESBTreePage& page, const TKESKeyPath& path, int level);
    void MoveEntries(TKESBTreePage& page, TKESSide side, TKESBTreePage& neighbour);
    void MoveSeparator(const TKESBTreePage& node, const TKESKeyPath& path, int level, TKESSide side,
                       TPageNo mergedPageNo);
    void SetKeyToFirstUnder(TKESBTreePage& node, int entryNo, TPageNo pageNo);
    void CollapseRoot(TKESBTreePage& root);
    void FreePagesUnder(const TKESBTreePage& page, int level);

    TKESPageManager& LPageManager;
    const TKESBTreeKeyRef& LKeyRef;
    const TSessionID FSessionID;
    const TPageNo FRootPageNo;
};

}  // namespace kes
