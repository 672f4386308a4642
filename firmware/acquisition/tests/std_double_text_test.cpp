// The standard number text against the forms the instrument prints.
#include "acquisition/std_double_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

TEST(StdDoubleText, EngineeringFormsWithFourDecimals)
{
    // Exponents go in steps of three with one to three digits before the point, so 0.1 reads as
    // 100 thousandths. Plain text without an exponent holds for 1.0 up to 999.0, while 999.5
    // already carries E+0. Negative zero loses its sign.
    const struct {
        double x;
        const char* text;
    } cases[] = {
        {0.0, "0.0000"},       {-0.0, "0.0000"},         {0.0005, "500.0000E-6"}, {0.1, "100.0000E-3"},
        {0.5, "500.0000E-3"},  {0.00123, "1.2300E-3"},   {0.0015, "1.5000E-3"},   {-2.5e-9, "-2.5000E-9"},
        {1.0, "1.0000"},       {12.34, "12.3400"},       {123.456, "123.4560"},   {999.0, "999.0000"},
        {999.5, "999.5000E+0"}, {1000.0, "1.0000E+3"},   {1234.5, "1.2345E+3"},   {1500.0, "1.5000E+3"},
        {-2.5e9, "-2.5000E+9"}, {1e-12, "1.0000E-12"},
        // No logarithm to scale by: a fixed text, whatever the NaN's sign bit.
        {std::numeric_limits<double>::quiet_NaN(), "NaN"}, {-std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {std::numeric_limits<double>::infinity(), "Inf"}, {-std::numeric_limits<double>::infinity(), "-Inf"},
    };
    for (const auto& c : cases) {
        char buffer[32];
        // With no zero bytes left in the buffer, a missing terminator would make the string
        // comparison fail.
        std::memset(buffer, 'x', sizeof buffer);
        const int n = printStdDouble(buffer, c.x);
        EXPECT_STREQ(buffer, c.text) << c.x;
        // The returned length leaves out the terminating zero.
        EXPECT_EQ(n, static_cast<int>(std::strlen(c.text))) << c.x;
    }
}
