#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace platform {

inline constexpr std::size_t HugePageSize = 2 * 1024 * 1024;
/// From this size on, room that is about to be filled takes whole huge pages, and the system is asked to back it with
/// them: the faults of its small pages would cost more than zeroing what the last huge page has left over.
inline constexpr std::size_t LargeRoomSize = HugePageSize / 2;

/// The size of the room that TakeRoomToFill gives for `size` bytes, all of which may be used: large room is whole
/// huge pages.
constexpr std::size_t RoomSizeFor(std::size_t size) {
    return size < LargeRoomSize ? size : (size + HugePageSize - 1) / HugePageSize * HugePageSize;
}

/// Gives back room of that size that TakeRoomToFill gave.
void GiveBackRoom(std::byte* room, std::size_t size) noexcept;

struct TGiveBackRoom {
    std::size_t Size = 0;
    void operator()(std::byte* room) const noexcept { GiveBackRoom(room, Size); }
};

using TRoomToFill = std::unique_ptr<std::byte[], TGiveBackRoom>;

/// Room for `size` bytes that are about to be written, aligned to `alignment`, a power of two of at most a huge page.
/// Large room is mapped apart from the heap, so that the advice never reaches what the heap hands out later. Empty
/// when the system has no memory.
TRoomToFill TakeRoomToFill(std::size_t size, std::size_t alignment = alignof(std::max_align_t));

/// Takes large room from TakeRoomToFill, and default-initialises what a vector makes without a value, so that
/// `resize` leaves new trivial elements unwritten.
template <class T>
class TFillAllocator {
public:
    using value_type = T;

    TFillAllocator() = default;
    template <class U>
    TFillAllocator(const TFillAllocator<U>& /*other*/) noexcept {}

    T* allocate(std::size_t count) {
        if (count < LargeCount) return std::allocator<T>().allocate(count);
        if (count > std::size_t(-1) / sizeof(T)) throw std::bad_array_new_length();
        TRoomToFill room = TakeRoomToFill(count * sizeof(T), alignof(T));
        if (room == nullptr) throw std::bad_alloc();
        return reinterpret_cast<T*>(room.release());
    }
    void deallocate(T* items, std::size_t count) noexcept {
        if (count < LargeCount) return std::allocator<T>().deallocate(items, count);
        GiveBackRoom(reinterpret_cast<std::byte*>(items), count * sizeof(T));
    }

    template <class U>
    void construct(U* place) {
        ::new (static_cast<void*>(place)) U;
    }
    template <class U, class... TArgs>
    void construct(U* place, TArgs&&... arguments) {
        std::construct_at(place, std::forward<TArgs>(arguments)...);
    }

    template <class U>
    bool operator==(const TFillAllocator<U>& /*other*/) const noexcept {
        return true;
    }

private:
    static constexpr std::size_t LargeCount = (LargeRoomSize + sizeof(T) - 1) / sizeof(T);
};

/// For room that is written at once after `resize`: the bytes of a buffer, places that a sort fills in any order.
template <class T>
using TVectorToFill = std::vector<T, TFillAllocator<T>>;

}  // namespace platform
