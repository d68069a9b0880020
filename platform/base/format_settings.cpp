#include "platform/base/format_settings.hpp"

namespace platform {

TFormatSettings& FormatSettings() {
    static TFormatSettings settings;
    return settings;
}

}  // namespace platform
