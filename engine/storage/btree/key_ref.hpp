#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/foundation/session_id.hpp"
#include "platform/base/bytes.hpp"

namespace kes {

/// How one short key stands to another.
enum class TKESKeyOrder : std::int8_t {
    Lower = -1,
    Equal = 0,
    Greater = 1,
    /// Both were cut and agree as far as they go. Keys that are undecided against one key are so among themselves, and
    /// stand alike to every other key; the searches rely on this.
    Undecided = 2,
};

template <class T>
constexpr TKESKeyOrder KeyOrderOf(const T& value1, const T& value2) {
    return static_cast<TKESKeyOrder>((value1 > value2) - (value1 < value2));
}

/// What a tree is searched for. The bytes belong to the caller.
struct TKESSearchKey {
    platform::TBytes ShortKey;
    /// How many leading parts of the key count.
    int FieldCount = 1;
    /// The record that the key was made from, where short keys may be cut.
    platform::TBytes Record;
    /// Names one entry among those with equal keys. Empty in a search by key alone.
    platform::TBytes Reference;
};

/// The entries of a page from number Begin up to, but without, End.
struct TKESEntryRange {
    const std::byte* GetPKey(int entryNo) const { return FirstEntry + std::ptrdiff_t{entryNo} * EntrySize; }

    /// The first entry for whose number `holds` is true, as it is for all that follow; else End.
    template <class TPredicate>
    int FirstWhere(TPredicate holds) const {
        if (Begin >= End) return End;
        // The page is seldom in the processor's cache. The first three steps look at some of the eighths, and the
        // later ones at one of the two entries that the step before leaves.
        for (int eighth = 1; eighth < 8; ++eighth) __builtin_prefetch(GetPKey(Begin + (End - Begin) * eighth / 8));
        int first = Begin;
        for (int count = End - Begin; count > 1;) {
            const int half = count / 2;
            count -= half;
            __builtin_prefetch(GetPKey(first + count / 2));
            __builtin_prefetch(GetPKey(first + half + count / 2));
            first = holds(first + half) ? first : first + half;
        }
        return holds(first) ? first : first + 1;
    }

    const std::byte* FirstEntry;
    int EntrySize;
    int Begin;
    int End;
};

/// What the keys and references of a B-tree mean. The tree itself only moves their bytes. Entries are ordered by full
/// key and then by reference, but hold only a short key, in which long texts are cut.
class TKESBTreeKeyRef {
public:
    TKESBTreeKeyRef(const TKESBTreeKeyRef&) = delete;
    TKESBTreeKeyRef& operator=(const TKESBTreeKeyRef&) = delete;
    virtual ~TKESBTreeKeyRef() = default;

    int ShortKeySize() const { return FShortKeySize; }
    int ReferenceSize() const { return FReferenceSize; }

    virtual int PartCount() const = 0;
    virtual TKESKeyOrder CompareShortKeys(const std::byte* key1, const std::byte* key2, int fieldCount) const = 0;
    /// A short cut for keys that are quick to compare: leaves out entries in front that are lower than `key`, and
    /// entries behind that are greater. It need not find them all.
    virtual TKESEntryRange NarrowDown(const TKESSearchKey& key, const TKESEntryRange& entries) const = 0;
    /// Settles an undecided comparison of `key` with the entry that has this reference. Only keys that can be cut
    /// need it.
    virtual int CompareFullKeys(TSessionID /*sessionID*/, const TKESSearchKey& /*key*/,
                                const std::byte* /*reference*/) const {
        return 0;
    }
    virtual int CompareReferences(const std::byte* reference1, const std::byte* reference2) const = 0;

protected:
    TKESBTreeKeyRef(int shortKeySize, int referenceSize) : FShortKeySize(shortKeySize), FReferenceSize(referenceSize) {}

    /// NarrowDown for short keys that are ordered, first of all, as `compareWithKey` tells: below, at or above zero as
    /// a short key comes before the key searched for, may be equal to it, or comes after it.
    template <class TCompare>
    static TKESEntryRange NarrowDownByOrder(TKESEntryRange entries, TCompare compareWithKey) {
        entries.Begin = entries.FirstWhere([&](int entryNo) { return compareWithKey(entries.GetPKey(entryNo)) >= 0; });
        // Mostly no entry may be equal, or one.
        for (int entryNo = entries.Begin; entryNo <= entries.Begin + 1 && entryNo < entries.End; ++entryNo) {
            if (compareWithKey(entries.GetPKey(entryNo)) > 0) entries.End = entryNo;
        }
        return entries;
    }

    /// NarrowDownByOrder for short keys that are ordered, first of all, by the number that `numberOf` reads from them.
    template <class TNumberOf>
    static TKESEntryRange NarrowDownByNumber(const TKESSearchKey& key, TKESEntryRange entries, TNumberOf numberOf) {
        const auto wanted = numberOf(key.ShortKey.data());
        return NarrowDownByOrder(entries, [&](const std::byte* shortKey) {
            const auto number = numberOf(shortKey);
            return (number > wanted) - (number < wanted);
        });
    }

    int FShortKeySize;
    const int FReferenceSize;
};

}  // namespace kes
