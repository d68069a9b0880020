#pragma once

#include "platform/base/exception.hpp"

namespace platform {

/// A server cannot be reached or has refused, or an address or a name cannot be sent to one.
class ENetError : public EException {
public:
    using EException::EException;
};

}  // namespace platform
