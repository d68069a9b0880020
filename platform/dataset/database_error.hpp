#pragma once

#include <string>

#include "platform/base/exception.hpp"
#include "platform/dataset/component.hpp"

namespace platform {

/// A dataset, a field or a database component was misused, or a record could not be stored.
class EDatabaseError : public EException {
public:
    using EException::EException;
    /// Puts the name of `component` in front of the message, when it has one.
    EDatabaseError(const std::string& message, const TComponent& component)
        : EException(component.Name().empty() ? message : component.Name() + ": " + message) {}
};

}  // namespace platform
