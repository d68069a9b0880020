#pragma once

#include "platform/dataset/field.hpp"

namespace kes {

/// Copies the value of a dataset field into a field of a record that is being edited, converting it as the dataset
/// framework does, and raising what that raises. A binary large object exchanges wide text as its UTF-16 bytes, and a
/// picture loses the eight-byte header that some programs put before it.
void CopyDataSetFieldValue(const platform::TField& source, platform::TField& dest);

}  // namespace kes
