#pragma once

#include <cstddef>

// Where the tests find things in a database file, as docs/file-format.md lays the file out. Tests that patch a file use
// these rather than the engine's own constants, so that a change on one side cannot move the other with it.
namespace test::file_layout {

inline constexpr std::size_t VersionOffset = 18;
inline constexpr std::size_t TotalPageCountOffset = 30;
inline constexpr std::size_t LastUsedPageNoOffset = 34;
inline constexpr std::size_t WriteChangesStateOffset = 42;
/// The header, the crypto header and the lock area lie before page 0.
inline constexpr std::size_t FirstPageOffset = 380;
/// The data of a page follows its header.
inline constexpr std::size_t PageHeaderSize = 40;

}  // namespace test::file_layout
