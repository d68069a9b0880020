#include "engine/foundation/exception.hpp"

namespace kes {
namespace {

const EKESException OutOfMemory(30015, "GetMem error: %s", "Out of memory");

}  // namespace

void RaiseOutOfMemory() {
    throw OutOfMemory;
}

EKESException::EKESException(std::int32_t nativeError, std::string_view message)
    : EException(platform::Format("%s - Native error: %.5d", message, nativeError)), FNativeError(nativeError) {}

std::string EKESException::FormattedMessage(std::int32_t nativeError, std::string_view format,
                                            std::initializer_list<platform::TFormatArgument> arguments) {
    std::string text;
    try {
        text = platform::FormatList(format, arguments);
    } catch (const platform::EConvertError&) {
        text = std::string(format) + " Arguments are invalid!";
    }
    return platform::Format("%s - Native error: %5d", text, nativeError);
}

}  // namespace kes
