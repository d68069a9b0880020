#include <sys/stat.h>

#include <algorithm>
#include <limits>
#include <map>
#include <vector>

#include "platform/archive/archive.hpp"
#include "platform/archive/seven_zip_job.hpp"
#include "platform/base/format.hpp"
#include "platform/base/text.hpp"
#include "platform/system/file_stream.hpp"
#include "platform/system/folders.hpp"

namespace platform {
namespace seven_zip {
namespace {

struct TEntry {
    /// Relative, and sure to stay below the folder that it is joined to.
    std::filesystem::path Path;
    bool IsDirectory = false;
};

/// Where each of the entries to be extracted goes, by its index.
using TTargets = std::map<std::uint32_t, std::filesystem::path>;

/// The library does not decode ZIP names that are not UTF-8: it gives their high bytes as U+EF80 to U+EFFF. The
/// archivers of Czech desktops write such names in code page 852.
std::string DecodeName(std::u16string name) {
    constexpr char16_t FirstEscape = 0xEF80;
    constexpr std::u16string_view CodePage852 =
        u"ÇüéâäůćçłëŐőîŹÄĆÉĹĺôöĽľŚśÖÜŤťŁ×č"
        u"áíóúĄąŽžĘę¬źČş«»░▒▓│┤ÁÂĚŞ╣║╗╝Żż┐"
        u"└┴┬├─┼Ăă╚╔╩╦╠═╬¤đĐĎËďŇÍÎě┘┌█▄ŢŮ▀"
        u"ÓßÔŃńňŠšŔÚŕŰýÝţ´\u00AD˝˛ˇ˘§÷¸°¨˙űŘř■\u00A0";
    static_assert(CodePage852.size() == 128);
    for (char16_t& c : name) {
        if (c >= FirstEscape && c < FirstEscape + CodePage852.size()) c = CodePage852[c - FirstEscape];
    }
    return ToUtf8(name);
}

bool StaysInside(const std::filesystem::path& path) {
    const std::string& text = path.native();
    const bool hasDrive = text.size() >= 2 && IsAsciiLetter(text[0]) && text[1] == ':';
    return !text.empty() && !hasDrive && path.is_relative() && std::find(path.begin(), path.end(), "..") == path.end();
}

/// The library decodes a 7z archive on as many threads as it likes, with buffers for each: 420 MB for a backup of
/// 200 MB. One thread takes a tenth of that in the same time, since the decoding waits on the disk.
void DecodeOnOneThread(IInArchive& archive) {
    void* object = nullptr;
    Check(archive.QueryInterface(ISetProperties::Id, &object));
    const TReference<ISetProperties> properties(static_cast<ISetProperties*>(object));
    const wchar_t* name = L"mt";
    const TValue value{.Type = TValueType::UInt32, .UInt32 = 1};
    Check(properties->SetProperties(&name, &value, 1));
}

/// An open archive, all of whose entries are safe to extract.
class TReader final : public TCallback<IArchiveOpenCallback, IArchiveExtractCallback, ICryptoGetTextPassword> {
public:
    TReader(TArchiveFormat format, const std::filesystem::path& path, const TArchiveOptions& options)
        : FJob(options), FInput(FJob, std::make_unique<TFileStream>(path)), FArchive(CreateInArchive(format)) {
        if (format == TArchiveFormat::SevenZip) DecodeOnOneThread(*FArchive);
        const std::uint64_t maxStartOffset = 0;
        const TResult opened = FJob.Run([&] { return FArchive->Open(&FInput, &maxStartOffset, this); });
        // A ZIP file that is cut short or has a damaged directory opens, and only these flags tell.
        TValue errorFlags;
        if (opened != ResultOk || FArchive->GetArchiveProperty(TProperty::ErrorFlags, &errorFlags) != ResultOk ||
            errorFlags.UInt32 != 0) {
            // Only an archive whose very names are encrypted asks for the password while it is opened.
            if (FPasswordAsked) {
                throw EArchiveError(Format("Cannot open \"%s\": it is damaged, or the password is wrong", path),
                                    TArchiveFault::DamagedOrWrongPassword);
            }
            throw EArchiveError(Format("Cannot open \"%s\": it is damaged, or not a %s archive", path,
                                       format == TArchiveFormat::Zip ? "ZIP" : "7z"),
                                TArchiveFault::NotOpened);
        }
        std::uint32_t count = 0;
        Check(FArchive->GetNumberOfItems(&count));
        for (std::uint32_t index = 0; index < count; ++index) FEntries.push_back(ReadEntry(index));
    }

