#pragma once

#include <cstdint>

namespace kes {

/// Tells the sessions of one database apart in page caches, locks and transactions. In a multi-user database it is the
/// session's slot in the file; everywhere else all sessions are 0.
using TSessionID = std::int32_t;
inline constexpr TSessionID InvalidSessionID = -1;
/// The engine's own session, for the system files and for creating, deleting and renaming tables.
inline constexpr TSessionID SystemSessionID = -2;

}  // namespace kes
