#include "engine/foundation/schema/stream_forms.hpp"

#include <array>
#include <cstdint>

#include "engine/foundation/stream.hpp"
#include "platform/base/text.hpp"

namespace kes {

using platform::TStream;

void WriteName(std::string_view name, TStream& stream, TKESNameCodes codes) {
    const platform::TAnsiString stored = StoredName(name);
    WriteValueToStream<std::uint8_t>(static_cast<std::uint8_t>(stored.size()), stream, codes.Length);
    WriteBufferToStream(platform::BytesOf(stored), stream, codes.Text);
}

std::string ReadName(TStream& stream, TKESNameCodes codes) {
    std::array<std::byte, MaxNameLength> buffer;
    const platform::TMutableBytes text(buffer.data(), ReadValueFromStream<std::uint8_t>(stream, codes.Length));
    ReadBufferFromStream(text, stream, codes.Text);
    return platform::ToUtf8(platform::AnsiOf(text));
}

void WriteFlag(bool value, TStream& stream, int errorCode) {
    WriteValueToStream<std::uint8_t>(value ? 0xFF : 0, stream, errorCode);
}

bool ReadFlag(TStream& stream, int errorCode) {
    return ReadValueFromStream<std::uint8_t>(stream, errorCode) != 0;
}

int ReadCount(TStream& stream, int errorCode) {
    const auto count = ReadValueFromStream<std::int32_t>(stream, errorCode);
    CheckStreamHolds(stream, count, errorCode);
    return count;
}

void WriteMetaObject(const TKESMetaObjectDef& def, TStream& stream) {
    WriteName(def.Name, stream, {10164, 10165});
    WriteValueToStream<TObjectID>(def.ObjectID, stream, 10168);
}

TKESMetaObjectDef ReadMetaObject(TStream& stream) {
    return {.Name = ReadName(stream, {10166, 10167}), .ObjectID = ReadValueFromStream<TObjectID>(stream, 10169)};
}

}  // namespace kes
