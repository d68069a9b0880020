#pragma once

#include <optional>

#include "platform/base/bytes.hpp"

// The zlib format of RFC 1950 and the bzip2 format, through the system's libraries, for buffers below 2 GiB. The
// functions give nothing when the library fails, when the data is cut short, or when it holds more than `maxSize`
// bytes. When memory runs out they raise std::bad_alloc.

namespace kes {

std::optional<platform::TByteVector> ZCompressBuf(platform::TBytes input, int level);
std::optional<platform::TByteVector> ZDecompressBuf(platform::TBytes input, std::size_t maxSize);

std::optional<platform::TByteVector> BZCompressBuf(platform::TBytes input, int blockSize100k);
std::optional<platform::TByteVector> BZDecompressBuf(platform::TBytes input, std::size_t maxSize);

}  // namespace kes
