#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/base/bytes.hpp"

namespace platform {

enum TSeekOrigin : std::uint8_t { soBeginning, soCurrent, soEnd };

/// A sequence of bytes with a position in it.
class TStream {
public:
    TStream() = default;
    TStream(const TStream&) = delete;
    TStream& operator=(const TStream&) = delete;
    virtual ~TStream() = default;

    /// Both move the position on and return the number of bytes moved, which may be less than was asked for.
    virtual std::size_t Read(TMutableBytes buffer) = 0;
    virtual std::size_t Write(TBytes buffer) = 0;
    /// Returns the new position.
    virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;
    /// Seeks to the end and back, unless a stream knows better.
    virtual std::int64_t Size();
    virtual void SetSize(std::int64_t size) = 0;

    std::int64_t Position() { return Seek(0, soCurrent); }
    void SetPosition(std::int64_t position) { Seek(position, soBeginning); }

    /// These move every byte or raise EStreamError.
    void ReadBuffer(TMutableBytes buffer);
    void WriteBuffer(TBytes buffer);
    /// Writes the next `count` bytes of `source` here.
    void CopyFrom(TStream& source, std::int64_t count);
    /// Writes the whole of `source`, from its beginning, here.
    void CopyFrom(TStream& source);
    /// The whole content, from the beginning.
    TByteVector ReadAll();

protected:
    /// Where a seek leads in a stream of that position and size; never below 0.
    static std::int64_t SeekTarget(std::int64_t offset, TSeekOrigin origin, std::int64_t position, std::int64_t size);
};

/// A stream over bytes in memory. Writing beyond the end fills the gap with zeros.
class TMemoryStream final : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(TBytes content) : FBytes(content.begin(), content.end()) {}

    /// Valid until the stream next changes.
    TBytes Bytes() const { return FBytes; }

    std::size_t Read(TMutableBytes buffer) override;
    std::size_t Write(TBytes buffer) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t Size() override { return std::ssize(FBytes); }
    void SetSize(std::int64_t size) override;

private:
    TByteVector FBytes;
    std::int64_t FPosition = 0;
};

}  // namespace platform
