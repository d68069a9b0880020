#include "engine/codecs/crypto/cipher_registry.hpp"

#include <algorithm>

#include "engine/codecs/crypto/ciphers/rijndael.hpp"
#include "platform/base/format.hpp"

namespace kes {
namespace {

TCipherClassEntry EntryOf(TCipherClass cipherClass, std::string_view name, std::string_view comment) {
    name = platform::Trim(name);
    if (name.empty()) {
        name = cipherClass()->ClassName();
        if (name.starts_with('T')) name.remove_prefix(1);
        if (const auto underscore = name.find('_'); underscore != name.npos) name.remove_prefix(underscore + 1);
    }
    return {platform::Format("%s=%s", name, comment), cipherClass};
}

std::vector<TCipherClassEntry>& Entries() {
    static std::vector entries = {EntryOf(CipherClassOf<TCipher_Rijndael>, {}, {})};
    return entries;
}

}  // namespace

const std::vector<TCipherClassEntry>& CipherClassList() {
    return Entries();
}

void AddCipherClass(TCipherClass cipherClass, std::string_view name, std::string_view comment) {
    if (cipherClass == nullptr) return;
    std::vector<TCipherClassEntry>& entries = Entries();
    const auto known = std::ranges::find(entries, cipherClass, &TCipherClassEntry::Class);
    (known != entries.end() ? *known : entries.emplace_back()) = EntryOf(cipherClass, name, comment);
}

}  // namespace kes
