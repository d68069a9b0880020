#include "engine/components/user_interface.hpp"

#include <cstdio>

namespace kes {
namespace {

constinit TKESUserInterface Headless;
constinit TKESUserInterface* InUse = &Headless;

}  // namespace

std::unique_ptr<TKESProgress> TKESUserInterface::BeginProgress(const std::string& /*text*/, bool /*showAtOnce*/) {
    return std::make_unique<TKESProgress>();
}

void TKESUserInterface::ReportException(const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
}

TKESUserInterface& UserInterface() {
    return *InUse;
}

TKESScopedUserInterface::TKESScopedUserInterface(TKESUserInterface& userInterface) : FInUse(InUse, &userInterface) {}

}  // namespace kes
