#include "platform/system/available_memory.hpp"

#include <unistd.h>

#include <fstream>
#include <limits>
#include <string>

namespace platform {
namespace {

constinit std::optional<std::uint64_t> FigureInForce;

/// MemAvailable counts the caches that the kernel would give up; the free memory alone is often next to nothing.
std::uint64_t AskTheSystem() {
    std::ifstream lines("/proc/meminfo");
    std::string name;
    for (std::uint64_t kibibytes = 0; lines >> name >> kibibytes;) {
        if (name == "MemAvailable:") return kibibytes * 1024;
        lines.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    return static_cast<std::uint64_t>(sysconf(_SC_AVPHYS_PAGES)) * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

}  // namespace

std::uint64_t AvailableMemory() {
    static const std::uint64_t measured = AskTheSystem();
    return FigureInForce.value_or(measured);
}

TScopedAvailableMemory::TScopedAvailableMemory(std::uint64_t bytes) : FFigure(FigureInForce, bytes) {}

}  // namespace platform
