#pragma once

#include <cstdint>
#include <initializer_list>

namespace platform {

/// A set of the values of a small enumeration, written as `{ixPrimary, ixUnique}`.
template <class TOption>
class TOptionSet {
public:
    constexpr TOptionSet() = default;
    constexpr TOptionSet(std::initializer_list<TOption> options) {
        for (const TOption option : options) Set(option);
    }

    constexpr bool Has(TOption option) const { return (FBits & BitOf(option)) != 0; }
    constexpr bool HasAnyOf(TOptionSet options) const { return (FBits & options.FBits) != 0; }
    constexpr bool IsEmpty() const { return FBits == 0; }
    constexpr void Set(TOption option, bool present = true) {
        FBits = present ? FBits | BitOf(option) : FBits & ~BitOf(option);
    }

    bool operator==(const TOptionSet&) const = default;

private:
    static constexpr std::uint32_t BitOf(TOption option) { return 1U << static_cast<unsigned>(option); }

    std::uint32_t FBits = 0;
};

}  // namespace platform
