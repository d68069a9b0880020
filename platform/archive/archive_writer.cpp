#include <chrono>
#include <limits>

#include "platform/archive/archive.hpp"
#include "platform/archive/seven_zip_job.hpp"
#include "platform/system/file_replacement.hpp"
#include "platform/system/file_stream.hpp"

namespace platform {
namespace seven_zip {
namespace {

/// When the file was last written, in steps of 100 ns since the year 1601.
std::uint64_t ModifiedTime(const std::filesystem::path& path) {
    using TSteps = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
    const auto time = std::chrono::file_clock::to_sys(std::filesystem::last_write_time(path));
    const std::chrono::sys_days epoch = std::chrono::year(1601) / 1 / 1;
    return static_cast<std::uint64_t>((std::chrono::floor<TSteps>(time) - epoch).count());
}

void SetLevel(IOutArchive& archive, int level) {
    void* object = nullptr;
    Check(archive.QueryInterface(ISetProperties::Id, &object));
    const TReference<ISetProperties> properties(static_cast<ISetProperties*>(object));
    const wchar_t* name = L"X";
    const TValue value{.Type = TValueType::UInt32, .UInt32 = static_cast<std::uint32_t>(level)};
    Check(properties->SetProperties(&name, &value, 1));
}

/// Describes the one entry of a new archive to the library.
class TNewEntry final : public TCallback<IArchiveUpdateCallback, ICryptoGetTextPassword2> {
public:
    TNewEntry(TJob& job, std::string name, const std::filesystem::path& source) : LJob(job), FName(std::move(name)) {
        auto stream = std::make_unique<TFileStream>(source);
        FSize = static_cast<std::uint64_t>(stream->Size());
        FModified = ModifiedTime(source);
        FContent.Reset(std::move(stream));
    }

    TResult SetTotal(std::uint64_t total) override { return LJob.SetTotal(total); }
    TResult SetCompleted(const std::uint64_t* done) override { return LJob.SetCompleted(done); }
    TResult SetOperationResult(std::int32_t) override { return ResultOk; }

    TResult GetUpdateItemInfo(std::uint32_t, std::int32_t* newData, std::int32_t* newProperties,
                              std::uint32_t* oldIndex) override {
        if (newData) *newData = 1;
        if (newProperties) *newProperties = 1;
        if (oldIndex) *oldIndex = std::numeric_limits<std::uint32_t>::max();
        return ResultOk;
    }

    TResult GetProperty(std::uint32_t, TProperty property, TValue* value) override {
        return LJob.Guard([&] { *value = Property(property); });
    }

    TResult GetStream(std::uint32_t, ISequentialInStream** stream) override {
        *stream = &FContent;
        return ResultOk;
    }

    TResult CryptoGetTextPassword2(std::int32_t* defined, wchar_t** password) override {
        *defined = LJob.Password().empty() ? 0 : 1;
        return LJob.Guard([&] { *password = AllocateText(LJob.Password()); });
    }

private:
    TValue Property(TProperty property) const {
        switch (property) {
            case TProperty::Path: return {.Type = TValueType::Text, .Text = AllocateText(FName)};
            case TProperty::Size: return {.Type = TValueType::UInt64, .UInt64 = FSize};
            case TProperty::Modified: return {.Type = TValueType::FileTime, .UInt64 = FModified};
            case TProperty::IsDirectory:
            case TProperty::IsAnti: return {.Type = TValueType::Bool, .Bool = 0};
            default: return {};
        }
    }

    TJob& LJob;
    std::string FName;
    TJobStream FContent{LJob};
    std::uint64_t FSize = 0;
    std::uint64_t FModified = 0;
};

void Write(const std::filesystem::path& path, const std::string& entryName, const std::filesystem::path& source,
           int level, const TArchiveOptions& options) {
    TJob job(options);
    TNewEntry entry(job, entryName, source);
    TJobStream output(job, std::make_unique<TFileStream>(FileSystem().Create(path)));
    const TReference<IOutArchive> archive = CreateOutArchive(TArchiveFormat::SevenZip);
    SetLevel(*archive, level);
    Check(job.Run([&] { return archive->UpdateItems(&output, 1, &entry); }));
}

}  // namespace
}  // namespace seven_zip

void SaveSevenZipArchive(const std::filesystem::path& archive, const std::string& entryName,
                         const std::filesystem::path& source, int level, const TArchiveOptions& options) {
    TFileReplacement replacement(archive, TReplaced::Name);
    seven_zip::Write(replacement.Path(), entryName, source, level, options);
    replacement.Commit();
}

}  // namespace platform
