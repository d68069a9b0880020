#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/foundation/page_item_id.hpp"
#include "platform/base/bytes.hpp"

namespace kes {

/// What a page of the database file holds. Files store the numbers.
enum class TKESPageType : std::uint16_t {
    Unknown,
    Empty,
    EAM,
    PFS,
    SystemDirectory,
    ActiveSessionList,
    TableList,
    TableLocks,
    TableMetaData,
    TableMostUpdated,
    Record,
    Blob,
    Index,
    Any = 255,  ///< only in requests
};

/// The State of a page that was removed, or never written.
inline constexpr std::int32_t RemovedPageState = 0x7FFFFFFF;

/// A field of the page header: `field.Get(bytes)` and `field.Set(bytes, value)`, where the bytes start with the header.
template <class T>
struct TKESPageHeaderField {
    std::size_t Offset;

    T Get(platform::TBytes page) const { return platform::Load<T>(page, Offset); }
    void Set(platform::TMutableBytes page, T value) const { platform::Store<T>(page, Offset, value); }
};

/// The header in front of each page of the database file. Pages of the other stores have none.
///
///   offset  size  field       in a new page
///        0     4  Signature   "KESP"; never checked
///        4     4  State       change stamp: random at first, one more with every write
///        8     2  PageType
///       10     4  NextPageNo  -1
///       14     4  CRC32       of the plain data, on enciphered pages
///       18     1  CRCType     0
///       19     1  HashType    0
///       20     1  Cipherype   the algorithm that the data is enciphered with
///       21     1  MACType     0
///       22     4  ObjectID    -1; record pages carry their table's id
///       26     6  RecordID    page -1, item 0
///       32     8  Reserved    0
struct TKESDiskPageHeader {
    static constexpr int Size = 40;

    static constexpr TKESPageHeaderField<std::int32_t> State{4};
    static constexpr TKESPageHeaderField<TKESPageType> PageType{8};
    static constexpr TKESPageHeaderField<TPageNo> NextPageNo{10};
    static constexpr TKESPageHeaderField<std::uint32_t> CRC32{14};
    static constexpr TKESPageHeaderField<std::uint8_t> Cipherype{20};
    static constexpr TKESPageHeaderField<std::int32_t> ObjectID{22};
};

/// Writes the header of a new page, with State 0, at the start of `page`.
void InitPageHeader(platform::TMutableBytes page, TKESPageType type);

}  // namespace kes
