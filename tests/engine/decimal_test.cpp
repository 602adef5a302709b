// Decimal numbers read from text: the library's from_chars and the strtod form used where the
// library lacks it must agree on what they take, where they stop and what they refuse.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/decimal.hpp"

namespace {

struct DecimalCase {
    const char* text;
    std::errc error;
    std::size_t stop;  // characters read
    double value;      // when read
};

const DecimalCase kDecimalCases[] = {
    {"1.5", std::errc(), 3, 1.5},
    {"-2", std::errc(), 2, -2.0},
    {".25", std::errc(), 3, 0.25},
    {"1e3", std::errc(), 3, 1000.0},
    {"7.5s", std::errc(), 3, 7.5},
    {"0x10", std::errc(), 1, 0.0},  // no hexadecimal: stops at the x
    {"inf", std::errc(), 3, INFINITY},
    {"1e999", std::errc::result_out_of_range, 5, 0},
    {"+1", std::errc::invalid_argument, 0, 0},
    {" 1", std::errc::invalid_argument, 0, 0},
    {"", std::errc::invalid_argument, 0, 0},
    {"abc", std::errc::invalid_argument, 0, 0},
    {"-", std::errc::invalid_argument, 0, 0},
};

using Reader = std::from_chars_result (*)(const char*, const char*, double&);

void expectCases(Reader read, const char* name) {
    for (const auto& c : kDecimalCases) {
        SCOPED_TRACE(std::string(name) + " reading '" + c.text + "'");
        const std::string text = c.text;
        double value = -99;
        const auto [end, error] = read(text.data(), text.data() + text.size(), value);
        EXPECT_EQ(error, c.error);
        if (error == std::errc::invalid_argument) continue;  // where it stops is unspecified
        EXPECT_EQ(static_cast<std::size_t>(end - text.data()), c.stop);
        if (error == std::errc())
            EXPECT_EQ(value, c.value);
        else
            EXPECT_EQ(value, -99) << "an out-of-range number leaves the value alone";
    }
}

TEST(Decimal, LibraryAndStrtodFormsReadTheSame) {
    expectCases(rs::decimalFromChars, "decimalFromChars");
    expectCases(rs::decimalFromCharsByStrtod, "decimalFromCharsByStrtod");
}

}  // namespace
