#include "platform/system/os_error.hpp"

#include <system_error>

#include "platform/base/format.hpp"

namespace platform {

EOSError::EOSError(int errorCode, std::string_view action, const std::filesystem::path& path)
    : EException(Format("Cannot %s \"%s\": %s", action, path, std::generic_category().message(errorCode))),
      FErrorCode(errorCode) {}

std::string EOSError::ErrorText() const {
    return std::generic_category().message(FErrorCode);
}

}  // namespace platform
