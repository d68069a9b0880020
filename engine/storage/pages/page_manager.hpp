#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "engine/foundation/session_id.hpp"
#include "engine/storage/pages/page.hpp"
#include "engine/storage/pages/page_buffers.hpp"
#include "engine/storage/pages/page_cache.hpp"
#include "engine/storage/pages/page_header.hpp"
#include "engine/storage/pages/page_map.hpp"
#include "platform/base/bytes.hpp"

namespace kes {

class TKESPageManager;

/// What one session has changed and not yet applied.
struct TKESSessionPageInfo {
    TKESPageMap DirtyPages;
    std::vector<TPageNo> AddedPageNumbers;
    std::vector<TPageNo> RemovedPageNumbers;
    /// The handles that the session holds.
    int UseCount = 0;
};

/// One use of a page. Gives the page back to its manager when it goes out of scope. The bytes stay where they are for
/// as long as the handle lives, and all handles of one session on a page see the same bytes.
class TKESPageHandle {
public:
    TKESPageHandle(TKESPageHandle&& other) noexcept
        : LManager(other.LManager), LPage(std::exchange(other.LPage, nullptr)), FData(other.FData) {}
    TKESPageHandle& operator=(TKESPageHandle other) noexcept {
        std::swap(LManager, other.LManager);
        std::swap(LPage, other.LPage);
        std::swap(FData, other.FData);
        return *this;
    }
    ~TKESPageHandle();

    TPageNo PageNo() const { return LPage->PageNo(); }
    TKESPage& Page() const { return *LPage; }

    platform::TBytes Data() const { return FData; }
    /// Marks the page dirty first, so that a failure half way is undone by CancelChanges.
    platform::TMutableBytes DataForWriting();

    /// For the fields of TKESDiskPageHeader. Empty in a store whose pages have no header.
    platform::TBytes Header() const { return {LPage->PageBuffer().data(), FData.data()}; }
    platform::TMutableBytes HeaderForWriting() { return {LPage->PageBuffer().data(), DataForWriting().data()}; }

private:
    friend class TKESPageManager;

    TKESPageHandle(TKESPageManager& manager, TKESPage& page, TKESSessionPageInfo& user);

    TKESPageManager* LManager;
    TKESPage* LPage;
    platform::TMutableBytes FData;
};

/// When the changes that a session makes to pages take effect.
enum class TKESPageChanges : std::uint8_t {
    /// At ApplyChanges. Until then they stay in memory, only that session sees them, and CancelChanges drops them.
    PerSession,
    /// At once and for everybody; there is nothing to apply or to cancel. A page is written only to make room.
    InPlace,
};

/// A store of pages of one size, behind a cache that all sessions share. A derived class supplies the four operations
/// on the medium. Callers serialise their calls, and hold no handle across ApplyChanges or CancelChanges.
///
/// A page object is in exactly one place: in the cache, in the dirty pages of one session, or, when it had to leave
/// those while in use, among the displaced pages until its last handle goes.
class TKESPageManager {
public:
    TKESPageManager(const TKESPageManager&) = delete;
    TKESPageManager& operator=(const TKESPageManager&) = delete;
    /// Changes that were not applied are dropped.
    virtual ~TKESPageManager() = default;

    /// Room for a sixteenth of the free memory, and no more than 128 MiB, in pages of `pageSize`, counting a smaller
    /// page as one of TKESPageCache::SmallestPageCost.
    static std::size_t DefaultCacheCapacity(int pageSize);

    int PageSize() const { return FPageSize; }
    int PageHeaderSize() const { return FPageHeaderSize; }
    int PageDataSize() const { return FPageSize - FPageHeaderSize; }
    TKESPageChanges Changes() const { return FChanges; }
    /// Other processes may change the store.
    bool MultiUser() const { return FMultiUser; }
    /// Moves whenever a page number may come to stand for other bytes than a session has seen of it, but for what the
    /// session writes itself: when a page leaves the cache, and when a session's changes are cancelled. So what a
    /// session has found in its pages holds while this stays and the session changes nothing there.
    std::uint64_t Generation() const { return FGeneration; }

