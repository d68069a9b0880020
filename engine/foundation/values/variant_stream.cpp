#include "engine/foundation/memory_manager.hpp"
#include "engine/foundation/stream.hpp"
#include "engine/foundation/values/variant.hpp"

// The stream form of a value, in which table metadata holds the default of a column:
//
//     offset  size
//     0       1     TKESBaseFieldType
//     1       1     not 0 for NULL, and then nothing follows
//     2       4     size
//     6       size  the value in memory form

namespace kes {

using platform::TStream;

namespace {

constexpr std::uint8_t NullMark = 0xFF;

/// Whether a value of the type is as long as its content, where the others have a fixed width.
bool HasOwnLength(TKESBaseFieldType type) {
    return IsStringFieldType(type) || IsBLOBFieldType(type) || type == bftBytes || type == bftVarBytes;
}

}  // namespace

void TKESVariant::SaveToStream(TStream& stream) const {
    WriteValueToStream<TKESBaseFieldType>(FDataType, stream, 10179);
    WriteValueToStream<std::uint8_t>(IsNull() ? NullMark : 0, stream, 10180);
    if (IsNull()) return;
    WriteValueToStream<std::int32_t>(DataSize(), stream, 10181);
    WriteBufferToStream(Data(), stream, 10182);
}

void TKESVariant::LoadFromStream(TStream& stream) {
    Clear();
    const std::int64_t start = stream.Position();
    const auto type = ReadValueFromStream<TKESBaseFieldType>(stream, 10183);
    if (type > bftBFile) RaiseReadError(stream, 10183, start, 1, 0);
    if (ReadValueFromStream<std::uint8_t>(stream, 10184) != 0) return Clear(type);
    if (type == bftUnknown || type == bftBFile) RaiseReadError(stream, 10183, start, 1, 0);

    const auto size = ReadValueFromStream<std::int32_t>(stream, 10185);
    CheckStreamHolds(stream, size, 10185);
    const int width = HasOwnLength(type) ? size : GetFieldDataSize(type);
    if (size < width) RaiseReadError(stream, 10185, stream.Position(), width, size);

    TKESBuffer data = MemoryManager.GetMem(size);
    ReadBufferFromStream(data, stream, 10186);
    SetData(data.Bytes().first(width), type);
}

}  // namespace kes
