#include "tests/support/new_user.hpp"

#include <cstdlib>

namespace test {
namespace {

void SetVariable(const char* name, const std::optional<std::string>& value) {
    value ? setenv(name, value->c_str(), 1) : unsetenv(name);
}

}  // namespace

TScopedVariable::TScopedVariable(const char* name, const std::optional<std::string>& value) : FName(name) {
    if (const char* oldValue = std::getenv(name)) FOldValue = oldValue;
    SetVariable(name, value);
}

TScopedVariable::~TScopedVariable() {
    SetVariable(FName, FOldValue);
}

}  // namespace test
