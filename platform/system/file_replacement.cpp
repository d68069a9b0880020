#include "platform/system/file_replacement.hpp"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string_view>

#include "platform/base/format.hpp"
#include "platform/base/scope.hpp"
#include "platform/system/file.hpp"
#include "platform/system/os_error.hpp"
#include "platform/system/posix_file.hpp"
#include "platform/system/random.hpp"

namespace platform {
namespace {

std::filesystem::path BehindLinks(const std::filesystem::path& path, TReplaced replaced) {
    if (replaced == TReplaced::Name) return path;
    std::error_code missing;
    auto resolved = std::filesystem::canonical(path, missing);
    return missing ? path : resolved;
}

/// The name of a replacement's file is the target's, a dot, eight hexadecimal digits in upper case, as Format writes
/// them, and ".tmp".
bool IsReplacementOf(const std::string& name, const std::string& target) {
    constexpr std::size_t DigitCount = 8;
    constexpr std::string_view Ending = ".tmp";
    if (name.size() != target.size() + 1 + DigitCount + Ending.size() || !name.starts_with(target + '.') ||
        !name.ends_with(Ending)) {
        return false;
    }
    return std::ranges::all_of(std::string_view(name).substr(target.size() + 1, DigitCount),
                               [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
}

}  // namespace

TFileReplacement::TFileReplacement(const std::filesystem::path& target, TReplaced replaced)
    : FReplaced(replaced),
      FTarget(BehindLinks(target, replaced)),
      FPath(Format("%s.%.8x.tmp", FTarget, Random(std::int64_t{1} << 32))) {}

TFileReplacement::~TFileReplacement() {
    // After a Commit there is nothing of that name.
    std::error_code ignored;
    std::filesystem::remove(FPath, ignored);
}

void TFileReplacement::Commit() {
    if (FReplaced == TReplaced::FileBehindLinks) return FileSystem().Replace(FPath, FTarget);
    // The rename puts the file in the place of the name, whatever stands there, and keeps its mode.
    FileSystem().Open(FPath, TFileAccess::ReadOnly, TFileShare::DenyNone)->Flush();
    if (std::rename(FPath.c_str(), FTarget.c_str()) != 0) throw EOSError(errno, "replace", FTarget);
    try {
        TPosixFile(FTarget.has_parent_path() ? FTarget.parent_path() : ".", O_RDONLY | O_DIRECTORY).Flush();
    } catch (const EOSError&) {
        // The rename has happened, so a failure must not be reported as if the old file were still there.
    }
}

void RemoveAbandonedReplacements(const std::filesystem::path& target, TReplaced replaced) {
    const std::filesystem::path file = BehindLinks(target, replaced);
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path(), error)) {
        if (IsReplacementOf(entry.path().filename(), file.filename()) && entry.is_regular_file(error)) {
            // One that is open is still being written.
            Quietly([&entry] { FileSystem().Delete(entry.path()); });
        }
    }
}

void WriteFile(const std::filesystem::path& path, TBytes content) {
    TFileReplacement replacement(path);
    FileSystem().Create(replacement.Path())->WriteAt(0, content);
    replacement.Commit();
}

}  // namespace platform
