#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/archive/archive.hpp"
#include "platform/archive/seven_zip_interfaces.hpp"

namespace platform::seven_zip {

struct TReleaser {
    void operator()(IUnknown* object) const { object->Release(); }
};

/// One reference to an object of the library.
template <class TInterface>
using TReference = std::unique_ptr<TInterface, TReleaser>;

TReference<IInArchive> CreateInArchive(TArchiveFormat format);
TReference<IOutArchive> CreateOutArchive(TArchiveFormat format);

/// A copy of `text` for the library to free.
wchar_t* AllocateText(std::string_view text);

/// Frees a value that the library has given us, and returns its text; empty for a value of another type.
std::u16string TakeText(TValue& value);

/// Raises EArchiveError unless `result` is ResultOk.
void Check(TResult result);

/// The base of our objects that the library calls. They outlive the call that they are passed to, so they count no
/// references.
template <class... TInterfaces>
class TCallback : public TInterfaces... {
public:
    TResult QueryInterface(const TGuid& id, void** object) final {
        *object = nullptr;
        return (Offer<TInterfaces>(id, object) || ...) ? ResultOk : ResultNoInterface;
    }
    std::uint32_t AddRef() final { return 1; }
    std::uint32_t Release() final { return 1; }

private:
    template <class TInterface>
    bool Offer(const TGuid& id, void** object) {
        if (id != TInterface::Id && id != IUnknown::Id) return false;
        *object = static_cast<TInterface*>(this);
        return true;
    }
};

}  // namespace platform::seven_zip