    const std::vector<TEntry>& Entries() const { return FEntries; }

    std::int64_t SizeOf(std::uint32_t index) {
        return static_cast<std::int64_t>(Property(index, TProperty::Size).UInt64);
    }
    bool IsEncrypted(std::uint32_t index) { return Property(index, TProperty::Encrypted).Bool != 0; }
    /// The most that an entry extracted from now on may write.
    void LimitOutput(std::int64_t size) { FOutputLimit = size; }

    void Extract(TTargets targets) {
        std::vector<std::uint32_t> indices;
        for (const auto& [index, target] : targets) indices.push_back(index);
        FPending = std::move(targets);
        const auto count = static_cast<std::uint32_t>(indices.size());
        Check(FJob.Run([&] { return FArchive->Extract(indices.data(), count, 0, this); }));
        if (!FPending.empty()) RaiseDamaged(FPending.begin()->first);
    }

    TResult SetTotal(const std::uint64_t*, const std::uint64_t*) override { return ResultOk; }
    TResult SetCompleted(const std::uint64_t*, const std::uint64_t*) override { return ResultOk; }
    TResult SetTotal(std::uint64_t total) override { return FJob.SetTotal(total); }
    TResult SetCompleted(const std::uint64_t* done) override { return FJob.SetCompleted(done); }
    TResult PrepareOperation(std::int32_t) override { return ResultOk; }

    TResult CryptoGetTextPassword(wchar_t** password) override {
        FPasswordAsked = true;
        return FJob.Guard([&] { *password = AllocateText(FJob.Password()); });
    }

    TResult GetStream(std::uint32_t index, ISequentialOutStream** stream, std::int32_t mode) override {
        *stream = nullptr;
        FCurrent = index;
        FWritingCurrent = mode == 0 && FPending.contains(index);
        if (!FWritingCurrent) return ResultOk;
        return FJob.Guard([&] {
            FOutput.Reset(std::make_unique<TFileStream>(FileSystem().Create(FPending.at(index))), FOutputLimit);
            *stream = &FOutput;
        });
    }

    TResult SetOperationResult(std::int32_t result) override {
        return FJob.Guard([&] {
            FOutput.Reset();
            if (result != 0) RaiseDamaged(FCurrent);
            if (FWritingCurrent) FPending.erase(FCurrent);
        });
    }

private:
    TValue Property(std::uint32_t index, TProperty property) {
        TValue value;
        Check(FArchive->GetProperty(index, property, &value));
        return value;
    }

    bool IsLink(std::uint32_t index) {
        constexpr std::uint32_t ReparsePoint = 0x400;
        constexpr std::uint32_t ModeInHighHalf = 0x8000;
        const std::uint32_t attributes = Property(index, TProperty::Attributes).UInt32;
        return (attributes & ReparsePoint) || ((attributes & ModeInHighHalf) && S_ISLNK(attributes >> 16)) ||
               S_ISLNK(Property(index, TProperty::UnixMode).UInt32);
    }

