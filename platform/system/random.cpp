#include "platform/system/random.hpp"

#include <pthread.h>
#include <sys/random.h>

#include <array>
#include <cerrno>
#include <random>

#include "platform/system/os_error.hpp"

namespace platform {
namespace {

std::mt19937_64 NewGenerator() {
    std::array<std::byte, sizeof(std::uint64_t)> seed{};
    RandomBytes(seed);
    return std::mt19937_64(Load<std::uint64_t>(seed));
}

std::mt19937_64& Generator() {
    thread_local std::mt19937_64 generator = NewGenerator();
    // Processes tell a reused page of a database from the old one by a random number, so no two may share a sequence.
    [[maybe_unused]] static const int reseedsAfterFork =
        pthread_atfork(nullptr, nullptr, [] { generator = NewGenerator(); });
    return generator;
}

}  // namespace

void RandomBytes(TMutableBytes buffer) {
    while (!buffer.empty()) {
        const ssize_t count = getrandom(buffer.data(), buffer.size(), 0);
        if (count < 0 && errno != EINTR) throw EOSError(errno, "read", "getrandom");
        if (count > 0) buffer = buffer.subspan(static_cast<std::size_t>(count));
    }
}

std::int64_t Random(std::int64_t limit) {
    return limit > 0 ? std::uniform_int_distribution<std::int64_t>(0, limit - 1)(Generator()) : 0;
}

std::string NewGuidText() {
    // One random byte for each character; "y" is the digit that marks the variant of a version 4 GUID.
    std::string text = "{xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx}";
    std::array<std::byte, 38> random{};
    RandomBytes(random);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto number = std::to_integer<unsigned>(random[i]);
        if (text[i] == 'x') text[i] = "0123456789ABCDEF"[number % 16];
        if (text[i] == 'y') text[i] = "89AB"[number % 4];
    }
    return text;
}

}  // namespace platform
