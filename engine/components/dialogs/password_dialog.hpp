#pragma once

#include <optional>
#include <string>

namespace kes {

/// Asks for the password of the database `name`; nothing when the user cancels.
std::optional<std::string> ShowPasswordDialog(const std::string& name);

}  // namespace kes
