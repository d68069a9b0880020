#pragma once

#include <string>

namespace test {

/// The MD5 digest of `message` (RFC 1321) in lower-case hexadecimal.
std::string Md5(std::string message);

}  // namespace test
