#include "engine/foundation/memory_manager.hpp"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <limits>
#include <utility>

#include "engine/foundation/exception.hpp"
#include "platform/system/available_memory.hpp"

// A block:
//
//     offset     size
//     0          12    unused, so that the user's bytes are aligned
//     12         4     HeadGuard
//     16         size  the user's bytes
//     16 + size  4     TailGuard

namespace kes {

using platform::Load;
using platform::Store;
using platform::TBytes;

namespace {

constexpr std::uint32_t HeadGuard = 0xACCACCAC;
constexpr std::uint32_t TailGuard = 0xACCEACCE;
constexpr std::size_t GuardSize = sizeof(std::uint32_t);
constexpr std::size_t HeaderSize = 16;
constexpr std::int64_t MaxBufferSize = (std::int64_t{1} << 31) - 14;

bool HasHeadGuard(TBytes bytes) {
    return bytes.empty() || Load<std::uint32_t>(bytes.data() - GuardSize) == HeadGuard;
}

bool HasTailGuard(TBytes bytes) {
    return bytes.empty() || Load<std::uint32_t>(bytes.data() + bytes.size()) == TailGuard;
}

}  // namespace

TKESBuffer::TKESBuffer(const TKESBuffer& other) {
    if (other.IsEmpty()) return;
    other.LManager->Resize(*this, std::ssize(other.FBytes));
    platform::CopyBytes(other.FBytes, FBytes);
}

TKESBuffer::~TKESBuffer() {
    assert(HasHeadGuard(FBytes) && HasTailGuard(FBytes));
    Release();
}

void TKESBuffer::ReallocMem(std::int64_t size) {
    try {
        if (!HasHeadGuard(FBytes)) throw EKESException(30002, "Invalid pointer");
        if (!HasTailGuard(FBytes)) throw EKESException(30137, "Memory overrun detected");
        (IsEmpty() ? MemoryManager : *LManager).Resize(*this, size);
    } catch (const EKESException& error) {
        throw EKESException(30014, "ReallocMem error: %s", error.Message());
    }
}

void TKESBuffer::ReallocMemAndClearTail(std::int64_t size) {
    const std::size_t oldSize = Size();
    ReallocMem(size);
    if (Size() > oldSize) std::ranges::fill(FBytes.subspan(oldSize), std::byte{0});
}

void TKESBuffer::FreeAndNillMem() {
    const bool headIntact = HasHeadGuard(FBytes);
    const bool tailIntact = HasTailGuard(FBytes);
    Release();
    if (!headIntact) throw EKESException(30001, "Invalid pointer");
    if (!tailIntact) throw EKESException(30137, "Memory overrun detected");
}

void TKESBuffer::Swap(TKESBuffer& other) noexcept {
    std::swap(LManager, other.LManager);
    std::swap(FBytes, other.FBytes);
}

void TKESBuffer::Release() noexcept {
    if (IsEmpty()) return;
    LManager->FTotalMemAllocated.fetch_sub(std::ssize(FBytes), std::memory_order_relaxed);
    std::free(FBytes.data() - HeaderSize);
    FBytes = {};
}

TKESBuffer TKESMemoryManager::GetMem(std::int64_t size) {
    TKESBuffer buffer;
    Resize(buffer, size);
    return buffer;
}

TKESBuffer TKESMemoryManager::AllocMem(std::int64_t size) {
    TKESBuffer buffer = GetMem(size);
    std::ranges::fill(buffer.Bytes(), std::byte{0});
    return buffer;
}

std::int64_t TKESMemoryManager::GetFreeMemorySize() const {
    const auto available = static_cast<std::int64_t>(
        std::min<std::uint64_t>(platform::AvailableMemory(), std::numeric_limits<std::uint32_t>::max()));
    return FMaxMemorySize == 0 ? available : std::min(available, FMaxMemorySize);
}

void TKESMemoryManager::Resize(TKESBuffer& buffer, std::int64_t size) {
    if (size == 0) throw EKESException(30286, "Cannot allocate 0 bytes");
    if (FMaxMemorySize != 0 && size > FMaxMemorySize - TotalMemAllocated()) {
        throw EKESException(30004, "Memory limit exceeded (Limit = %d bytes)", FMaxMemorySize);
    }
    // Nothing that the engine stores asks for such a size, so it was read from a damaged file.
    if (size < 0 || size > MaxBufferSize) {
        throw EKESException(30015, "GetMem error: cannot allocate %d bytes; the file is damaged", size);
    }
    std::byte* const oldBlock = buffer.IsEmpty() ? nullptr : buffer.FBytes.data() - HeaderSize;
    auto* const block = static_cast<std::byte*>(std::realloc(oldBlock, HeaderSize + size + GuardSize));
    if (block == nullptr) RaiseOutOfMemory();

    Store<std::uint32_t>(block + HeaderSize - GuardSize, HeadGuard);
    Store<std::uint32_t>(block + HeaderSize + size, TailGuard);
    FTotalMemAllocated.fetch_add(size - std::ssize(buffer.FBytes), std::memory_order_relaxed);
    buffer.LManager = this;
    buffer.FBytes = {block + HeaderSize, static_cast<std::size_t>(size)};
}

}  // namespace kes
