#pragma once

#include <cstdint>
#include <string>

#include "platform/base/bytes.hpp"

namespace platform {

/// Fills `buffer` from the system's secure source.
void RandomBytes(TMutableBytes buffer);

/// A number from 0 to `limit` - 1, or 0 when `limit` is not positive. Quick, and not for secrets.
std::int64_t Random(std::int64_t limit);

/// A new random GUID in its 38-character form: {1B4E28BA-2FA1-41D2-883F-0016D3CCA427}.
std::string NewGuidText();

}  // namespace platform
