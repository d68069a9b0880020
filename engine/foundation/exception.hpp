#pragma once

#include <cstdint>
#include <initializer_list>
#include <new>
#include <string_view>
#include <utility>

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

/// Whether `error` says that memory ran out, which says nothing about the data that was being worked on.
inline bool IsOutOfMemory(const std::exception& error) {
    const auto* const engineError = dynamic_cast<const EKESException*>(&error);
    return dynamic_cast<const std::bad_alloc*>(&error) != nullptr ||
           (engineError != nullptr && engineError->NativeError() == 30015);
}

/// Raises the engine's own 30015, which says that memory ran out. Takes no memory: the error is made before it is
/// needed, and a copy shares its message.
[[noreturn]] void RaiseOutOfMemory();

/// Runs `work`, and raises a failed allocation in it as 30015.
template <class TWork>
decltype(auto) RaisingOutOfMemory(TWork&& work) {
    try {
        return std::forward<TWork>(work)();
    } catch (const std::bad_alloc&) {
        RaiseOutOfMemory();
    }
}

}  // namespace kes
