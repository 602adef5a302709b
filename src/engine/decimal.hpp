// Reading a decimal number from text, as std::from_chars does for double: no leading blanks
// or '+', stops at the first character that does not belong, reports out-of-range values.
// Some standard libraries (libc++ 13, the one emscripten 3.1 ships) have from_chars only for
// integers; there the C library's strtod reads the number instead.
#pragma once

#include <charconv>

namespace rs {

/// std::from_chars for double, on every standard library.
std::from_chars_result decimalFromChars(const char* first, const char* last, double& value);

/// The strtod form of decimalFromChars, used where the library has no double from_chars.
std::from_chars_result decimalFromCharsByStrtod(const char* first, const char* last, double& value);

}  // namespace rs
