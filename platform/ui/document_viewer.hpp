#pragma once

#include <filesystem>
#include <functional>

#include <QObject>

namespace platform {

/// Shows a file in the program that the desktop has for it, and returns at once. When there is no such program, or the
/// file is missing, `onFailure` runs later in the message loop, unless `owner` has gone by then.
void ShowDocument(QObject& owner, const std::filesystem::path& document, std::function<void()> onFailure);

}  // namespace platform
