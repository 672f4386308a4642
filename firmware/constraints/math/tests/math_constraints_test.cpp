/*
 * Exercises the math constraints through whole transactions on the instrument's definition, then
 * checks the stored parameters, the reported errors, and the tables of definitions and programs. A
 * transaction returns 0 when it commits and 1 when it is refused and rolled back. The three
 * fixture names are aliases of MathDefinition, so they differ just in how the tests are grouped.
 * Within a test, state carries over from one transaction to the next, so the order of the steps
 * matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "math_fixture.h"
#include "mathmeas/compiler/math_syntax_error.h"
#include "mathmeas/compiler/mathmeas_token_stack_handles.h"
#include "mathmeas/runtime/math_program_handles.h"
#include "mathmeas/runtime/math_rtl_data.h"

namespace mathtest {
namespace {

using MathExpression = MathDefinition;
using MathActivation = MathDefinition;
using MathVertical = MathDefinition;

TEST_F(MathExpression, SyntaxErrorIsRefusedAtItsPlaceInTheUsersText)
{
    // This accepted definition is the baseline: its handle, text and resource row must survive
    // each refusal below.
    ASSERT_EQ(transaction({text(kExprMath, "CH2", 0)}), 0);
    const int32_t kept = value<int32_t>(kTokenStack, 0);
    ASSERT_NE(tokenStackFind(static_cast<uint32_t>(kept)), nullptr);

    struct Case {
        const char* text;
        int32_t index;   // first character not taken, counted in the user's text
    };
    // A missing operand is reported at the end of the text, 4 for "CH1+" and 6 for "CH1 * ", and a
    // surplus one where it starts, 4 for "CH1 REF2". "2*MATH1" is refused because it is written to
    // math 1 itself; the next test has math 3 read MATH1.
    const Case cases[] = {
        {"CH1+", 4}, {"(CH1", 4}, {"CH1 * ", 6}, {"CH5", 0}, {"2*MATH1", 0}, {"CH1 REF2", 4}, {"FOO", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const int32_t stacks = tokenStackCount();
        EXPECT_EQ(transaction({text(kExprMath, c.text, 0)}), 1);
        EXPECT_EQ(mathmeas_mathSyntaxErrorIndex, c.index);
        // Comparing the whole set also catches a second, unwanted error.
        EXPECT_EQ(errors, std::set<uint32_t>{68});
        EXPECT_EQ(string(kExprMath, 0), "CH2");   // the previous text
        EXPECT_EQ(value<int32_t>(kTokenStack, 0), kept);
        EXPECT_EQ(tokenStackCount(), stacks);   // the refused definition is gone
        EXPECT_EQ(resourceCell(1, 0), 1);       // and the table still reads channel 2
    }
}

TEST_F(MathExpression, AcceptedExpressionStoresItsDefinitionAndSources)
{
    struct Case {
        int32_t math;
        const char* text;
        std::vector<int> rows;   // resource rows the math reads
    };
    // Rows follow the sources: CH1 is 0, MATH1 is 4, REF4 is 11. Lower case, blanks and a leading
    // minus are accepted, and the constant 2.5e-1 adds no row.
    const Case cases[] = {
        {0, "CH1", {0}},
        {1, " -(ch3 - 2.5e-1) / REF4 ", {2, 11}},
        {2, "MATH1*MATH2", {4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(transaction({text(kExprMath, c.text, c.math)}), 0);
        EXPECT_NE(tokenStackFind(static_cast<uint32_t>(value<int32_t>(kTokenStack, c.math))), nullptr);
        // Nothing compiles while the math is off.
        EXPECT_EQ(value<int32_t>(kProgram, c.math), 0);
        // The rows a math does not read are checked as well, so a stray mark fails the test.
        for (int row = 0; row < 26; ++row) {
            const bool reads = std::find(c.rows.begin(), c.rows.end(), row) != c.rows.end();
            EXPECT_EQ(resourceCell(row, c.math), reads ? 1 : 0) << "row " << row;
        }
    }

    // Switched on, math 1 compiles in order into a program of its own waveform.
    ASSERT_EQ(transaction({set(kWfmState, kOn, 4)}), 0);
    MathMeas_RTL_Data* program = mathProgramFind(static_cast<uint32_t>(value<int32_t>(kProgram, 0)));
    ASSERT_NE(program, nullptr);
    // The target is 5 although math 1 is element 4 of the state array.
    EXPECT_EQ(program->MathMeas_FetchTarget(), 5);
}

TEST_F(MathExpression, SupersededDefinitionsAndProgramsGoOnCommitOnly)
{
    ASSERT_EQ(transaction({text(kExprMath, "CH1", 0)}), 0);
    const uint32_t first = static_cast<uint32_t>(value<int32_t>(kTokenStack, 0));
    const int32_t stacks = tokenStackCount();

    ASSERT_EQ(transaction({text(kExprMath, "CH2", 0)}), 0);
    const uint32_t second = static_cast<uint32_t>(value<int32_t>(kTokenStack, 0));
    EXPECT_NE(second, first);
    EXPECT_EQ(tokenStackFind(first), nullptr);
    // The count is unchanged because the new definition came and the superseded one went.
    EXPECT_EQ(tokenStackCount(), stacks);

    // On, a new definition compiles again into a program of its own; the one the
    // math block runs stays.
    ASSERT_EQ(transaction({set(kWfmState, kOn, 4)}), 0);
    const uint32_t running = static_cast<uint32_t>(value<int32_t>(kProgram, 0));
    // Adopting the program plays the part of the math block, which keeps it alive when the
    // parameter moves on to another handle. Without this the later lookup of running could not be
    // expected to succeed.
    ASSERT_NE(mathProgramAdopt(running), nullptr);
    ASSERT_EQ(transaction({text(kExprMath, "CH3", 0)}), 0);
    const uint32_t replaced = static_cast<uint32_t>(value<int32_t>(kProgram, 0));
    EXPECT_NE(replaced, running);
    EXPECT_NE(mathProgramFind(replaced), nullptr);
    EXPECT_NE(mathProgramFind(running), nullptr);
    // The release succeeds just because the adopted program was still in the table.
    EXPECT_TRUE(mathProgramRelease(running));
    ASSERT_EQ(transaction({text(kExprMath, "CH4", 0)}), 0);
    EXPECT_NE(value<int32_t>(kProgram, 0), static_cast<int32_t>(replaced));

    // A blank definition of a math that is on cannot compile: refused, 63.
    EXPECT_EQ(transaction({text(kExprMath, " ", 0)}), 1);
    EXPECT_EQ(errors, std::set<uint32_t>{63});
    EXPECT_EQ(string(kExprMath, 0), "CH4");

    // Off, blank: no definition, nothing read.
    ASSERT_EQ(transaction({set(kWfmState, kOff, 4)}), 0);
    ASSERT_EQ(transaction({text(kExprMath, " ", 0)}), 0);
    EXPECT_EQ(value<int32_t>(kTokenStack, 0), 0);
    // Row 3 is channel 4, the last source math 1 read.
    EXPECT_EQ(resourceCell(3, 0), 0);
}

TEST_F(MathExpression, UserInterfaceExpressionIsTakenOverAndSwitchesTheDisplay)
{
    // Element 1 is math 2, whose state and activation are element 5.
    ASSERT_EQ(transaction({text(kUIexprMath, "CH1", 1)}), 0);
    EXPECT_EQ(string(kExprMath, 1), "CH1");
    EXPECT_EQ(string(kUIexprMath, 1), "");
    EXPECT_EQ(value<uint32_t>(kWfmState, 5), kOn);
    EXPECT_EQ(value<int16_t>(kActivation, 5), 1);
    EXPECT_EQ(value<int16_t>(kActivation, 0), 1);   // its source

    ASSERT_EQ(transaction({text(kUIexprMath, " ", 1)}), 0);
    EXPECT_EQ(value<uint32_t>(kWfmState, 5), kOff);
    EXPECT_EQ(value<int16_t>(kActivation, 5), 0);

    // Two expressions in one request cannot both be taken over: refused whole.
    EXPECT_EQ(transaction({text(kUIexprMath, "CH2", 0), text(kUIexprMath, "CH3", 2)}), 1);
    // Neither text was taken over, not even the first, and the state of math 1 was not switched
    // on.
    EXPECT_EQ(string(kExprMath, 0), "");
    EXPECT_EQ(string(kExprMath, 2), "");
    EXPECT_EQ(value<uint32_t>(kWfmState, 4), kOff);
}

TEST_F(MathActivation, MathTurnsOnOnlyWithAProgramAndWithoutFastRaster)
{
    // No definition: error 63, refused.
    EXPECT_EQ(transaction({set(kWfmState, kOn, 4)}), 1);
    EXPECT_EQ(errors, std::set<uint32_t>{63});
    EXPECT_EQ(value<int16_t>(kActivation, 4), 0);

    ASSERT_EQ(transaction({text(kExprMath, "CH2", 0)}), 0);
    // The definition is valid by now, so the refusal below comes from this mode alone, with error
    // 62 instead of 63.
    ASSERT_EQ(transaction({set(kZvhMode, kOn)}), 0);
    EXPECT_EQ(transaction({set(kWfmState, kOn, 4)}), 1);
    EXPECT_EQ(errors, std::set<uint32_t>{62});
    EXPECT_EQ(value<uint32_t>(kWfmState, 4), kOff);

    // The math is still off here, so the waveform database mode stands until the next transaction
    // switches the math on and mathMgrSetActivationState changes it to kSample.
    ASSERT_EQ(transaction({set(kZvhMode, kOff), set(kAcqMode, kWfmDB)}), 0);
    ASSERT_EQ(transaction({set(kWfmState, kOn, 4)}), 0);
    EXPECT_EQ(value<int16_t>(kActivation, 4), 1);
    EXPECT_EQ(value<int16_t>(kActivation, 1), 1);       // channel 2 acquired for it
    EXPECT_EQ(value<uint32_t>(kAcqMode), kSample);   // no waveform database beside math

    ASSERT_EQ(transaction({set(kWfmState, kOff, 4)}), 0);
    EXPECT_EQ(value<int16_t>(kActivation, 4), 0);
    EXPECT_EQ(value<int16_t>(kActivation, 1), 0);
}

// The waveform database takes the math away, and the measurement that reads it
// first: its state OFF and its type none, and nothing holds channel 2 any longer.
TEST_F(MathActivation, WaveformDatabaseSwitchesMathOffWithTheMeasurementThatReadsIt)
{
    constexpr uint32_t kMeasType = 0x00778270, kMeasSource1 = 0x0042C070, kMeasDisplay = 0x00998070;
    constexpr uint32_t kMeasRise = 0x0025C084, kMeasNone = 0x006D4084, kWfmMath1 = 0x00484004;
    constexpr uint32_t kCounters = 0x00BE806C, kDeactivations = 0x00BC006C;
    // Copies a block parameter into a vector and frees the copy the store handed over. An empty
    // block gives an empty vector, on which at() throws rather than reading past the end.
    auto block = [this](uint32_t id) {
        dbmsBlock b{0, nullptr};
        EXPECT_EQ(store->dbmsGetCurrentValue(36, id, &b, -1), 0);
        std::vector<uint8_t> bytes(b.data, b.data + (b.length > 0 ? b.length : 0));
        std::free(b.data);
        return bytes;
    };
    ASSERT_EQ(transaction({text(kExprMath, "CH2", 0)}), 0);
    ASSERT_EQ(transaction({set(kWfmState, kOn, 4)}), 0);
    // Measurement 3 takes math 1 as its source, so math 1 now has two holders; the measurement's
    // own activation is row 14.
    ASSERT_EQ(transaction({set(kMeasSource1, kWfmMath1, 3), set(kMeasType, kMeasRise, 3), set(kMeasDisplay, kOn, 3)}),
              0);
    ASSERT_EQ(value<int16_t>(kActivation, 14), 1);
    ASSERT_EQ(block(kCounters).at(4), 2) << "math 1: its user and measurement 3";
    ASSERT_EQ(block(kCounters).at(1), 1) << "channel 2 for math 1";

    // This single write must bring down the whole chain: the measurement, the math it reads, and
    // channel 2, which the math reads.
    ASSERT_EQ(transaction({set(kAcqMode, kWfmDB)}), 0);
    EXPECT_EQ(value<uint32_t>(kWfmState, 4), kOff);
    EXPECT_EQ(value<uint32_t>(kMeasDisplay, 3), kOff);
    EXPECT_EQ(value<uint32_t>(kMeasType, 3), kMeasNone);
    for (int row : {1, 4, 14}) {
        EXPECT_EQ(value<int16_t>(kActivation, row), 0) << row;
        EXPECT_EQ(block(kCounters).at(row), 0) << row;
    }
    const std::vector<uint8_t> deactivations = block(kDeactivations);
    // The size is asserted before the two bytes are indexed. They hold the count with the high
    // byte first, so 0 and 2 make 2.
    ASSERT_GE(deactivations.size(), 2u);
    EXPECT_EQ(deactivations[0] << 8 | deactivations[1], 2) << "the measurement and the math";
}

// The program parameter is client-writable: a handle the table does not know is
// no program, and replacing it destroys nothing.
TEST_F(MathActivation, ClientWrittenHandleIsNoProgram)
{
    int deaths = 0;
    // Counts its own destructions, so the test can tell whether replacing a forged handle
    // destroyed a real program.
    struct Counted : MathMeas_RTL_Data {
        explicit Counted(int* d) : d_(d) {}
        ~Counted() override { ++*d_; }
        int* d_;
    };
    const uint32_t other = mathProgramRegister(new Counted(&deaths));   // another math's program
    ASSERT_NE(other, 0u);
    // The second value shares its low 16 bits with the real handle and differs above them, so a
    // lookup comparing just the low half would wrongly find the program.
    for (int32_t forged : {int32_t{12345}, static_cast<int32_t>(other + 0x10000)}) {
        SCOPED_TRACE(forged);
        ASSERT_EQ(transaction({set(kProgram, forged, 0)}), 0);
        EXPECT_EQ(transaction({set(kWfmState, kOn, 4)}), 1);
        EXPECT_EQ(errors, std::set<uint32_t>{63});
        ASSERT_EQ(transaction({text(kExprMath, "CH1", 0)}), 0);   // supersedes the forged handle
        EXPECT_EQ(deaths, 0);
        // The expression is emptied again before the next forged handle is tried.
        ASSERT_EQ(transaction({text(kExprMath, "", 0)}), 0);
    }
    // Destroying it through its real handle succeeds and raises the count to 1, which shows that
    // the program was alive until now and that the counter works.
    EXPECT_TRUE(mathProgramDestroy(other));
    EXPECT_EQ(deaths, 1);
}

TEST_F(MathVertical, SpectralDecibelScaleKeepsTheOffsetAndMovesThePosition)
{
    // The compiled spectrum makes the math a spectral magnitude.
    ASSERT_EQ(transaction({text(kExprMath, "SPECTRALMAG(CH1)", 0), set(kWfmState, kOn, 4), text(kVertUnits, "dBm", 0)}),
              0);
    ASSERT_EQ(value<uint32_t>(kBaseType, 0), kSpectralMag);
    ASSERT_EQ(transaction({set(kVertPosition, 1.0, 0)}), 0);
    EXPECT_DOUBLE_EQ(value<double>(kVertOffset, 0), 3.0);   // scale 1 x (4 - 1)

    // The scale starts this change and the units begin with "dB", so the offset stays at 3 and the
    // position becomes 4 - 3 / 2.
    ASSERT_EQ(transaction({set(kVertScale, 2.0, 0)}), 0);
    EXPECT_DOUBLE_EQ(value<double>(kVertOffset, 0), 3.0);
    EXPECT_DOUBLE_EQ(value<double>(kVertPosition, 0), 2.5);

    // Writing the position takes the other branch, which recomputes the offset: 2 x (4 - 1) = 6.
    ASSERT_EQ(transaction({set(kVertPosition, 1.0, 0)}), 0);
    EXPECT_DOUBLE_EQ(value<double>(kVertOffset, 0), 6.0);

    // A time-domain math keeps its offset.
    ASSERT_EQ(transaction({set(kBaseType, kTime, 0)}), 0);
    ASSERT_EQ(transaction({set(kVertPosition, 3.0, 0)}), 0);
    EXPECT_DOUBLE_EQ(value<double>(kVertOffset, 0), 6.0);
}

TEST_F(MathVertical, ScaleFromAutoscale)
{
    ASSERT_EQ(transaction({set(kScaleFromAutoscale, 0.5, 2)}), 0);
    EXPECT_DOUBLE_EQ(value<double>(kVertScale, 2), 0.5);
    EXPECT_EQ(value<uint32_t>(kLeavePosAlone, 2), kTrue);
    // The flag goes up for the noticed math alone.
    EXPECT_EQ(value<uint32_t>(kLeavePosAlone, 1), kFalse);
}

TEST_F(MathVertical, KnobStepsOnTheUserInterfacePosition)
{
    struct Case {
        double from;
        int32_t clicks;
        DbmsSetCmdType kind;
        double to;
    };
    // From 2.0 a fine click moves 0.02 and a coarse one ten times that; three fine clicks down
    // take off 0.06. At 150 the step has grown to 1.
    const Case cases[] = {
        {2.0, 1, setRelativeFine, 2.02},
        {2.0, 1, setRelative, 2.2},
        {2.0, -3, setRelativeFine, 1.94},
        {150.0, 1, setRelativeFine, 151.0},
        {0.0, 1, setRelativeFine, 0.02},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        SCOPED_TRACE(c.kind);
        // The start value is written to the position itself and the step goes to the user
        // interface parameter, whose result is read back from the position.
        ASSERT_EQ(transaction({set(kVertPosition, c.from, 1)}), 0);
        ASSERT_EQ(transaction({step(kUIvertPosition, c.clicks, c.kind, 1)}), 0);
        EXPECT_NEAR(value<double>(kVertPosition, 1), c.to, 1e-9);
    }
    // A direct write is rounded to steps of 0.02: 1.234 is 61.7 steps, which rounds to 62, or
    // 1.24.
    ASSERT_EQ(transaction({set(kUIvertPosition, 1.234, 1)}), 0);
    EXPECT_NEAR(value<double>(kVertPosition, 1), 1.24, 1e-9);
    // A step kind the function does not take fails the write.
    EXPECT_EQ(transaction({step(kUIvertPosition, 1, setListIndex, 1)}), 1);
}

TEST_F(MathVertical, ViewSizeIsRecordLengthOverDensity)
{
    // Density 0 selects the fixed view size of 10; density 2 then gives 5000 / 2 / 50 = 50.
    ASSERT_EQ(transaction({set(kRecordLength, int32_t{5000}, 3), set(kSampleDensity, int32_t{0}, 3)}), 0);
    EXPECT_EQ(value<int32_t>(kViewSize, 3), 10);
    ASSERT_EQ(transaction({set(kSampleDensity, int32_t{2}, 3)}), 0);
    EXPECT_EQ(value<int32_t>(kViewSize, 3), 50);
}

}  // namespace
}  // namespace mathtest
