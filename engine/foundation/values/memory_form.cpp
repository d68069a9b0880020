#include "engine/foundation/values/memory_form.hpp"

#include <cmath>

#include "platform/base/exception.hpp"
#include "platform/base/text.hpp"

namespace kes {

using platform::Load;
using platform::Store;
using platform::TBytes;
using platform::TMutableBytes;

namespace {

template <class TFloat>
void StoreNarrowed(TMutableBytes bytes, long double value) {
    const auto narrowed = static_cast<TFloat>(value);
    if (std::isinf(narrowed) && !std::isinf(value)) throw platform::EFloatOverflow();
    Store<TFloat>(bytes, 0, narrowed);
}

}  // namespace

TBytes TextBytes(TKESBaseFieldType type, TBytes bytes) {
    if (CharacterSize(type) == sizeof(char16_t)) return platform::TerminatedWideBytes(bytes);
    return bytes.first(platform::TerminatedAnsiOf(bytes).size());
}

void StoreInteger(TKESBaseFieldType type, TMutableBytes bytes, std::int64_t value) {
    switch (type) {
        case bftSignedInt8:
        case bftUnsignedInt8: return Store<std::uint8_t>(bytes, 0, static_cast<std::uint8_t>(value));
        case bftSignedInt16:
        case bftUnsignedInt16: return Store<std::uint16_t>(bytes, 0, static_cast<std::uint16_t>(value));
        case bftSignedInt64: return Store<std::int64_t>(bytes, 0, value);
        default: return Store<std::uint32_t>(bytes, 0, static_cast<std::uint32_t>(value));
    }
}

long double LoadFloat(TKESBaseFieldType type, TBytes bytes) {
    switch (type) {
        case bftSingle: return Load<float>(bytes);
        case bftExtended: return Load<long double>(bytes);
        default: return Load<double>(bytes);
    }
}

void StoreFloat(TKESBaseFieldType type, TMutableBytes bytes, long double value) {
    switch (type) {
        case bftSingle: return StoreNarrowed<float>(bytes, value);
        case bftExtended: return Store<long double>(bytes, 0, value);
        default: return StoreNarrowed<double>(bytes, value);
    }
}

}  // namespace kes
