// The spectral rules through real transactions on the instrument's definition,
// where a rule spans parameters: the acquisition's sample rate, the maths'
// programs, the locks and the error reporter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "mathmeas/runtime/math_program_handles.h"
#include "mathmeas/runtime/math_rtl_data.h"
#include "waveform/wfm_facade.h"

#include "math_fixture.h"

namespace mathtest {
namespace {

// Runs transactions against the instrument's definition store and checks what the spectral
// constraints leave in the parameters, the compiled programs and the reported errors.
// SpectralTransaction fixes a known time base and gate, and readAcquisition turns the stored
// sample rate and gate length into the limits the tests compare with. SpectrumFromFactory skips
// that preparation, so a first compile meets the factory values. Each transaction clears the
// collected errors and may move the limits, so warnings are read straight after the transaction
// they belong to and readAcquisition is called again once the rate or gate has changed.
constexpr uint32_t kTDiv = 0x009E4260u, kSampleRate = 0x009C0060u, kSampleInterval = 0x00688060u;
constexpr uint32_t kCenter = 0x01084060u, kSpan = 0x01090060u, kGateWidth = 0x01098060u;
constexpr uint32_t kGateLength = 0x0136C054u, kFft = 0x010880D4u, kResBW = 0x010B4060u;
constexpr uint32_t kRatio = 0x0108C0E0u, kLock = 0x0109C070u, kMagType = 0x010A0070u;
constexpr uint32_t kOffset = 0x010B8060u, kOffsetCommand = 0x00E1C070u, kUIOffset = 0x01D74060u;
constexpr uint32_t kUIRefLevel = 0x01D70060u, kRefLevel = 0x010B00E0u;
constexpr uint32_t kHorzScale = 0x00B60060u, kHorzTDiv = 0x0016C160u;
// These are values, not parameter identifiers: the first three are written to or read back from
// kOffsetCommand, and kDbm and kDb are also read from kMagType.
constexpr uint32_t kDone = 0x000B8004u, kDbm = 0x00B58004u, kDbv = 0x00B5C004u, kDb = 0x009C8004u;
constexpr uint32_t kCursorSource1 = 0x01100070u, kCursorFunction = 0x00E700F0u;
constexpr uint32_t kCursor1ReadOut = 0x00F780E0u, kCursor2ReadOut = 0x00F880E0u;
constexpr uint32_t kCursor1 = 0x00B10004u, kCursor2 = 0x00B14004u, kHbar = 0x0005C004u, kVbar = 0x0007C004u;
// Waveform values as kCursorSource1 and kGateMath hold them. kFirstSource and kGateSource use
// plain numbers instead, so the two forms can't be exchanged.
constexpr uint32_t kWfmCh1 = 0x00448004u, kWfmMath1 = 0x00484004u, kWfmMath2 = 0x00488004u;
constexpr uint32_t kGateState = 0x00F68070u, kGateSource = 0x00F64054u, kGateMath = 0x016D8070u;
constexpr uint32_t kFirstSource = 0x013A0054u;
constexpr uint32_t kTimeUnits = 0x009FC068u;   // horzCmdr_timeUnits
const std::set<uint32_t> kNone;

// Math elements count from 0, so element 0 is math 1. In kWfmState the maths follow four other
// waveforms, so math 1 is element 4 and math 2 is element 5.
class SpectralTransaction : public MathDefinition {
protected:
    void SetUp() override
    {
        // A fatal assertion only leaves the function it stands in, so without this wrapper a
        // failed base SetUp would be followed by transactions on a store that may not be open.
        ASSERT_NO_FATAL_FAILURE(MathDefinition::SetUp());
        // 5 MS/s, a 1 ms record, 2500-sample gates (a unit of 1 MHz); math 1 a
        // spectral magnitude.
        ASSERT_EQ(transaction({set(kTDiv, 1e-4)}), 0);
        ASSERT_EQ(transaction({set(kGateWidth, 5e-4, 0), set(kGateWidth, 5e-4, 1), set(kGateWidth, 5e-4, 2),
                               set(kGateWidth, 5e-4, 3)}),
                  0);
        ASSERT_EQ(transaction({set(kBaseType, kSpectralMag, 0)}), 0);
        readAcquisition();
    }
    // Refreshes the limits for one math from the stored values. They are a snapshot: after a new
    // rate or gate width the old numbers stay until this is called again, and maths with different
    // gate lengths have different limits.
    void readAcquisition(int math = 0)
    {
        fs = value<double>(kSampleRate);
        nyquist = fs / 2;
        // The unit is 500 sample rates divided by the gate length: 500 / 2500 * 5 MHz = 1 MHz
        // after SetUp. With Nyquist at 2.5 MHz, the centre may then run from 0.5 to 2.0 MHz. A
        // longer gate gives a smaller unit and a wider range.
        u = 500.0 / value<int32_t>(kGateLength, math) * fs;
        cmin = u / 2;
        cmax = nyquist - u / 2;
    }
    // Spectral warnings among the errors of the last transaction.
    std::set<uint32_t> warnings() const
    {
        std::set<uint32_t> w;
        for (uint32_t e : errors)
            if (e >= 86 && e <= 91)
                w.insert(e);
        return w;
    }
    double fs = 0, nyquist = 0, u = 0, cmin = 0, cmax = 0;
};

// The floats of the longest persistent buffer of math m's program (a spectrum's
// work buffer), 0 without a program.
uint32_t workBufferOf(int32_t handle)
{
    MathMeas_RTL_Data* program = mathProgramFind(static_cast<uint32_t>(handle));
    if (program == nullptr)
        return 0;
    uint32_t longest = 0;
    for (uint16_t i = 0; i < program->MathMeas_FetchNumberOfPersistentWfmTemporaries(); ++i) {
        const WfmFacade* h = program->MathMeas_FetchWfmPersistentTemporaries(i);
        // An entry may be null and is passed over. Taking the longest finds the work buffer
        // without relying on its position among the temporaries.
        if (h != nullptr)
            longest = std::max(longest, h->getRecordLength(0, 0));
    }
    return longest;
}

TEST_F(SpectralTransaction, SampleRateChangeIsSilentAndRecompilesActiveSpectralMaths)
{
    // Three kinds side by side: an active spectral math, an active time-domain math and a spectral
    // math that is never switched on. Only the first may get a new program.
    ASSERT_EQ(transaction({text(kExprMath, "SPECTRALMAG(CH1)", 0), text(kExprMath, "CH2", 1),
                           text(kExprMath, "SPECTRALMAG(CH3)", 2)}),
              0);
    ASSERT_EQ(transaction({set(kWfmState, kOn, 4), set(kWfmState, kOn, 5)}), 0);   // math 3 stays off
    for (int m = 0; m < 4; ++m)
        ASSERT_EQ(transaction({set(kCenter, cmin + u, m)}), 0);
    // The handles are kept to detect a compile: a different handle afterwards means a new program,
    // the same one means the math was left alone.
    const int32_t spectral = value<int32_t>(kProgram, 0);
    const int32_t time = value<int32_t>(kProgram, 1);
    const int32_t inactive = value<int32_t>(kProgram, 2);

    // Ten times the rate: every centre lies below the new range.
    const double before = cmin + u;
    ASSERT_EQ(transaction({set(kTDiv, 1e-5)}), 0);
    EXPECT_EQ(warnings(), kNone);
    // All four centres are expected to move, also those of the time-domain and inactive maths,
    // though no warning is given since the user typed no centre.
    for (int m = 0; m < 4; ++m) {
        readAcquisition(m);
        ASSERT_LT(before, cmin);
        EXPECT_DOUBLE_EQ(value<double>(kCenter, m), cmin) << m;
    }
    EXPECT_NE(value<int32_t>(kProgram, 0), spectral);   // compiled again
    EXPECT_EQ(value<int32_t>(kProgram, 1), time);
    EXPECT_EQ(value<int32_t>(kProgram, 2), inactive);
    // The active time-domain math follows the acquisition's horizontal scale.
    EXPECT_EQ(value<double>(kHorzScale, 1), value<double>(kSampleInterval));
    EXPECT_EQ(value<double>(kHorzTDiv, 1), 1e-5);
}

// A time-domain math that follows the acquisition takes the time units a user
// set, up to the parameter's whole length, cut to its record's units field.
TEST_F(SpectralTransaction, FollowingMathTakesTimeUnitsOfAnyLengthTheParameterHolds)
{
    ASSERT_EQ(transaction({text(kExprMath, "CH2", 1)}), 0);
    ASSERT_EQ(transaction({set(kWfmState, kOn, 5)}), 0);
    struct Case {
        const char* set;
        const char* record;
    } cases[] = {
        {"div", "div"},
        {"ABCDEFGH", "ABCDEFGH"},
        {"ABCDEFGHI", "ABCDEFGH"},
        {"ABCDEFGHIJ", "ABCDEFGH"},
        {"ABCDEFGHIJKLMNOP", "ABCDEFGH"},   // the parameter's maximum
    };
    double tdiv = 1e-4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        ASSERT_EQ(transaction({text(kTimeUnits, c.set)}), 0);
        ASSERT_EQ(string(kTimeUnits), c.set);
        // The units reach the math's record with a horizontal change, so each case needs a time
        // base that differs from the last. SetUp left 1e-4, so the first case goes to 1e-5 and the
        // next one back.
        tdiv = tdiv == 1e-4 ? 1e-5 : 1e-4;   // a new sample rate
        ASSERT_EQ(transaction({set(kTDiv, tdiv)}), 0);
        EXPECT_EQ(value<double>(kHorzTDiv, 1), tdiv);
        // The extra zeroed byte ends the string when the units take up the whole field, as the
        // eight characters of ABCDEFGH may.
        unsigned char units[DBMS_UNITS_LEN + 1] = {};
        ASSERT_EQ(store->dbmsGetCurrentUnits(36, kHorzTDiv, units, 1), 0);
        EXPECT_STREQ(reinterpret_cast<char*>(units), c.record);
    }
}

TEST_F(SpectralTransaction, NewFftLengthRecompilesTheSpectralMathForItsBuffers)
{
    ASSERT_EQ(transaction({text(kExprMath, "SPECTRALMAG(CH1)", 0), text(kExprMath, "CH2", 1)}), 0);
    ASSERT_EQ(transaction({set(kWfmState, kOn, 4), set(kWfmState, kOn, 5)}), 0);
    const int32_t fft = value<int32_t>(kFft, 0);
    // The work buffer holds five floats for each point of the FFT, so its length shows which FFT
    // length the program was compiled for.
    EXPECT_EQ(workBufferOf(value<int32_t>(kProgram, 0)), 5u * static_cast<uint32_t>(fft));
    const int32_t spectral = value<int32_t>(kProgram, 0);
    const int32_t time = value<int32_t>(kProgram, 1);

    // A tenth of the gate needs a shorter FFT: math 1 is compiled for it, math 2
    // reads no spectral setting.
    ASSERT_EQ(transaction({set(kGateWidth, 5e-5, 0)}), 0);
    ASSERT_LT(value<int32_t>(kFft, 0), fft);
    EXPECT_NE(value<int32_t>(kProgram, 0), spectral);
    EXPECT_EQ(value<int32_t>(kProgram, 1), time);
    EXPECT_EQ(workBufferOf(value<int32_t>(kProgram, 0)), 5u * static_cast<uint32_t>(value<int32_t>(kFft, 0)));
}

// From the factory set-up, as a remote user defines a spectrum: the FFT length
// settles once the math is on, after its first compile.
class SpectrumFromFactory : public MathDefinition {
protected:
    void expectCompiledForItsFftLength()
    {
        EXPECT_EQ(value<uint32_t>(kBaseType, 0), kSpectralMag);
        // If the FFT length had stayed at its factory value, the buffer check below would pass
        // even for a program that was never compiled again.
        EXPECT_NE(value<int32_t>(kFft, 0), 2000) << "not the factory length";
        EXPECT_EQ(workBufferOf(value<int32_t>(kProgram, 0)), 5u * static_cast<uint32_t>(value<int32_t>(kFft, 0)));
    }
};

TEST_F(SpectrumFromFactory, DefinedThenSwitchedOn)
{
    ASSERT_EQ(transaction({text(kExprMath, "SPECTRALMAG(CH1)", 0)}), 0);
    ASSERT_EQ(transaction({set(kWfmState, kOn, 4)}), 0);
    expectCompiledForItsFftLength();
}

// Here the expression and the display state arrive in one transaction, so the length settles in
// the same evaluation that first compiles the math.
TEST_F(SpectrumFromFactory, DefinedAndSwitchedOnAtOnce)
{
    ASSERT_EQ(transaction({text(kExprMath, "SPECTRALMAG(CH1)", 0), set(kWfmState, kOn, 4)}), 0);
    expectCompiledForItsFftLength();
}

TEST_F(SpectralTransaction, CentreIsKeptWithinHalfAUnitOfTheBandAndReportsItsLimits)
{
    // A span of one unit fits at both ends of the centre's range, so the span has no part in these
    // results.
    ASSERT_EQ(transaction({set(kSpan, u, 0), set(kSpan, u, 1)}), 0);
    struct Case {
        const char* what;
        int math;
        double typed;
        double expect;
        std::set<uint32_t> warnings;
    };
    // With the limits at 0.5 and 2.0 MHz, typing 2.5 MHz gives 2.0 and warning 86, and typing 0
    // gives 0.5 and warning 87. Landing exactly on a limit warns as well. Math 2 is limited the
    // same way but stays silent, as it is no spectral math.
    const Case cases[] = {
        {"exactly at the top", 0, cmax, cmax, {86}},
        {"a unit below the top", 0, cmax - u, cmax - u, {}},
        {"at Nyquist", 0, nyquist, cmax, {86}},
        {"exactly at the bottom", 0, cmin, cmin, {87}},
        {"at 0", 0, 0.0, cmin, {87}},
        {"time-domain math at the top", 1, nyquist, cmax, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(transaction({set(kCenter, c.typed, c.math)}), 0);
        EXPECT_DOUBLE_EQ(value<double>(kCenter, c.math), c.expect);
        EXPECT_EQ(warnings(), c.warnings);
    }
    // Not while the horizontal settings change in the same transaction.
    ASSERT_EQ(transaction({set(kCenter, 1e9, 0), set(kTDiv, 1e-5)}), 0);
    readAcquisition();
    EXPECT_DOUBLE_EQ(value<double>(kCenter, 0), cmax);
    EXPECT_EQ(warnings(), kNone);
}

TEST_F(SpectralTransaction, MovingTheCentreShrinksTheSpanOtherChangesMoveTheCentre)
{
    struct Case {
        const char* what;
        double centre;
        double expectSpan;
    };
    // The span is cut to twice the distance to the nearer band edge, rounded down to whole units.
    // For a centre at 0.625 MHz that is 1.25 MHz, so 1 MHz remains; 1.875 MHz lies as far from
    // Nyquist and gives the same.
    const Case cases[] = {
        {"a quarter up", nyquist / 4, std::floor(2 * (nyquist / 4) / u) * u},
        {"three quarters up", 3 * nyquist / 4, std::floor(2 * (nyquist / 4) / u) * u},
        {"at the bottom", cmin, u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the full span again, otherwise the span already cut by the case
        // before would hide the shrinking.
        ASSERT_EQ(transaction({set(kSpan, nyquist, 0)}), 0);
        ASSERT_EQ(value<double>(kSpan, 0), nyquist);
        ASSERT_EQ(transaction({set(kCenter, c.centre, 0)}), 0);
        EXPECT_DOUBLE_EQ(value<double>(kCenter, 0), c.centre);
        const double span = value<double>(kSpan, 0);
        EXPECT_DOUBLE_EQ(span, c.expectSpan);
        EXPECT_GE(span, u);
        EXPECT_NEAR(span / u, std::round(span / u), 1e-9);
    }
    // A wider span moves the centre instead.
    ASSERT_EQ(transaction({set(kSpan, u, 0)}), 0);
    ASSERT_EQ(transaction({set(kCenter, cmax, 0)}), 0);
    // From a centre of 2.0 MHz a 2 MHz span would reach 3 MHz. The centre moves down to 1.5 MHz,
    // which puts the upper edge on Nyquist, and the span is kept.
    ASSERT_EQ(transaction({set(kSpan, 2 * u, 0)}), 0);
    EXPECT_DOUBLE_EQ(value<double>(kSpan, 0), 2 * u);
    EXPECT_DOUBLE_EQ(value<double>(kCenter, 0), nyquist - u);
}

TEST_F(SpectralTransaction, SpanIsWholeUnitsRoundedTheWayItMovedAndNyquistStays)
{
    // The widest gate the record holds: 5000 samples, five units below Nyquist.
    ASSERT_EQ(transaction({set(kGateWidth, 1e-3, 0)}), 0);
    readAcquisition();
    ASSERT_NEAR(nyquist / u, 5.0, 1e-9);
    struct Case {
        const char* what;
        double old;
        double typed;
        double expect;
        std::set<uint32_t> warnings;
    };
    // The unit is now 0.5 MHz. The same 2.4 units become 2 when coming from 4 and 3 when coming
    // from 1, so the old value decides the rounding. Only requests outside one unit to Nyquist
    // warn.
    const Case cases[] = {
        {"decreased: down", 4 * u, 2.4 * u, 2 * u, {}},
        {"increased: up", u, 2.4 * u, 3 * u, {}},
        {"just below Nyquist", 2 * u, nyquist * (1 - 1e-8), nyquist, {}},
        {"below a unit", 4 * u, 0.4 * u, u, {91}},
        {"beyond Nyquist", 2 * u, 2 * nyquist, nyquist, {90}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(transaction({set(kSpan, c.old, 0)}), 0);
        ASSERT_DOUBLE_EQ(value<double>(kSpan, 0), c.old);
        ASSERT_EQ(transaction({set(kSpan, c.typed, 0)}), 0);
        EXPECT_DOUBLE_EQ(value<double>(kSpan, 0), c.expect);
        EXPECT_EQ(warnings(), c.warnings);
    }
    // Exactly Nyquist, not the last whole unit below it.
    ASSERT_EQ(transaction({set(kGateWidth, 0.9e-3, 0)}), 0);   // 4500 samples: 4.5 units
    readAcquisition();
    ASSERT_EQ(transaction({set(kSpan, u, 0)}), 0);
    // Nyquist is 4.5 units here, so whole units would give 4 or 5. A value a hair above Nyquist
    // must still end on Nyquist itself, hence the exact comparison.
    ASSERT_EQ(transaction({set(kSpan, nyquist * (1 + 3e-8), 0)}), 0);
    EXPECT_EQ(value<double>(kSpan, 0), nyquist);
}

TEST_F(SpectralTransaction, GateWidthOfALockedMathReachesTheWholeChain)
{
    // Locks on elements 0 and 1 join elements 0, 1 and 2 into one chain. The width is then written
    // to the middle one, so it has to travel both ways, while element 3 lies outside.
    ASSERT_EQ(transaction({set(kLock, kOn, 0), set(kLock, kOn, 1)}), 0);
    const double untouched = value<double>(kGateWidth, 3);
    ASSERT_EQ(transaction({set(kGateWidth, 123e-6, 1)}), 0);
    // 123e-6 s at 5 MS/s is 615 samples, which is also the gate length and the divisor of the
    // ratio checked below.
    const double width = 615 / fs;   // whole samples
    for (int m : {0, 1, 2}) {
        SCOPED_TRACE(m);
        EXPECT_DOUBLE_EQ(value<double>(kGateWidth, m), width);
        EXPECT_EQ(value<int32_t>(kGateLength, m), 615);
        EXPECT_EQ(value<int32_t>(kFft, m), value<int32_t>(kFft, 1));
        EXPECT_DOUBLE_EQ(value<double>(kResBW, m), value<double>(kResBW, 1));
        EXPECT_DOUBLE_EQ(value<double>(kRatio, m), value<int32_t>(kFft, 1) / 615.0);
    }
    EXPECT_EQ(value<double>(kGateWidth, 3), untouched);
}

TEST_F(SpectralTransaction, ReferenceOffsetStaysPositiveAndTakesTheStandardReferences)
{
    struct Case {
        double typed;
        double expect;
    };
    // Zero and negative entries are replaced by the smallest offset, 1e-09, while a positive one
    // is stored unchanged.
    for (const Case& c : {Case{0.0, 1e-09}, Case{-5.0, 1e-09}, Case{0.5, 0.5}}) {
        SCOPED_TRACE(c.typed);
        ASSERT_EQ(transaction({set(kOffset, c.typed, 0)}), 0);
        EXPECT_EQ(value<double>(kOffset, 0), c.expect);
    }

    // dBm in volts: 1 mW into 50 ohm.
    ASSERT_EQ(transaction({set(kOffsetCommand, kDbm, 0)}), 0);
    // The square root of 0.001 W * 50 ohm is 0.2236 V to four places.
    EXPECT_EQ(value<double>(kOffset, 0), 0.2236);
    EXPECT_EQ(value<uint32_t>(kMagType, 0), kDbm);
    // The command parameter returns to kDone once handled, so it never shows which reference was
    // chosen last; kMagType tells that for dBm.
    EXPECT_EQ(value<uint32_t>(kOffsetCommand, 0), kDone);
    // Another offset is no longer dBm.
    ASSERT_EQ(transaction({set(kOffset, 1.5, 0)}), 0);
    EXPECT_EQ(value<uint32_t>(kMagType, 0), kDb);

    // dBV only for a math shown in dBV.
    ASSERT_EQ(transaction({set(kOffsetCommand, kDbv, 0)}), 0);
    // The refused command leaves the 1.5 from above. The later 1.0 can therefore only come from
    // the second command, after the units were changed.
    EXPECT_EQ(value<double>(kOffset, 0), 1.5);
    ASSERT_EQ(transaction({text(kVertUnits, "dBV", 0)}), 0);
    ASSERT_EQ(transaction({set(kOffsetCommand, kDbv, 0)}), 0);
    EXPECT_EQ(value<double>(kOffset, 0), 1.0);
    EXPECT_EQ(value<uint32_t>(kOffsetCommand, 0), kDone);

    // A cursor's reading, when the cursor measures this math with horizontal bars. The
    // readings are in the source's units, so they are written once the source is chosen.
    struct CursorCase {
        const char* what;
        uint32_t source;
        uint32_t function;
        uint32_t command;
        double expect;
    };
    const CursorCase cursorCases[] = {
        {"another waveform", kWfmCh1, kHbar, kCursor1, 1.0},
        {"vertical bars", kWfmMath1, kVbar, kCursor1, 1.0},
        {"cursor 1", kWfmMath1, kHbar, kCursor1, 0.7},
        {"cursor 2", kWfmMath1, kHbar, kCursor2, 0.3},
    };
    for (const CursorCase& c : cursorCases) {
        SCOPED_TRACE(c.what);
        // The offset goes back to 1.0 for each case, so an ignored command shows as 1.0 and can't
        // be confused with the readings 0.7 and 0.3. The command still ends as kDone when it is
        // ignored.
        ASSERT_EQ(transaction({set(kOffset, 1.0, 0), set(kCursorSource1, c.source), set(kCursorFunction, c.function)}), 0);
        ASSERT_EQ(transaction({set(kCursor1ReadOut, 0.7), set(kCursor2ReadOut, 0.3)}), 0);
        ASSERT_EQ(transaction({set(kOffsetCommand, c.command, 0)}), 0);
        EXPECT_NEAR(value<double>(kOffset, 0), c.expect, 1e-9);
        EXPECT_EQ(value<uint32_t>(kOffsetCommand, 0), kDone);
    }
}

TEST_F(SpectralTransaction, GateIsShownForAShownSpectralMathOnly)
{
    ASSERT_EQ(transaction({text(kExprMath, "CH2", 1), set(kFirstSource, 2, 1)}), 0);
    ASSERT_EQ(transaction({set(kWfmState, kOn, 5)}), 0);
    // Math 1 has been spectral since SetUp but isn't switched on in this test, so it must not show
    // the gate either.
    EXPECT_EQ(value<uint32_t>(kGateState), kOff);   // math 2 is a time-domain math

    ASSERT_EQ(transaction({set(kBaseType, kSpectralMag, 1)}), 0);
    EXPECT_EQ(value<uint32_t>(kGateState), kOn);
    EXPECT_EQ(value<int32_t>(kGateSource), 2);
    EXPECT_EQ(value<uint32_t>(kGateMath), kWfmMath2);

    // A spectrum of a math shows the gate on that math's own source.
    ASSERT_EQ(transaction({set(kFirstSource, 3, 0), set(kFirstSource, 5, 1)}), 0);
    EXPECT_EQ(value<int32_t>(kGateSource), 3);

    ASSERT_EQ(transaction({set(kWfmState, kOff, 5)}), 0);
    EXPECT_EQ(value<uint32_t>(kGateState), kOff);
}

TEST_F(SpectralTransaction, KnobStepsMoveReferenceLevelAndOffsetByTheirSteps)
{
    ASSERT_EQ(transaction({set(kVertScale, 10.0, 0), set(kOffset, 1.0, 0), set(kRefLevel, 0.0, 0)}), 0);
    struct Case {
        const char* what;
        int32_t clicks;
        DbmsSetCmdType kind;
        double levelStep;   // per click, in the level's units; the offset in dB
    };
    // With a vertical scale of 10, two coarse clicks take the level from 0 to 4, and three fine
    // clicks back take it to 2.8. The offset is multiplied instead of added to: 1.0 becomes about
    // 1.585 after +4 dB, then about 1.380 after -1.2 dB.
    const Case cases[] = {
        {"coarse", 2, setRelative, 2.0},
        {"fine", -3, setRelativeFine, 0.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const double level = value<double>(kRefLevel, 0);
        // Read before the level is stepped, so the check below also shows that turning the
        // reference level leaves the offset alone.
        const double offset = value<double>(kOffset, 0);
        ASSERT_EQ(transaction({step(kUIRefLevel, c.clicks, c.kind, 0)}), 0);
        EXPECT_NEAR(value<double>(kRefLevel, 0), level + c.clicks * c.levelStep, 1e-12);
        ASSERT_EQ(transaction({step(kUIOffset, c.clicks, c.kind, 0)}), 0);
        EXPECT_NEAR(value<double>(kOffset, 0), offset * std::pow(10.0, c.clicks * c.levelStep / 20), 1e-12);
    }
    // A value is taken as it is.
    ASSERT_EQ(transaction({set(kUIRefLevel, -7.5, 0), set(kUIOffset, 0.25, 0)}), 0);
    EXPECT_EQ(value<double>(kRefLevel, 0), -7.5);
    EXPECT_EQ(value<double>(kOffset, 0), 0.25);
}

}  // namespace
}  // namespace mathtest
