#include "engine/codecs/compression/library_codecs.hpp"

#include <algorithm>
#include <new>

#include <bzlib.h>
#include <zlib.h>

#include "platform/base/scope.hpp"

namespace kes {

using platform::TBytes;
using platform::TByteVector;

namespace {

/// Output up to this size is allocated at once on the word of the caller; it covers every default BLOB block.
constexpr std::size_t TrustedOutputSize = 2 << 20;

/// The libraries take their buffers as characters, and their input without const. bzip2 refuses a null buffer even
/// when it is to hold no bytes.
template <class TChar>
TChar* CharsFor(TBytes bytes) {
    static std::byte nothing;
    return reinterpret_cast<TChar*>(const_cast<std::byte*>(bytes.empty() ? &nothing : bytes.data()));
}

/// A library that runs out of memory says so in its result, which is no sign of damaged data. Either library takes a
/// fixed amount for its state, which the data does not choose beyond the block size that bzip2 checks.
int CheckMemory(int result, int memoryError) {
    if (result == memoryError) throw std::bad_alloc();
    return result;
}

/// Drives a decompressor of either library over all of `input`. Both fill the output as far as they can, so a `step`
/// that leaves room without having reached the end has run out of input.
template <class TLibraryStream, class TStep>
std::optional<TByteVector> Decompress(TLibraryStream& stream, TBytes input, std::size_t maxSize, int goOn, int end,
                                      int memoryError, TStep step) {
    using TChar = std::remove_pointer_t<decltype(stream.next_out)>;
    stream.next_in = CharsFor<TChar>(input);
    stream.avail_in = input.size();
    TByteVector output;
    int result = goOn;
    // One byte more than allowed tells data that is too long from data that fits exactly.
    while (result == goOn && stream.avail_out == 0 && output.size() <= maxSize) {
        const std::size_t done = output.size();
        output.resize(std::min(std::max(2 * done, TrustedOutputSize), maxSize + 1));
        stream.next_out = CharsFor<TChar>(output) + done;
        stream.avail_out = output.size() - done;
        result = CheckMemory(step(), memoryError);
    }
    output.resize(output.size() - stream.avail_out);
    if (result != end || output.size() > maxSize) return std::nullopt;
    return output;
}

}  // namespace

std::optional<TByteVector> ZCompressBuf(TBytes input, int level) {
    uLongf size = compressBound(input.size());
    TByteVector output(size);
    if (CheckMemory(compress2(CharsFor<Bytef>(output), &size, CharsFor<Bytef>(input), input.size(), level),
                    Z_MEM_ERROR) != Z_OK) {
        return std::nullopt;
    }
    output.resize(size);
    return output;
}

std::optional<TByteVector> ZDecompressBuf(TBytes input, std::size_t maxSize) {
    z_stream stream{};
    if (CheckMemory(inflateInit(&stream), Z_MEM_ERROR) != Z_OK) return std::nullopt;
    const platform::TScopeExit end([&] { inflateEnd(&stream); });
    return Decompress(stream, input, maxSize, Z_OK, Z_STREAM_END, Z_MEM_ERROR,
                      [&] { return inflate(&stream, Z_NO_FLUSH); });
}

std::optional<TByteVector> BZCompressBuf(TBytes input, int blockSize100k) {
    unsigned size = input.size() + input.size() / 100 + 601;  // the bound in the library's manual
    TByteVector output(size);
    if (CheckMemory(BZ2_bzBuffToBuffCompress(CharsFor<char>(output), &size, CharsFor<char>(input), input.size(),
                                             blockSize100k, 0, 0),
                    BZ_MEM_ERROR) != BZ_OK) {
        return std::nullopt;
    }
    output.resize(size);
    return output;
}

std::optional<TByteVector> BZDecompressBuf(TBytes input, std::size_t maxSize) {
    bz_stream stream{};
    if (CheckMemory(BZ2_bzDecompressInit(&stream, 0, 0), BZ_MEM_ERROR) != BZ_OK) return std::nullopt;
    const platform::TScopeExit end([&] { BZ2_bzDecompressEnd(&stream); });
    return Decompress(stream, input, maxSize, BZ_OK, BZ_STREAM_END, BZ_MEM_ERROR,
                      [&] { return BZ2_bzDecompress(&stream); });
}

}  // namespace kes
