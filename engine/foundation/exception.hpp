#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "platform/base/exception.hpp"
#include "platform/base/format.hpp"

namespace kes {

/// A failure that the engine detects. Each raise site has a code of its own, which callers test and which the message
/// repeats at its end, so that a user can quote it.
class EKESException : public platform::EException {
public:
    /// The message is taken as it stands.
    EKESException(std::int32_t nativeError, std::string_view message);

    /// The message is a format for platform::Format. Arguments that do not match it raise nothing: the message then
    /// shows the format and says so.
    template <class... TArguments>
    requires(sizeof...(TArguments) > 0)
        EKESException(std::int32_t nativeError, std::string_view format, const TArguments&... arguments)
        : EException(FormattedMessage(nativeError, format, {platform::TFormatArgument(arguments)...})),
          FNativeError(nativeError) {}

    std::int32_t NativeError() const { return FNativeError; }

private:
    static std::string FormattedMessage(std::int32_t nativeError, std::string_view format,
                                        std::initializer_list<platform::TFormatArgument> arguments);

    std::int32_t FNativeError;
};

}  // namespace kes
