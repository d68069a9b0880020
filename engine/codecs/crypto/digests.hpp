#pragma once

#include <array>
#include <cstdint>

#include "engine/codecs/crypto/hash.hpp"

namespace kes {

/// MD4 of RFC 1320. The RIPEMD digests cut and pad a message in the same way. All three count the length in 32 bits,
/// so they give the published digests for messages below 512 MiB.
class THash_MD4 : public THash {
public:
    THash_MD4() { THash_MD4::Init(); }
    ~THash_MD4() override;

    std::string_view ClassName() const override { return "THash_MD4"; }
    void Init() override;
    void Calc(platform::TBytes data) override;
    void Done() override;
    platform::TMutableBytes DigestKey() override { return std::as_writable_bytes(std::span(FDigest).first<4>()); }

protected:
    static constexpr std::size_t BlockSize = 64;
    using TBlock = std::span<const std::byte, BlockSize>;

    std::string_view KnownAnswer() const override { return "4dd8700805f86cc2e0ac292bdae631bc"; }
    virtual void CompressBlock(TBlock block);

    /// The chaining value; the 128-bit digests use the first half.
    std::array<std::uint32_t, 8> FDigest{};

private:
    std::uint32_t FCount = 0;
    std::array<std::byte, BlockSize> FBuffer{};
};

class THash_RipeMD128 : public THash_MD4 {
public:
    std::string_view ClassName() const override { return "THash_RipeMD128"; }

protected:
    std::string_view KnownAnswer() const override { return "356b75f55bd62019288e28592f89e8fc"; }
    void CompressBlock(TBlock block) override;
};

class THash_RipeMD256 : public THash_MD4 {
public:
    std::string_view ClassName() const override { return "THash_RipeMD256"; }
    platform::TMutableBytes DigestKey() override { return std::as_writable_bytes(std::span(FDigest)); }

protected:
    std::string_view KnownAnswer() const override {
        return "850a1c93571c662a3efd02fc234521d7bbf7309f23431131cb3b9653d7f7307d";
    }
    void CompressBlock(TBlock block) override;
};

}  // namespace kes
