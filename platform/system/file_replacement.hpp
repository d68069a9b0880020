#pragma once

#include <filesystem>

#include "platform/base/bytes.hpp"

namespace platform {

/// A file that is written beside its target and takes its place only when it is complete. Until Commit has returned
/// the target is as it was, and without a Commit the new file is removed.
class TFileReplacement {
public:
    /// The target need not exist. When it is a link, the file behind the link is the one replaced.
    explicit TFileReplacement(const std::filesystem::path& target);
    TFileReplacement(const TFileReplacement&) = delete;
    TFileReplacement& operator=(const TFileReplacement&) = delete;
    ~TFileReplacement();

    /// Where to create the new file: an unused name, ending in ".tmp", in the target's folder.
    const std::filesystem::path& Path() const { return FPath; }
    /// See TFileSystem::Replace.
    void Commit();

private:
    std::filesystem::path FTarget;
    std::filesystem::path FPath;
};

/// Removes the new files that replacements of `target` left behind when their process was killed, and no other file.
/// One that is open through FileSystem() is still being written and stays; a file that a library writes by itself
/// does not show as open, so for such a target nobody may be replacing it meanwhile.
void RemoveAbandonedReplacements(const std::filesystem::path& target);

/// Gives the file this content, or raises and leaves it as it was. A new file is owner-only.
void WriteFile(const std::filesystem::path& path, TBytes content);

}  // namespace platform
