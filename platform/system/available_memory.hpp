#pragma once

#include <cstdint>
#include <optional>

#include "platform/base/scope.hpp"

namespace platform {

/// The bytes of memory that could be had without swapping when this was first asked; later calls cost nothing.
std::uint64_t AvailableMemory();

/// Makes AvailableMemory give another figure for the length of a scope.
class TScopedAvailableMemory {
public:
    explicit TScopedAvailableMemory(std::uint64_t bytes);

private:
    TScopedValue<std::optional<std::uint64_t>> FFigure;
};

}  // namespace platform
