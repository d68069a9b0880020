#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>

namespace kes::ppmd {

/// A place in the arena; 0 is none. The coded data depends on when the arena is full, and so on these having 32 bits.
using TRef = std::uint32_t;

/// An allocation failed, and the model has to start afresh.
class EArenaFull : public std::exception {};

/// The model's memory, handed out in units of 12 bytes and in 38 size classes. Lists of states grow upwards from a
/// reserve at the bottom, contexts downwards from the top. When the two meet the reserve is used, and then larger free
/// blocks are split. All allocating functions raise EArenaFull.
class TArena {
public:
    static constexpr int UnitSize = 12;
    static constexpr int ClassCount = 38;

    explicit TArena(int megabytes);

    /// Frees everything.
    void Reset();

    /// One unit, which is never freed.
    TRef AllocateContext();
    /// 1 to 128 units.
    TRef Allocate(int units);
    /// Keeps the content that still fits, and returns where it now lies.
    TRef Resize(TRef block, int oldUnits, int newUnits);
    void Free(TRef block, int units);

    template <class T>
    T& At(TRef ref) const {
        return *reinterpret_cast<T*>(Address(ref));
    }

private:
    /// References count from one unit before the memory, which keeps 0 free.
    std::byte* Address(TRef ref) const { return FMemory.get() + (ref - UnitSize); }

    void Push(TRef block, int sizeClass);
    TRef Pop(int sizeClass);
    /// Frees what a block of `oldClass` has beyond `newClass`.
    void Split(TRef block, int oldClass, int newClass);

    std::uint32_t FSize;
    std::unique_ptr<std::byte[]> FMemory;
    /// The untouched space lies between these.
    TRef FLow = 0;
    TRef FHigh = 0;
    bool FReserveUsed = false;
    std::array<TRef, ClassCount> FFreeLists{};
};

}  // namespace kes::ppmd
