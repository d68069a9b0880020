#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/codecs/crypto/cipher.hpp"

namespace kes {

/// Names a cipher class as a value: CipherClassOf<TCipher_Square>.
using TCipherClass = std::unique_ptr<TCipher> (*)();

template <class T>
std::unique_ptr<TCipher> CipherClassOf() {
    return std::make_unique<T>();
}

struct TCipherClassEntry {
    /// The name, "=" and the comment.
    std::string Text;
    TCipherClass Class;
};

/// The ciphers that a program offers. At first it holds Rijndael alone.
const std::vector<TCipherClassEntry>& CipherClassList();

/// Appends a class, or renews its entry. A blank name stands for the class name behind its "_". Meant for start-up:
/// the list has no lock.
void AddCipherClass(TCipherClass cipherClass, std::string_view name = {}, std::string_view comment = {});

}  // namespace kes
