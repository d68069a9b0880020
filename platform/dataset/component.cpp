#include "platform/dataset/component.hpp"

namespace platform {

TComponent::TComponent(TComponent* owner) : LOwner(owner) {
    if (LOwner) LOwner->LComponents.push_back(this);
}

TComponent::~TComponent() {
    for (TComponent* component : LComponents) component->LOwner = nullptr;
    if (LOwner) std::erase(LOwner->LComponents, this);
}

}  // namespace platform
