#include "engine/foundation/reserved_words.hpp"

#include <unordered_map>

#include "platform/base/letter_case.hpp"

namespace kes {

TReservedWord FindReservedWord(std::string_view text) {
    static const auto wordsByText = [] {
        std::unordered_map<std::string_view, TReservedWord> words;
        for (std::size_t i = 0; i < ReservedWords.size(); ++i) words[ReservedWords[i]] = static_cast<TReservedWord>(i);
        return words;
    }();
    const auto found = wordsByText.find(platform::AsciiUpperCase(text));
    return found == wordsByText.end() ? rwNone : found->second;
}

}  // namespace kes
