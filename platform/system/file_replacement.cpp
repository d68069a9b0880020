#include "platform/system/file_replacement.hpp"

#include "platform/base/format.hpp"
#include "platform/system/file.hpp"
#include "platform/system/random.hpp"

namespace platform {
namespace {

std::filesystem::path BehindLinks(const std::filesystem::path& path) {
    std::error_code missing;
    auto resolved = std::filesystem::canonical(path, missing);
    return missing ? path : resolved;
}

}  // namespace

TFileReplacement::TFileReplacement(const std::filesystem::path& target)
    : FTarget(BehindLinks(target)), FPath(Format("%s.%.8x.tmp", FTarget, Random(std::int64_t{1} << 32))) {}

TFileReplacement::~TFileReplacement() {
    // After a Commit there is nothing of that name.
    std::error_code ignored;
    std::filesystem::remove(FPath, ignored);
}

void TFileReplacement::Commit() {
    FileSystem().Replace(FPath, FTarget);
}

void WriteFile(const std::filesystem::path& path, TBytes content) {
    TFileReplacement replacement(path);
    FileSystem().Create(replacement.Path())->WriteAt(0, content);
    replacement.Commit();
}

}  // namespace platform
