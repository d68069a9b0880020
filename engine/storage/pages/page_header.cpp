#include "engine/storage/pages/page_header.hpp"

#include <algorithm>
#include <string_view>

namespace kes {
namespace {

constexpr std::string_view Signature = "KESP";
constexpr TKESPageHeaderField<TPageNo> RecordPageNo{26};

}  // namespace

void InitPageHeader(platform::TMutableBytes page, TKESPageType type) {
    std::ranges::fill(page.first(TKESDiskPageHeader::Size), std::byte{0});
    platform::CopyBytes(platform::BytesOf(Signature), page);
    TKESDiskPageHeader::PageType.Set(page, type);
    TKESDiskPageHeader::NextPageNo.Set(page, InvalidPageNo);
    TKESDiskPageHeader::ObjectID.Set(page, -1);
    RecordPageNo.Set(page, InvalidPageNo);
}

}  // namespace kes
