#include "engine/storage/disk/tables/large_blob.hpp"

#include <algorithm>

namespace kes {
namespace {

using platform::Load;
using platform::Store;
using platform::TBytes;

constexpr int ListPageNoOffset = 22;
constexpr int ListOffsetOffset = 26;
constexpr int ListCountOffset = 28;
constexpr int FirstDataOffset = 32;
constexpr int ListEntrySize = sizeof(TPageNo);

std::int64_t DivideRoundingUp(std::int64_t amount, std::int64_t unit) {
    return (amount + unit - 1) / unit;
}

std::int64_t DataPageCount(std::int64_t dataSize, int pageDataSize) {
    return DivideRoundingUp(FirstDataOffset + dataSize, pageDataSize);
}

void CheckIsBlobPage(TBytes pageHeader) {
    if (TKESDiskPageHeader::PageType.Get(pageHeader) != TKESPageType::Blob) RaiseInvalidBLOB();
}

/// `listPages` are the page where the list begins and those that follow it.
void WritePageList(std::span<const TKESPageHandle> dataPages, std::span<TKESPageHandle> listPages, int offset) {
    auto listPage = listPages.begin();
    for (const TKESPageHandle& dataPage : dataPages) {
        if (offset + ListEntrySize > std::ssize(listPage->Data())) {
            TKESDiskPageHeader::NextPageNo.Set(listPage->HeaderForWriting(), listPage[1].PageNo());
            ++listPage;
            offset = 0;
        }
        Store<TPageNo>(listPage->DataForWriting(), offset, dataPage.PageNo());
        offset += ListEntrySize;
    }
}

}  // namespace

TKESPageHandle GetBlobPage(TKESDiskPageManager& pageManager, TSessionID sessionID, TPageNo pageNo) {
    if (!pageManager.IsOrdinaryPage(pageNo)) RaiseInvalidBLOB();
    TKESPageHandle page = pageManager.GetPage(sessionID, pageNo, TKESPageType::Any);
    CheckIsBlobPage(page.Header());
    return page;
}

TPageNo TKESLargeBlob::Write(TKESDiskPageManager& pageManager, TSessionID sessionID, const TKESDiskBLOBHeader& header,
                             platform::TStream& source) {
    const int pageDataSize = pageManager.PageDataSize();
    const auto dataPageCount = static_cast<int>(DataPageCount(header.DataSize, pageDataSize));
    const auto listOffset = static_cast<int>((FirstDataOffset + header.DataSize) % pageDataSize);
    const int entriesBehindData = listOffset > 0 ? (pageDataSize - listOffset) / ListEntrySize : 0;
    const auto listPageCount = static_cast<int>(
        DivideRoundingUp(std::max(dataPageCount - entriesBehindData, 0), pageDataSize / ListEntrySize));

    auto pages = pageManager.AddPages(sessionID, TKESPageType::Blob, dataPageCount + listPageCount);
    const auto dataPages = std::span(pages).first(dataPageCount);
    const auto listPages = std::span(pages).subspan(listOffset > 0 ? dataPageCount - 1 : dataPageCount);

    std::int64_t remaining = header.DataSize;
    for (TKESPageHandle& page : dataPages) {
        const auto room = page.DataForWriting().subspan(&page == &pages.front() ? FirstDataOffset : 0);
        const std::int64_t count = std::min(remaining, std::ssize(room));
        source.ReadBuffer(room.first(count));
        remaining -= count;
    }
    WritePageList(dataPages, listPages, listOffset);

    const platform::TMutableBytes first = pages.front().DataForWriting();
    header.Store(first);
    Store<TPageNo>(first, ListPageNoOffset, listPages.front().PageNo());
    Store<std::uint16_t>(first, ListOffsetOffset, static_cast<std::uint16_t>(listOffset));
    Store<std::int32_t>(first, ListCountOffset, dataPageCount);
    return pages.front().PageNo();
}

TKESLargeBlob::TKESLargeBlob(TKESDiskPageManager& pageManager, TSessionID sessionID, TPageNo firstPageNo)
    : LPageManager(pageManager), FSessionID(sessionID) {
    const TKESPageHandle first = GetBlobPage(pageManager, sessionID, firstPageNo);
    FHeader = TKESDiskBLOBHeader::Load(first.Data());
    const std::int64_t filePageCount = pageManager.PageFile().StoredPageCount();
    const int pageDataSize = pageManager.PageDataSize();
    const int listCount = Load<std::int32_t>(first.Data(), ListCountOffset);
    if (FHeader.DataSize <= 0 || FHeader.DataSize > filePageCount * pageDataSize ||
        listCount != DataPageCount(FHeader.DataSize, pageDataSize)) {
        RaiseInvalidBLOB();
    }

    FDataPageCount = listCount;
    ReadPageList(Load<TPageNo>(first.Data(), ListPageNoOffset), Load<std::uint16_t>(first.Data(), ListOffsetOffset));
    const auto isInFile = [&](TPageNo pageNo) { return pageNo < filePageCount && pageManager.IsOrdinaryPage(pageNo); };
    if (FPages.front() != firstPageNo || !std::ranges::all_of(FPages, isInFile)) RaiseInvalidBLOB();
}

void TKESLargeBlob::ReadPageList(TPageNo listPageNo, int listOffset) {
    std::vector<TPageNo> listPages;
    FPages.reserve(FDataPageCount);
    for (int offset = listOffset; FPages.size() < FDataPageCount; offset = 0) {
        const TKESPageHandle page = GetBlobPage(LPageManager, FSessionID, listPageNo);
        if (offset == 0) listPages.push_back(listPageNo);
        for (; offset + ListEntrySize <= std::ssize(page.Data()) && FPages.size() < FDataPageCount;
             offset += ListEntrySize) {
            FPages.push_back(Load<TPageNo>(page.Data(), offset));
        }
        listPageNo = TKESDiskPageHeader::NextPageNo.Get(page.Header());
    }
    FPages.insert(FPages.end(), listPages.begin(), listPages.end());
}

void TKESLargeBlob::CopyTo(platform::TStream& target) const {
    std::int64_t remaining = FHeader.DataSize;
    LPageManager.VisitPages(FSessionID, std::span(FPages).first(FDataPageCount), [&](TBytes page) {
        CheckIsBlobPage(page);
        const bool isFirst = remaining == FHeader.DataSize;
        const TBytes data = page.subspan(TKESDiskPageHeader::Size + (isFirst ? FirstDataOffset : 0));
        const std::int64_t count = std::min(remaining, std::ssize(data));
        target.WriteBuffer(data.first(count));
        remaining -= count;
    });
}

}  // namespace kes
