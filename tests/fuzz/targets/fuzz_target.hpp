#pragma once

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/exception.hpp"

namespace test {

/// The chance behind one change of an input.
class TMutator {
public:
    /// Changes bytes without knowing their meaning, and gives from 1 to `maxSize` of them.
    using TBlindChange = std::function<std::string(std::string bytes, std::size_t maxSize)>;

    TMutator(unsigned seed, TBlindChange changeBlindly) : ChangeBlindly(std::move(changeBlindly)), FRandom(seed) {}

    std::size_t Below(std::size_t limit) { return FRandom() % limit; }
    bool OneIn(std::size_t count) { return Below(count) == 0; }
    template <class TList>
    const auto& OneOf(const TList& list) {
        return list[Below(std::size(list))];
    }

    const TBlindChange ChangeBlindly;

private:
    std::mt19937 FRandom;
};

/// One way in which outside bytes reach the engine. Only one target may exist at a time.
class TFuzzTarget {
public:
    virtual ~TFuzzTarget() = default;

    /// Sound inputs to start from.
    virtual std::vector<std::string> Seeds() = 0;
    /// An input that is much like this one.
    virtual std::string Mutate(std::string input, TMutator& mutator) = 0;
    /// Returns the number of steps that the engine refused with an error of its own. Any exception is a finding.
    virtual int Run(std::string_view input) = 0;
};

std::unique_ptr<TFuzzTarget> MakeSqlTarget();
std::unique_ptr<TFuzzTarget> MakeDatabaseTarget();
std::unique_ptr<TFuzzTarget> MakeDecompressTarget();

struct TNamedFuzzTarget {
    const char* Name;
    std::unique_ptr<TFuzzTarget> (*Make)();
};

inline constexpr TNamedFuzzTarget FuzzTargets[] = {
    {"sql", MakeSqlTarget}, {"database", MakeDatabaseTarget}, {"decompress", MakeDecompressTarget}};

/// Runs steps that may fail, but only with an exception of ours.
struct TAttempts {
    /// False when the step was refused.
    bool operator()(const std::function<void()>& step) {
        try {
            step();
            return true;
        } catch (const platform::EException&) {
            ++RefusedCount;
            return false;
        }
    }

    int RefusedCount = 0;
};

}  // namespace test
