#pragma once

#include <cstdint>
#include <filesystem>

#include "platform/base/bytes.hpp"

namespace platform {

/// What a replacement puts the new file in the place of.
enum class TReplaced : std::uint8_t {
    /// The file that the name leads to, through links, and the new file takes its mode: a file that the user has put
    /// elsewhere, or shared, stays so.
    FileBehindLinks,
    /// The name itself: a link of that name is replaced, not followed, and the new file keeps the owner-only mode that
    /// it was created with, whatever lay there. For a file of our own in a folder that others may write to.
    Name,
};

/// A file that is written beside its target and takes its place only when it is complete. Until Commit has returned
/// the target is as it was, and without a Commit the new file is removed.
class TFileReplacement {
public:
    /// The target need not exist.
    explicit TFileReplacement(const std::filesystem::path& target, TReplaced replaced = TReplaced::FileBehindLinks);
    TFileReplacement(const TFileReplacement&) = delete;
    TFileReplacement& operator=(const TFileReplacement&) = delete;
    ~TFileReplacement();

    /// Where to create the new file: an unused name, ending in ".tmp", in the target's folder.
    const std::filesystem::path& Path() const { return FPath; }
    /// See TFileSystem::Replace; for TReplaced::Name, the new file is flushed and renamed, and keeps its mode.
    void Commit();

private:
    TReplaced FReplaced;
    std::filesystem::path FTarget;
    std::filesystem::path FPath;
};

/// Removes the new files that replacements of `target` left behind when their process was killed, and no other file.
/// One that is open through FileSystem() is still being written and stays; a file that a library writes by itself
/// does not show as open, so for such a target nobody may be replacing it meanwhile. `replaced` as for the
/// replacements: with TReplaced::Name a link of that name leads nowhere else.
void RemoveAbandonedReplacements(const std::filesystem::path& target, TReplaced replaced = TReplaced::FileBehindLinks);

/// Gives the file this content, or raises and leaves it as it was. A new file is owner-only.
void WriteFile(const std::filesystem::path& path, TBytes content);

}  // namespace platform
