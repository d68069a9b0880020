#pragma once

#include <cstddef>
#include <vector>

#include "platform/base/bytes.hpp"
#include "platform/system/huge_pages.hpp"

namespace kes {

/// The buffers of one store's pages, all of one size. They lie side by side in runs of memory that grow to 2 MiB, and
/// the system is asked to back the runs of 1 MiB or more with huge pages: a cache of thousands of pages then costs a
/// few address translations, where buffers spread over the heap cost two each. A buffer that is given back is handed
/// out again, and the memory goes back to the system with the pool.
class TKESPageBuffers {
public:
    explicit TKESPageBuffers(std::size_t bufferSize) : FBufferSize(bufferSize) {}
    TKESPageBuffers(const TKESPageBuffers&) = delete;
    TKESPageBuffers& operator=(const TKESPageBuffers&) = delete;

    /// A buffer whose bytes are not initialised. Raises 30015 when the system has no memory.
    platform::TMutableBytes Take();
    /// A buffer that Take gave.
    void Give(std::byte* buffer) noexcept { FFree.push_back(buffer); }

private:
    void AddRun();

    std::size_t FBufferSize;
    std::size_t FNextRunBufferCount = 16;
    std::size_t FBufferCount = 0;
    std::vector<platform::TRoomToFill> FRuns;
    std::vector<std::byte*> FFree;
};

}  // namespace kes
