// The value texts: engineering notation with a maximum length.
#include <gtest/gtest.h>

#include <string>

#include "value_format.h"

namespace {

TEST(ValueFormat, DoublesInEngineeringNotation)
{
    struct Case {
        double v;
        const char* units;
        long m;
        std::string text;
    } cases[] = {
        {1.5e-3, "s", 25, "1.5ms"},
        {123.456e6, "Hz", 25, "123.46MHz"},
        {2.5e-9, "s", 25, "2.5ns"},
        {0.999991, "V", 25, ".99999V"},
        {0, "V", 25, "0.0V"},
        {1e-26, "V", 25, "0.0V"},
        {1e38, "V", 25, "\xB2V"},
        {-1e38, "V", 25, "-\xB2V"},
        {-2.5e-6, "A", 25, "-2.5\xB5" "A"},
        {1.0, "", 25, "1.0"},
        {4.0e3, "Hz", 25, "4.0kHz"},
        // A short maximum takes decimals away, and leaves the point out when
        // nothing after it fits.
        {123.456e6, "Hz", 8, "123.5MHz"},
        {123.456e6, "Hz", 6, "123MHz"},
    };
    for (const Case& c : cases) EXPECT_EQ(osv::FormatDouble(c.v, c.units, c.m), c.text) << c.v << " " << c.m;
}

TEST(ValueFormat, IntegersAreDecimalUnlessLongerThanTheMaximum)
{
    EXPECT_EQ(osv::FormatLong(-1, "", 25), "-1");
    EXPECT_EQ(osv::FormatLong(0, "V", 25), "0V");
    EXPECT_EQ(osv::FormatLong(7, "dB", 25), "7dB");
    EXPECT_EQ(osv::FormatLong(123456, "", 6), "123456");
    // Seven digits do not fit six: the double formatter takes it.
    EXPECT_EQ(osv::FormatLong(1234567, "", 6), "1.235M");
    EXPECT_EQ(osv::FormatLong(-1234567, "", 6), "-1234567");
    EXPECT_EQ(osv::FormatLongLong(-1, "", 25), "-1");
    EXPECT_EQ(osv::FormatLongLong(1LL << 40, "", 25), "1099511627776");
    EXPECT_EQ(osv::FormatLongLong(1LL << 40, "", 5), "1.1T");
}

}  // namespace
