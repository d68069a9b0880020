#include "engine/storage/disk/file/file_format.hpp"

#include "engine/foundation/exception.hpp"
#include "engine/foundation/page_type_names.hpp"

namespace kes {
namespace {

std::string_view GetPageTypeName(TKESPageType type) {
    const auto number = static_cast<std::size_t>(type);
    if (number >= PageTypeNames.size()) throw EKESException(30382, "Unknown Page Type: (%d)", number);
    return PageTypeNames[number];
}

}  // namespace

TKESDBHeaderState TKESDBHeaderState::Load(platform::TBytes bytes) {
    return {.TotalPageCount = platform::Load<TPageNo>(bytes, 0),
            .LastUsedPageNo = platform::Load<TPageNo>(bytes, 4),
            .State = platform::Load<std::uint32_t>(bytes, 8),
            .WriteChangesState = platform::Load<std::uint8_t>(bytes, 12)};
}

void TKESDBHeaderState::Store(platform::TMutableBytes bytes) const {
    platform::Store<TPageNo>(bytes, 0, TotalPageCount);
    platform::Store<TPageNo>(bytes, 4, LastUsedPageNo);
    platform::Store<std::uint32_t>(bytes, 8, State);
    platform::Store<std::uint8_t>(bytes, 12, WriteChangesState);
}

TKESDBHeader TKESDBHeader::Load(platform::TBytes bytes) {
    return {.Signature = std::string(platform::CharsOf(bytes.first(DatabaseSignature.size()))),
            .HeaderSize = platform::Load<std::int16_t>(bytes, 16),
            .Version = platform::Load<double>(bytes, 18),
            .PageSize = platform::Load<std::uint16_t>(bytes, 26),
            .PageCountInExtent = platform::Load<std::uint16_t>(bytes, 28),
            .Encrypted = platform::Load<std::uint8_t>(bytes, 43) != 0};
}

void TKESDBHeader::Store(platform::TMutableBytes bytes) const {
    platform::CopyBytes(platform::BytesOf(Signature), bytes);
    platform::Store<std::int16_t>(bytes, 16, HeaderSize);
    platform::Store<double>(bytes, 18, Version);
    platform::Store<std::uint16_t>(bytes, 26, PageSize);
    platform::Store<std::uint16_t>(bytes, 28, PageCountInExtent);
    TKESDBHeaderState().Store(bytes.subspan(TKESDBHeaderState::Offset));
    platform::Store<std::uint8_t>(bytes, 43, Encrypted ? 0xFF : 0);
}

TKESCryptoHeader TKESCryptoHeader::Load(platform::TBytes bytes) {
    TKESCryptoHeader header{.CryptoHeaderSize = platform::Load<std::int16_t>(bytes, 0),
                            .CryptoAlgorithm = platform::Load<std::uint8_t>(bytes, 2),
                            .ControlBlockCRC = platform::Load<std::uint32_t>(bytes, 260)};
    platform::CopyBytes(bytes.subspan(4, header.ControlBlock.size()), header.ControlBlock);
    return header;
}

void TKESCryptoHeader::Store(platform::TMutableBytes bytes) const {
    platform::Store<std::int16_t>(bytes, 0, CryptoHeaderSize);
    platform::Store<std::uint8_t>(bytes, 2, CryptoAlgorithm);
    platform::CopyBytes(ControlBlock, bytes.subspan(4));
    platform::Store<std::uint32_t>(bytes, 260, ControlBlockCRC);
}

void RaiseInvalidFormat() {
    throw EKESException(20237, "Invalid database format");
}

void CheckPageType(TKESPageType found, TKESPageType expected, int errorCode) {
    if (found == expected) return;
    throw EKESException(errorCode, "Wrong page type. Found '%s', but expecting: '%s'", GetPageTypeName(found),
                        GetPageTypeName(expected));
}

}  // namespace kes
