#include "engine/codecs/crypto/hash.hpp"

#include <algorithm>

#include "engine/codecs/crypto/coding_routines.hpp"
#include "engine/codecs/crypto/string_format.hpp"

namespace kes {

std::string THash::DigestStr(int format) {
    return EncodeToFormat(DigestKey(), format);
}

std::string THash::CalcBuffer(platform::TBytes data, int format) {
    // A cipher further down the chain works in place.
    platform::TByteVector copy(data.begin(), data.end());
    CodeBuffer(copy, paCalc);
    return DigestStr(format);
}

std::string THash::CalcString(std::string_view data, int format) {
    return CalcBuffer(platform::BytesOf(data), format);
}

std::string THash::CalcStream(platform::TStream& stream, std::optional<std::int64_t> size, int format) {
    CodeStream(stream, stream, size, paCalc);
    return DigestStr(format);
}

std::string THash::CalcFile(const std::filesystem::path& fileName, int format) {
    CodeFile(fileName, {}, paCalc);
    return DigestStr(format);
}

bool THash::SelfTest() {
    Init();
    Calc(KnownAnswerInput());
    Done();
    return DigestStr(TStringFormat_HEXL::Id) == KnownAnswer();
}

void THash::CodeBegin(TPAction action) {
    Init();
    if (action == paWipe) RandomFillBytes(TimeSeed(), DigestKey());
}

void THash::CodeChunk(platform::TMutableBytes chunk, TPAction action) {
    if (action == paCalc) {
        Calc(chunk);
        return;
    }
    const platform::TBytes digest = DigestKey();
    const bool keyStream = action == paEncode || action == paDecode;
    while (!chunk.empty()) {
        const platform::TMutableBytes piece = chunk.first(std::min(chunk.size(), digest.size()));
        Calc(keyStream ? digest : piece);
        Done();
        if (keyStream) {
            XorBytes(piece, digest, piece);
        } else {
            std::copy_n(digest.begin(), piece.size(), piece.begin());
        }
        chunk = chunk.subspan(piece.size());
    }
}

void THash::CodeEnd(TPAction action) noexcept {
    if (action == paCalc) {
        Done();
    } else {
        Init();
    }
}

}  // namespace kes
