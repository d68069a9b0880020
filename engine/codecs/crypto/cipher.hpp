#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/codecs/crypto/coding_routines.hpp"
#include "engine/codecs/crypto/hash.hpp"
#include "engine/codecs/crypto/protection.hpp"

namespace kes {

class ECipherException : public platform::EException {
public:
    static constexpr int UnknownAlgorithm = 1;
    static constexpr int InvalidKeySize = 2;
    static constexpr int NotInitialized = 3;

    ECipherException(int errorCode, const std::string& message) : EException(message), ErrorCode(errorCode) {}

    int ErrorCode;
};

/// With E the block cipher, F the feedback register, X plain and Y enciphered data:
///
///     cmCTS  Y = E(X ^ F), F ^= Y. This is the chaining of database pages; it steals no cipher text.
///     cmCBC  Y = E(X ^ F), F = Y
///     cmCFB  byte by byte, Y = X ^ E(F), and Y is shifted into F
///     cmOFB  the same, but the key stream is shifted into F
///     cmECB  Y = E(X)
///
/// The three block modes combine a short last block with the key stream E(F), so the length never changes. The MAC
/// modes chain like their namesakes but write nothing: their result is the feedback register.
enum TCipherMode : std::uint8_t { cmCTS, cmCBC, cmCFB, cmOFB, cmECB, cmCTSMAC, cmCBCMAC, cmCFBMAC };

/// The constants of a cipher class.
struct TCipherInfo {
    std::string_view ClassName;
    std::size_t BufSize;
    std::size_t KeySize;
    /// What SelfTest must give, in hexadecimal.
    std::string_view KnownAnswer;
};

/// A block cipher in a mode of operation. Key it with Init or InitKey, code any number of buffers, and call Done
/// between messages. One thread at a time may use it. Destroying it wipes the key.
class TCipher : public TProtection {
public:
    static constexpr std::size_t MaxBufSize = 24;

    ~TCipher() override;

    std::string_view ClassName() const override { return FInfo.ClassName; }
    /// The size of a block.
    std::size_t BufSize() const { return FInfo.BufSize; }
    /// The size of the longest key.
    std::size_t KeySize() const { return FInfo.KeySize; }

    TCipherMode Mode() const { return FMode; }
    void SetMode(TCipherMode mode) { FMode = mode; }
    /// The digest that InitKey uses. Null, as at first, stands for THash_RipeMD256.
    void SetHashClass(THashClass hashClass) { FHashClass = hashClass; }
    /// Makes Init raise InvalidKeySize for a key that it would otherwise cut.
    void SetStrictKeySize(bool strict) { FStrictKeySize = strict; }

    bool Initialized() const { return FInitialized; }
    bool HasHashKey() const { return FHasHashKey; }
    platform::TBytes Vector() const { return platform::TBytes(FVector).first(BufSize()); }
    platform::TBytes Feedback() const { return platform::TBytes(FFeedback).first(BufSize()); }

    /// Sets the key, of which only KeySize bytes count. `vector` is one block. Passing Vector() gives a block of 0xFF
    /// bytes, since the old state is wiped first; passing none gives that block enciphered.
    void Init(platform::TBytes key, std::optional<platform::TBytes> vector = std::nullopt);
    /// Init with the digest of the password as the key.
    void InitKey(platform::TBytes password, std::optional<platform::TBytes> vector = std::nullopt);
    /// Ends a message: the next one starts from the vector again.
    void Done() { FFeedback = FVector; }
    /// Wipes the key, the vector and the feedback.
    void Protect();

    /// These continue the message. `target` is as long as `source`, and either the same bytes or apart from them. They
    /// raise NotInitialized, and touch nothing, while there is no key.
    void EncodeBuffer(platform::TBytes source, platform::TMutableBytes target);
    void DecodeBuffer(platform::TBytes source, platform::TMutableBytes target);

    /// Whether the cipher reproduces its known answer and undoes it. The object is left without a key.
    bool SelfTest();

protected:
    explicit TCipher(const TCipherInfo& info);

    /// Builds the key schedule, in a zeroed area, from at most KeySize bytes.
    virtual void ExpandKey(platform::TBytes key) = 0;
    virtual void WipeKey() = 0;
    /// Both work on one block in place.
    virtual void EncodeBlock(platform::TMutableBytes block) const = 0;
    virtual void DecodeBlock(platform::TMutableBytes block) const = 0;

    /// Whole blocks in cmCTS, for a cipher that can chain them faster than block by block.
    virtual void EncodeCTSBlocks(platform::TBytes source, platform::TMutableBytes target,
                                 platform::TMutableBytes feedback) const;
    virtual void DecodeCTSBlocks(platform::TBytes source, platform::TMutableBytes target,
                                 platform::TMutableBytes feedback) const;

private:
    using TBlock = std::array<std::byte, MaxBufSize>;
    enum class TDirection : std::uint8_t { Encode, Decode };

    void CodeBegin(TPAction action) override;
    void CodeChunk(platform::TMutableBytes chunk, TPAction action) override;
    void CodeEnd(TPAction action) noexcept override;

    void CheckInitialized() const;
    void Code(platform::TBytes source, platform::TMutableBytes target, TDirection direction);
    void CodeBlocks(platform::TBytes source, platform::TMutableBytes target, TDirection direction);
    void CodeTail(platform::TBytes source, platform::TMutableBytes target);
    void CodeBytes(platform::TBytes source, platform::TMutableBytes target, TDirection direction);
    /// E(F).
    TBlock KeyStream() const;
    platform::TMutableBytes BlockOf(TBlock& block) const { return platform::TMutableBytes(block).first(BufSize()); }

    const TCipherInfo FInfo;
    TCipherMode FMode = cmCTS;
    THashClass FHashClass = nullptr;
    bool FStrictKeySize = false;
    bool FInitialized = false;
    bool FHasHashKey = false;
    TBlock FVector;
    TBlock FFeedback;
};

/// A cipher whose key schedule is the plain structure TSchedule, which this class holds and wipes.
template <class TSchedule>
class TKeyedCipher : public TCipher {
public:
    ~TKeyedCipher() override { TKeyedCipher::WipeKey(); }

protected:
    using TCipher::TCipher;

    void WipeKey() override { WipeBytes(std::as_writable_bytes(std::span(&FSchedule, 1))); }

    TSchedule FSchedule{};
};

/// A key as little-endian words, completed with zeros.
template <std::size_t WordCount>
class TKeyWords : public std::array<std::uint32_t, WordCount> {
public:
    explicit TKeyWords(platform::TBytes key = {}) : std::array<std::uint32_t, WordCount>() {
        for (std::size_t i = 0; i < key.size(); ++i) {
            (*this)[i / 4] |= std::to_integer<std::uint32_t>(key[i]) << (8 * (i % 4));
        }
    }
    ~TKeyWords() { WipeBytes(std::as_writable_bytes(std::span(*this))); }
};

}  // namespace kes
