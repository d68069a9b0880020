#pragma once

#include <stdexcept>
#include <string>

namespace platform {

/// The base of every error that the system raises. The message is UTF-8 and fit to be shown to the user.
class EException : public std::runtime_error {
public:
    explicit EException(const std::string& message) : std::runtime_error(message) {}

    std::string Message() const { return what(); }
};

/// Ends an operation without a message; whoever shows errors lets this one pass in silence.
class EAbort : public EException {
public:
    EAbort() : EException("Operation aborted") {}
};

/// A text is no number, date or time, a date does not exist, or a format does not match its arguments.
class EConvertError : public EException {
public:
    using EException::EException;
};

/// A variant was read as something that its value cannot become.
class EInvalidCast : public EException {
public:
    using EException::EException;
};

/// A position lies outside its list.
class EListError : public EException {
public:
    explicit EListError(long long index) : EException("List index out of bounds (" + std::to_string(index) + ")") {}
};

/// A stream moved fewer bytes than were asked for.
class EStreamError : public EException {
public:
    using EException::EException;
};

/// The base of the arithmetic faults. The processor reports none of them, so code tests for them and raises.
class EMathError : public EException {
public:
    using EException::EException;
};

class EDivByZero : public EMathError {
public:
    EDivByZero() : EMathError("Division by zero") {}
};

class EIntOverflow : public EMathError {
public:
    EIntOverflow() : EMathError("Integer overflow") {}
};

class EFloatOverflow : public EMathError {
public:
    EFloatOverflow() : EMathError("Floating point overflow") {}
};

/// An argument outside a function's domain, or a float that no integer can hold.
class EInvalidOp : public EMathError {
public:
    EInvalidOp() : EMathError("Invalid floating point operation") {}
};

/// `list[index]`, or EListError.
template <class TList>
decltype(auto) CheckedItem(TList& list, long long index) {
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) throw EListError(index);
    return list[static_cast<std::size_t>(index)];
}

}  // namespace platform
