#pragma once

#include <bitset>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/bytes.hpp"
#include "platform/base/exception.hpp"
#include "platform/base/stream.hpp"

namespace kes {

class EProtection : public platform::EException {
public:
    using EException::EException;
};

enum TPAction : std::uint8_t { paEncode, paDecode, paScramble, paCalc, paWipe };
using TPActions = std::bitset<paWipe + 1>;

/// What ciphers and digests have in common: they apply an action to buffers, streams, files and strings, and can be
/// chained. A chain applies its inner links first, except when decoding.
class TProtection {
public:
    TProtection(const TProtection&) = delete;
    TProtection& operator=(const TProtection&) = delete;
    virtual ~TProtection() = default;

    virtual std::string_view ClassName() const = 0;
    /// A number that tells the classes apart.
    std::uint16_t Identity() const;

    /// The next link of the chain, if any.
    const std::shared_ptr<TProtection>& Protection() const { return FProtection; }
    /// Raises EProtection, and keeps the old link, when the chain would lead back to this object.
    void SetProtection(std::shared_ptr<TProtection> protection);

    /// The actions in which this link takes part; at first all of them.
    TPActions Actions() const { return FActions; }
    void SetActions(TPActions actions) { FActions = actions; }

    void CodeBuffer(platform::TMutableBytes buffer, TPAction action);
    /// Codes `size` bytes from the position of `source` to that of `target`, or without a size all of `source`. The two
    /// may be the same stream. paCalc writes nothing.
    void CodeStream(platform::TStream& source, platform::TStream& target, std::optional<std::int64_t> size,
                    TPAction action);
    /// Codes in place when `target` is empty or the same file. paCalc only reads `source`.
    void CodeFile(const std::filesystem::path& source, const std::filesystem::path& target, TPAction action);
    /// The text coding `format` is that of the source when decoding, and that of the result otherwise.
    std::string CodeString(std::string_view source, TPAction action, int format);

    /// Hears of every chunk of a stream, and gets two zeros at the end. It must not throw.
    std::function<void(std::int64_t done, std::int64_t total)> OnProgress;

protected:
    TProtection() = default;

    /// This link's own share of a message: its start, each piece of it, and its end.
    virtual void CodeBegin(TPAction action) = 0;
    virtual void CodeChunk(platform::TMutableBytes chunk, TPAction action) = 0;
    virtual void CodeEnd(TPAction action) noexcept = 0;

private:
    void BeginChain(TPAction action);
    void CodeThroughChain(platform::TMutableBytes chunk, TPAction action);
    void EndChain(TPAction action) noexcept;
    void ReportProgress(std::int64_t done, std::int64_t total) const;

    std::shared_ptr<TProtection> FProtection;
    TPActions FActions = TPActions().set();
};

}  // namespace kes
