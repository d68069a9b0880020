#pragma once

#include <cstdint>
#include <memory>

#include "engine/storage/pages/page_buffers.hpp"
#include "engine/storage/pages/page_header.hpp"
#include "platform/base/bytes.hpp"

namespace kes {

struct TKESSessionPageInfo;

/// A page in memory. Its manager owns it; everybody but the stores reaches it through a TKESPageHandle.
class TKESPage {
public:
    /// With a buffer of `buffers`, whose bytes are not initialised, and which goes back there with the page.
    TKESPage(TPageNo pageNo, TKESPageBuffers& buffers)
        : FPageNo(pageNo), LBuffers(buffers), FPageBuffer(buffers.Take()) {}
    TKESPage(const TKESPage&) = delete;
    TKESPage& operator=(const TKESPage&) = delete;
    ~TKESPage() {
        DropOriginal();
        LBuffers.Give(FPageBuffer.data());
    }

    TPageNo PageNo() const { return FPageNo; }
    /// The whole page: the header, in a store that has one, and then the data.
    platform::TBytes PageBuffer() const { return FPageBuffer; }
    platform::TMutableBytes PageBuffer() { return FPageBuffer; }

    /// What a store that is shared between processes remembers about when it last found this copy current. It is 0
    /// after every read, and is kept while the page is changed and written.
    std::uint64_t Stamp() const { return FStamp; }
    void SetStamp(std::uint64_t stamp) { FStamp = stamp; }

    /// In a store with changes per session: the whole page as the store held it when the session began to change it,
    /// until the change is applied or cancelled. Empty for a page that the session added.
    platform::TBytes Original() const { return FOriginal; }

private:
    friend class TKESPageCache;
    friend class TKESPageHandle;
    friend class TKESPageManager;
    friend class TKESPageMap;

    /// Copies the page as it is now into a buffer of the same pool.
    void KeepOriginal() {
        if (FOriginal.empty()) FOriginal = LBuffers.Take();
        platform::CopyBytes(FPageBuffer, FOriginal);
    }
    void DropOriginal() noexcept {
        if (FOriginal.empty()) return;
        LBuffers.Give(FOriginal.data());
        FOriginal = {};
    }

    TPageNo FPageNo;
    int FUseCount = 0;
    bool FIsDirty = false;
    bool FIsDisplaced = false;
    TKESPageBuffers& LBuffers;
    platform::TMutableBytes FPageBuffer;
    /// Empty unless the page is being changed and was read from the store.
    platform::TMutableBytes FOriginal;
    std::uint64_t FStamp = 0;
    /// The session that took the page last.
    TKESSessionPageInfo* LUser = nullptr;

    std::unique_ptr<TKESPage> FNextInBucket;

    /// The place in one of the recency lists, while the page is in the cache.
    std::int8_t FRecencyList = 0;
    TKESPage* LOlder = nullptr;
    TKESPage* LNewer = nullptr;
};

}  // namespace kes
