#pragma once

#include <exception>
#include <utility>

namespace platform {

/// Runs an action whose failure has nobody to hear of it, as in a destructor. An undo that runs through it must itself
/// leave a mark of its failure where the next step looks, such as a file marked for repair, since this drops it.
template <class TAction>
void Quietly(TAction&& action) noexcept {
    try {
        action();
    } catch (const std::exception&) {
    }
}

/// Runs an action when the scope is left, however that happens. The action must not throw.
template <class TAction>
class [[nodiscard]] TScopeExit {
public:
    explicit TScopeExit(TAction action) : FAction(std::move(action)) {}
    TScopeExit(const TScopeExit&) = delete;
    TScopeExit& operator=(const TScopeExit&) = delete;
    ~TScopeExit() {
        if (FArmed) FAction();
    }

    /// The action is no longer wanted.
    void Dismiss() { FArmed = false; }

private:
    TAction FAction;
    bool FArmed = true;
};

/// Runs an action only when the scope is left by an exception. Should the action fail too, its failure is dropped:
/// the first one is what the caller needs to hear of.
template <class TAction>
class [[nodiscard]] TScopeFail {
public:
    explicit TScopeFail(TAction action) : FAction(std::move(action)) {}
    TScopeFail(const TScopeFail&) = delete;
    TScopeFail& operator=(const TScopeFail&) = delete;
    ~TScopeFail() {
        if (std::uncaught_exceptions() > FExceptionsAtStart) Quietly(FAction);
    }

private:
    TAction FAction;
    int FExceptionsAtStart = std::uncaught_exceptions();
};

/// Gives a variable a value for the length of a scope.
template <class T>
class [[nodiscard]] TScopedValue {
public:
    TScopedValue(T& variable, std::type_identity_t<T> value)
        : LVariable(variable), FOldValue(std::exchange(variable, std::move(value))) {}
    TScopedValue(const TScopedValue&) = delete;
    TScopedValue& operator=(const TScopedValue&) = delete;
    ~TScopedValue() { LVariable = std::move(FOldValue); }

private:
    T& LVariable;
    T FOldValue;
};

}  // namespace platform
