#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/base/bytes.hpp"
#include "platform/base/exception.hpp"

namespace kes {

class EStringFormat : public platform::EException {
public:
    using EException::EException;
};

/// Format ids that belong to no coding: the first gives an empty result, the second stands for DefaultStringFormat.
inline constexpr int NoStringFormat = 0;
inline constexpr int UseDefaultStringFormat = -1;

/// A coding of bytes as text. This base copies them as they are.
class TStringFormat {
public:
    static constexpr int Id = 1;

    virtual ~TStringFormat() = default;

    virtual int Format() const { return Id; }
    virtual std::string_view Name() const { return "copy Input to Output"; }

    /// Bytes to text.
    virtual std::string StrTo(platform::TBytes bytes) const;
    /// Text to bytes.
    virtual platform::TByteVector ToStr(std::string_view text) const;
    /// Whether the text is well formed. ToStr is more lenient than this.
    virtual bool IsValid(std::string_view /*text*/) const { return true; }
};

/// Two digits for a byte. Reading takes either case, skips a first "0x" or "$" together with what stands before it,
/// ignores other characters and drops an odd last digit.
class TStringFormat_HEX : public TStringFormat {
public:
    static constexpr int Id = 16;

    int Format() const override { return Id; }
    std::string_view Name() const override { return "Hexadecimal"; }
    std::string StrTo(platform::TBytes bytes) const override;
    platform::TByteVector ToStr(std::string_view text) const override;
    bool IsValid(std::string_view text) const override;

protected:
    virtual std::string_view Digits() const { return "0123456789ABCDEF"; }
};

class TStringFormat_HEXL : public TStringFormat_HEX {
public:
    static constexpr int Id = 1016;

    int Format() const override { return Id; }
    std::string_view Name() const override { return "Hexadecimal lowercase"; }

protected:
    std::string_view Digits() const override { return "0123456789abcdef"; }
};

/// The base 64 of RFC 2045 without line breaks. Reading drops foreign characters and does not need the padding.
class TStringFormat_MIME64 : public TStringFormat {
public:
    static constexpr int Id = 4196;

    int Format() const override { return Id; }
    std::string_view Name() const override { return "MIME Base 64"; }
    std::string StrTo(platform::TBytes bytes) const override;
    platform::TByteVector ToStr(std::string_view text) const override;
    bool IsValid(std::string_view text) const override;
};

/// Lines of up to 45 bytes without separators: a digit for the byte count, then four digits for every three bytes.
class TStringFormat_UU : public TStringFormat {
public:
    static constexpr int Id = 21845;

    int Format() const override { return Id; }
    std::string_view Name() const override { return "UU Coding"; }
    std::string StrTo(platform::TBytes bytes) const override;
    /// Raises EStringFormat for a line that does not begin with a byte count, or ends too early.
    platform::TByteVector ToStr(std::string_view text) const override;
    /// Allows no more digits than a line's bytes need, and so refuses the padding that StrTo adds to a last group.
    bool IsValid(std::string_view text) const override;

protected:
    /// The 64 digits, then the characters that may stand between them.
    virtual std::string_view CharTable() const;
};

class TStringFormat_XX : public TStringFormat_UU {
public:
    static constexpr int Id = 22616;

    int Format() const override { return Id; }
    std::string_view Name() const override { return "XX Coding"; }

protected:
    std::string_view CharTable() const override;
};

inline constexpr int DefaultStringFormat = TStringFormat_MIME64::Id;

/// Adds a coding to the six above, or replaces the one with its id. Meant for start-up: the registry has no lock.
void RegisterStringFormat(std::unique_ptr<const TStringFormat> coding);
/// Null when no coding has the id.
const TStringFormat* FindStringFormat(int format);

/// Both raise EStringFormat for an unknown id, and the second also for text that is not valid.
std::string EncodeToFormat(platform::TBytes bytes, int format);
platform::TByteVector DecodeFromFormat(std::string_view text, int format);

}  // namespace kes