    /// The page as the session sees it. Raises 20186 for session -1, 20090 while another session holds the page, 20299
    /// when it has to be read and the store cannot, and 20153 when it turns out to be of another type. A page whose
    /// read failed is not kept.
    TKESPageHandle GetPage(TSessionID sessionID, TPageNo pageNo, TKESPageType type);
    /// A new page with zeroed data.
    TKESPageHandle AddPage(TSessionID sessionID, TKESPageType type);
    /// A page that is in use, as a new one with zeroed data among the session's changes, unread: for one whose content
    /// cannot be read and is to be written anew. A cancel of the changes leaves the page in the file as it was; a
    /// commit that fails and is taken back has no copy of it to write back, as for an added page.
    TKESPageHandle RenewPage(TSessionID sessionID, TPageNo pageNo, TKESPageType type);
    /// The pages that as many calls of AddPage would give, for one request to the store.
    std::vector<TKESPageHandle> AddPages(TSessionID sessionID, TKESPageType type, int count);
    /// The page goes back to the store when the change takes effect, and can be read until then.
    virtual void RemovePage(TSessionID sessionID, TPageNo pageNo);

    bool HasChanges(TSessionID sessionID) const;
    /// The session's own version of the page, or null when it has not changed it.
    const TKESPage* FindChangedPage(TSessionID sessionID, TPageNo pageNo) const;
    /// Whether GetPage would find the page in the session's changes or in the cache, without reading it.
    bool HoldsPage(TSessionID sessionID, TPageNo pageNo) const {
        return FCache.Find(pageNo) || FindChangedPage(sessionID, pageNo);
    }

    /// Writes the session's pages and then releases those it removed. Raises 20152 or 20086, before anything is done,
    /// while the session holds a page. After a failure the session's changes are as they were, to be applied again or
    /// cancelled; a store that cannot take back a release leaves the pages that it released on the session's list.
    virtual void ApplyChanges(TSessionID sessionID);
    /// Drops the session's changes and releases the pages it added. Raises 20088 while it holds a changed page.
    virtual void CancelChanges(TSessionID sessionID);

protected:
    explicit TKESPageManager(TKESPageChanges changes) : FChanges(changes) {}

    /// Before the first page is asked for, with room in the cache for `cacheCapacity` such pages. The header size is 0
    /// or that of TKESDiskPageHeader.
    void SetPageSize(int pageSize, int pageHeaderSize, std::size_t cacheCapacity) {
        FPageSize = pageSize;
        FPageHeaderSize = pageHeaderSize;
        FCache.SetCapacity(cacheCapacity, pageSize);
        FBuffers.emplace(pageSize);
    }
    void SetMultiUser(bool multiUser) { FMultiUser = multiUser; }

    // The steps of ApplyChanges, for a store that puts more around the writes.

    /// The copy in the cache, which is what the store held when it was read or written; null when there is none.
    const TKESPage* FindCachedPage(TPageNo pageNo) const { return FCache.Find(pageNo); }
    /// Raises 20152 or 20086 while the session holds a page.
    void CheckPagesReleased(TSessionID sessionID);
    /// The pages that the session has changed and not removed, by ascending number.
    std::vector<TKESPage*> ChangedPages(TSessionID sessionID);
    /// Writes the changed pages, and answers them. The session's changes stay as they are, also when this fails; the
    /// store may then hold any mix of the new pages and the originals.
    std::vector<TKESPage*> WriteChangedPages(TSessionID sessionID);
    const std::vector<TPageNo>& RemovedPages(TSessionID sessionID) { return Session(sessionID).RemovedPageNumbers; }
    /// Releases the pages that the session removed. They stay on its list until KeepChanges.
    void ReleaseRemovedPages(TSessionID sessionID);
    /// When all is in the store: the session's changes are done, and the pages that WriteChangedPages answered join the
    /// cache. Never fails, since nothing may then take back what the store holds.
    void KeepChanges(TSessionID sessionID, std::span<TKESPage* const> written) noexcept;
    /// For a store that reads pages ahead: an empty page to read the stored one into, or null when GetPage would not
    /// read it, since the session has changed it or the cache holds it.
    std::unique_ptr<TKESPage> NewPageToReadAhead(TSessionID sessionID, TPageNo pageNo);
    /// The most pages to read ahead at a time: a small share of the cache, so that they are there when they are asked
    /// for.
    std::size_t ReadAheadLimit() const { return FCache.Capacity() / 4; }
    /// Takes into the cache a page that was read ahead and has passed the store's checks of a read, when it is of the
    /// type asked for, as GetPage would; else raises what GetPage would.
    void KeepPageReadAhead(std::unique_ptr<TKESPage> page, TKESPageType type);
    /// For when the store may refer to the pages that the session added: CancelChanges then leaves them be.
    /// Takes no memory.
    void ForgetAddedPages(TSessionID sessionID) noexcept {
        if (TKESSessionPageInfo* session = FindSession(sessionID)) session->AddedPageNumbers.clear();
    }

