#include "engine/codecs/compression/ppmd/arena.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/base/bytes.hpp"

namespace kes::ppmd {
namespace {

constexpr int MaxUnits = 128;
constexpr int ReserveBlocks = 128;
constexpr TRef FirstRef = TArena::UnitSize;

/// 1, 2, 3, 4, 6, 8, 10, 12, 15, 18, 21, 24, and then every fourth number.
constexpr auto UnitsOfClass = [] {
    std::array<int, TArena::ClassCount> units{};
    for (int i = 0, size = 0; i < TArena::ClassCount; ++i) units[i] = size += std::min(i / 4 + 1, 4);
    return units;
}();

/// The smallest class that holds a number of units.
constexpr auto ClassOfUnits = [] {
    std::array<std::uint8_t, MaxUnits + 1> classes{};
    for (int units = 1; units <= MaxUnits; ++units) {
        classes[units] = std::ranges::lower_bound(UnitsOfClass, units) - UnitsOfClass.begin();
    }
    return classes;
}();

constexpr std::uint32_t BytesOfClass(int sizeClass) {
    return UnitsOfClass[sizeClass] * TArena::UnitSize;
}

}  // namespace

// The memory is not cleared, so a short input touches only a few pages of it.
TArena::TArena(int megabytes) : FSize(megabytes << 20), FMemory(std::make_unique_for_overwrite<std::byte[]>(FSize)) {
    Reset();
}

void TArena::Reset() {
    FLow = FirstRef + ReserveBlocks * MaxUnits * UnitSize;
    FHigh = FirstRef + FSize / UnitSize * UnitSize;
    FReserveUsed = false;
    FFreeLists = {};
}

TRef TArena::AllocateContext() {
    return FHigh != FLow ? FHigh -= UnitSize : Allocate(1);
}

TRef TArena::Allocate(int units) {
    const int sizeClass = ClassOfUnits[units];
    if (FFreeLists[sizeClass] != 0) return Pop(sizeClass);
    if (FHigh - FLow >= BytesOfClass(sizeClass)) return std::exchange(FLow, FLow + BytesOfClass(sizeClass));
    if (!std::exchange(FReserveUsed, true)) {
        for (int i = 0; i < ReserveBlocks; ++i) Push(FirstRef + i * MaxUnits * UnitSize, ClassCount - 1);
    }
    for (int larger = sizeClass; larger < ClassCount; ++larger) {
        if (FFreeLists[larger] == 0) continue;
        const TRef block = Pop(larger);
        Split(block, larger, sizeClass);
        return block;
    }
    throw EArenaFull();
}

TRef TArena::Resize(TRef block, int oldUnits, int newUnits) {
    const int oldClass = ClassOfUnits[oldUnits];
    const int newClass = ClassOfUnits[newUnits];
    if (newClass == oldClass) return block;
    if (newClass < oldClass && FFreeLists[newClass] == 0) {
        Split(block, oldClass, newClass);
        return block;
    }
    const TRef moved = Allocate(newUnits);
    std::memcpy(Address(moved), Address(block), std::min(oldUnits, newUnits) * std::size_t{UnitSize});
    Push(block, oldClass);
    return moved;
}

void TArena::Free(TRef block, int units) {
    Push(block, ClassOfUnits[units]);
}

void TArena::Push(TRef block, int sizeClass) {
    platform::Store<TRef>(Address(block), std::exchange(FFreeLists[sizeClass], block));
}

TRef TArena::Pop(int sizeClass) {
    return std::exchange(FFreeLists[sizeClass], platform::Load<TRef>(Address(FFreeLists[sizeClass])));
}

void TArena::Split(TRef block, int oldClass, int newClass) {
    TRef rest = block + BytesOfClass(newClass);
    for (int units = UnitsOfClass[oldClass] - UnitsOfClass[newClass]; units > 0;) {
        const int fitting = ClassOfUnits[units] - (UnitsOfClass[ClassOfUnits[units]] > units ? 1 : 0);
        Push(rest, fitting);
        rest += BytesOfClass(fitting);
        units -= UnitsOfClass[fitting];
    }
}

}  // namespace kes::ppmd
