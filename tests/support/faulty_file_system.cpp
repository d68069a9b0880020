#include "tests/support/faulty_file_system.hpp"

namespace test {

using platform::TByteRange;
using platform::TFile;
using std::filesystem::path;

class TFaultyFileSystem::TWatchedFile final : public TFile {
public:
    TWatchedFile(const TFaultyFileSystem& system, path name, std::unique_ptr<TFile> file)
        : LSystem(system), FName(std::move(name)), FFile(std::move(file)) {}

    std::size_t ReadAt(std::int64_t offset, std::span<const platform::TMutableBytes> buffers) override {
        LSystem.Announce(TFileOperation::Read, FName);
        return FFile->ReadAt(offset, buffers);
    }

    void WriteAt(std::int64_t offset, std::span<const platform::TBytes> buffers) override {
        for (const platform::TBytes buffer : buffers) {
            LSystem.Announce(TFileOperation::Write, FName);
            const std::size_t length = LSystem.TornLength(FName, offset, buffer.size());
            FFile->WriteAt(offset, buffer.first(length));
            if (length < buffer.size()) LSystem.StopAfterTear();
            offset += std::ssize(buffer);
        }
    }

    void SetSize(std::int64_t size) override {
        LSystem.Announce(size > FFile->Size() ? TFileOperation::Grow : TFileOperation::Shrink, FName);
        FFile->SetSize(size);
    }

    void Flush() override {
        LSystem.Announce(TFileOperation::Flush, FName);
        FFile->Flush();
    }

    std::int64_t Size() override {
        LSystem.Announce(TFileOperation::Measure, FName);
        return FFile->Size();
    }

    platform::TFileIdentity Identity() override { return FFile->Identity(); }
    bool TryLock(TByteRange range) override { return FFile->TryLock(range); }
    bool Unlock(TByteRange range) override { return FFile->Unlock(range); }
    std::optional<TByteRange> FindLock(TByteRange range) override { return FFile->FindLock(range); }

private:
    const TFaultyFileSystem& LSystem;
    path FName;
    std::unique_ptr<TFile> FFile;
};

void TFaultyFileSystem::FailInARow(TFileOperation operation, int n, int count, int errorCode) {
    FHasFailed = false;
    BeforeOperation = [=, this, seen = 0](TFileOperation announced, const path& name) mutable {
        if (announced != operation || ++seen < n || seen - n >= count) return;
        FHasFailed = true;
        throw platform::EOSError(errorCode, "use", name);
    };
}

std::unique_ptr<TFile> TFaultyFileSystem::Open(const path& name, platform::TFileAccess access,
                                               platform::TFileShare share) {
    Announce(TFileOperation::Open, name);
    return std::make_unique<TWatchedFile>(*this, name, LReal.Open(name, access, share));
}

std::unique_ptr<TFile> TFaultyFileSystem::Create(const path& name) {
    Announce(TFileOperation::Create, name);
    return std::make_unique<TWatchedFile>(*this, name, LReal.Create(name));
}

std::unique_ptr<TFile> TFaultyFileSystem::CreateTemporary(std::string_view prefix) {
    Announce(TFileOperation::Create, prefix);
    return std::make_unique<TWatchedFile>(*this, prefix, LReal.CreateTemporary(prefix));
}

void TFaultyFileSystem::Delete(const path& name) {
    Announce(TFileOperation::Delete, name);
    LReal.Delete(name);
}

void TFaultyFileSystem::Rename(const path& from, const path& to) {
    Announce(TFileOperation::Rename, from);
    LReal.Rename(from, to);
}

void TFaultyFileSystem::Replace(const path& from, const path& to) {
    Announce(TFileOperation::Replace, to);
    LReal.Replace(from, to);
}

void TFaultyFileSystem::Tear(const path& name, int n, std::int64_t alignment, std::function<void()> stop) {
    FTear = TTear{.Path = name, .WritesLeft = n, .Alignment = alignment, .Stop = std::move(stop)};
}

std::size_t TFaultyFileSystem::TornLength(const path& name, std::int64_t offset, std::size_t size) const {
    if (!FTear || name != FTear->Path) return size;
    const std::int64_t cut = (offset / FTear->Alignment + 1) * FTear->Alignment;
    if (cut >= offset + static_cast<std::int64_t>(size) || --FTear->WritesLeft > 0) return size;
    return static_cast<std::size_t>(cut - offset);
}

void TFaultyFileSystem::StopAfterTear() const {
    const std::function<void()> stop = std::move(FTear->Stop);
    FTear.reset();
    stop();
    throw platform::EOSError(EIO, "write", "a torn write");
}

void TFaultyFileSystem::Announce(TFileOperation operation, const path& name) const {
    if (BeforeOperation) BeforeOperation(operation, name);
}

}  // namespace test
