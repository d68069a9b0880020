#pragma once

#include <cstdint>
#include <limits>
#include <memory>

#include "engine/foundation/memory_manager.hpp"
#include "platform/system/file.hpp"

// What the stores of temporary data agree on about moving from memory to a file.

namespace kes {

/// How many items of that size one store may keep in memory: a tenth of what is free, or any number without files.
inline std::int64_t MaxItemsInMemory(std::int64_t itemSize, bool disableTempFiles) {
    return disableTempFiles ? std::numeric_limits<std::int64_t>::max()
                            : MemoryManager.GetFreeMemorySize() / 10 / itemSize;
}

/// Creates the file on first need. It has no name, and is gone when it is closed.
inline platform::TFile& ProvideSpillFile(std::unique_ptr<platform::TFile>& file) {
    if (!file) file = platform::FileSystem().CreateTemporary("KES");
    return *file;
}

}  // namespace kes
