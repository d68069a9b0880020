#pragma once

#include <array>
#include <cstdint>

// The binary interface of 7z.so, as far as we use it. The order of the methods is the order of their slots, and there
// is no slot for a destructor. The types must not move to an unnamed namespace: the compiler would then conclude that
// nothing implements the library's ones.

namespace platform::seven_zip {

using TResult = std::uint32_t;
inline constexpr TResult ResultOk = 0;
inline constexpr TResult ResultNoInterface = 0x80004002;
inline constexpr TResult ResultAbort = 0x80004004;

struct TGuid {
    bool operator==(const TGuid&) const = default;

    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::array<std::uint8_t, 8> Data4;
};

constexpr TGuid InterfaceId(std::uint8_t group, std::uint8_t number) {
    return {0x23170F69, 0x40C1, 0x278A, {0, 0, 0, group, 0, number, 0, 0}};
}

constexpr TGuid FormatClassId(std::uint8_t format) {
    return {0x23170F69, 0x40C1, 0x278A, {0x10, 0, 0, 0x01, 0x10, format, 0, 0}};
}

enum class TValueType : std::uint16_t { Empty = 0, Text = 8, Bool = 11, UInt32 = 19, UInt64 = 21, FileTime = 64 };

/// A property value. Text is in UTF-16 units, one to a wchar_t; whoever receives it frees it.
struct TValue {
    TValueType Type = TValueType::Empty;
    std::array<std::uint16_t, 3> Reserved{};
    union {
        std::uint64_t UInt64 = 0;
        std::uint32_t UInt32;
        std::int16_t Bool;
        wchar_t* Text;
    };
};
static_assert(sizeof(TValue) == 16);

enum class TProperty : std::uint32_t {
    Path = 3,
    IsDirectory = 6,
    Size = 7,
    Attributes = 9,
    Modified = 12,
    Encrypted = 15,
    IsAnti = 21,
    UnixMode = 53,
    ErrorFlags = 71,
};

struct IUnknown {
    static constexpr TGuid Id = {0, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
    virtual TResult QueryInterface(const TGuid& id, void** object) = 0;
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;
};

struct ISequentialInStream : IUnknown {
    virtual TResult Read(void* data, std::uint32_t size, std::uint32_t* done) = 0;
};

struct ISequentialOutStream : IUnknown {
    virtual TResult Write(const void* data, std::uint32_t size, std::uint32_t* done) = 0;
};

struct IInStream : ISequentialInStream {
    static constexpr TGuid Id = InterfaceId(0x03, 0x03);
    virtual TResult Seek(std::int64_t offset, std::uint32_t origin, std::uint64_t* position) = 0;
};

struct IOutStream : ISequentialOutStream {
    static constexpr TGuid Id = InterfaceId(0x03, 0x04);
    virtual TResult Seek(std::int64_t offset, std::uint32_t origin, std::uint64_t* position) = 0;
    virtual TResult SetSize(std::uint64_t size) = 0;
};

struct IProgress : IUnknown {
    virtual TResult SetTotal(std::uint64_t total) = 0;
    virtual TResult SetCompleted(const std::uint64_t* done) = 0;
};

struct ICryptoGetTextPassword : IUnknown {
    static constexpr TGuid Id = InterfaceId(0x05, 0x10);
    virtual TResult CryptoGetTextPassword(wchar_t** password) = 0;
};

struct ICryptoGetTextPassword2 : IUnknown {
    static constexpr TGuid Id = InterfaceId(0x05, 0x11);
    virtual TResult CryptoGetTextPassword2(std::int32_t* defined, wchar_t** password) = 0;
};

struct ISetProperties : IUnknown {
    static constexpr TGuid Id = InterfaceId(0x06, 0x03);
    virtual TResult SetProperties(const wchar_t* const* names, const TValue* values, std::uint32_t count) = 0;
};

struct IArchiveOpenCallback : IUnknown {
    static constexpr TGuid Id = InterfaceId(0x06, 0x10);
    virtual TResult SetTotal(const std::uint64_t* files, const std::uint64_t* bytes) = 0;
    virtual TResult SetCompleted(const std::uint64_t* files, const std::uint64_t* bytes) = 0;
};

struct IArchiveExtractCallback : IProgress {
    static constexpr TGuid Id = InterfaceId(0x06, 0x20);
    /// `mode` is 0 when the entry is extracted, and otherwise when it is only read past.
    virtual TResult GetStream(std::uint32_t index, ISequentialOutStream** stream, std::int32_t mode) = 0;
    virtual TResult PrepareOperation(std::int32_t mode) = 0;
    virtual TResult SetOperationResult(std::int32_t result) = 0;
};

struct IInArchive : IUnknown {
    static constexpr TGuid Id = InterfaceId(0x06, 0x60);
    virtual TResult Open(IInStream* stream, const std::uint64_t* maxStartOffset, IArchiveOpenCallback* callback) = 0;
    virtual TResult Close() = 0;
    virtual TResult GetNumberOfItems(std::uint32_t* count) = 0;
    virtual TResult GetProperty(std::uint32_t index, TProperty property, TValue* value) = 0;
    virtual TResult Extract(const std::uint32_t* indices, std::uint32_t count, std::int32_t testOnly,
                            IArchiveExtractCallback* callback) = 0;
    virtual TResult GetArchiveProperty(TProperty property, TValue* value) = 0;
};

struct IArchiveUpdateCallback : IProgress {
    static constexpr TGuid Id = InterfaceId(0x06, 0x80);
    virtual TResult GetUpdateItemInfo(std::uint32_t index, std::int32_t* newData, std::int32_t* newProperties,
                                      std::uint32_t* oldIndex) = 0;
    virtual TResult GetProperty(std::uint32_t index, TProperty property, TValue* value) = 0;
    virtual TResult GetStream(std::uint32_t index, ISequentialInStream** stream) = 0;
    virtual TResult SetOperationResult(std::int32_t result) = 0;
};

struct IOutArchive : IUnknown {
    static constexpr TGuid Id = InterfaceId(0x06, 0xA0);
    virtual TResult UpdateItems(ISequentialOutStream* stream, std::uint32_t count,
                                IArchiveUpdateCallback* callback) = 0;
};

}  // namespace platform::seven_zip