    TEntry ReadEntry(std::uint32_t index) {
        TValue nameValue = Property(index, TProperty::Path);
        const std::string name = DecodeName(TakeText(nameValue));
        const std::filesystem::path path = ReplaceAll(name, "\\", "/");
        if (!StaysInside(path) || IsLink(index)) {
            throw EArchiveError(Format("The archive is refused: \"%s\" is a link or leads out of its folder", name),
                                TArchiveFault::UnsafeName);
        }
        // Such a file could be unpacked here, but not created on a web server.
        if (HasControlCharacter(name)) {
            throw EArchiveError(Format("The archive is refused: \"%s\" has a control character in its name", name),
                                TArchiveFault::UnsafeName);
        }
        return {path, Property(index, TProperty::IsDirectory).Bool != 0 || !path.has_filename()};
    }

    /// The library cannot tell a wrong password from damage.
    [[noreturn]] void RaiseDamaged(std::uint32_t index) const {
        throw EArchiveError(
            Format("Cannot extract \"%s\": the archive is damaged, or the password is wrong", FEntries.at(index).Path),
            TArchiveFault::DamagedOrWrongPassword);
    }

    TJob FJob;
    TJobStream FInput;
    TJobStream FOutput{FJob};
    TReference<IInArchive> FArchive;
    std::vector<TEntry> FEntries;
    /// The entries that are wanted and have not yet been written whole.
    TTargets FPending;
    std::uint32_t FCurrent = 0;
    bool FWritingCurrent = false;
    bool FPasswordAsked = false;
    std::int64_t FOutputLimit = std::numeric_limits<std::int64_t>::max();
};

}  // namespace
}  // namespace seven_zip

void ExtractArchive(TArchiveFormat format, const std::filesystem::path& archive, const std::filesystem::path& folder,
                    const TArchiveOptions& options) {
    seven_zip::TReader reader(format, archive, options);
    // Of two files of one name only the last would stay, without a word.
    std::map<std::filesystem::path, bool> isDirectory;
    for (const seven_zip::TEntry& entry : reader.Entries()) {
        std::filesystem::path path = entry.Path.lexically_normal();
        if (!path.has_filename()) path = path.parent_path();
        const auto [found, isNew] = isDirectory.emplace(path, entry.IsDirectory);
        if (!isNew && !(found->second && entry.IsDirectory)) {
            throw EArchiveError(Format("The archive is refused: it holds \"%s\" twice", path));
        }
    }
    CreateFolders(folder);
    seven_zip::TTargets targets;
    for (std::uint32_t index = 0; index < reader.Entries().size(); ++index) {
        const seven_zip::TEntry& entry = reader.Entries()[index];
        const std::filesystem::path target = folder / entry.Path;
        CreateFolders(entry.IsDirectory ? target : target.parent_path());
        if (!entry.IsDirectory) targets[index] = target;
    }
    reader.Extract(std::move(targets));
}

void ExtractArchiveEntry(TArchiveFormat format, const std::filesystem::path& archive, const std::string& entryName,
                         const std::filesystem::path& target, const TArchiveOptions& options) {
    seven_zip::TReader reader(format, archive, options);
    const auto& entries = reader.Entries();
    const auto entry =
        std::ranges::find_if(entries, [&](const auto& e) { return !e.IsDirectory && e.Path == entryName; });
    if (entry == entries.end()) {
        throw EArchiveError(Format("The archive \"%s\" holds no \"%s\"", archive, entryName),
                            TArchiveFault::MissingEntry);
    }
    const auto index = static_cast<std::uint32_t>(entry - entries.begin());
    // Another entry under the password proves nothing of this one.
    if (!options.Password.empty() && !reader.IsEncrypted(index)) {
        throw EArchiveError(Format("\"%s\" in \"%s\" is not enciphered", entryName, archive),
                            TArchiveFault::NotEncrypted);
    }
    if (reader.SizeOf(index) > options.MaxEntrySize) {
        throw EArchiveError(Format("\"%s\" in \"%s\" has %d bytes, more than %d", entryName, archive,
                                   reader.SizeOf(index), options.MaxEntrySize),
                            TArchiveFault::TooLarge);
    }
    reader.LimitOutput(options.MaxEntrySize);
    reader.Extract({{index, target}});
}

}  // namespace platform
