#pragma once

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace test {

/// Whether a message that a user reads is Czech and names `cause`. Only its first paragraph counts, and only up to
/// "Podrobnosti:": the words of a server or a library may follow as they are.
inline testing::AssertionResult IsCzechWithCause(std::string_view message, std::string_view cause) {
    std::string_view sentence = message.substr(0, message.find("\n\n"));
    sentence = sentence.substr(0, sentence.find("Podrobnosti:"));
    // Czech spells nearly every sentence with one of them; English never does.
    constexpr std::array CzechLetters = {"á", "č", "ď", "é", "ě", "í", "ň", "ó", "ř", "š", "ť", "ú", "ů", "ý", "ž"};
    constexpr std::array EnglishWords = {"the",     "is",      "not",       "cannot",  "failed",        "error",
                                         "invalid", "does",    "exist",     "exists",  "denied",        "unable",
                                         "process", "stopped", "completed", "connect", "authentication"};
    if (std::ranges::none_of(CzechLetters,
                             [&](const char* letter) { return sentence.find(letter) != std::string_view::npos; })) {
        return testing::AssertionFailure() << "not Czech: " << message;
    }
    std::string word;
    for (const char c : std::string(sentence) + ' ') {
        // The bytes of a Czech letter belong to its word, so that no part of one passes for an English word.
        if (const auto byte = static_cast<unsigned char>(c); std::isalpha(byte) || byte >= 0x80) {
            word += static_cast<char>(std::tolower(byte));
            continue;
        }
        if (std::ranges::find(EnglishWords, word) != EnglishWords.end()) {
            return testing::AssertionFailure() << "English \"" << word << "\" before the detail: " << message;
        }
        word.clear();
    }
    if (message.find(cause) == std::string_view::npos)
        return testing::AssertionFailure() << "no \"" << cause << "\" in: " << message;
    return testing::AssertionSuccess();
}

}  // namespace test
