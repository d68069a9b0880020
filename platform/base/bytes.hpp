#pragma once

#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

namespace platform {

using TBytes = std::span<const std::byte>;
using TMutableBytes = std::span<std::byte>;
using TByteVector = std::vector<std::byte>;

static_assert(std::endian::native == std::endian::little, "Load and Store would have to swap bytes");
static_assert(std::numeric_limits<long double>::digits == 64, "long double must be the 80-bit extended format");

/// What Load and Store move: numbers and enumerations. Not bool, since a stored truth value may be any non-zero byte.
template <class T>
concept TStorable = !std::is_same_v<T, bool> && (std::is_arithmetic_v<T> || std::is_enum_v<T>);

/// The bytes that a T takes in a stored structure: its size, but 10 for long double.
template <TStorable T>
inline constexpr std::size_t StoredSize = std::is_same_v<T, long double> ? 10 : sizeof(T);

/// Reads a little-endian value at any alignment.
template <TStorable T>
T Load(const std::byte* source) {
    T value{};
    std::memcpy(&value, source, StoredSize<T>);
    return value;
}

/// The value must lie within `bytes`: check offsets that come from a file first.
template <TStorable T>
T Load(TBytes bytes, std::size_t offset = 0) {
    assert(offset <= bytes.size() && StoredSize<T> <= bytes.size() - offset);
    return Load<T>(bytes.data() + offset);
}

/// Writes a little-endian value at any alignment. T is always named, so that the width shows at the call.
template <TStorable T>
void Store(std::byte* target, std::type_identity_t<T> value) {
    std::memcpy(target, &value, StoredSize<T>);
}

template <TStorable T>
void Store(TMutableBytes bytes, std::size_t offset, std::type_identity_t<T> value) {
    assert(offset <= bytes.size() && StoredSize<T> <= bytes.size() - offset);
    Store<T>(bytes.data() + offset, value);
}

/// The bytes of all the `buffers` together.
template <class TBuffer>
std::size_t TotalSize(std::span<const TBuffer> buffers) {
    std::size_t size = 0;
    for (const TBuffer buffer : buffers) size += buffer.size();
    return size;
}

/// Copies `source` to the start of `target`, which must have room for it; the two may overlap. Use it in place of
/// std::ranges::copy, which g++ 12 turns into a loop over single bytes.
inline void CopyBytes(TBytes source, TMutableBytes target) {
    assert(source.size() <= target.size());
    if (!source.empty()) std::memmove(target.data(), source.data(), source.size());
}

/// The bytes of a string or string view of any kind, without a terminator.
template <class TText, class TChar = typename TText::traits_type::char_type>
TBytes BytesOf(const TText& text) {
    return std::as_bytes(std::span<const TChar>(text.data(), text.size()));
}

inline std::string_view CharsOf(TBytes bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace platform
