#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/scope.hpp"

namespace kes {

enum class TKESMessageKind : std::uint8_t { Information, Warning };

/// Shows how far a long operation has got, for as long as it lives. This one shows nothing.
class TKESProgress {
public:
    virtual ~TKESProgress() = default;

    /// False asks the operation to stop.
    virtual bool Update(int /*percentDone*/) { return true; }
};

/// How the engine reaches the user. This one, which serves until a program puts another in its place, has nobody to
/// ask. The engine calls with its locks held, so whatever runs meanwhile must keep out of the engine.
class TKESUserInterface {
public:
    virtual ~TKESUserInterface() = default;

    /// Nothing when the user gives up.
    virtual std::optional<std::string> AskPassword(const std::string& /*name*/) { return std::nullopt; }
    /// Whether the user answers yes.
    virtual bool Confirm(const std::string& /*question*/) { return false; }
    virtual void Notify(TKESMessageKind /*kind*/, const std::string& /*text*/) {}
    /// Never null. Without `showAtOnce` an operation that proves short need not be shown at all.
    virtual std::unique_ptr<TKESProgress> BeginProgress(const std::string& text, bool showAtOnce);
    /// Tells of an error that cannot be passed on to a caller. This one writes it to the standard error stream.
    virtual void ReportException(const std::exception& error);
};

/// The interface in use.
TKESUserInterface& UserInterface();

/// Puts another interface in place for the length of a scope.
class TKESScopedUserInterface {
public:
    explicit TKESScopedUserInterface(TKESUserInterface& userInterface);

private:
    platform::TScopedValue<TKESUserInterface*> FInUse;
};

}  // namespace kes
