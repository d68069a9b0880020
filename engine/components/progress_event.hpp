#pragma once

#include <functional>

#include "platform/dataset/component.hpp"

namespace kes {

/// Hears how far a long operation has got. Returning false asks it to stop after the current record.
using TKESProgressEvent = std::function<bool(platform::TComponent& sender, int percentDone)>;

}  // namespace kes
