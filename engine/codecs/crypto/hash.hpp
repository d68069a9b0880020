#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/codecs/crypto/protection.hpp"

namespace kes {

/// A message digest: Init, any number of Calc calls, Done, and then DigestKey. As a link of a chain it digests for
/// paCalc, serves as a key stream for paEncode and paDecode, and replaces the data by its digests otherwise.
class THash : public TProtection {
public:
    virtual void Init() = 0;
    virtual void Calc(platform::TBytes data) = 0;
    /// A Calc after this goes on from the finished state.
    virtual void Done() = 0;
    virtual platform::TMutableBytes DigestKey() = 0;

    /// The digest in the text coding `format`.
    std::string DigestStr(int format);

    /// These digest a whole message, as it comes out of the chain, and return DigestStr.
    std::string CalcBuffer(platform::TBytes data, int format);
    std::string CalcString(std::string_view data, int format);
    /// Takes `size` bytes from the position on, or without a size the whole stream.
    std::string CalcStream(platform::TStream& stream, std::optional<std::int64_t> size, int format);
    std::string CalcFile(const std::filesystem::path& fileName, int format);

    /// Whether the digest of KnownAnswerInput is the known one. It ends the message in hand.
    bool SelfTest();

protected:
    /// In hexadecimal.
    virtual std::string_view KnownAnswer() const = 0;

private:
    void CodeBegin(TPAction action) override;
    void CodeChunk(platform::TMutableBytes chunk, TPAction action) override;
    void CodeEnd(TPAction action) noexcept override;
};

/// Names a digest class as a value: HashClassOf<THash_MD4>.
using THashClass = std::unique_ptr<THash> (*)();

template <class T>
std::unique_ptr<THash> HashClassOf() {
    return std::make_unique<T>();
}

}  // namespace kes
