// Operand names and rows of the waveform sources, a math waveform's horizontal
// reference and trigger position on the instrument's own definition, and the
// windows' bin widths.
#include "mathmeas/compiler/mathmeas_constraint_utils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "definition_store_fixture.h"
#include "paramdb/isdb_facade.h"

namespace utils_test {

TEST(BuildSource, EveryWaveformHasItsOperandNameAndRow)
{
    // The cases take the first and last waveform of each group: channels fill rows 0 to 3, maths 4
    // to 7 and references 8 to 11. Enumerators cannot simply be counted through: ch1 to ch4 is
    // three steps of 0x4000, but math1 to math4 is 0x228000.
    const struct {
        uint32_t wfm;
        const char* text;
        int32_t row;
    } cases[] = {
        {0x00448004u, "ch1", 0},   {0x00454004u, "ch4", 3},   {0x00484004u, "math1", 4},
        {0x006AC004u, "math4", 7}, {0x004A0004u, "ref1", 8},  {0x004AC004u, "ref4", 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        char buffer[8] = "unused";
        // No waveform has row -1, so a row that was not written shows up.
        int32_t row = -1;
        EXPECT_STREQ(buildSourceAndRow(c.wfm, &row, buffer), c.text);
        EXPECT_EQ(row, c.row);
        EXPECT_STREQ(buffer, "unused") << "only the histogram writes the buffer";
        EXPECT_STREQ(buildSource(c.wfm), c.text);
    }
}

TEST(BuildSource, TheHistogramIsWrittenIntoTheCallersBufferOrTheModulesOwn)
{
    constexpr uint32_t kHistogram = 0x004F0004u;
    char buffer[16];
    // Filling the buffer leaves no terminator in it, so the text compares equal only if the
    // function writes its own closing null.
    std::memset(buffer, 'x', sizeof buffer);
    int32_t row = -1;
    // Compares addresses, not text: the caller must get back the very buffer it passed.
    EXPECT_EQ(buildSourceAndRow(kHistogram, &row, buffer), buffer);
    EXPECT_STREQ(buffer, "HISTO1");
    EXPECT_EQ(row, 20);

    // Reset, so that the 20 left by the first call cannot pass for the result of the second.
    row = -1;
    const char* own = buildSourceAndRow(kHistogram, &row, nullptr);
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, buffer);
    EXPECT_STREQ(own, "HISTO1");
    EXPECT_EQ(row, 20);
    EXPECT_EQ(buildSource(kHistogram), own) << "the text alone uses the module's buffer";
}

// The spectral constraints' table lives beside its callers' tests; here the
// table's ends and an enumerator no window has.
TEST(WindowBinWidth, TheTableEndsAndAnEnumeratorWithoutAWindow)
{
    EXPECT_DOUBLE_EQ(windowBinWidth(0x009EC004u), 0.89);   // rectangular
    EXPECT_DOUBLE_EQ(windowBinWidth(0x009D0004u), 3.75);   // flat-top
    // The enumerator is channel 1's from the source table; a value that names no window yields
    // exactly 0, not the width of some default window.
    EXPECT_EQ(windowBinWidth(0x00448004u), 0.0);
}

class MathHrefOnTheDefinition : public deftest::DefinitionStoreTest {
protected:
    void SetUp() override { openDefinition(); }
    void TearDown() override { closeDefinition(); }

    // Centre, span and base type are arrays with one element per math, counted from 0: element 1
    // is the second math.
    static constexpr uint32_t kBaseType = 0x01398070u, kCentre = 0x01084060u, kSpan = 0x01090060u;
    static constexpr uint32_t kBaseTime = 0x00AF0004u, kBaseMag = 0x00AF4004u, kBasePhase = 0x00AF8004u;
};

TEST_F(MathHrefOnTheDefinition, ASpectrumStartsAtItsLowEdgeInTheWorkingViewAndTimeKeepsTheGivenValues)
{
    struct Result {
        double centre = -1, span = -1, ref = -1, trig = -1;
    } time, mag, phase;
    uint32_t committed1 = 0;
    // The hook runs once the sets are in the working view and before they are committed, the
    // moment at which the two views differ.
    beforeCommit = [&] {
        committed1 = dbCheckPoint->getEnumAt(kBaseType, 1, dbErrorAssert, 0);
        const double ref = 40.0, trig = 1e-6;
        // Takes the working centre and span together with the computed pair, so the expectations
        // can use the values the function itself saw. The given 40.0 and 1e-6 are the same for
        // each math.
        auto at = [&](int32_t math, Result& r) {
            r.centre = dbDirty->getDoubleAt(kCentre, static_cast<uint32_t>(math), dbErrorAssert, 0.0);
            r.span = dbDirty->getDoubleAt(kSpan, static_cast<uint32_t>(math), dbErrorAssert, 0.0);
            computeMath_Href_trigPos(math, &ref, &trig, &r.ref, &r.trig);
        };
        at(0, time);
        at(1, mag);
        at(2, phase);
    };
    // The low edge is centre minus half the span: 500e6 - 500e6 = 0 for the magnitude and 600e6 -
    // 300e6 = 300e6 for the phase. The time math gets a centre and span too, with an edge of
    // 200e6, to show that they are ignored there.
    ASSERT_EQ(transaction({set(kBaseType, kBaseMag, 1), set(kCentre, 500e6, 1), set(kSpan, 1e9, 1),
                           set(kBaseType, kBasePhase, 2), set(kCentre, 600e6, 2), set(kSpan, 600e6, 2),
                           set(kBaseType, kBaseTime, 0), set(kCentre, 300e6, 0), set(kSpan, 200e6, 0)}),
              0);
    // The span constraints snap a span to the resolution they reach, a few hertz
    // off the one set: the edge is checked against the working values themselves.
    ASSERT_NEAR(mag.centre, 500e6, 100.0);
    ASSERT_NEAR(mag.span, 1e9, 100.0);
    EXPECT_DOUBLE_EQ(mag.ref, 0.0);
    EXPECT_DOUBLE_EQ(mag.trig, mag.centre - mag.span / 2);
    EXPECT_NEAR(mag.trig, 0.0, 100.0);
    // The magnitude's edge lies near 0, where a plain 0 would look almost right; the phase's edge
    // must be clearly above it for its check to mean anything.
    ASSERT_GT(phase.centre - phase.span / 2, 1.0);
    EXPECT_DOUBLE_EQ(phase.ref, 0.0);
    EXPECT_DOUBLE_EQ(phase.trig, phase.centre - phase.span / 2);
    EXPECT_DOUBLE_EQ(time.ref, 40.0);
    EXPECT_DOUBLE_EQ(time.trig, 1e-6);
    EXPECT_EQ(committed1, kBaseTime) << "read before the commit: the working value, not the committed one";
}

}  // namespace utils_test
