#include <algorithm>
#include <array>
#include <utility>

#include "engine/foundation/exception.hpp"
#include "engine/storage/btree/btree.hpp"

namespace kes {

using platform::TBytes;
using platform::TByteVector;

namespace {

/// With fewer, a split leaves a page of one entry and the tree gains a level with almost every insertion.
constexpr int MinEntriesPerPage = 3;

std::array<std::byte, TKESBTreePage::ChildReferenceSize> ReferenceTo(const TKESBTreePage& child) {
    std::array<std::byte, TKESBTreePage::ChildReferenceSize> reference{};
    platform::Store<TPageNo>(reference.data(), child.PageNo());
    return reference;
}

void Link(TKESBTreePage& left, TKESBTreePage& right) {
    left.SetNeighbourPageNo(TKESSide::Right, right.PageNo());
    right.SetNeighbourPageNo(TKESSide::Left, left.PageNo());
}

void Append(TByteVector& target, TBytes bytes) {
    target.insert(target.end(), bytes.begin(), bytes.end());
}

}  // namespace

TPageNo TKESBTree::Create(TKESPageManager& pageManager, const TKESBTreeKeyRef& keyRef, TSessionID sessionID) {
    const int entrySize = keyRef.ShortKeySize() + std::max(keyRef.ReferenceSize(), TKESBTreePage::ChildReferenceSize);
    if (TKESBTreePage::Capacity(pageManager.PageDataSize(), entrySize) < MinEntriesPerPage) {
        throw EKESException(20020, "Index key of %d bytes is too long for pages of %d bytes", keyRef.ShortKeySize(),
                            pageManager.PageSize());
    }
    auto root = TKESBTreePage::Init(pageManager.AddPage(sessionID, TKESPageType::Index), keyRef);
    root.SetIsRoot(true);
    return root.PageNo();
}

TKESBTreePage TKESBTree::AddIndexPage(bool isLeaf) {
    auto page = TKESBTreePage::Init(LPageManager.AddPage(FSessionID, TKESPageType::Index), LKeyRef);
    page.Reset(isLeaf);
    return page;
}

TPageNo TKESBTree::InsertLeafEntry(const TKESSearchKey& key) {
    TKESKeyPath path;
    auto leaf = Descend(key, TTie::After, path);
    const bool hasRoom = leaf.HasRoomForEntry();
    InsertEntry(leaf, path, path.Count() - 1, key.ShortKey, key.Reference);
    return hasRoom ? leaf.PageNo() : InvalidPageNo;
}

TPageNo TKESBTree::InsertLeafEntry(const TKESSearchKey& key, const TKESKeyPath& place) {
    if (place.Count() == 0) return InsertLeafEntry(key);
    {
        auto leaf = GetIndexPage(place.Leaf().PageNo, place.Count() - 1);
        if (BelongsAt(key, leaf, place.Leaf())) {
            leaf.InsertEntryAt(place.Leaf().EntryNo, key.ShortKey, key.Reference);
            return leaf.PageNo();
        }
    }
    return InsertLeafEntry(key);
}

/// In a leaf the entry goes where the path points; in a node it goes after the child that the path leads through.
void TKESBTree::InsertEntry(TKESBTreePage& page, const TKESKeyPath& path, int level, TBytes key, TBytes reference) {
    const int entryNo = path[level].EntryNo + (page.IsLeaf() ? 0 : 1);
    if (page.HasRoomForEntry()) return page.InsertEntryAt(entryNo, key, reference);
    if (page.EntryCount() != path[level].EntryCount || page.EntryCount() < 2) page.RaiseDamaged(entryNo);

    const std::size_t entrySize = page.EntrySize();
    TByteVector entries;
    entries.reserve(page.Entries().size() + entrySize);
    Append(entries, page.Entries().first(entryNo * entrySize));
    Append(entries, key);
    Append(entries, reference);
    Append(entries, page.Entries().subspan(entryNo * entrySize));

    page.KeepLowerHalf(entries);
    const TBytes upperHalf = TBytes(entries).subspan(page.Entries().size());
    if (level == 0) {
        SplitRoot(page, upperHalf);
    } else {
        SplitNonRoot(page, path, level, upperHalf);
    }
}

void TKESBTree::SplitRoot(TKESBTreePage& root, TBytes upperHalf) {
    auto left = AddIndexPage(root.IsLeaf());
    auto right = AddIndexPage(root.IsLeaf());
    left.InsertEntriesAt(0, root.Entries());
    right.InsertEntriesAt(0, upperHalf);
    Link(left, right);

    root.Reset(false);
    root.InsertEntryAt(0, TByteVector(LKeyRef.ShortKeySize()), ReferenceTo(left));
    root.InsertEntryAt(1, upperHalf.first(LKeyRef.ShortKeySize()), ReferenceTo(right));
}

void TKESBTree::SplitNonRoot(TKESBTreePage& page, const TKESKeyPath& path, int level, TBytes upperHalf) {
    auto next = GetNeighbour(page, TKESSide::Right);
    auto added = AddIndexPage(page.IsLeaf());
    added.InsertEntriesAt(0, upperHalf);
    Link(page, added);
    if (next) Link(added, *next);

    auto parent = GetIndexPage(path[level - 1].PageNo, level - 1);
    InsertEntry(parent, path, level - 1, upperHalf.first(LKeyRef.ShortKeySize()), ReferenceTo(added));
}

void TKESBTree::Load(std::span<const std::byte* const> entries) {
    const std::size_t keySize = LKeyRef.ShortKeySize();
    const std::size_t nodeEntrySize = keySize + TKESBTreePage::ChildReferenceSize;
    auto root = GetIndexPage(FRootPageNo, 0);

    // Level by level from the leaves up; the root always takes the kind of the level that is being filled.
    TByteVector nodeEntries;
    std::vector<const std::byte*> nodeEntryStarts;
    for (;;) {
        const std::size_t capacity = TKESBTreePage::Capacity(LPageManager.PageDataSize(), root.EntrySize());
        if (entries.size() <= capacity) return root.AppendEntries(entries);

        const std::size_t pageCount = (entries.size() + capacity - 1) / capacity;
        TByteVector parentEntries;
        std::optional<TKESBTreePage> previous;
        for (std::size_t i = 0; i < pageCount; ++i) {
            const std::size_t begin = i * entries.size() / pageCount;
            const std::size_t end = (i + 1) * entries.size() / pageCount;
            auto page = AddIndexPage(root.IsLeaf());
            page.AppendEntries(entries.subspan(begin, end - begin));
            Append(parentEntries, {entries[begin], keySize});
            Append(parentEntries, ReferenceTo(page));
            if (previous) Link(*previous, page);
            previous = std::move(page);
        }

        nodeEntries = std::move(parentEntries);
        nodeEntryStarts.clear();
        for (std::size_t i = 0; i < pageCount; ++i) nodeEntryStarts.push_back(&nodeEntries[i * nodeEntrySize]);
        entries = nodeEntryStarts;
        root.Reset(false);
    }
}

}  // namespace kes
