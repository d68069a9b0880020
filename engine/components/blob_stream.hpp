#pragma once

#include <cstdint>
#include <memory>

#include "engine/foundation/stream.hpp"
#include "platform/dataset/field.hpp"

namespace kes {

class TKESDataSet;

/// The program's end of a stream on a BLOB field. The other end belongs to the cursor and goes away when any stream of
/// the field is closed, when the dataset is, and for a writing stream at the post or cancel. Using this one raises
/// EStreamError from then on; destroying it is always safe.
class TKESBLOBStream final : public platform::TBlobStream {
public:
    TKESBLOBStream(TKESDataSet& dataSet, platform::TField& field, std::weak_ptr<TKESStream> stream)
        : LDataSet(dataSet), LField(field), FStream(std::move(stream)) {}
    ~TKESBLOBStream() override;

    std::size_t Read(platform::TMutableBytes buffer) override { return Stream()->Read(buffer); }
    std::size_t Write(platform::TBytes buffer) override { return Stream()->Write(buffer); }
    std::int64_t Seek(std::int64_t offset, platform::TSeekOrigin origin) override {
        return Stream()->Seek(offset, origin);
    }
    std::int64_t Size() override { return Stream()->Size(); }
    void SetSize(std::int64_t size) override { Stream()->SetSize(size); }
    void Close() override;

private:
    std::shared_ptr<TKESStream> Stream() const;

    /// Both may be gone once FStream has expired.
    TKESDataSet& LDataSet;
    platform::TField& LField;
    std::weak_ptr<TKESStream> FStream;
};

}  // namespace kes
