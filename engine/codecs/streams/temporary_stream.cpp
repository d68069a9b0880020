#include "engine/codecs/streams/temporary_stream.hpp"

#include "engine/foundation/file_stream.hpp"

namespace kes {

std::size_t TKESTemporaryStream::Write(platform::TBytes buffer) {
    if (InMemory() && !FDisableTempFiles && FMemoryStream.Size() + std::ssize(buffer) > FMemoryLimit) MoveToFile();
    return Store().Write(buffer);
}

void TKESTemporaryStream::MoveToFile() {
    auto file = std::make_unique<TKESFileStream>(TKESTemporaryFile{});
    WriteBufferToStream(FMemoryStream.Buffer(), *file, 10149);
    file->SetPosition(FMemoryStream.Position());
    FFileStream = std::move(file);
    FMemoryStream.SetSize(0);
}

}  // namespace kes
