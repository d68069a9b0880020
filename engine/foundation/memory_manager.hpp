#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/base/bytes.hpp"

namespace kes {

class TKESMemoryManager;

/// A block of the memory manager, aligned to 16 bytes. It goes back to its manager when the buffer is destroyed, and
/// copying the buffer copies the bytes. A default-constructed or moved-from buffer is empty and holds no block.
class TKESBuffer {
public:
    TKESBuffer() = default;
    TKESBuffer(const TKESBuffer& other);
    TKESBuffer(TKESBuffer&& other) noexcept { Swap(other); }
    TKESBuffer& operator=(TKESBuffer other) noexcept {
        Swap(other);
        return *this;
    }
    ~TKESBuffer();

    bool IsEmpty() const { return FBytes.empty(); }
    std::size_t Size() const { return FBytes.size(); }
    platform::TMutableBytes Bytes() { return FBytes; }
    platform::TBytes Bytes() const { return FBytes; }
    operator platform::TMutableBytes() { return FBytes; }
    operator platform::TBytes() const { return FBytes; }

    /// Changes the size and keeps the bytes that still fit; added bytes are not initialised. An empty buffer takes a
    /// block of the process-wide manager. Any failure is raised as 30014 and leaves the buffer as it was.
    void ReallocMem(std::int64_t size);
    /// ReallocMem that zeroes the added bytes.
    void ReallocMemAndClearTail(std::int64_t size);

    /// Gives the block back now and reports what a destructor cannot: 30001 when something wrote before its start,
    /// 30137 when something wrote past its end. The buffer is empty afterwards in any case.
    void FreeAndNillMem();

private:
    friend class TKESMemoryManager;

    void Swap(TKESBuffer& other) noexcept;
    void Release() noexcept;

    TKESMemoryManager* LManager = nullptr;
    platform::TMutableBytes FBytes;
};

/// The source of the engine's page, record and stream buffers. It puts guards around each block, keeps the total
/// that is handed out, and can hold that total to a limit. It must outlive its buffers.
class TKESMemoryManager {
public:
    /// A maxMemorySize of 0 means no limit.
    constexpr explicit TKESMemoryManager(std::int64_t maxMemorySize = 0) : FMaxMemorySize(maxMemorySize) {}

    /// A block whose bytes are not initialised. Raises 30286 for size 0, 30004 beyond the limit, and 30015 for a size
    /// that is negative or does not fit 31 bits (saying that the file is damaged), or when the system has no memory.
    TKESBuffer GetMem(std::int64_t size);
    /// GetMem with the bytes zeroed.
    TKESBuffer AllocMem(std::int64_t size);

    std::int64_t MaxMemorySize() const { return FMaxMemorySize; }
    std::int64_t TotalMemAllocated() const { return FTotalMemAllocated.load(std::memory_order_relaxed); }
    /// The available physical memory, at most 4 GiB and at most the limit. The caches size themselves from it.
    std::int64_t GetFreeMemorySize() const;

private:
    friend class TKESBuffer;

    /// Moves the buffer to a block of another size; an empty buffer gets its first block.
    void Resize(TKESBuffer& buffer, std::int64_t size);

    const std::int64_t FMaxMemorySize;
    std::atomic<std::int64_t> FTotalMemAllocated = 0;
};

/// The process-wide manager, without a limit. It needs no start-up and is never destroyed.
inline constinit TKESMemoryManager MemoryManager;

}  // namespace kes
