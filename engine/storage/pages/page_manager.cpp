#include "engine/storage/pages/page_manager.hpp"

#include <algorithm>
#include <cassert>

#include "engine/foundation/exception.hpp"
#include "engine/foundation/memory_manager.hpp"
#include "platform/system/random.hpp"

namespace kes {
namespace {

constexpr std::int64_t FreeMemoryShare = 16;
constexpr std::int64_t MaxCacheRoom = std::int64_t{128} << 20;
constexpr std::int32_t InitialStateLimit = 0x3FFFFFFF;
/// Raised by a store that cannot read a page, and then again with the page and the type that were asked for.
constexpr int PageUnreadable = 20299;

std::size_t SlotOf(TSessionID sessionID) {
    return static_cast<std::size_t>(sessionID - SystemSessionID);
}

}  // namespace

std::size_t TKESPageManager::DefaultCacheCapacity(int pageSize) {
    const std::int64_t room = std::min(MemoryManager.GetFreeMemorySize() / FreeMemoryShare, MaxCacheRoom);
    return room / std::max<std::int64_t>(pageSize, TKESPageCache::SmallestPageCost);
}

TKESPageHandle TKESPageManager::GetPage(TSessionID sessionID, TPageNo pageNo, TKESPageType type) {
    TKESSessionPageInfo& session = Session(sessionID);
    if (TKESPage* changed = session.DirtyPages.Find(pageNo)) return {*this, *changed, session};

    if (TKESPage* cached = FCache.Find(pageNo)) {
        const bool inUse = cached->FUseCount > 0;
        if (inUse && cached->LUser != &session) throw EKESException(20090, "Page is used by other session");
        if (!FMultiUser || inUse || IsCachedPageCurrent(*cached)) {
            FCache.UpdateLRU(*cached);
            return {*this, *cached, session};
        }
        DropFromCache(pageNo);
    }

    TKESPageHandle page(*this, ReadPage(pageNo, type), session);
    TrimCache();
    return page;
}

TKESPageHandle TKESPageManager::AddPage(TSessionID sessionID, TKESPageType type) {
    return std::move(AddPages(sessionID, type, 1).front());
}

TKESPageHandle TKESPageManager::RenewPage(TSessionID sessionID, TPageNo pageNo, TKESPageType type) {
    TKESSessionPageInfo& session = Session(sessionID);
    if (TKESPage* changed = session.DirtyPages.Find(pageNo)) return {*this, *changed, session};
    return {*this, CreatePage(session, pageNo, type), session};
}

std::vector<TKESPageHandle> TKESPageManager::AddPages(TSessionID sessionID, TKESPageType type, int count) {
    TKESSessionPageInfo& session = Session(sessionID);
    std::vector<TKESPageHandle> pages;
    pages.reserve(count);
    // From the moment that the store hands the pages out they must be on the list that CancelChanges gives back.
    std::vector<TPageNo>& added = session.AddedPageNumbers;
    if (FChanges == TKESPageChanges::PerSession && added.capacity() < added.size() + count) {
        added.reserve(std::max(added.size() + count, 2 * added.capacity()));
    }
    const std::vector<TPageNo> numbers = InternalAddPages(count);
    if (FChanges == TKESPageChanges::PerSession) added.insert(added.end(), numbers.begin(), numbers.end());
    for (const TPageNo pageNo : numbers) pages.push_back({*this, CreatePage(session, pageNo, type), session});
    TrimCache();
    return pages;
}

void TKESPageManager::RemovePage(TSessionID sessionID, TPageNo pageNo) {
    std::vector<TPageNo>& removed = Session(sessionID).RemovedPageNumbers;
    removed.push_back(pageNo);
    if (FChanges == TKESPageChanges::InPlace) {
        DropFromCache(pageNo);
        InternalRemovePages(removed);
    }
}

bool TKESPageManager::HasChanges(TSessionID sessionID) const {
    const TKESSessionPageInfo* session = FindSession(sessionID);
    return session && (session->DirtyPages.Count() > 0 || !session->AddedPageNumbers.empty() ||
                       !session->RemovedPageNumbers.empty());
}

const TKESPage* TKESPageManager::FindChangedPage(TSessionID sessionID, TPageNo pageNo) const {
    const TKESSessionPageInfo* session = FindSession(sessionID);
    return session ? session->DirtyPages.Find(pageNo) : nullptr;
}

void TKESPageManager::ApplyChanges(TSessionID sessionID) {
    if (!FindSession(sessionID) || FChanges == TKESPageChanges::InPlace) return;
    CheckPagesReleased(sessionID);
    const std::vector<TKESPage*> written = WriteChangedPages(sessionID);
    ReleaseRemovedPages(sessionID);
    KeepChanges(sessionID, written);
}

void TKESPageManager::CancelChanges(TSessionID sessionID) {
    TKESSessionPageInfo* session = FindSession(sessionID);
    if (!session) return;
    if (session->UseCount > 0 && UsesOfDirtyPages(*session) > 0) throw EKESException(20088, "Cannot remove used page");
    // What the session has found in its pages, positions in indexes among it, does not survive this.
    assert(session->UseCount == 0);

    ++FGeneration;
    session->DirtyPages.Clear();
    session->RemovedPageNumbers.clear();
    for (const TPageNo pageNo : session->AddedPageNumbers) DropFromCache(pageNo);
    if (!session->AddedPageNumbers.empty()) InternalRemovePages(session->AddedPageNumbers);
}

TKESSessionPageInfo* TKESPageManager::FindSession(TSessionID sessionID) const {
    return SlotOf(sessionID) < FSessions.size() ? FSessions[SlotOf(sessionID)].get() : nullptr;
}

TKESSessionPageInfo& TKESPageManager::AddSession(TSessionID sessionID) {
    if (sessionID < 0 && sessionID != SystemSessionID) throw EKESException(20186, "Invalid Session ID");
    FSessions.resize(std::max(FSessions.size(), SlotOf(sessionID) + 1));
    return *(FSessions[SlotOf(sessionID)] = std::make_unique<TKESSessionPageInfo>());
}

TKESSessionPageInfo& TKESPageManager::Session(TSessionID sessionID) {
    TKESSessionPageInfo* session = FindSession(sessionID);
    return session ? *session : AddSession(sessionID);
}

int TKESPageManager::UsesOfDirtyPages(const TKESSessionPageInfo& session) {
    int uses = 0;
    for (const TKESPage* page : session.DirtyPages.SortedPages()) uses += page->FUseCount;
    return uses;
}

TKESPageType TKESPageManager::TypeOf(const TKESPage& page) const {
    return FPageHeaderSize > 0 ? TKESDiskPageHeader::PageType.Get(page.PageBuffer()) : TKESPageType::Any;
}

TKESPage& TKESPageManager::ReadPage(TPageNo pageNo, TKESPageType type) {
    auto page = std::make_unique<TKESPage>(pageNo, *FBuffers);
    try {
        InternalReadPage(*page);
    } catch (const EKESException& error) {
        if (error.NativeError() != PageUnreadable) throw;
        throw EKESException(PageUnreadable, "Error reading database file page. Page No: %d, type %d", pageNo,
                            static_cast<int>(type));
    }
    const TKESPageType found = TypeRead(*page, type);
    return FCache.Insert(std::move(page), found);
}

TKESPageType TKESPageManager::TypeRead(const TKESPage& page, TKESPageType type) const {
    const TKESPageType found = TypeOf(page);
    if (FPageHeaderSize > 0 && type != TKESPageType::Any && found != type) {
        throw EKESException(20153, "Invalid page type. Possible data corruption. Expecting type %d, but found %d",
                            static_cast<int>(type), static_cast<int>(found));
    }
    return found;
}

TKESPage& TKESPageManager::CreatePage(TKESSessionPageInfo& session, TPageNo pageNo, TKESPageType type) {
    // A store whose map of free pages is damaged can hand out a page that the session is working on.
    if (pageNo == InvalidPageNo || session.DirtyPages.Find(pageNo)) throw EKESException(20064, "Invalid page number");
    auto page = std::make_unique<TKESPage>(pageNo, *FBuffers);
    std::ranges::fill(page->PageBuffer(), std::byte{0});
    page->FIsDirty = true;
    if (FPageHeaderSize > 0) {
        InitPageHeader(page->PageBuffer(), type);
        TKESDiskPageHeader::State.Set(page->PageBuffer(),
                                      static_cast<std::int32_t>(platform::Random(InitialStateLimit)));
    }
    PageCreated(*page);
    DropFromCache(pageNo);
    if (FChanges == TKESPageChanges::InPlace) return FCache.Insert(std::move(page), type);
    return session.DirtyPages.Insert(std::move(page));
}

std::unique_ptr<TKESPage> TKESPageManager::NewPageToReadAhead(TSessionID sessionID, TPageNo pageNo) {
    if (HoldsPage(sessionID, pageNo)) return nullptr;
    return std::make_unique<TKESPage>(pageNo, *FBuffers);
}

void TKESPageManager::KeepPageReadAhead(std::unique_ptr<TKESPage> page, TKESPageType type) {
    const TKESPageType found = TypeRead(*page, type);
    FCache.Insert(std::move(page), found);
    TrimCache();
}

void TKESPageManager::CheckPagesReleased(TSessionID sessionID) {
    const TKESSessionPageInfo& session = Session(sessionID);
    if (session.UseCount == 0) return;
    if (UsesOfDirtyPages(session) < session.UseCount) throw EKESException(20152, "Some session pages not released");
    throw EKESException(20086, "Cannot write used page");
}

std::vector<TKESPage*> TKESPageManager::ChangedPages(TSessionID sessionID) {
    const TKESSessionPageInfo& session = Session(sessionID);
    std::vector<TKESPage*> pages = session.DirtyPages.SortedPages();
    if (session.RemovedPageNumbers.empty()) return pages;
    std::vector<TPageNo> removed = session.RemovedPageNumbers;
    std::ranges::sort(removed);
    std::erase_if(pages, [&](const TKESPage* page) { return std::ranges::binary_search(removed, page->PageNo()); });
    return pages;
}

std::vector<TKESPage*> TKESPageManager::WriteChangedPages(TSessionID sessionID) {
    // Other sessions may have read the stored versions in the meantime.
    for (const TPageNo pageNo : Session(sessionID).RemovedPageNumbers) DropFromCache(pageNo);
    std::vector<TKESPage*> pages = ChangedPages(sessionID);
    for (const TKESPage* page : pages) DropFromCache(page->PageNo());
    if (!pages.empty()) InternalWritePages(pages);
    return pages;
}

void TKESPageManager::ReleaseRemovedPages(TSessionID sessionID) {
    std::vector<TPageNo> pageNumbers = Session(sessionID).RemovedPageNumbers;
    if (!pageNumbers.empty()) InternalRemovePages(pageNumbers);
}

// The cache holds only clean pages here, so making room writes nothing.
void TKESPageManager::KeepChanges(TSessionID sessionID, std::span<TKESPage* const> written) noexcept {
    TKESSessionPageInfo& session = Session(sessionID);
    for (TKESPage* page : written) {
        page->FIsDirty = false;
        page->DropOriginal();
        FCache.Insert(session.DirtyPages.Extract(page->PageNo()), TypeOf(*page));
    }
    session.DirtyPages.Clear();
    session.AddedPageNumbers.clear();
    session.RemovedPageNumbers.clear();
    TrimCache();
}

void TKESPageManager::MarkDirty(TKESPage& page) {
    if (FChanges == TKESPageChanges::PerSession) {
        // Only a damaged store hands out anew a page that somebody is about to change.
        if (page.FIsDisplaced) throw EKESException(20085, "Invalid page");
        // So that a failed write can be taken back. The cache holds what the store does.
        page.KeepOriginal();
        page.LUser->DirtyPages.Insert(FCache.Extract(page.PageNo()));
    }
    page.FIsDirty = true;
}

void TKESPageManager::DropFromCache(TPageNo pageNo) {
    ++FGeneration;
    auto page = FCache.Extract(pageNo);
    if (!page || page->FUseCount == 0) return;
    page->FIsDisplaced = true;
    FDisplacedPages.push_back(std::move(page));
}

void TKESPageManager::TrimCache() {
    while (TKESPage* page = FCache.FindPageToEvict()) {
        if (page->FIsDirty) InternalWritePages({&page, 1});
        ++FGeneration;
        FCache.Extract(page->PageNo());
    }
}

void TKESPageManager::FreeDisplaced(const TKESPage& page) noexcept {
    std::erase_if(FDisplacedPages, [&](const auto& displaced) { return displaced.get() == &page; });
}

}  // namespace kes
