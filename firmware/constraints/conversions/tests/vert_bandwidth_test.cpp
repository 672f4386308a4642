// The bandwidth steps: the enumerator table against the definition's names, every
// step through every conversion, the step boundaries at the geometric means of
// neighbouring steps, clamping, and codes outside the table.
#include "constraints/conversions/vert_bandwidth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "paramdb/dbms_logger_names.h"
#include "run_in_task.h"

using fwtest::LogCapture;
using fwtest::runInTaskState;

namespace {

const double kMantissas[VERT_BW_NUM_MANTISSAS] = {1.0, 1.2, 1.5, 2.0, 2.5, 3.0, 3.5, 4.0,
                                                  4.5, 5.0, 5.5, 6.0, 7.0, 8.0, 9.0};

// Position counts steps from 1 Hz, 15 to a decade: position 16 is decade 1, mantissa 1.2, so 12
// Hz.
double stepHertz(int position)
{
    return kMantissas[position % VERT_BW_NUM_MANTISSAS] * std::pow(10.0, position / VERT_BW_NUM_MANTISSAS);
}

// "VERTbw" + the value in Hz, kHz, MHz or GHz (1-900), "_" for the decimal point.
std::string stepName(int position)
{
    // Position 91 is decade 6, mantissa index 1: 6 / 3 picks "MHz", 6 % 3 scales by 1, and the
    // name is VERTbw1_2MHz. The %g format drops trailing zeros, so 2.0 prints as "2".
    int decade = position / VERT_BW_NUM_MANTISSAS;
    static const char* units[] = {"Hz", "kHz", "MHz", "GHz"};
    char value[16];
    std::snprintf(value, sizeof value, "%g",
                  kMantissas[position % VERT_BW_NUM_MANTISSAS] * std::pow(10.0, decade % 3));
    std::string text = value;
    for (char& c : text)
        c = c == '.' ? '_' : c;
    return "VERTbw" + text + units[decade / 3];
}

std::string enumName(uint32_t id)
{
    // An id without a name becomes "?", since building a std::string from null is undefined.
    const char* name = dbmsLoggerEnumName(id);
    return name ? name : "?";
}

TEST(VertBandwidth, EnumeratorsAreTheDefinitionsStepsInCodeOrder)
{
    for (int p = 0; p < VERT_BW_NUM_STEPS; ++p)
        EXPECT_EQ(stepName(p), enumName(bandwidthEnums[p])) << "position " << p;
}

TEST(VertBandwidth, EveryStepConvertsBothWays)
{
    for (int p = 0; p < VERT_BW_NUM_STEPS; ++p) {
        SCOPED_TRACE(stepName(p));
        // The code holds the decade in the high byte and the mantissa index in the low byte:
        // position 91 is 0x601. Codes therefore have gaps, with 0x00E followed by 0x100.
        uint16_t code = static_cast<uint16_t>((p / 15) << 8 | p % 15);
        EXPECT_EQ(code, vertRangeForEnumBW(bandwidthEnums[p]));
        EXPECT_EQ(bandwidthEnums[p], vertEnumForBWRange(code));
        EXPECT_FLOAT_EQ(static_cast<float>(stepHertz(p)), vertFloatBWforRange(code));
        EXPECT_FLOAT_EQ(static_cast<float>(stepHertz(p)), vertFloatForEnumBW(bandwidthEnums[p]));
        // A step is its own detent.
        EXPECT_EQ(code, vertBWRangeForFloat(stepHertz(p)));
        // Rounding the step to float must not push it over a boundary to a neighbour.
        EXPECT_EQ(bandwidthEnums[p], vertEnumForFloatBW(vertFloatForEnumBW(bandwidthEnums[p])));
    }
}

TEST(VertBandwidth, ValuesBetweenStepsGoToTheNearerOneByGeometricMean)
{
    for (int p = 0; p + 1 < VERT_BW_NUM_STEPS; ++p) {
        SCOPED_TRACE(stepName(p));
        // Half a percent to either side avoids the exact mean, where rounding would decide. It
        // stays well between the steps, as even the closest pair, 5.5 and 6, lies 9 percent apart.
        double mean = std::sqrt(stepHertz(p) * stepHertz(p + 1));
        EXPECT_EQ(bandwidthEnums[p], vertEnumForFloatBW(mean * 0.995));
        EXPECT_EQ(bandwidthEnums[p + 1], vertEnumForFloatBW(mean * 1.005));
    }
}

TEST(VertBandwidth, NearestStepOfChosenValues)
{
    // 940e6 tells the geometric rule's boundary from below: the mean of 900 MHz and 1 GHz is about
    // 948.7 MHz, so 940 goes down and 950 goes up. Values below the table, negative ones and NaN
    // end at 1 Hz, infinity at 900 GHz.
    const struct {
        double hertz;
        const char* step;
        float detent;
    } cases[] = {
        {1.3e9, "VERTbw1_2GHz", 1.2e9f},   {1.35e9, "VERTbw1_5GHz", 1.5e9f},
        {950e6, "VERTbw1GHz", 1e9f},       {940e6, "VERTbw900MHz", 9e8f},
        {20e6, "VERTbw20MHz", 20e6f},      {0.5, "VERTbw1Hz", 1.0f},
        {2e12, "VERTbw900GHz", 9.0e11f},   {-3.0, "VERTbw1Hz", 1.0f},
        {std::numeric_limits<double>::quiet_NaN(), "VERTbw1Hz", 1.0f},
        {std::numeric_limits<double>::infinity(), "VERTbw900GHz", 9.0e11f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hertz);
        EXPECT_EQ(c.step, enumName(vertEnumForFloatBW(c.hertz)));
        EXPECT_EQ(c.detent, vertDetentBW(c.hertz));
    }
}

// Code 0xC00 is decade 12, mantissa index 0: 12 * 15 = 180, one past the last step at 900 GHz,
// which makes its value 1e12.
TEST(VertBandwidth, AnotherEnumeratorIsPosition180)
{
    const uint32_t vertBwFull = 0x00424004u;
    EXPECT_EQ(0xC00, vertRangeForEnumBW(vertBwFull));
    EXPECT_FLOAT_EQ(1e12f, vertFloatForEnumBW(vertBwFull));
}

TEST(VertBandwidth, CodesOutsideTheTableFailTheAssertion)
{
    LogCapture log;
    // 0xC00 fails on the position, 0x00F on the mantissa index 15; both share one assertion text.
    // The way back to an enumerator is thus closed for 0xC00, although vertRangeForEnumBW returns
    // it.
    EXPECT_EQ(1, runInTaskState([] { vertEnumForBWRange(0xC00); }));
    EXPECT_EQ(1, runInTaskState([] { vertEnumForBWRange(0x00F); }));
    EXPECT_EQ(2, log.count("Assertion failed: mantissaOf(code) < VERT_BW_NUM_MANTISSAS && position < VERT_BW_NUM_STEPS"));
    EXPECT_EQ(1, runInTaskState([] { vertFloatBWforRange(0x10F); }));
    // The trailing ", file " keeps this count from matching the two longer assertions above, whose
    // text goes on with "&&".
    EXPECT_EQ(1, log.count("Assertion failed: mantissaOf(code) < VERT_BW_NUM_MANTISSAS, file "));
}

}  // namespace
