#pragma once

#include <string>
#include <vector>

namespace platform {

/// A named object that may belong to a group, such as the components of one form. Whoever made a component destroys
/// it; the owner only knows its members, and either of them may go first.
class TComponent {
public:
    explicit TComponent(TComponent* owner = nullptr);
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;
    virtual ~TComponent();

    TComponent* Owner() const { return LOwner; }
    /// The components that name this one as their owner, oldest first.
    const std::vector<TComponent*>& Components() const { return LComponents; }

    /// Stands in front of the component's error messages.
    const std::string& Name() const { return FName; }
    virtual void SetName(std::string name) { FName = std::move(name); }

private:
    TComponent* LOwner;
    std::vector<TComponent*> LComponents;
    std::string FName;
};

}  // namespace platform