    /// Allocates that many pages, all or none.
    virtual std::vector<TPageNo> InternalAddPages(int count) = 0;
    /// Releases the pages in the order given, and takes those that are done off the list, also when it fails.
    virtual void InternalRemovePages(std::vector<TPageNo>& pageNumbers) = 0;
    /// Fills the page's whole buffer, or raises.
    virtual void InternalReadPage(TKESPage& page) = 0;
    /// Writes the pages, which come by ascending number. After a failure all of them count as still unwritten.
    virtual void InternalWritePages(std::span<TKESPage* const> pages) = 0;
    /// Asked, with MultiUser only, before a cached page is handed out. On false the page is read again.
    virtual bool IsCachedPageCurrent(TKESPage& /*page*/) { return true; }
    /// Told of a page that a session has just made, before anybody else can see it.
    virtual void PageCreated(TKESPage& /*page*/) {}

private:
    friend class TKESPageHandle;

    TKESSessionPageInfo* FindSession(TSessionID sessionID) const;
    TKESSessionPageInfo& AddSession(TSessionID sessionID);
    TKESSessionPageInfo& Session(TSessionID sessionID);

    static int UsesOfDirtyPages(const TKESSessionPageInfo& session);

    TKESPageType TypeOf(const TKESPage& page) const;
    TKESPage& ReadPage(TPageNo pageNo, TKESPageType type);
    /// The type of a page that has just been read. Raises 20153 when it is not the one asked for.
    TKESPageType TypeRead(const TKESPage& page, TKESPageType type) const;
    TKESPage& CreatePage(TKESSessionPageInfo& session, TPageNo pageNo, TKESPageType type);
    void MarkDirty(TKESPage& page);
    void DropFromCache(TPageNo pageNo);
    void TrimCache();
    void FreeDisplaced(const TKESPage& page) noexcept;

    const TKESPageChanges FChanges;
    int FPageSize = 0;
    int FPageHeaderSize = 0;
    bool FMultiUser = false;
    std::uint64_t FGeneration = 0;
    /// Before the pages, which give their buffers back to it.
    std::optional<TKESPageBuffers> FBuffers;
    TKESPageCache FCache;
    std::vector<std::unique_ptr<TKESPage>> FDisplacedPages;
    /// By session id, from SystemSessionID on; null for those that have not been here.
    std::vector<std::unique_ptr<TKESSessionPageInfo>> FSessions;
};

inline TKESPageHandle::TKESPageHandle(TKESPageManager& manager, TKESPage& page, TKESSessionPageInfo& user)
    : LManager(&manager), LPage(&page), FData(page.PageBuffer().subspan(manager.FPageHeaderSize)) {
    page.LUser = &user;
    ++page.FUseCount;
    ++user.UseCount;
}

inline TKESPageHandle::~TKESPageHandle() {
    if (!LPage) return;
    --LPage->LUser->UseCount;
    if (--LPage->FUseCount == 0 && LPage->FIsDisplaced) LManager->FreeDisplaced(*LPage);
}

inline platform::TMutableBytes TKESPageHandle::DataForWriting() {
    if (!LPage->FIsDirty) LManager->MarkDirty(*LPage);
    return FData;
}

}  // namespace kes
