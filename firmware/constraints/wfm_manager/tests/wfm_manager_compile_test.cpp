/*
 * Checks, mostly by whole transactions on the parameter store, how the waveform manager's
 * constraints queue, compile and kill math, measurement and histogram programs, and what they
 * publish afterwards. Where a recompile matters, a test takes the program handles before and after
 * a transaction: a new handle means a rebuilt program, the same handle one left alone. An empty
 * compile order shows that the pass has worked off its queue. The remaining tests cover record
 * length, labels, annotation and measurement rates, source lists, spectral gates and logging.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "constraints/conversions/wfm_enum.h"
#include "constraints/math/tests/math_fixture.h"
#include "constraints/wfm_manager/wfm_manager_constraints.h"
#include "mathmeas/runtime/math_program_handles.h"
#include "mathmeas/runtime/math_rtl_data.h"
#include "paramdb/dbms_plain_reads.h"
#include "platform/sys_log.h"
#include "run_in_task.h"
#include "mathmeas/runtime/tests/program_shape_check.h"

namespace mathtest {
namespace {

constexpr uint32_t kCodeGenOrder = 0x0090806C, kKillRequests = 0x0090406C;
constexpr uint32_t kChannelUnits = 0x0066C068, kMathRecordLength = 0x00BF8054;
constexpr uint32_t kMaxPossibleRLen = 0x00AA8054, kFrameCount = 0x00B180D4, kWfmMemory = 0x010380D4;
constexpr uint32_t kMainRLen = 0x009D8054;
constexpr uint32_t kHistogramState = 0x00AA4070, kHistogramFunction = 0x00A90070;
constexpr uint32_t kHistogramSource = 0x00AA00F0, kHistogramProgram = 0x00B94054;
constexpr uint32_t kHistoVert = 0x0066C004, kHistoHoriz = 0x00570004;
constexpr uint32_t kLabels = 0x00E8C068;
constexpr uint32_t kIndicatorImmed = 0x01E3C070, kIdxToAnnotate = 0x006440D4, kIndicators = 0x02F00060;
constexpr uint32_t kMeasType = 0x00778270, kMeasDisplay = 0x00998070, kStatisticMode = 0x00798070;
constexpr uint32_t kMeasAmplitude = 0x001D8084, kMeasAll = 0x001D4004, kTimeBetweenMeas = 0x00648060;
constexpr uint32_t kDiagUpdate = 0x00EE0070;
constexpr uint32_t kUIsource1 = 0x01E54070, kMaskCopySource = 0x0176C0F0;

class WfmCompile : public MathDefinition {
protected:
    // Copies the store's block into a vector, so that callers compare bytes and own nothing. A
    // block without data gives an empty vector.
    std::vector<uint8_t> block(uint32_t paramId)
    {
        dbmsBlock b{0, nullptr};   // the store hands over a malloc'ed copy
        EXPECT_EQ(store->dbmsGetCurrentValue(36, paramId, &b, -1), 0);
        std::vector<uint8_t> bytes(b.data, b.data + (b.data != nullptr ? b.length : 0));
        std::free(b.data);
        return bytes;
    }
    // Nothing left to compile: the order's count is 0.
    bool orderIsEmpty()
    {
        const std::vector<uint8_t> order = block(kCodeGenOrder);
        return order.empty() || order[0] == 0;
    }
    // The program handles of all four maths, in order; math 4 is included although threeMaths
    // leaves it off.
    std::vector<int32_t> handles()
    {
        std::vector<int32_t> h;
        for (int m = 0; m < 4; ++m)
            h.push_back(value<int32_t>(kProgram, m));
        return h;
    }
    // Maths 1-3 on: math 1 reads channel 1, math 2 reads math 1, math 3 channel 2.
    void threeMaths()
    {
        // The expressions are stored in a transaction of their own before any math is switched on.
        // In the state parameter elements 0-3 are the channels, so maths 1-3 are elements 4-6.
        ASSERT_EQ(transaction({text(kExprMath, "CH1*2", 0), text(kExprMath, "MATH1+1", 1),
                               text(kExprMath, "CH2", 2)}),
                  0);
        ASSERT_EQ(transaction({set(kWfmState, kOn, 4), set(kWfmState, kOn, 5), set(kWfmState, kOn, 6)}), 0);
    }
};

TEST_F(WfmCompile, QueuedMathCompilesInItsOrderIntoNewPrograms)
{
    // A fatal assertion inside the helper only leaves the helper; this wrapper makes it end the
    // test too.
    ASSERT_NO_FATAL_FAILURE(threeMaths());
    EXPECT_TRUE(orderIsEmpty());
    const std::vector<int32_t> before = handles();

    // A client queues math 2, math 1, channel 1 (active, but no user), row 21
    // (a further user, which this pass does not compile) and a row that names
    // nothing: only the maths compile, and "tmgr" goes on.
    std::vector<uint8_t> order(127, 0);
    // After the first byte come five pairs of a target row and a 1: rows 5, 4, 0, 21 and 99. That
    // is ten bytes; the rest of the block stays zero.
    const uint8_t pairs[] = {static_cast<uint8_t>(-10), 5, 1, 4, 1, 0, 1, 21, 1, 99, 1};
    std::copy(std::begin(pairs), std::end(pairs), order.begin());
    ASSERT_EQ(transaction({set(kCodeGenOrder, dbmsBlock{127, order.data()})}), 0);
    EXPECT_TRUE(orderIsEmpty());
    const std::vector<int32_t> after = handles();
    EXPECT_NE(after[0], before[0]);
    EXPECT_NE(after[1], before[1]);
    // Math 3 was not queued, so its program must still be the old one.
    EXPECT_EQ(after[2], before[2]);
    MathMeas_RTL_Data* math2 = mathProgramFind(static_cast<uint32_t>(after[1]));
    ASSERT_NE(math2, nullptr);
    // Targets are numbered from 1: math 2 is row 5 and so target 6.
    EXPECT_EQ(math2->MathMeas_FetchTarget(), 6);
}

TEST_F(WfmCompile, ChangedSourcesRecompileTheMathsThatReadThem)
{
    struct Case {
        const char* what;
        Set change;
        std::vector<bool> recompiled;   // math 1-3
    };
    // Math 2 reads channel 1 only by way of math 1, so new units on channel 1 must rebuild both. A
    // new record length of math 1 rebuilds its reader, math 2, but not math 1 itself.
    const Case cases[] = {
        {"channel 1 units", text(kChannelUnits, "A", 0), {true, true, false}},
        {"channel 2 units", text(kChannelUnits, "A", 1), {false, false, true}},
        {"channel 4 units", text(kChannelUnits, "A", 3), {false, false, false}},
        {"math 1 record length", set(kMathRecordLength, int32_t{10000}, 0), {false, true, false}},
    };
    ASSERT_NO_FATAL_FAILURE(threeMaths());
    for (const Case& c : cases) {
        // The cases run one after another on the same store, so the handles are taken afresh for
        // each; those of the case before are already out of date.
        const std::vector<int32_t> before = handles();
        ASSERT_EQ(transaction({c.change}), 0) << c.what;
        const std::vector<int32_t> after = handles();
        // Compares both ways: a math that should have been left alone fails the test just as one
        // that was not rebuilt.
        for (int m = 0; m < 3; ++m)
            EXPECT_EQ(after[m] != before[m], c.recompiled[m]) << c.what << ", math " << m + 1;
        EXPECT_TRUE(orderIsEmpty()) << c.what;
    }
}

TEST_F(WfmCompile, ChangedSourcesRecompileTheMeasurementsThatReadThem)
{
    constexpr uint32_t kMeasProgram = 0x00AAC054, kMeasSource1 = 0x0042C070, kCh2 = 0x0044C004;
    // Measurement 2 on channel 2, on.
    ASSERT_EQ(transaction({set(kMeasSource1, kCh2, 2), set(kMeasType, kMeasAmplitude, 2), set(kMeasDisplay, kOn, 2)}),
              0);
    // Measurement 2 has activation row 13, as measurement 4 has row 15 further down. It must be
    // active, or there would be no program to rebuild.
    ASSERT_EQ(value<int16_t>(kActivation, 13), 1);
    const struct {
        const char* what;
        Set change;
        bool recompiled;
    } cases[] = {
        {"channel 1 units", text(kChannelUnits, "A", 0), false},
        {"channel 2 units", text(kChannelUnits, "A", 1), true},
    };
    for (const auto& c : cases) {
        const int32_t before = value<int32_t>(kMeasProgram, 2);
        // The old handle must name a live program; otherwise a new handle could merely mean a
        // first compile.
        ASSERT_NE(mathProgramFind(static_cast<uint32_t>(before)), nullptr) << c.what;
        ASSERT_EQ(transaction({c.change}), 0) << c.what;
        EXPECT_EQ(value<int32_t>(kMeasProgram, 2) != before, c.recompiled) << c.what;
        EXPECT_TRUE(orderIsEmpty()) << c.what;
    }
}

TEST_F(WfmCompile, TargetsThatStopAreKilledBigEndian)
{
    ASSERT_EQ(transaction({text(kExprMath, "CH1", 1), set(kWfmState, kOn, 5), set(kHistogramState, kOn)}), 0);
    // Both targets stop in the same transaction, so one list has to carry both.
    ASSERT_EQ(transaction({set(kWfmState, kOff, 5), set(kHistogramState, kOff)}), 0);
    // The block holds a two-byte count, two zero bytes and then four-byte targets, all with the
    // high byte first. Target 6 therefore ends at byte 7 and target 22 at byte 11.
    std::vector<uint8_t> expected(80, 0);
    expected[1] = 2;    // count
    expected[7] = 6;    // math 2
    expected[11] = 22;  // the histogram
    EXPECT_EQ(block(kKillRequests), expected);

    // Nothing stopped: the next list is empty, so the same kill later is a change.
    ASSERT_EQ(transaction({set(kWfmState, kOn, 1)}), 0);
    const std::vector<uint8_t> kills = block(kKillRequests);
    ASSERT_EQ(kills.size(), 80u);
    // Only the count is compared; the test makes no claim about the entries behind it.
    EXPECT_EQ(kills[0] << 8 | kills[1], 0);
}

TEST_F(WfmCompile, LongestRecordLeavesRoomForMath)
{
    ASSERT_EQ(transaction({set(kFrameCount, int32_t{10}), set(kWfmState, kOff, 0)}), 0);
    ASSERT_EQ(transaction({set(kFrameCount, int32_t{10}), text(kExprMath, "CH1+CH2", 0), set(kWfmState, kOn, 4)}), 0);
    // 100000 of the waveform memory is held back before the rest is shared out.
    const int64_t remaining = value<int32_t>(kWfmMemory) - 100000;
    const int64_t F = value<int32_t>(kFrameCount), H = 76;
    ASSERT_EQ(F, 10);
    int64_t channels = 0;
    // Counted instead of assumed, because a channel that is off for display is still active when
    // the math reads it.
    for (int ch = 0; ch < 4; ++ch)
        channels += value<int16_t>(kActivation, ch) != 0;
    ASSERT_EQ(value<int16_t>(kActivation, 4), 1);
    // The channels at 2 bytes and math 1 at 4 a point; math 1 keeps one frame, so
    // what it leaves of the other nine comes back, twice while that is over 99.
    const int64_t bpp = 2 * channels + 4;
    // With two active channels a point takes 2 * 2 + 4 = 8 bytes, so this is (remaining - 9 * 76 *
    // 3) / 80, in integer division.
    int64_t expected = (remaining - (F - 1) * H * (channels + 1)) / (F * bpp);
    for (int pass = 0; pass < 2; ++pass) {
        // With the same two channels and a length of 1000, delta is 9 * 4076 / 80 = 458. That is
        // over 99, so a second pass starts from 1458 and adds 664.
        const int64_t delta = (F - 1) * (4 * expected + H) / (F * bpp);
        expected += delta;
        if (delta <= 99)
            break;
    }
    // However much memory is left, the length is capped at 4000000.
    EXPECT_EQ(value<int32_t>(kMaxPossibleRLen), std::min<int64_t>(4000000, expected));
    ASSERT_EQ(transaction({set(kWfmState, kOff, 4)}), 0);
    // Counted again, because switching the math off can also release channels that only it was
    // reading.
    channels = 0;
    for (int ch = 0; ch < 4; ++ch)
        channels += value<int16_t>(kActivation, ch) != 0;
    // With no active channel the divisor would be 0, so a huge length stands in and the cap
    // decides. With two channels it is (remaining - 1368) / 40.
    const int64_t alone = channels == 0 ? 1000000000 : (remaining - (F - 1) * H * channels) / (F * 2 * channels);
    EXPECT_EQ(value<int32_t>(kMaxPossibleRLen), std::min<int64_t>(4000000, alone));
}

TEST_F(WfmCompile, RecordLengthChangeRecompilesMath)
{
    // Every active math reads a channel, math 2 through math 1.
    ASSERT_NO_FATAL_FAILURE(threeMaths());
    const std::vector<int32_t> before = handles();
    ASSERT_EQ(transaction({set(kMainRLen, int32_t{10000})}), 0);
    const std::vector<int32_t> after = handles();
    for (int m = 0; m < 3; ++m)
        EXPECT_NE(after[m], before[m]) << "math " << m + 1;
    // Math 4 was never switched on and must not gain a program from the change.
    EXPECT_EQ(after[3], 0);
    EXPECT_TRUE(orderIsEmpty());
}

TEST_F(WfmCompile, HistogramFunctionAndSource)
{
    constexpr uint32_t kMeasProgram = 0x00AAC054, kMeasSource1 = 0x0042C070, kMeasHistogram = 0x004F0004;
    // Off, the histogram has nothing to compile.
    ASSERT_EQ(transaction({set(kHistogramFunction, kHistoVert)}), 0);
    // A handle of 0 means that no program exists.
    EXPECT_EQ(value<int32_t>(kHistogramProgram), 0);
    EXPECT_TRUE(orderIsEmpty());

    ASSERT_EQ(transaction({set(kHistogramSource, convertIndexToWfmEnum(2)), set(kHistogramState, kOn)}), 0);
    // The cell's row is the source and column 12 the histogram: channel 3 is marked as read by it,
    // channel 1 is not.
    EXPECT_EQ(resourceCell(2, 12), 1);
    EXPECT_EQ(resourceCell(0, 12), 0);
    EXPECT_EQ(value<int16_t>(kActivation, 2), 1);   // channel 3 is read by the histogram
    // Switched on, the histogram joined the order and the compile pass built its
    // program over channel 3.
    EXPECT_TRUE(orderIsEmpty());
    const int32_t compiled = value<int32_t>(kHistogramProgram);
    auto* program = const_cast<MathMeas_RTL_Data*>(mathProgramFind(static_cast<uint32_t>(compiled)));
    ASSERT_NE(program, nullptr);
    ASSERT_EQ(program->MathMeas_FetchNumberOfSources(), 1);
    // Sources are numbered from 1 like the targets, so index 2 appears as 3.
    EXPECT_EQ(program->MathMeas_FetchSources(0), 3);   // channel 3's waveform slot

    // A new function recompiles the histogram and measurement 4, which reads it.
    ASSERT_EQ(transaction({set(kMeasSource1, kMeasHistogram, 4), set(kMeasType, kMeasAmplitude, 4),
                           set(kMeasDisplay, kOn, 4)}),
              0);
    ASSERT_EQ(value<int16_t>(kActivation, 15), 1);
    // Taken once the measurement is active and before the function changes, so the comparison
    // below sees only the rebuild.
    const int32_t measurement = value<int32_t>(kMeasProgram, 4);
    ASSERT_NE(mathProgramFind(static_cast<uint32_t>(measurement)), nullptr);
    ASSERT_EQ(transaction({set(kHistogramFunction, kHistoHoriz)}), 0);
    EXPECT_TRUE(orderIsEmpty());
    EXPECT_NE(value<int32_t>(kHistogramProgram), compiled);
    EXPECT_NE(value<int32_t>(kMeasProgram, 4), measurement);

    // Channel 4: a reference would have to hold a waveform to become active.
    ASSERT_EQ(transaction({set(kHistogramSource, convertIndexToWfmEnum(3))}), 0);
    // Moving the source must also clear the old mark, or channel 3 would stay active with nothing
    // reading it.
    EXPECT_EQ(resourceCell(2, 12), 0);
    EXPECT_EQ(resourceCell(3, 12), 1);
    EXPECT_EQ(value<int16_t>(kActivation, 2), 0);
    // Looked up again, because the change of source has given the histogram a new handle.
    program = const_cast<MathMeas_RTL_Data*>(mathProgramFind(static_cast<uint32_t>(value<int32_t>(kHistogramProgram))));
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->MathMeas_FetchSources(0), 4);
}

// The store already holds labels to their length, so the cut shows only on a
// direct call with a longer text.
TEST(WfmLabels, ChangedLabelsAreCutToTheMaximumLength)
{
    // Labels 2 and 5 are both too long, but only label 2 is named by the notice, which shows that
    // the cut follows the notices and not the contents.
    dbmsNString labels[12] = {};
    labels[2].fillWith(std::string(40, 'x').c_str());
    labels[5].fillWith(std::string(40, 'z').c_str());
    int32_t count = 1;
    dbmsParameterChangeNoticeType notice{kLabels, 2};
    int32_t maxLength = 32;
    // The layout the function expects: notice count, notices, the label array and the maximum
    // length.
    void* args[] = {&count, &notice, labels, &maxLength};
    ASSERT_EQ(wfmMgrWfmLabels(4, args), 0);
    EXPECT_EQ(labels[2].numChars, 32);
    EXPECT_EQ(labels[5].numChars, 40);   // not among the changes

    // Element -1 stands for the whole array, so label 5 is now cut as well.
    notice.elem = -1;
    ASSERT_EQ(wfmMgrWfmLabels(4, args), 0);
    EXPECT_EQ(labels[5].numChars, 32);
}

TEST_F(WfmCompile, AnnotationResetsTheIndicatorsAndSetsTheRates)
{
    ASSERT_EQ(transaction({set(kIdxToAnnotate, int32_t{2})}), 0);
    ASSERT_EQ(transaction({set(kIndicatorImmed, kOn)}), 0);
    // Switching the immediate indicators on drops the annotated measurement, here from 2 to 0.
    EXPECT_EQ(value<int32_t>(kIdxToAnnotate), 0);

    ASSERT_EQ(transaction({set(kMeasDisplay, kOn, 3), set(kMeasDisplay, kOn, 5), set(kMeasType, kMeasAmplitude, 3)}), 0);
    ASSERT_EQ(transaction({set(kIdxToAnnotate, int32_t{3})}), 0);
    // It works the other way round too: choosing a measurement to annotate switches the immediate
    // indicators off.
    EXPECT_EQ(value<uint32_t>(kIndicatorImmed), kOff);
    // Of the first 21 indicators all but number 19 are reset to not-a-number. Number 19 is left
    // out because it is reset to 0.0, as checked below.
    for (int v = 0; v < 21; ++v) {
        if (v != 19) {
            EXPECT_TRUE(std::isnan(value<double>(kIndicators, v))) << v;
        }
    }
    EXPECT_EQ(value<double>(kIndicators, 19), 0.0);
    EXPECT_EQ(value<double>(kIndicators, 22), 0.0);   // slot 3 measures
    // The rates of all nine elements; element 0 is the default and the others belong to
    // measurements 1-8.
    auto rates = [&] {
        std::vector<double> r;
        for (int m = 0; m < 9; ++m)
            r.push_back(value<double>(kTimeBetweenMeas, m));
        return r;
    };
    // The annotated measurement runs every 0.1 s; the one before goes back to the
    // default of element 0; one at 0.0 (every acquisition) keeps it.
    std::vector<Set> rateSets;
    // Measurement 6 alone starts at 0.0, to show that annotating it does not slow it down to 0.1.
    for (int m = 0; m < 9; ++m)
        rateSets.push_back(set(kTimeBetweenMeas, m == 6 ? 0.0 : 0.5, m));
    ASSERT_EQ(transaction(rateSets), 0);
    // Annotation moves from 3 to 4: measurement 4 gets 0.1 and measurement 3 has the default of
    // 0.5.
    ASSERT_EQ(transaction({set(kIdxToAnnotate, int32_t{4})}), 0);
    EXPECT_EQ(value<double>(kIndicators, 22), 1.0);   // slot 4 has no measurement
    EXPECT_EQ(rates(), (std::vector<double>{0.5, 0.5, 0.5, 0.5, 0.1, 0.5, 0.0, 0.5, 0.5}));
    ASSERT_EQ(transaction({set(kIdxToAnnotate, int32_t{6})}), 0);
    // Measurement 4 falls back to 0.5, while measurement 6 stays at 0.0 although it is now the
    // annotated one.
    EXPECT_EQ(rates(), (std::vector<double>{0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.0, 0.5, 0.5}));
    ASSERT_EQ(transaction({set(kIdxToAnnotate, int32_t{3})}), 0);
    EXPECT_EQ(rates(), (std::vector<double>{0.5, 0.5, 0.5, 0.1, 0.5, 0.5, 0.0, 0.5, 0.5}));

    // Statistics on: every measurement (none is on the histogram) runs on every
    // acquisition; off again: the annotated one at 0.1, the rest at the default.
    ASSERT_EQ(transaction({set(kStatisticMode, kMeasAll)}), 0);
    // The default in element 0 is left as it is, since switching off again has to restore from it.
    EXPECT_EQ(rates(), (std::vector<double>{0.5, 0, 0, 0, 0, 0, 0, 0, 0}));
    ASSERT_EQ(transaction({set(kStatisticMode, kOff)}), 0);
    // Measurement 6 comes back at 0.5 and not at its earlier 0.0: the individual rates are not
    // remembered across statistics.
    EXPECT_EQ(rates(), (std::vector<double>{0.5, 0.5, 0.5, 0.1, 0.5, 0.5, 0.5, 0.5, 0.5}));

    // A math reading measurement 5 keeps it on every acquisition while it is on.
    ASSERT_EQ(transaction({text(kExprMath, "MEAS5*2", 1), set(kWfmState, kOn, 5)}), 0);
    // Set to 0.0 because a math now depends on it, even though measurement 3 is still the
    // annotated one.
    EXPECT_EQ(value<double>(kTimeBetweenMeas, 5), 0.0);
    ASSERT_EQ(transaction({set(kWfmState, kOff, 5)}), 0);
    EXPECT_EQ(value<double>(kTimeBetweenMeas, 5), 0.5);
}

TEST_F(WfmCompile, WaveformsThatAreOffAreGrayedOutInTheSourceLists)
{
    // Returns the bit of the gray mask for one waveform. A set bit means the source can be picked
    // and a clear one that it is grayed out.
    auto reachable = [&](uint32_t paramId, int32_t elem, int index) {
        dbmsInOutAllDataType r;
        EXPECT_EQ(store->dbmsGetAll(36, paramId, &r, elem, 0), 0);
        return getMaskBitFor(&r.enumData.list.grayMask, &r.enumData.list, convertIndexToWfmEnum(index));
    };
    ASSERT_EQ(transaction({set(kWfmState, kOn, 1)}), 0);
    EXPECT_TRUE(reachable(kUIsource1, 4, 1));
    EXPECT_TRUE(reachable(kHistogramSource, -1, 1));
    ASSERT_EQ(transaction({set(kWfmState, kOff, 1)}), 0);
    // One switch-off must show in all three lists, whether the parameter is an array element or,
    // with element -1, a single value.
    EXPECT_FALSE(reachable(kUIsource1, 4, 1));
    EXPECT_FALSE(reachable(kMaskCopySource, -1, 1));
    EXPECT_FALSE(reachable(kHistogramSource, -1, 1));
    EXPECT_TRUE(reachable(kHistogramSource, -1, 0));   // channel 1 stays on
}

TEST_F(WfmCompile, MathTurnedOnGetsASpectralGateTheAcquisitionFills)
{
    // Duration and sample rate are read-outs of the time base: the gate is the
    // shorter of the record's duration and 2e6 samples at the record's rate, as
    // the spectral gate rule keeps it: whole samples, at most 80 % of the longest FFT.
    constexpr uint32_t kGateWidth = 0x01098060, kDuration = 0x00684060, kSampleRate = 0x009C0060,
                       kTimePerDiv = 0x009E4260;
    // The limit of 80 % comes to 1.6e6 samples. At 1e9 samples a second that is 1.6 ms, so a
    // record of 10 us sets the gate itself and stays at 10000 whole samples.
    auto expectedGate = [&] {
        const double rate = value<double>(kSampleRate, -1);
        const double gate = std::min(value<double>(kDuration, -1), 0.8 * 2e6 / rate);
        return std::floor(gate * rate + 0.5) / rate;
    };
    // The time base and expression are set while math 2 is still off, so switching it on is the
    // only change that can set its gate.
    ASSERT_EQ(transaction({set(kTimePerDiv, 1e-6), text(kExprMath, "CH1", 1)}), 0);
    ASSERT_EQ(transaction({set(kWfmState, kOn, 5)}), 0);
    const double first = value<double>(kGateWidth, 1);
    EXPECT_GT(first, 0.0);
    EXPECT_DOUBLE_EQ(first, expectedGate());
    EXPECT_LT(value<double>(kGateWidth, 0), first);   // math 1 stayed off: not the record's gate

    // The time base changes while the math is off, and switching it on again must take up the new
    // duration instead of keeping the old gate.
    ASSERT_EQ(transaction({set(kWfmState, kOff, 5), set(kTimePerDiv, 1e-3)}), 0);
    ASSERT_EQ(transaction({set(kWfmState, kOn, 5)}), 0);
    EXPECT_DOUBLE_EQ(value<double>(kGateWidth, 1), expectedGate());
    // Without this check a gate that never moved could pass if both time bases happened to give
    // the same expected value.
    EXPECT_NE(value<double>(kGateWidth, 1), first);
}

TEST_F(WfmCompile, CompiledMathsPublishTheirKindRecordAndHorizontalAxis)
{
    constexpr uint32_t kHorzScale = 0x00B60060, kHorzUnits = 0x00BF0068, kUserHorzUnits = 0x01648070;
    constexpr uint32_t kSampleInterval = 0x00688060, kFft = 0x010880D4, kPreCharge = 0x001A40D0,
                       kPostCharge = 0x001A00D0;
    constexpr uint32_t kSpectralPhase = 0x00AF8004;
    ASSERT_EQ(transaction({text(kExprMath, "CH1*2", 0), text(kExprMath, "SPECTRALMAG(CH1)", 1),
                           text(kExprMath, "SPECTRALPHASE(CH2)", 2)}),
              0);
    ASSERT_EQ(transaction({set(kWfmState, kOn, 4), set(kWfmState, kOn, 5), set(kWfmState, kOn, 6)}), 0);
    // Read from the store after the maths are on, as the expected scales of all three cases are
    // built from it.
    const double interval = value<double>(kSampleInterval);
    ASSERT_GT(interval, 0.0);
    // The points of a spectrum: the compiled target's record without its charges.
    auto spectrumPoints = [&](int m) -> int32_t {
        const MathMeas_RTL_Data* program = mathProgramFind(static_cast<uint32_t>(value<int32_t>(kProgram, m)));
        EXPECT_NE(program, nullptr);
        // A missing program gives -1, which then fails the check for a positive number of points
        // instead of dereferencing null.
        if (program == nullptr)
            return -1;
        auto* p = const_cast<MathMeas_RTL_Data*>(program);
        // A target record of 1040 points with charges of 20 on either side would leave 1000 to
        // publish.
        return static_cast<int32_t>(p->MathMeas_FetchTargetRecordLength(0)) - value<int16_t>(kPreCharge) -
               value<int16_t>(kPostCharge);
    };
    // A time math keeps the main record and its sample interval. A spectrum steps by one over
    // interval times FFT length: 1 ns and 1000 points would give 1 MHz.
    const struct {
        const char* what;
        int math;
        uint32_t base;
        int32_t points;
        double scale;
        const char* units;
    } cases[] = {
        {"time", 0, kTime, value<int32_t>(kMainRLen), interval, "s"},
        {"magnitude", 1, kSpectralMag, spectrumPoints(1), 1.0 / (interval * value<int32_t>(kFft, 1)), "Hz"},
        {"phase", 2, kSpectralPhase, spectrumPoints(2), 1.0 / (interval * value<int32_t>(kFft, 2)), "Hz"},
    };
    // The trace names the failing case, since the same checks run for all three.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(value<uint32_t>(kBaseType, c.math), c.base);
        EXPECT_GT(c.points, 0);
        EXPECT_EQ(value<int32_t>(kMathRecordLength, c.math), c.points);
        EXPECT_DOUBLE_EQ(value<double>(kHorzScale, c.math), c.scale);
        EXPECT_EQ(string(kHorzUnits, c.math), c.units);
    }
    EXPECT_NE(value<int32_t>(kMathRecordLength, 1), 5000) << "not the factory value";

    // Horizontal units the user gave stay with their scale; the record follows.
    ASSERT_EQ(transaction({set(kUserHorzUnits, kTrue, 0), set(kHorzScale, 7.0, 0), text(kHorzUnits, "m", 0)}), 0);
    // Doubling the main record forces the math to compile again, which is when its scale and units
    // could be overwritten.
    ASSERT_EQ(transaction({set(kMainRLen, value<int32_t>(kMainRLen) * 2)}), 0);
    EXPECT_EQ(value<int32_t>(kMathRecordLength, 0), value<int32_t>(kMainRLen));
    EXPECT_DOUBLE_EQ(value<double>(kHorzScale, 0), 7.0);
    EXPECT_EQ(string(kHorzUnits, 0), "m");
}

TEST_F(WfmCompile, CorrectedCountsAreLoggedWhenAskedFor)
{
    constexpr uint32_t kCounters = 0x00BE806C;
    semInitForQueueCheckLogMsg();
    fwtest::LogCapture log;
    // Counters that cannot match the real use of the resources, so the constraint has something to
    // correct.
    std::vector<uint8_t> wrong(26, 7);
    ASSERT_EQ(transaction({set(kCounters, dbmsBlock{26, wrong.data()})}), 0);
    // The switch for the log is still off here, so nothing is written about the correction.
    EXPECT_EQ(log.count("Resource Account Correction On MAIN\n"), 0);

    wfmMgrResourceVerifyLog = 1;
    wrong.assign(26, 5);
    ASSERT_EQ(transaction({set(kCounters, dbmsBlock{26, wrong.data()})}), 0);
    // Reset before the last check, because the switch is a global and would make later tests log
    // as well.
    wfmMgrResourceVerifyLog = 0;
    EXPECT_EQ(log.count("Resource Account Correction On MAIN\n"), 1);
}

TEST_F(WfmCompile, DiagnosticsStateUpdateClearsItself)
{
    ASSERT_EQ(transaction({set(kDiagUpdate, kOn)}), 0);
    // The constraint puts the parameter back to off within the same transaction, so a client can
    // write on again and have it count as a change.
    EXPECT_EQ(value<uint32_t>(kDiagUpdate), kOff);
}

}  // namespace
}  // namespace mathtest
