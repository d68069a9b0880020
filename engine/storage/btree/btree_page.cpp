#include "engine/storage/btree/btree_page.hpp"

#include <algorithm>
#include <cstring>

#include "engine/foundation/exception.hpp"

namespace kes {

using platform::CopyBytes;
using platform::TBytes;
using platform::TMutableBytes;

TKESBTreePage TKESBTreePage::Init(TKESPageHandle page, const TKESBTreeKeyRef& keyRef) {
    std::ranges::fill(page.DataForWriting().first(HeaderSize), std::byte{0});
    TKESBTreePage view(std::move(page), keyRef);
    view.SetField<std::uint8_t>(IsLeafOffset, 1);
    view.SetNeighbourPageNo(TKESSide::Left, InvalidPageNo);
    view.SetNeighbourPageNo(TKESSide::Right, InvalidPageNo);
    view.SetField<std::uint8_t>(HasKeysOffset, 1);
    view.SetField<std::uint16_t>(KeyPrefixSizeOffset, keyRef.ShortKeySize());
    return view;
}

void TKESBTreePage::Reset(bool isLeaf) {
    SetField<std::uint8_t>(IsLeafOffset, isLeaf);
    SetField<std::uint16_t>(EntryCountOffset, 0);
}

void TKESBTreePage::KeepLowerHalf(TBytes entries) {
    const platform::TMutableBytes room = FPage.DataForWriting().subspan(HeaderSize);
    std::memcpy(room.data(), entries.data(), std::min(entries.size(), room.size()));
    SetField<std::uint16_t>(EntryCountOffset, entries.size() / EntrySize() / 2);
}

void TKESBTreePage::InsertEntryAt(int entryNo, TBytes key, TBytes reference) {
    const TMutableBytes entry = OpenGap(entryNo, 1);
    CopyBytes(key, entry);
    CopyBytes(reference, entry.subspan(FKeySize));
}

void TKESBTreePage::InsertEntriesAt(int entryNo, TBytes entries) {
    CopyBytes(entries, OpenGap(entryNo, static_cast<int>(entries.size()) / EntrySize()));
}

void TKESBTreePage::AppendEntries(std::span<const std::byte* const> entries) {
    const int entrySize = EntrySize();
    std::byte* target = OpenGap(EntryCount(), static_cast<int>(entries.size())).data();
    for (const std::byte* entry : entries) target = std::copy_n(entry, entrySize, target);
}

void TKESBTreePage::DeleteEntryAt(int entryNo) {
    if (entryNo >= EntryCount()) throw EKESException(20025, "Index error: page is empty");
    std::byte* data = FPage.DataForWriting().data();
    std::memmove(data + OffsetOf(entryNo), data + OffsetOf(entryNo + 1),
                 OffsetOf(EntryCount()) - OffsetOf(entryNo + 1));
    SetField<std::uint16_t>(EntryCountOffset, EntryCount() - 1);
}

void TKESBTreePage::UpdateKey(int entryNo, const std::byte* key) {
    std::memmove(FPage.DataForWriting().data() + OffsetOf(entryNo), key, FKeySize);
}

void TKESBTreePage::UpdateReference(int entryNo, TBytes reference) {
    CopyBytes(reference, FPage.DataForWriting().subspan(OffsetOf(entryNo) + FKeySize));
}

void TKESBTreePage::RaiseDamaged(int entryNo) const {
    throw EKESException(20028, "Index integrity error. PageNo=%d EntryNo=%d", PageNo(), entryNo);
}

TMutableBytes TKESBTreePage::OpenGap(int entryNo, int count) {
    const int oldCount = EntryCount();
    if (entryNo > oldCount || OffsetOf(oldCount + count) > DataSize()) RaiseDamaged(entryNo);
    std::byte* data = FPage.DataForWriting().data();
    std::memmove(data + OffsetOf(entryNo + count), data + OffsetOf(entryNo), OffsetOf(oldCount) - OffsetOf(entryNo));
    SetField<std::uint16_t>(EntryCountOffset, oldCount + count);
    return {data + OffsetOf(entryNo), data + OffsetOf(entryNo + count)};
}

}  // namespace kes
