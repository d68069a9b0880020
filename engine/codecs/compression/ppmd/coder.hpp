#pragma once

#include <optional>

#include "platform/base/bytes.hpp"

// PPMd, variant G, on whole buffers. The coded form:
//
//     offset  size
//          0     4  bits 0-3 MaxOrder - 1, bits 4-11 MemoryMB - 1, bits 12-31 the variant: 6 for G
//          4     n  the range coder's output for the bytes and then for an end symbol that no context knows
//
// Each call has a model of its own, so calls may run side by side. They raise only std::bad_alloc.

namespace kes {

struct TPPMdParameters {
    /// The length of the longest context, 1 to 16.
    int MaxOrder;
    /// The model starts afresh whenever it has filled this many megabytes, 1 to 256.
    int MemoryMB;
};

/// Gives nothing in the remote case that a context's frequencies outgrow the precision of the range coder.
std::optional<platform::TByteVector> PPMdEncodeBuffer(platform::TBytes input, TPPMdParameters parameters);

/// Gives nothing for another variant, for a model of more than `maxMemoryMB`, which it then does not allocate, for data
/// that holds more than `maxSize` bytes, and for damage that shows. Other damage gives wrong bytes.
std::optional<platform::TByteVector> PPMdDecodeBuffer(platform::TBytes input, std::size_t maxSize,
                                                      int maxMemoryMB = 256);

}  // namespace kes
