#include "engine/components/field_copy.hpp"

#include <array>

namespace kes {

using platform::Load;
using platform::TField;

namespace {

bool IsBinaryBlob(const TField& field) {
    return field.DataType() == platform::ftBlob || field.DataType() == platform::ftGraphic;
}

bool IsWideText(const TField& field) {
    return field.DataType() == platform::ftWideString || field.DataType() == platform::ftWideMemo;
}

// The header of a picture:
//
//     offset  size
//     0       2     1
//     2       2     0x0100
//     4       4     the size of what follows
void SkipGraphicHeader(platform::TStream& picture) {
    std::array<std::byte, 8> header{};
    const bool found = picture.Read(header) == header.size() && Load<std::uint16_t>(header, 0) == 1 &&
                       Load<std::uint16_t>(header, 2) == 0x0100 &&
                       Load<std::int32_t>(header, 4) == picture.Size() - std::ssize(header);
    if (!found) picture.SetPosition(0);
}

void CopyBlobBytes(const TField& source, TField& dest) {
    const auto from = source.CreateBlobStream(platform::bmCopy);
    if (source.DataType() == platform::ftGraphic) SkipGraphicHeader(*from);
    const auto to = dest.CreateBlobStream(platform::bmWrite);
    to->CopyFrom(*from, from->Size() - from->Position());
    to->Close();
}

}  // namespace

void CopyDataSetFieldValue(const TField& source, TField& dest) {
    if (source.IsNull()) {
        dest.Clear();
    } else if (source.IsBlob() && dest.IsBlob() && (IsBinaryBlob(source) || IsBinaryBlob(dest))) {
        CopyBlobBytes(source, dest);
    } else if (IsWideText(source) && IsBinaryBlob(dest)) {
        dest.SetAsBytes(platform::BytesOf(source.AsWideString()));
    } else if (IsBinaryBlob(source) && IsWideText(dest)) {
        dest.SetAsWideString(platform::WideOf(source.AsBytes()));
    } else if (source.DataType() != platform::ftVarBytes || source.Value() != dest.Value()) {
        dest.Assign(source);
    }
}

}  // namespace kes
