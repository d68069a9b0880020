#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/base/exception.hpp"

namespace platform {

/// A failed system call. The message reads: Cannot open "/some/file": Permission denied.
class EOSError : public EException {
public:
    EOSError(int errorCode, std::string_view action, const std::filesystem::path& path);

    /// The errno value. EBUSY says that the share mode of another opener stood in the way.
    int ErrorCode() const { return FErrorCode; }
    /// The system's text for the code.
    std::string ErrorText() const;

private:
    int FErrorCode;
};

}  // namespace platform
