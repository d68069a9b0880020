#include "engine/storage/btree/page_index.hpp"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>
#include <utility>

#include "engine/foundation/exception.hpp"

namespace kes {

using platform::Load;

namespace {

using TUsage = std::uint16_t;

/// The keys of the page indexes: bare page numbers, which are never cut.
class TKESPageKeyRef final : public TKESBTreeKeyRef {
public:
    TKESPageKeyRef() : TKESBTreeKeyRef(sizeof(TPageNo), sizeof(TUsage)) {}

    int PartCount() const override { return 1; }
    TKESKeyOrder CompareShortKeys(const std::byte* key1, const std::byte* key2, int /*fieldCount*/) const override {
        return KeyOrderOf(Load<TPageNo>(key1), Load<TPageNo>(key2));
    }
    TKESEntryRange NarrowDown(const TKESSearchKey& key, const TKESEntryRange& entries) const override {
        return NarrowDownByNumber(key, entries, [](const std::byte* shortKey) { return Load<TPageNo>(shortKey); });
    }
    int CompareReferences(const std::byte* reference1, const std::byte* reference2) const override {
        return std::memcmp(reference1, reference2, sizeof(TUsage));
    }
};

const TKESPageKeyRef PageKeyRef;

template <class T>
std::array<std::byte, sizeof(T)> Stored(std::type_identity_t<T> value) {
    std::array<std::byte, sizeof(T)> bytes{};
    platform::Store<T>(bytes.data(), value);
    return bytes;
}

TPageNo PageNoAt(const TKESBTreePage& leaf, int entryNo) {
    return Load<TPageNo>(leaf.GetPKey(entryNo));
}

TPageNo PageNoAt(const TKESBTree& tree, const TKESKeyPath& position) {
    return PageNoAt(tree.GetLeaf(position), position.Leaf().EntryNo);
}

int UsageAt(const TKESBTreePage& leaf, int entryNo) {
    return Load<TUsage>(leaf.GetPReference(entryNo));
}

std::int64_t UsageBefore(const TKESBTreePage& leaf, int entryNo) {
    std::int64_t total = 0;
    for (int i = 0; i < entryNo; ++i) total += UsageAt(leaf, i);
    return total;
}

bool FindPageIn(const TKESBTree& tree, TPageNo pageNo, TKESKeyPath& position) {
    const auto key = Stored<TPageNo>(pageNo);
    return tree.FindByCondition(TKESSide::Left, scEqual, {.ShortKey = key}, position);
}

}  // namespace

void TKESBTreePageIndex::CreateIndex(TSessionID sessionID) {
    FRoom.reset();
    FRootPageNo = TKESBTree::Create(LPageManager, PageKeyRef, sessionID);
}

void TKESBTreePageIndex::DropIndex(TSessionID sessionID) {
    ChangingTree(sessionID, 20115).FreeAllPages();
    FRootPageNo = InvalidPageNo;
}

void TKESBTreePageIndex::EmptyIndex(TSessionID sessionID) {
    ChangingTree(sessionID, 20115).Empty();
}

std::vector<TKESBTreePageIndex::TEntry> TKESBTreePageIndex::Entries(TSessionID sessionID) const {
    const TKESBTree tree = Tree(sessionID, 20115);
    std::vector<TEntry> entries;
    TKESKeyPath position;
    for (bool more = tree.GotoEnd(TKESSide::Left, position); more;
         more = tree.GotoNeighbourLeaf(TKESSide::Right, position)) {
        const auto leaf = tree.GetLeaf(position);
        for (int i = 0; i < leaf.EntryCount(); ++i) entries.push_back({PageNoAt(leaf, i), UsageAt(leaf, i)});
    }
    return entries;
}

std::vector<TPageNo> TKESBTreePageIndex::CheckIntegrity(TSessionID sessionID) const {
    return Tree(sessionID, 20115).CheckIntegrity();
}

TKESBTree TKESBTreePageIndex::Tree(TSessionID sessionID, int errorCode) const {
    if (FRootPageNo == InvalidPageNo) throw EKESException(errorCode, "Index error: invalid page number");
    return {LPageManager, PageKeyRef, sessionID, FRootPageNo};
}

bool TKESBTreePageIndex::FindPage(TSessionID sessionID, TPageNo pageNo, TKESKeyPath& position) const {
    return FindPageIn(Tree(sessionID, 20117), pageNo, position);
}

bool TKESBTreePageIndex::Recall(const std::optional<TRoom>& room, const TKESBTree& tree, TPageNo pageNo,
                                TKESKeyPath& position) const {
    if (!room || room->SessionID != tree.SessionID() || room->PageNo != pageNo ||
        room->Generation != LPageManager.Generation()) {
        return false;
    }
    position = room->Position;
    // Nothing has changed the leaf since the entry was found there, however damaged the tree may be.
    assert(PageNoAt(tree, position) == pageNo);
    return true;
}

TPageNo TKESBTreePageIndex::FindablePageNoAt(const TKESBTree& tree, const TKESKeyPath& position) const {
    const TPageNo pageNo = PageNoAt(tree, position);
    TKESKeyPath found;
    if (!FindPage(tree.SessionID(), pageNo, found)) tree.GetLeaf(position).RaiseDamaged(position.Leaf().EntryNo);
    return pageNo;
}

std::optional<int> TKESBTreePageIndex::FindUsage(TSessionID sessionID, TPageNo pageNo) const {
    TKESKeyPath position;
    if (!FindPage(sessionID, pageNo, position)) return std::nullopt;
    return UsageAt(Tree(sessionID, 20117).GetLeaf(position), position.Leaf().EntryNo);
}

std::optional<TPageNo> TKESBTreePageIndex::FindPageWithRoom(TSessionID sessionID, int amount) const {
    const TKESBTree tree = Tree(sessionID, 20116);
    const int limit = UsageLimit(amount);
    TKESKeyPath position;
    for (const TKESSide side : {TKESSide::Right, TKESSide::Left}) {
        if (!tree.GotoEnd(side, position)) break;
        const auto leaf = tree.GetLeaf(position);
        const int count = leaf.EntryCount();
        // From that end inwards, but for the innermost entry. The order of the rows depends on this.
        for (int i = 0; i < std::max(1, count - 1); ++i) {
            const int entryNo = side == TKESSide::Left ? i : count - 1 - i;
            if (UsageAt(leaf, entryNo) < limit) {
                position.Leaf().EntryNo = entryNo;
                FRoom = TRoom{.SessionID = sessionID,
                              .Generation = LPageManager.Generation(),
                              .PageNo = PageNoAt(leaf, entryNo),
                              .Position = position};
                return PageNoAt(leaf, entryNo);
            }
        }
    }
    return std::nullopt;
}

void TKESBTreePageIndex::AddUsage(TSessionID sessionID, TPageNo pageNo, int amount) {
    const std::optional room = std::exchange(FRoom, std::nullopt);
    TKESBTree tree = ChangingTree(sessionID, 20118);
    TKESKeyPath position;
    const bool isListed = Recall(room, tree, pageNo, position) || FindPageIn(tree, pageNo, position);
    if (!isListed) {
        tree.InsertLeafEntry({.ShortKey = Stored<TPageNo>(pageNo), .Reference = Stored<TUsage>(amount)});
        return;
    }
    auto leaf = tree.GetLeaf(position);
    const int usage = UsageAt(leaf, position.Leaf().EntryNo);
    if (usage >= UsageLimit(amount)) throw EKESException(20106, "Cannot add data item to page. Page is full");
    leaf.UpdateReference(position.Leaf().EntryNo, Stored<TUsage>(usage + amount));
}

void TKESBTreePageIndex::RemoveUsage(TSessionID sessionID, TPageNo pageNo, int amount, std::optional<int> newUsage) {
    TKESBTree tree = ChangingTree(sessionID, 20110);
    TKESKeyPath position;
    if (!FindPageIn(tree, pageNo, position)) throw EKESException(20111, "Invalid page number");
    auto leaf = tree.GetLeaf(position);
    const int usage = newUsage.value_or(UsageAt(leaf, position.Leaf().EntryNo) - amount);
    if (usage < 0) throw EKESException(20112, "Index error: page is empty");
    if (usage == 0) {
        tree.DeleteLeafEntry(position);
    } else {
        leaf.UpdateReference(position.Leaf().EntryNo, Stored<TUsage>(usage));
    }
}

TKESBTreeRecordPageIndex::TKESBTreeRecordPageIndex(TKESPageManager& pageManager)
    : TKESBTreePageIndex(pageManager),
      FRunningTotal([](const TKESBTreePage& leaf) { return UsageBefore(leaf, leaf.EntryCount()); }) {}

std::optional<TPageNo> TKESBTreeRecordPageIndex::GetEndPage(TSessionID sessionID, TKESSide side) const {
    const TKESBTree tree = Tree(sessionID, side == TKESSide::Left ? 20115 : 20116);
    TKESKeyPath position;
    if (!tree.GotoEnd(side, position)) return std::nullopt;
    return FindablePageNoAt(tree, position);
}

std::optional<TPageNo> TKESBTreeRecordPageIndex::GetNeighbourPage(TSessionID sessionID, TPageNo pageNo,
                                                                  TKESSide side) const {
    const TKESBTree tree = Tree(sessionID, 20117);
    TKESKeyPath position;
    if (!FindPage(sessionID, pageNo, position))
        throw EKESException(side == TKESSide::Right ? 20104 : 20105, "Invalid page number");
    if (!tree.GotoNeighbour(side, position)) return std::nullopt;
    const TPageNo neighbour = FindablePageNoAt(tree, position);
    // Numbers out of order would send a scan of the table round in circles.
    if (side == TKESSide::Right ? neighbour <= pageNo : neighbour >= pageNo)
        tree.GetLeaf(position).RaiseDamaged(position.Leaf().EntryNo);
    return neighbour;
}

std::vector<TPageNo> TKESBTreeRecordPageIndex::GetRecordPagesWithin(TSessionID sessionID, TPageNo pageNo,
                                                                    std::int64_t span) const {
    const TKESBTree tree = Tree(sessionID, 20117);
    TKESKeyPath position;
    if (!FindPage(sessionID, pageNo, position)) return {};
    std::vector<TPageNo> pages{pageNo};
    while (tree.GotoNeighbour(TKESSide::Right, position)) {
        const TPageNo next = PageNoAt(tree, position);
        if (next <= pages.back() || next - std::int64_t{pageNo} >= span) break;
        pages.push_back(next);
    }
    return pages;
}

TKESBTreeRecordPageIndex::TRecordPlace TKESBTreeRecordPageIndex::GetRecordByRecNo(TSessionID sessionID,
                                                                                  std::uint64_t outdatedAt,
                                                                                  std::int64_t recNo) const {
    const TKESBTree tree = Tree(sessionID, 20115);
    if (const auto found = FRunningTotal.FindLeaf(tree, outdatedAt, recNo)) {
        const auto leaf = tree.GetLeaf(found->Position);
        auto remaining = static_cast<int>(recNo - found->RecordsBefore);
        for (int entryNo = 0; entryNo < leaf.EntryCount(); ++entryNo) {
            if (remaining < UsageAt(leaf, entryNo)) return {PageNoAt(leaf, entryNo), remaining};
            remaining -= UsageAt(leaf, entryNo);
        }
    }
    throw EKESException(20113, "Cannot set RecNo greater than RecordCount");
}

std::int64_t TKESBTreeRecordPageIndex::GetRecNoByRecord(TSessionID sessionID, std::uint64_t outdatedAt,
                                                        TRecordPlace place) const {
    const TKESBTree tree = Tree(sessionID, 20117);
    TKESKeyPath position;
    if (!FindPage(sessionID, place.PageNo, position)) throw EKESException(20114, "Invalid page number");
    const std::int64_t beforeLeaf = FRunningTotal.RecordsBeforeLeaf(tree, outdatedAt, position);
    return beforeLeaf + UsageBefore(tree.GetLeaf(position), position.Leaf().EntryNo) + place.RecNoOnPage;
}

void TKESBTreeRecordPageIndex::Validate(TSessionID sessionID, std::int64_t storedRecordCount) const {
    std::int64_t total = 0;
    for (const TEntry& entry : Entries(sessionID)) total += entry.Usage;
    if (total != storedRecordCount) {
        throw EKESException(
            20292,
            "Invalid table RecordPageIndex or MostUpdated. RecordPageIndex.RecordCount=%d, MostUpdated.RecordCount=%d",
            total, storedRecordCount);
    }
}

}  // namespace kes
