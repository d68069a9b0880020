#pragma once

#include <array>
#include <cstddef>
#include <memory>

#include "platform/base/bytes.hpp"

namespace kes {

/// Holds the bytes of one value. Numbers, dates and short texts lie inside the object; a longer value takes a heap
/// block, which is kept for the values that follow. So a buffer that serves row after row soon stops allocating.
class TKESValueBuffer {
public:
    TKESValueBuffer() = default;
    TKESValueBuffer(TKESValueBuffer&& other) noexcept { *this = std::move(other); }
    TKESValueBuffer& operator=(TKESValueBuffer&& other) noexcept;

    platform::TBytes Bytes() const { return {FHeap ? FHeap.get() : FInline.data(), FSize}; }

    /// Takes `head`, then `tail`, then `zeros` zero bytes. Both may lie in this buffer, `head` at its start. Raises
    /// 30054, and keeps what it holds, when there is no memory for a block.
    void Assign(platform::TBytes head, platform::TBytes tail, std::size_t zeros);
    /// Takes `bytes`, which may lie in this buffer, and then `zeros` zero bytes.
    void Assign(platform::TBytes bytes, std::size_t zeros = 0) { Assign(bytes, {}, zeros); }

    /// Room for a value of a fixed-size type, for the caller to fill.
    platform::TMutableBytes AssignFixed(std::size_t size) {
        assert(size <= InlineSize);
        FSize = size;
        return {Start(), size};
    }

private:
    static constexpr std::size_t InlineSize = 40;

    std::byte* Start() { return FHeap ? FHeap.get() : FInline.data(); }

    std::array<std::byte, InlineSize> FInline{};
    std::unique_ptr<std::byte[]> FHeap;
    std::size_t FCapacity = InlineSize;
    std::size_t FSize = 0;
};

}  // namespace kes
