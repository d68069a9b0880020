#include "engine/codecs/crypto/ciphers/twofish.hpp"

#include <bit>

namespace kes {

using platform::TMutableBytes;

namespace {

constexpr TCipherInfo Info = {"TCipher_Twofish", 16, 32,
                              "48c294706e57c625bcea9b5aa21225896cde4c0a575dd87de8d8c7a8c857fa0b"};
constexpr int Rounds = 16;
constexpr int InputWhitening = 0;
constexpr int OutputWhitening = 4;
constexpr int RoundSubkeys = 8;

using TWords = std::array<std::uint32_t, 4>;

/// A q-permutation from its four 4-bit boxes, each written as sixteen hexadecimal digits.
constexpr TByteTable MakePermutation(const std::array<std::uint64_t, 4>& boxes) {
    const auto lookUp = [](std::uint64_t box, unsigned x) { return static_cast<unsigned>(box >> (60 - 4 * x)) % 16; };
    TByteTable table{};
    for (unsigned x = 0; x < table.size(); ++x) {
        unsigned a = x / 16;
        unsigned b = x % 16;
        for (int i = 0; i < 4; i += 2) {
            const unsigned mixed = (a ^ (b >> 1 | b << 3) ^ (8 * a)) % 16;
            a = lookUp(boxes[i], a ^ b);
            b = lookUp(boxes[i + 1], mixed);
        }
        table[x] = 16 * b + a;
    }
    return table;
}

constexpr TByteTable Q[] = {
    MakePermutation({0x817D6F320B59ECA4, 0xECB81235F4A6709D, 0xBA5E6D90C8F32471, 0xD7F4126E9B3085CA}),
    MakePermutation({0x28BDF76E31940AC5, 0x1E2B4C376DA5F908, 0x4C75169A0ED82B3F, 0xB951C3DE647F208A})};

/// The share that byte `byteNo` of the input, with the value `x`, has in the function h.
std::uint32_t HashByte(int byteNo, std::uint8_t x, std::span<const std::uint32_t> keyWords) {
    // Which q a byte passes before key word i is added, and which at the very end.
    static constexpr int qBeforeWord[4][4] = {{0, 0, 1, 1}, {0, 1, 0, 1}, {1, 1, 0, 0}, {1, 0, 0, 1}};
    static constexpr int lastQ[] = {1, 0, 1, 0};
    static constexpr std::uint32_t mdsColumns[] = {0xEFEF5B01, 0x015BEFEF, 0xEF01EF5B, 0x5BEF015B};

    for (std::size_t i = keyWords.size(); i-- > 0;) x = Q[qBeforeWord[i][byteNo]][x] ^ ByteOf(keyWords[i], byteNo);
    return TGaloisField{0x169}.Scale(mdsColumns[byteNo], Q[lastQ[byteNo]][x]);
}

/// The function h of a word whose four bytes are all `x`.
std::uint32_t Hash(std::uint8_t x, std::span<const std::uint32_t> keyWords) {
    return HashByte(0, x, keyWords) ^ HashByte(1, x, keyWords) ^ HashByte(2, x, keyWords) ^ HashByte(3, x, keyWords);
}

std::uint32_t ReedSolomon(std::uint64_t keyBytes) {
    static constexpr std::uint32_t columns[] = {0xA402A401, 0x55A156A4, 0x87FC8255, 0x5AC1F387,
                                                0x58471E5A, 0xDBAEC658, 0x9E3D68DB, 0x0319E59E};
    std::uint32_t result = 0;
    for (int i = 0; i < 8; ++i) result ^= TGaloisField{0x14D}.Scale(columns[i], ByteOf(keyBytes, i));
    return result;
}

std::array<std::uint32_t, 2> RoundFunction(const TTwofishSchedule& schedule, int round, std::uint32_t first,
                                           std::uint32_t second) {
    const auto g = [&tables = schedule.Tables](std::uint32_t x) {
        return tables[0][ByteOf(x, 0)] ^ tables[1][ByteOf(x, 1)] ^ tables[2][ByteOf(x, 2)] ^ tables[3][ByteOf(x, 3)];
    };
    const std::uint32_t a = g(first);
    const std::uint32_t b = g(std::rotl(second, 8));
    const int subkeyNo = RoundSubkeys + 2 * round;
    return {a + b + schedule.Subkeys[subkeyNo], a + 2 * b + schedule.Subkeys[subkeyNo + 1]};
}

TWords LoadWhitened(platform::TBytes block, const TTwofishSchedule& schedule, int subkeyNo) {
    TWords words;
    for (int i = 0; i < 4; ++i) words[i] = platform::Load<std::uint32_t>(block, 4 * i) ^ schedule.Subkeys[subkeyNo + i];
    return words;
}

/// Also takes back the exchange of halves that ended the last round.
void StoreWhitened(TMutableBytes block, const TWords& words, const TTwofishSchedule& schedule, int subkeyNo) {
    for (int i = 0; i < 4; ++i) {
        platform::Store<std::uint32_t>(block, 4 * i, words[(i + 2) % 4] ^ schedule.Subkeys[subkeyNo + i]);
    }
}

}  // namespace

TCipher_Twofish::TCipher_Twofish() : TKeyedCipher(Info) {}

void TCipher_Twofish::ExpandKey(platform::TBytes key) {
    const std::size_t length = key.size() <= 16 ? 2 : key.size() <= 24 ? 3 : 4;
    const TKeyWords<8> words(key);
    TKeyWords<4> even;
    TKeyWords<4> odd;
    TKeyWords<4> boxKey;
    for (std::size_t i = 0; i < length; ++i) {
        even[i] = words[2 * i];
        odd[i] = words[2 * i + 1];
        boxKey[length - 1 - i] = ReedSolomon(std::uint64_t{odd[i]} << 32 | even[i]);
    }
    for (std::size_t i = 0; i < FSchedule.Subkeys.size(); i += 2) {
        const std::uint32_t a = Hash(i, std::span(even).first(length));
        const std::uint32_t b = std::rotl(Hash(i + 1, std::span(odd).first(length)), 8);
        FSchedule.Subkeys[i] = a + b;
        // Halves B where the published cipher doubles it. Stored databases depend on this.
        FSchedule.Subkeys[i + 1] = std::rotl(a + (b >> 1), 9);
    }
    for (int byteNo = 0; byteNo < 4; ++byteNo) {
        for (int x = 0; x < 256; ++x) {
            FSchedule.Tables[byteNo][x] = HashByte(byteNo, x, std::span(boxKey).first(length));
        }
    }
}

void TCipher_Twofish::EncodeBlock(TMutableBytes block) const {
    TWords w = LoadWhitened(block, FSchedule, InputWhitening);
    for (int round = 0; round < Rounds; ++round) {
        const auto [f0, f1] = RoundFunction(FSchedule, round, w[0], w[1]);
        w = {std::rotr(w[2] ^ f0, 1), std::rotl(w[3], 1) ^ f1, w[0], w[1]};
    }
    StoreWhitened(block, w, FSchedule, OutputWhitening);
}

void TCipher_Twofish::DecodeBlock(TMutableBytes block) const {
    TWords w = LoadWhitened(block, FSchedule, OutputWhitening);
    for (int round = Rounds - 1; round >= 0; --round) {
        const auto [f0, f1] = RoundFunction(FSchedule, round, w[0], w[1]);
        w = {std::rotl(w[2], 1) ^ f0, std::rotr(w[3] ^ f1, 1), w[0], w[1]};
    }
    StoreWhitened(block, w, FSchedule, InputWhitening);
}

}  // namespace kes
