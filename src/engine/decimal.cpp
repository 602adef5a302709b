/*
 * Parses a double with std::from_chars where the library supports that, and otherwise with strtod
 * held to from_chars' rules.
 */
#include "engine/decimal.hpp"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string>

namespace rs {

std::from_chars_result decimalFromCharsByStrtod(const char* first, const char* last, double& value) {
    // strtod also skips blanks, takes a '+' and reads hexadecimal; from_chars does none of that.
    if (first == last || std::isspace(static_cast<unsigned char>(*first)) || *first == '+')
        return {first, std::errc::invalid_argument};
    // strtod needs a terminating null, which the range up to `last` need not have.
    std::string text(first, last);
    const std::size_t hex = text.find_first_of("xX");
    if (hex != std::string::npos) text.resize(hex);  // "0x1p3" reads as "0", as from_chars does
    // strtod never clears errno, so an old ERANGE would pass for one from this call.
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return {first, std::errc::invalid_argument};
    // Offsets in the copy match the caller's text: "2.5,7" gives 3, the comma.
    const char* stop = first + (end - text.c_str());
    // Returns before the assignment, so `value` keeps what it held.
    if (errno == ERANGE) return {stop, std::errc::result_out_of_range};
    value = v;
    return {stop, std::errc()};
}

std::from_chars_result decimalFromChars(const char* first, const char* last, double& value) {
#if defined(__cpp_lib_to_chars)
    return std::from_chars(first, last, value);
#else
    return decimalFromCharsByStrtod(first, last, value);
#endif
}

}  // namespace rs
