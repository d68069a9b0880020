#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/codecs/streams/compressed_blob_stream.hpp"
#include "engine/foundation/cursor_types.hpp"
#include "engine/foundation/schema/field_defs.hpp"
#include "engine/foundation/stream.hpp"
#include "engine/storage/table/blob_manager.hpp"

namespace kes {

/// A working copy of one BLOB value, as a stream of its plain bytes. Writing and resizing set Modified.
class TKESLocalBLOBStream final : public TKESStream {
public:
    /// `value` is packed as `field` says and has its Data, though that may be empty.
    TKESLocalBLOBStream(const TKESFieldDef& field, TKESStoredBLOB value, TKESBLOBOpenMode openMode);

    /// The physical number of the field.
    int FieldNo() const { return FFieldNo; }
    TKESBLOBOpenMode OpenMode() const { return FOpenMode; }

    std::size_t Read(platform::TMutableBytes buffer) override { return FTemporaryStream.Read(buffer); }
    /// These two raise 10115 and 10116 with bomRead.
    std::size_t Write(platform::TBytes buffer) override;
    void SetSize(std::int64_t size) override;
    std::int64_t Seek(std::int64_t offset, platform::TSeekOrigin origin) override {
        return FTemporaryStream.Seek(offset, origin);
    }
    std::int64_t Size() override { return FTemporaryStream.Size(); }

    /// The content in its stored form. The stream is of no use afterwards.
    TKESStoredBLOB TakeValue();

private:
    void CheckWritable(int errorCode) const;

    int FFieldNo;
    TKESBLOBOpenMode FOpenMode;
    std::unique_ptr<TKESStream> FStoredForm;
    TKESCompressedBLOBStream FTemporaryStream;
};

}  // namespace kes
