#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/storage/pages/page_header.hpp"
#include "platform/base/bytes.hpp"

// The preamble of a database file: the file header, the crypto header, the lock area and the last object id, one behind
// the other. The pages follow it. docs/file-format.md describes the whole file.

namespace kes {

inline constexpr std::string_view DatabaseSignature = "KESTRI0NDATABASE";
inline constexpr double CurrentFormatVersion = 6.05;
/// Files of a version below this one have to be rebuilt.
inline constexpr double OldestUsableFormatVersion = 2.99;

inline constexpr int MinPageSize = 128;
inline constexpr int MaxPageSize = 65535;
inline constexpr int MaxPageCountInExtent = 65535;

/// The part of the file header that changes. It is read and written under the header lock.
///
///   offset  size  field              in a new file
///       30     4  TotalPageCount     0
///       34     4  LastUsedPageNo     -1; map pages do not count as used
///       38     4  State              0; one more with every commit
///       42     1  WriteChangesState  2; 1 from the start of a commit to its end
struct TKESDBHeaderState {
    static constexpr int Offset = 30;
    static constexpr int Size = 13;
    static constexpr std::uint8_t Writing = 1;
    static constexpr std::uint8_t Written = 2;

    static TKESDBHeaderState Load(platform::TBytes bytes);
    void Store(platform::TMutableBytes bytes) const;
    bool operator==(const TKESDBHeaderState&) const = default;

    TPageNo TotalPageCount = 0;
    TPageNo LastUsedPageNo = InvalidPageNo;
    std::uint32_t State = 0;
    std::uint8_t WriteChangesState = Written;
};

/// The part of the file header that is fixed when the file is created.
///
///   offset  size  field
///        0    16  Signature
///       16     2  HeaderSize         76
///       18     8  Version            a double
///       26     2  PageSize
///       28     2  PageCountInExtent
///       30    13  see TKESDBHeaderState
///       43     1  Encrypted          0 or 0xFF; any other value counts as 0xFF
///       44    32  Reserved           0
struct TKESDBHeader {
    static constexpr int Size = 76;

    static TKESDBHeader Load(platform::TBytes bytes);
    /// Into zeroed bytes, with the state of a new file.
    void Store(platform::TMutableBytes bytes) const;

    std::string Signature{DatabaseSignature};
    std::int16_t HeaderSize = Size;
    double Version = CurrentFormatVersion;
    std::uint16_t PageSize = 0;
    std::uint16_t PageCountInExtent = 0;
    bool Encrypted = false;
};

/// What a password is checked against. All zero, but for its size, in a file without one.
///
///   offset  size  field
///        0     2  CryptoHeaderSize  280
///        2     1  CryptoAlgorithm
///        3     1  CryptoMode        0
///        4   256  ControlBlock      random bytes, enciphered
///      260     4  ControlBlockCRC   of the plain block
///      264    16  Reserved          0
struct TKESCryptoHeader {
    static constexpr int Size = 280;
    using TControlBlock = std::array<std::byte, 256>;

    static TKESCryptoHeader Load(platform::TBytes bytes);
    /// Into zeroed bytes.
    void Store(platform::TMutableBytes bytes) const;

    std::int16_t CryptoHeaderSize = Size;
    std::uint8_t CryptoAlgorithm = 0;
    TControlBlock ControlBlock{};
    std::uint32_t ControlBlockCRC = 0;
};

/// The lock area: bytes that are there for processes to lock. Only its size is ever read.
///
///   offset  size  field
///        0     2  LockedByteSize  20
///        2     1  FSMByte         not used: allocation takes the header's byte
///        3     1  TablesByte      guards the table list
///        4     1  DBHeaderByte    guards the header, the free-space maps and commits
///        5    15  Reserved
struct TKESLockedBytes {
    static constexpr int Size = 20;
    static constexpr int TablesByte = 3;
    static constexpr int DBHeaderByte = 4;
};

/// The last object id handed out, behind the lock area. Its first byte is its lock.
inline constexpr int LastObjectIDSize = 4;

/// Raises 20237, the error for a file whose figures cannot be true.
[[noreturn]] void RaiseInvalidFormat();

/// Raises `errorCode` with the names of both types when they differ, or 30382 when the one found has no name.
void CheckPageType(TKESPageType found, TKESPageType expected, int errorCode);

}  // namespace kes
