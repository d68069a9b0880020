#include "platform/base/collation.hpp"

#include <algorithm>
#include <array>

#include "platform/base/code_page.hpp"

namespace platform {
namespace {

/// The weights of every byte. Primary weights start at 1, and the three together tell any two bytes apart.
struct TWeights {
    std::array<std::uint8_t, 256> Primary{};
    std::array<std::uint8_t, 256> Accent{};
    std::array<std::uint8_t, 256> Capital{};
    /// The primary weight of the c of a ch.
    std::uint8_t Ch = 0;
};

constexpr TWeights MakeWeights() {
    using code_page::LowerAlphabet, code_page::UpperAlphabet;
    const auto isSymbol = [](char16_t c) {
        if (c == u' ' || c == u'*') return true;
        return !IsAsciiDigit(c) && LowerAlphabet.find(c) == LowerAlphabet.npos &&
               UpperAlphabet.find(c) == UpperAlphabet.npos;
    };

    TWeights weights;
    std::uint8_t primary = 0;
    for (unsigned byte = 0; byte < 0x100; ++byte) {
        if (isSymbol(code_page::CharacterOf(static_cast<std::uint8_t>(byte)))) weights.Primary[byte] = ++primary;
    }
    for (unsigned digit = '0'; digit <= '9'; ++digit) weights.Primary[digit] = ++primary;

    ++primary;
    std::uint8_t accent = 0;
    for (std::size_t i = 0; i < LowerAlphabet.size(); ++i) {
        if (LowerAlphabet[i] == u' ') {
            ++primary;
            accent = 0;
        } else if (LowerAlphabet[i] == u'*') {
            weights.Ch = primary;
        } else {
            const std::uint8_t lower = *code_page::FindByte(LowerAlphabet[i]);
            const std::uint8_t upper = *code_page::FindByte(UpperAlphabet[i]);
            weights.Primary[lower] = weights.Primary[upper] = primary;
            weights.Accent[lower] = weights.Accent[upper] = accent++;
            weights.Capital[upper] = upper != lower;
        }
    }
    return weights;
}

constexpr TWeights Weights = MakeWeights();

std::uint8_t ByteAt(TAnsiView text, std::size_t i) {
    return static_cast<std::uint8_t>(text[i]);
}

inline int PrimaryWeight(TAnsiView text, std::size_t i) {
    const bool startsCh = (text[i] | 0x20) == 'c' && i + 1 < text.size() && (text[i + 1] | 0x20) == 'h';
    return startsCh ? Weights.Ch : Weights.Primary[ByteAt(text, i)];
}

/// The first place at which the weights of two texts can differ: one before their bytes do, as that may be a c.
std::size_t FirstPlaceToCompare(TAnsiView a, TAnsiView b) {
    const std::size_t common = std::min(a.size(), b.size());
    std::size_t same = 0;
    while (same < common && a[same] == b[same]) ++same;
    return same > 0 ? same - 1 : 0;
}

/// 0 at the end of the text and at a terminator.
inline int PrimaryWeightOrEnd(TAnsiView text, std::size_t i) {
    return i < text.size() && text[i] != '\0' ? PrimaryWeight(text, i) : 0;
}

int ComparePrimary(TAnsiView a, TAnsiView b, std::size_t from) {
    for (std::size_t i = from; i < std::min(a.size(), b.size()); ++i) {
        if (const int difference = PrimaryWeight(a, i) - PrimaryWeight(b, i)) return difference;
    }
    return (a.size() > b.size()) - (a.size() < b.size());
}

/// For texts of one length.
int CompareBy(const std::array<std::uint8_t, 256>& weight, TAnsiView a, TAnsiView b, std::size_t from) {
    for (std::size_t i = from; i < a.size(); ++i) {
        if (const int difference = weight[ByteAt(a, i)] - weight[ByteAt(b, i)]) return difference;
    }
    return 0;
}

}  // namespace

int Collate(TAnsiView a, TAnsiView b, bool caseInsensitive) {
    const std::size_t from = FirstPlaceToCompare(a, b);
    if (const int order = ComparePrimary(a, b, from)) return order;
    if (const int order = CompareBy(Weights.Accent, a, b, from)) return order;
    return caseInsensitive ? 0 : CompareBy(Weights.Capital, a, b, from);
}

int ComparePrimaryWeights(TAnsiView a, TAnsiView b, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const int weight = PrimaryWeightOrEnd(a, i);
        if (const int difference = weight - PrimaryWeightOrEnd(b, i); difference != 0 || weight == 0) return difference;
    }
    return 0;
}

std::uint64_t CollationPrefix(TAnsiView text) {
    std::uint64_t prefix = 0;
    for (std::size_t i = 0; i < sizeof prefix; ++i) {
        prefix = prefix << 8 | static_cast<std::uint64_t>(i < text.size() ? PrimaryWeight(text, i) : 0);
    }
    return prefix;
}

}  // namespace platform
