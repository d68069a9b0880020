#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

#include "engine/storage/btree/key_ref.hpp"
#include "engine/storage/pages/page_manager.hpp"
#include "platform/base/bytes.hpp"

namespace kes {

enum class TKESSide : std::uint8_t { Left, Right };

constexpr TKESSide Opposite(TKESSide side) {
    return side == TKESSide::Left ? TKESSide::Right : TKESSide::Left;
}

/// A page of a B-tree, held for as long as this view of it lives. The page's data:
///
///   offset  size  field
///        0     1  IsRoot
///        1     1  IsLeaf
///        2     4  LeftPageNo      the neighbours on the same level, whatever their parents; -1 at the ends
///        6     4  RightPageNo
///       10     1  HasKeys         1
///       11     1  HasSuffixes     0
///       12     2  KeyPrefixSize   the size of a short key
///       14     2  EntryCount
///       16     2  PagePrefixSize  0
///       18        the entries in order: a short key, then a reference (leaf) or a child's page number (node)
///
/// In a node, no short key under a child is lower than the key of that child's entry, nor greater than that of the next
/// entry. The key of entry 0 means nothing.
class TKESBTreePage {
public:
    static constexpr int HeaderSize = 18;
    static constexpr int ChildReferenceSize = sizeof(TPageNo);

    /// A view of a stored page. Raises 20028 unless it is a page of a tree with such keys, whose entries fit it.
    static TKESBTreePage Open(TKESPageHandle page, const TKESBTreeKeyRef& keyRef) {
        TKESBTreePage view(std::move(page), keyRef);
        if (!view.IsSound()) view.RaiseDamaged();
        return view;
    }
    /// Makes the page an empty leaf without neighbours that is not a root.
    static TKESBTreePage Init(TKESPageHandle page, const TKESBTreeKeyRef& keyRef);

    /// How many entries of that size a page has room for.
    static int Capacity(int pageDataSize, int entrySize) { return (pageDataSize - HeaderSize) / entrySize; }

    TPageNo PageNo() const { return FPage.PageNo(); }
    bool IsRoot() const { return Field<std::uint8_t>(IsRootOffset) != 0; }
    bool IsLeaf() const { return Field<std::uint8_t>(IsLeafOffset) != 0; }
    TPageNo NeighbourPageNo(TKESSide side) const { return Field<TPageNo>(LinkOffset(side)); }
    int EntryCount() const { return Field<std::uint16_t>(EntryCountOffset); }
    int EntrySize() const { return FKeySize + (IsLeaf() ? FLeafReferenceSize : ChildReferenceSize); }

    /// The start of an entry, which is its key.
    const std::byte* GetPKey(int entryNo) const { return FPage.Data().data() + OffsetOf(entryNo); }
    const std::byte* GetPReference(int entryNo) const { return GetPKey(entryNo) + FKeySize; }
    TPageNo ChildPageNo(int entryNo) const { return platform::Load<TPageNo>(GetPReference(entryNo)); }
    platform::TBytes Entries() const { return {GetPKey(0), GetPKey(EntryCount())}; }
    TKESEntryRange SearchableEntries() const { return {GetPKey(0), EntrySize(), IsLeaf() ? 0 : 1, EntryCount()}; }

    bool HasRoomForEntry() const { return OffsetOf(EntryCount() + 1) <= DataSize(); }
    bool IsUnderflowed() const { return EntryCount() * EntrySize() < (DataSize() - HeaderSize) / 2; }
    /// An empty page merges with any other; else the two together must leave a byte free.
    bool CanMergeWith(const TKESBTreePage& other) const {
        return EntryCount() == 0 || OffsetOf(EntryCount() + other.EntryCount()) < DataSize();
    }

    void SetIsRoot(bool isRoot) { SetField<std::uint8_t>(IsRootOffset, isRoot); }
    void SetNeighbourPageNo(TKESSide side, TPageNo pageNo) { SetField<TPageNo>(LinkOffset(side), pageNo); }
    /// Makes the page an empty leaf or node.
    void Reset(bool isLeaf);
    /// Replaces the entries by the lower half of these, which are one too many for the page. The file format has the
    /// others lying behind them, uncounted, as far as the page goes.
    void KeepLowerHalf(platform::TBytes entries);

    /// The page must have room for the entries, which must lie outside it.
    void InsertEntryAt(int entryNo, platform::TBytes key, platform::TBytes reference);
    void InsertEntriesAt(int entryNo, platform::TBytes entries);
    void AppendEntries(std::span<const std::byte* const> entries);
    void DeleteEntryAt(int entryNo);
    void UpdateKey(int entryNo, const std::byte* key);
    void UpdateReference(int entryNo, platform::TBytes reference);

    [[noreturn]] void RaiseDamaged(int entryNo = 0) const;

private:
    static constexpr int IsRootOffset = 0;
    static constexpr int IsLeafOffset = 1;
    static constexpr int HasKeysOffset = 10;
    static constexpr int HasSuffixesOffset = 11;
    static constexpr int KeyPrefixSizeOffset = 12;
    static constexpr int EntryCountOffset = 14;
    static constexpr int PagePrefixSizeOffset = 16;
    static constexpr int LinkOffset(TKESSide side) { return side == TKESSide::Left ? 2 : 6; }

    TKESBTreePage(TKESPageHandle page, const TKESBTreeKeyRef& keyRef)
        : FPage(std::move(page)), FKeySize(keyRef.ShortKeySize()), FLeafReferenceSize(keyRef.ReferenceSize()) {}

    template <class T>
    T Field(int offset) const {
        return platform::Load<T>(FPage.Data(), offset);
    }
    template <class T>
    void SetField(int offset, std::type_identity_t<T> value) {
        platform::Store<T>(FPage.DataForWriting(), offset, value);
    }

    std::ptrdiff_t DataSize() const { return std::ssize(FPage.Data()); }
    std::ptrdiff_t OffsetOf(int entryNo) const { return HeaderSize + std::ptrdiff_t{entryNo} * EntrySize(); }

    bool IsSound() const {
        // The page manager tests the type only of the pages that it has to read.
        const bool isIndexPage =
            FPage.Header().empty() || TKESDiskPageHeader::PageType.Get(FPage.Header()) == TKESPageType::Index;
        return isIndexPage && Field<std::uint16_t>(KeyPrefixSizeOffset) == FKeySize &&
               Field<std::uint8_t>(HasSuffixesOffset) == 0 && Field<std::uint16_t>(PagePrefixSizeOffset) == 0 &&
               OffsetOf(EntryCount()) <= DataSize() && (IsLeaf() || EntryCount() > 0);
    }

    /// Moves the entries from `entryNo` on up by `count` places and answers the gap.
    platform::TMutableBytes OpenGap(int entryNo, int count);

    TKESPageHandle FPage;
    int FKeySize;
    int FLeafReferenceSize;
};

}  // namespace kes
