#pragma once

#include <cstdint>
#include <filesystem>

#include "engine/foundation/stream.hpp"
#include "platform/system/file_stream.hpp"

namespace kes {

/// The mode of a file stream is fmCreate, or an access together with a share mode. Without the latter it is exclusive.
enum TKESFileMode : std::uint16_t {
    fmOpenRead = 0x00,
    fmOpenWrite = 0x01,
    fmOpenReadWrite = 0x02,
    fmShareExclusive = 0x10,
    fmShareDenyWrite = 0x20,
    fmShareDenyRead = 0x30,
    fmShareDenyNone = 0x40,
    fmCreate = 0xFF00,
};

/// Asks a file stream for a temporary file.
struct TKESTemporaryFile {};

/// A stream over a file. A read or write that fails moves no bytes, which the checked helpers turn into the caller's
/// error.
class TKESFileStream final : public TKESStream {
public:
    /// fmCreate replaces a file of that name. Raises 10104 when the file cannot be created, 10105 when not opened.
    TKESFileStream(const std::filesystem::path& fileName, std::uint16_t mode);
    /// A new file in the temporary folder that nobody else can reach and that goes with the stream, even when the
    /// process is killed. Raises 10104.
    explicit TKESFileStream(TKESTemporaryFile);

    /// Empty for a temporary file, which has no name.
    const std::filesystem::path& FileName() const { return FFileName; }
    std::uint16_t Mode() const { return FMode; }
    bool IsTemporary() const { return FFileName.empty(); }

    std::size_t Read(platform::TMutableBytes buffer) override;
    std::size_t Write(platform::TBytes buffer) override;
    std::int64_t Seek(std::int64_t offset, platform::TSeekOrigin origin) override { return FFile.Seek(offset, origin); }
    std::int64_t Size() override { return FFile.Size(); }
    /// Raises EOSError. A position beyond the new size moves to the end.
    void SetSize(std::int64_t size) override { FFile.SetSize(size); }

private:
    std::filesystem::path FFileName;
    std::uint16_t FMode;
    platform::TFileStream FFile;
};

}  // namespace kes
