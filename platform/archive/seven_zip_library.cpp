#include "platform/archive/seven_zip_library.hpp"

#include <dlfcn.h>

#include <clocale>

#include "platform/base/format.hpp"
#include "platform/base/scope.hpp"
#include "platform/base/text.hpp"

namespace platform::seven_zip {
namespace {

constexpr const char* LibraryName = "7z.so";

/// The entry points of the library, which stays loaded to the end of the program.
struct TLibrary {
    TResult (*CreateObject)(const TGuid* classId, const TGuid* interfaceId, void** object);
    TResult (*GetModuleProp)(std::uint32_t property, TValue* value);
    wchar_t* (*SysAllocString)(const wchar_t* text);
    TResult (*VariantClear)(TValue* value);
};

template <class TFunction>
bool Bind(void* module, const char* name, TFunction& function) {
    function = reinterpret_cast<TFunction>(dlsym(module, name));
    return function != nullptr;
}

/// Older builds put two destructor slots before the methods of every interface, and would crash us.
bool HasOurLayout(const TLibrary& library) {
    TValue layout;
    return library.GetModuleProp(0, &layout) == ResultOk && layout.UInt32 == 0;
}

TLibrary LoadLibrary() {
    // While it is loaded the library decides, from the locale, how to read names that do not say their encoding.
    const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    const TScopeExit restoreLocale([utf8, previous = uselocale(utf8)] {
        uselocale(previous);
        if (utf8) freelocale(utf8);
    });
    for (const std::string folder : {"/usr/lib/p7zip/", "/usr/lib/7zip/", ""}) {
        void* module = dlopen((folder + LibraryName).c_str(), RTLD_NOW);
        if (!module) continue;
        TLibrary library{};
        if (Bind(module, "CreateObject", library.CreateObject) &&
            Bind(module, "GetModuleProp", library.GetModuleProp) &&
            Bind(module, "SysAllocString", library.SysAllocString) &&
            Bind(module, "VariantClear", library.VariantClear) && HasOurLayout(library)) {
            return library;
        }
        dlclose(module);
    }
    throw EArchiveError(Format("Error loading library %s", LibraryName));
}

const TLibrary& Library() {
    static const TLibrary library = LoadLibrary();
    return library;
}

template <class TInterface>
TReference<TInterface> Create(TArchiveFormat format) {
    const TGuid classId = FormatClassId(static_cast<std::uint8_t>(format));
    void* object = nullptr;
    Check(Library().CreateObject(&classId, &TInterface::Id, &object));
    return TReference<TInterface>(static_cast<TInterface*>(object));
}

}  // namespace

TReference<IInArchive> CreateInArchive(TArchiveFormat format) {
    return Create<IInArchive>(format);
}

TReference<IOutArchive> CreateOutArchive(TArchiveFormat format) {
    return Create<IOutArchive>(format);
}

wchar_t* AllocateText(std::string_view text) {
    const std::u16string units = ToWide(text);
    return Library().SysAllocString(std::wstring(units.begin(), units.end()).c_str());
}

std::u16string TakeText(TValue& value) {
    const std::wstring_view units = value.Type == TValueType::Text && value.Text ? value.Text : L"";
    std::u16string text(units.begin(), units.end());
    Library().VariantClear(&value);
    return text;
}

void Check(TResult result) {
    if (result != ResultOk) throw EArchiveError(Format("The 7-Zip library failed with error %.8x", result));
}

}  // namespace platform::seven_zip
