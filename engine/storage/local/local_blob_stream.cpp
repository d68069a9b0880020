#include "engine/storage/local/local_blob_stream.hpp"

#include <utility>

#include "engine/foundation/exception.hpp"

namespace kes {

namespace {

TKESBLOBDescriptor DescriptorOf(const TKESFieldDef& field, const TKESStoredBLOB& value) {
    return {.BlockSize = field.BLOBBlockSize,
            .NumBlocks = value.NumBlocks,
            .UncompressedSize = value.UncompressedSize,
            .CompressionAlgorithm = field.BLOBCompressionAlgorithm,
            .CompressionMode = field.BLOBCompressionMode};
}

}  // namespace

TKESLocalBLOBStream::TKESLocalBLOBStream(const TKESFieldDef& field, TKESStoredBLOB value, TKESBLOBOpenMode openMode)
    : FFieldNo(field.FieldNoReference),
      FOpenMode(openMode),
      FStoredForm(std::move(value.Data)),
      FTemporaryStream(*FStoredForm, DescriptorOf(field, value),
                       value.UncompressedSize == 0 ? TKESBLOBStart::Create : TKESBLOBStart::Open) {
    SetModified(openMode == bomWrite);
}

std::size_t TKESLocalBLOBStream::Write(platform::TBytes buffer) {
    CheckWritable(10115);
    const std::size_t written = FTemporaryStream.Write(buffer);
    if (written > 0) SetModified(true);
    return written;
}

void TKESLocalBLOBStream::SetSize(std::int64_t size) {
    CheckWritable(10116);
    FTemporaryStream.SetSize(size);
    SetModified(true);
}

TKESStoredBLOB TKESLocalBLOBStream::TakeValue() {
    const TKESBLOBDescriptor& descriptor = FTemporaryStream.BLOBDescriptor();
    return {static_cast<std::int32_t>(descriptor.NumBlocks), descriptor.UncompressedSize, std::move(FStoredForm)};
}

void TKESLocalBLOBStream::CheckWritable(int errorCode) const {
    if (FOpenMode == bomRead) throw EKESException(errorCode, "Cannot write to read only stream");
}

}  // namespace kes
