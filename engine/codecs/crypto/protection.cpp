#include "engine/codecs/crypto/protection.hpp"

#include <algorithm>
#include <array>

#include "engine/codecs/crypto/coding_routines.hpp"
#include "engine/codecs/crypto/string_format.hpp"
#include "platform/base/scope.hpp"
#include "platform/system/file_stream.hpp"

namespace kes {

using platform::TFileAccess;
using platform::TFileShare;
using platform::TFileStream;
using platform::TMutableBytes;

namespace {

constexpr std::int64_t ChunkSize = 4096;

}  // namespace

std::uint16_t TProtection::Identity() const {
    return ~Crc16(0x1234, platform::BytesOf(ClassName()));
}

void TProtection::SetProtection(std::shared_ptr<TProtection> protection) {
    for (const TProtection* link = protection.get(); link != nullptr; link = link->FProtection.get()) {
        if (link == this) throw EProtection("Circular Protection detected, Protection Object is invalid.");
    }
    FProtection = std::move(protection);
}

void TProtection::CodeBuffer(TMutableBytes buffer, TPAction action) {
    BeginChain(action);
    CodeThroughChain(buffer, action);
    EndChain(action);
}

void TProtection::CodeStream(platform::TStream& source, platform::TStream& target, std::optional<std::int64_t> size,
                             TPAction action) {
    if (!size) source.SetPosition(0);
    const std::int64_t total = size ? *size : source.Size();
    BeginChain(action);
    std::array<std::byte, ChunkSize> buffer{};
    const platform::TScopeExit end([&] {
        ReportProgress(0, 0);
        WipeBytes(buffer);
        EndChain(action);
    });
    ReportProgress(0, total);

    const std::int64_t sourceStart = source.Position();
    const std::int64_t targetStart = target.Position();
    for (std::int64_t done = 0; done < total;) {
        source.SetPosition(sourceStart + done);
        const std::size_t count = source.Read(TMutableBytes(buffer).first(std::min(ChunkSize, total - done)));
        if (count == 0) break;
        const TMutableBytes chunk = TMutableBytes(buffer).first(count);
        CodeThroughChain(chunk, action);
        if (action != paCalc) {
            target.SetPosition(targetStart + done);
            target.WriteBuffer(chunk);
        }
        done += std::ssize(chunk);
        ReportProgress(done, total);
    }
}

void TProtection::CodeFile(const std::filesystem::path& source, const std::filesystem::path& target, TPAction action) {
    platform::TFileSystem& files = platform::FileSystem();
    const bool separate = action != paCalc && !target.empty() && !platform::IsSameFile(source, target);
    TFileStream input(separate || action == paCalc ? files.Open(source, TFileAccess::ReadOnly, TFileShare::DenyNone)
                                                   : files.Open(source, TFileAccess::ReadWrite, TFileShare::Exclusive));
    std::optional<TFileStream> output;
    if (separate) output.emplace(files.Create(target));
    CodeStream(input, output ? *output : input, std::nullopt, action);
}

std::string TProtection::CodeString(std::string_view source, TPAction action, int format) {
    if (source.empty()) return {};
    platform::TMemoryStream stream(action == paDecode ? DecodeFromFormat(source, format) : platform::BytesOf(source));
    CodeStream(stream, stream, std::nullopt, action);
    return EncodeToFormat(stream.Bytes(), action == paDecode ? TStringFormat::Id : format);
}

void TProtection::BeginChain(TPAction action) {
    CodeBegin(action);
    if (FProtection) FProtection->BeginChain(action);
}

void TProtection::CodeThroughChain(TMutableBytes chunk, TPAction action) {
    if (FProtection && action != paDecode) FProtection->CodeThroughChain(chunk, action);
    if (FActions[action]) CodeChunk(chunk, action);
    if (FProtection && action == paDecode) FProtection->CodeThroughChain(chunk, action);
}

void TProtection::EndChain(TPAction action) noexcept {
    if (FProtection) FProtection->EndChain(action);
    CodeEnd(action);
}

void TProtection::ReportProgress(std::int64_t done, std::int64_t total) const {
    if (OnProgress) OnProgress(done, total);
}

}  // namespace kes
