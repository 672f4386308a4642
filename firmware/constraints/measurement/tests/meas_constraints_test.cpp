// The measurement slots through real transactions on the instrument's definition:
// the user interface's pseudo parameters, compiling, display states, gating,
// levels for all slots, the immediate measurement and activation in XY formats.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "constraints/measurement/meas_constraints.h"
#include "math_fixture.h"
#include "mathmeas/runtime/math_program_handles.h"
#include "mathmeas/runtime/math_rtl_data.h"
#include "platform/sys_log.h"
#include "run_in_task.h"
#include "mathmeas/runtime/tests/program_shape_check.h"

namespace mathtest {
namespace {

constexpr uint32_t kType = 0x00778270, kSource1 = 0x0042C070, kSource2 = 0x00430070;
constexpr uint32_t kDisplay = 0x00998070, kAllDisplay = 0x01174070, kSelected = 0x006440D4;
constexpr uint32_t kUItype = 0x01E5C070, kUIsource1 = 0x01E54070, kUIsource2 = 0x01E58070;
constexpr uint32_t kUIannotate = 0x01E50070, kUIString = 0x011CC068;
constexpr uint32_t kGating = 0x007A4170, kStartGate = 0x007B0060, kEndGate = 0x00750060;
constexpr uint32_t kCursor1 = 0x00F7C0E0, kCursor2 = 0x00F8C0E0;
constexpr uint32_t kCursorState = 0x00E74070, kCursorFunction = 0x00E700F0;
constexpr uint32_t kZoomFactor = 0x00E940F4, kZoomPos = 0x006500DC, kZoomMulti = 0x01E20070;
constexpr uint32_t kZoomState = 0x00BA8070;
constexpr uint32_t kImmediate = 0x00E54070, kImmedInProgress = 0x00E40070;
constexpr uint32_t kErrorState = 0x00730054, kValue = 0x007A8060;
constexpr uint32_t kExprMeas = 0x008AC068, kMeasProgram = 0x00AAC054;
constexpr uint32_t kFormat = 0x00124070;

constexpr uint32_t kNone = 0x006D4084, kRise = 0x0025C084, kAmplitude = 0x001D8084, kGain = 0x006F0084;
constexpr uint32_t kCh1 = 0x00448004, kCh2 = 0x0044C004, kCh3 = 0x00450004, kCh4 = 0x00454004;
constexpr uint32_t kGpibOn = 0x00D14004, kStart = 0x002B4004, kDone = 0x000B8004;
constexpr uint32_t kGatingOff = 0x00C5C004, kGatingCursor = 0x00C58004, kZoom1 = 0x01704004;
constexpr uint32_t kCursorVbar = 0x0007C004;
constexpr uint32_t kMeas5 = 0x01694004;

using MeasSlots = MathDefinition;
using MeasCommands = MathDefinition;
using MeasLevels = MathDefinition;

TEST_F(MeasSlots, ClearingTheSelectedTypeSelectsTheHighestSlotStillDefined)
{
    struct Case {
        const char* name;
        std::vector<int> defined;   // slots given a type, in this order
        int32_t selected;
        int cleared;
        int32_t selectedAfter;
        uint32_t allAfter;
    };
    const Case cases[] = {
        {"selected cleared", {2, 5, 7}, 5, 5, 7, kOn},
        {"highest cleared", {2, 5, 7}, 7, 7, 5, kOn},
        {"another cleared", {2, 5, 7}, 5, 2, 5, kOn},
        {"last cleared", {5}, 5, 5, 0, kOff},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Set> clear;
        for (int k = 0; k < 9; ++k)
            clear.push_back(set(kType, kNone, k));
        clear.push_back(set(kAllDisplay, kOff));
        ASSERT_EQ(transaction(clear), 0);
        for (int k : c.defined)
            ASSERT_EQ(transaction({set(kUItype, kRise, k)}), 0);
        ASSERT_EQ(transaction({set(kSelected, c.selected)}), 0);
        ASSERT_EQ(value<uint32_t>(kAllDisplay), kOn);

        ASSERT_EQ(transaction({set(kUItype, kNone, c.cleared)}), 0);
        EXPECT_EQ(value<uint32_t>(kType, c.cleared), kNone);
        EXPECT_EQ(value<uint32_t>(kDisplay, c.cleared), kOff);
        EXPECT_EQ(value<int32_t>(kSelected), c.selectedAfter);
        EXPECT_EQ(value<uint32_t>(kAllDisplay), c.allAfter);
    }
}

TEST_F(MeasSlots, TypeAndSourcesCompileTheSlotAndItsResourceColumn)
{
    // Slot 3 is column 6 of the resource table; rows 0-3 are the channels, 8-11 the references.
    constexpr uint32_t kTokenStacks = 0x00AB0054;   // measMgr_tokenStackPtr
    ASSERT_EQ(transaction({set(kValue, 1.5, 3), set(kErrorState, int32_t{0}, 3)}), 0);
    ASSERT_EQ(transaction({set(kUIsource1, kCh2, 3), set(kUItype, kRise, 3)}), 0);
    EXPECT_EQ(value<double>(kValue, 3), 9.9e37);
    EXPECT_EQ(value<int32_t>(kErrorState, 3), 14);
    EXPECT_NE(value<int32_t>(kTokenStacks, 3), 0);
    // Switched on by its type, the slot joined the order and the compile pass
    // built its program.
    EXPECT_EQ(value<uint32_t>(kDisplay, 3), kOn);
    const MathMeas_RTL_Data* program = mathProgramFind(static_cast<uint32_t>(value<int32_t>(kMeasProgram, 3)));
    ASSERT_NE(program, nullptr);
    EXPECT_TRUE(hasShapeOf(program, "MEAS3=Rise(CH2)"));
    EXPECT_EQ(resourceCell(1, 6), 0x01);
    EXPECT_EQ(value<uint32_t>(kUIsource1, 3), kCh2);
    EXPECT_EQ(value<uint32_t>(kUItype, 3), kRise);
    // The type's display name and the short source name; the stored length takes
    // the terminating zero in.
    EXPECT_EQ(string(kUIString, 2), std::string("Rise(Ch2)", 10));

    // A measurement of two waveforms takes source 2 in the high nibble; a gain
    // shows only its first.
    ASSERT_EQ(transaction({set(kSource2, kCh4, 3), set(kType, kGain, 3)}), 0);
    EXPECT_EQ(string(kUIString, 2), std::string("Gain(Ch2)", 10));
    EXPECT_EQ(resourceCell(1, 6), 0x01);
    EXPECT_EQ(resourceCell(3, 6), 0x10);

    const int32_t before = value<int32_t>(kMeasProgram, 3);
    ASSERT_EQ(transaction({set(kSource1, kCh3, 3)}), 0);
    EXPECT_EQ(resourceCell(1, 6), 0x00);
    EXPECT_EQ(resourceCell(2, 6), 0x01);
    EXPECT_EQ(resourceCell(3, 6), 0x10);
    program = mathProgramFind(static_cast<uint32_t>(value<int32_t>(kMeasProgram, 3)));
    EXPECT_NE(value<int32_t>(kMeasProgram, 3), before);   // the active slot recompiled
    ASSERT_NE(program, nullptr);
    // The compiler lists the two sources in an order of its own.
    EXPECT_TRUE(hasShapeOf(program, "MEAS3=Gain(CH3,CH4)") || hasShapeOf(program, "MEAS3=Gain(CH4,CH3)"));

    // No type: the slot reads no second source; source 1 stays.
    ASSERT_EQ(transaction({set(kType, kNone, 3)}), 0);
    EXPECT_EQ(resourceCell(2, 6), 0x01);
    EXPECT_EQ(resourceCell(3, 6), 0x00);
    EXPECT_EQ(string(kUIString, 2), std::string("None(Ch3)", 10));
}

TEST_F(MeasSlots, SourceTypeAndAnnotationPseudosTakeDirectSetsOnly)
{
    ASSERT_EQ(transaction({set(kUItype, kRise, 4), set(kUIsource1, kCh2, 4), set(kUIsource2, kCh3, 4)}), 0);
    ASSERT_EQ(transaction({set(kUIannotate, kMeas5)}), 0);
    EXPECT_EQ(value<int32_t>(kSelected), 5);
    EXPECT_EQ(value<uint32_t>(kUIannotate), kMeas5);
    ASSERT_EQ(transaction({set(kUIannotate, kOff)}), 0);
    EXPECT_EQ(value<int32_t>(kSelected), 0);

    struct Case {
        uint32_t param;
        int32_t elem;
    };
    const Case cases[] = {{kUItype, 4}, {kUIsource1, 4}, {kUIsource2, 4}, {kUIannotate, -1}};
    for (const Case& c : cases) {
        for (DbmsSetCmdType kind : {setRelative, setRelativeFine}) {
            SCOPED_TRACE(std::to_string(c.param) + " kind " + std::to_string(kind));
            EXPECT_EQ(transaction({step(c.param, 1, kind, c.elem)}), 1);
        }
    }
    EXPECT_EQ(value<uint32_t>(kType, 4), kRise);
    EXPECT_EQ(value<uint32_t>(kSource1, 4), kCh2);
    EXPECT_EQ(value<uint32_t>(kSource2, 4), kCh3);
    EXPECT_EQ(value<int32_t>(kSelected), 0);
}

TEST_F(MeasSlots, ExpressionCompilesOrIsRefusedWithItsLogLine)
{
    // The text compiles straight into the slot's program; the slot's resource
    // cells stay those of its type and sources.
    ASSERT_EQ(transaction({text(kExprMeas, " rise ( ch2 ) ", 4)}), 0);
    const uint32_t kept = static_cast<uint32_t>(value<int32_t>(kMeasProgram, 4));
    const MathMeas_RTL_Data* program = mathProgramFind(kept);
    ASSERT_NE(program, nullptr);
    EXPECT_TRUE(hasShapeOf(program, "MEAS4=Rise(CH2)"));
    EXPECT_EQ(resourceCell(1, 7), 0x00);

    // "meas4=" and the text make a statement of 100 characters or more.
    const std::string tooLong = "Rise(CH1)" + std::string(94 - 9, ' ');
    for (const std::string& bad :
         {std::string("Rise(CH2"), std::string("Rise(CH5)"), std::string("Gain(CH1)"), std::string("Wobble(CH1)"),
          std::string("Rise(CH1) x"), std::string("Rise()"), tooLong}) {
        SCOPED_TRACE(bad);
        fwtest::LogCapture log;
        EXPECT_EQ(transaction({text(kExprMeas, bad.c_str(), 4)}), 1);
        EXPECT_EQ(log.count("MEAS EXPRESSION ERROR - parseMeasExprFn()\n"), 1);
        EXPECT_EQ(static_cast<uint32_t>(value<int32_t>(kMeasProgram, 4)), kept);
        EXPECT_NE(mathProgramFind(kept), nullptr);
    }
    // One character less is taken; the program it replaces goes with the commit.
    ASSERT_EQ(transaction({text(kExprMeas, tooLong.substr(0, tooLong.size() - 1).c_str(), 4)}), 0);
    EXPECT_EQ(mathProgramFind(kept), nullptr);
    EXPECT_TRUE(hasShapeOf(mathProgramFind(static_cast<uint32_t>(value<int32_t>(kMeasProgram, 4))), "MEAS4=Rise(CH1)"));
}

TEST_F(MeasCommands, RemoteAllOnLeavesTheSlotsAndTheNextOnTurnsDefinedSlotsOn)
{
    std::vector<Set> setup;
    for (int k = 0; k < 9; ++k) {
        setup.push_back(set(kType, k == 2 || k == 6 ? kAmplitude : kNone, k));
        setup.push_back(set(kDisplay, kOff, k));
    }
    setup.push_back(set(kAllDisplay, kOff));
    ASSERT_EQ(transaction(setup), 0);

    ASSERT_EQ(transaction({set(kAllDisplay, kGpibOn)}), 0);
    EXPECT_EQ(value<uint32_t>(kAllDisplay), kOn);
    for (int k = 1; k < 9; ++k)
        EXPECT_EQ(value<uint32_t>(kDisplay, k), kOff) << k;

    // The remote ON was evaluated once, leaving the slots; the next ON turns the
    // defined ones on.
    ASSERT_EQ(transaction({set(kAllDisplay, kOff)}), 0);
    ASSERT_EQ(transaction({set(kDisplay, kOn, 3)}), 0);
    ASSERT_EQ(transaction({set(kAllDisplay, kOn)}), 0);
    for (int k = 1; k < 9; ++k)
        EXPECT_EQ(value<uint32_t>(kDisplay, k), k == 2 || k == 3 || k == 6 ? kOn : kOff) << k;

    ASSERT_EQ(transaction({set(kAllDisplay, kOff)}), 0);
    for (int k = 1; k < 9; ++k)
        EXPECT_EQ(value<uint32_t>(kDisplay, k), kOff) << k;
}

TEST_F(MeasCommands, GatingSetsTheGateFromCursorsOrTheZoom)
{
    struct Case {
        const char* name;
        uint32_t mode;
        double start, end;
    };
    ASSERT_EQ(transaction({set(kCursor1, 30.0), set(kCursor2, 10.0), set(kZoomFactor, int32_t{5}, 0),
                           set(kZoomPos, 40.0f, 0)}),
              0);
    const Case cases[] = {
        {"cursors", kGatingCursor, 10.0, 30.0},
        {"zoom 1", kZoom1, 30.0, 50.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(transaction({set(kGating, kGatingOff, 2), set(kStartGate, -1.0, 2), set(kEndGate, -1.0, 2)}), 0);
        ASSERT_EQ(transaction({set(kGating, c.mode, 2)}), 0);
        EXPECT_DOUBLE_EQ(value<double>(kStartGate, 2), c.start);
        EXPECT_DOUBLE_EQ(value<double>(kEndGate, 2), c.end);
    }
    // Each mode switches on what it follows.
    EXPECT_EQ(value<uint32_t>(kCursorState), kOn);
    EXPECT_EQ(value<uint32_t>(kCursorFunction), kCursorVbar);
    EXPECT_EQ(value<uint32_t>(kZoomMulti, 0), kOn);
    EXPECT_EQ(value<uint32_t>(kZoomState), kOn);
}

TEST_F(MeasCommands, ImmediateMeasurementNeedsActiveSources)
{
    // Channel 1 is the only waveform on at power-up.
    struct Case {
        const char* name;
        uint32_t source;
        std::set<uint32_t> errors;
        uint32_t command, inProgress;
        int32_t errorState;
        double result;
    };
    const Case cases[] = {
        {"inactive", kCh3, {102}, kDone, kOff, 14, 9.9e37},
        {"active", kCh1, {}, kStart, kOn, 0, 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(transaction({set(kType, kAmplitude, 0), set(kSource1, c.source, 0), set(kImmediate, kDone)}), 0);
        ASSERT_EQ(transaction({set(kValue, 1.5, 0), set(kErrorState, int32_t{0}, 0)}), 0);
        ASSERT_EQ(transaction({set(kImmediate, kStart)}), 0);
        EXPECT_EQ(errors, c.errors);
        EXPECT_EQ(value<uint32_t>(kImmediate), c.command);
        EXPECT_EQ(value<uint32_t>(kImmedInProgress), c.inProgress);
        EXPECT_EQ(value<int32_t>(kErrorState, 0), c.errorState);
        EXPECT_EQ(value<double>(kValue, 0), c.result);
    }
    const MathMeas_RTL_Data* program = mathProgramFind(static_cast<uint32_t>(value<int32_t>(kMeasProgram, 0)));
    ASSERT_NE(program, nullptr);
    EXPECT_TRUE(hasShapeOf(program, "MEAS0=Amplitude(CH1)"));
}

TEST_F(MeasCommands, SnapshotNeedsAnActiveSource)
{
    constexpr uint32_t kSnapshot = 0x0046C0F0, kSnapshotActive = 0x00470070;
    constexpr uint32_t kSnapResults = 0x012E8060, kSnapStrings = 0x01430068;
    constexpr uint32_t kStartComm = 0x011BC004;

    // Channel 3 is off: refused with 102; the 9.9e37 fill rolls back with it.
    ASSERT_EQ(transaction({set(kSource1, kCh3, 0), set(kSnapResults, 1.0, 5)}), 0);
    const int32_t before = value<int32_t>(kMeasProgram, 0);
    EXPECT_EQ(transaction({set(kSnapshot, kStart)}), 1);
    EXPECT_EQ(errors, std::set<uint32_t>{102});
    EXPECT_EQ(value<uint32_t>(kSnapshot), kDone);
    EXPECT_EQ(value<uint32_t>(kSnapshotActive), kOff);
    EXPECT_EQ(value<double>(kSnapResults, 5), 1.0);
    EXPECT_EQ(value<int32_t>(kMeasProgram, 0), before);

    ASSERT_EQ(transaction({set(kSource1, kCh1, 0)}), 0);
    for (uint32_t command : {kStart, kStartComm}) {
        SCOPED_TRACE(command);
        ASSERT_EQ(transaction({set(kSnapshot, kDone), set(kSnapResults, 1.0, 5)}), 0);
        EXPECT_EQ(value<uint32_t>(kSnapshotActive), kOff);
        ASSERT_EQ(transaction({set(kSnapshot, command)}), 0);
        EXPECT_EQ(value<uint32_t>(kSnapshotActive), kOn);
        // The values stay until the snapshot's code writes them, and slot 0 holds
        // a program over channel 1 as an immediate one would.
        EXPECT_EQ(value<double>(kSnapResults, 5), 1.0);
        const MathMeas_RTL_Data* program = mathProgramFind(static_cast<uint32_t>(value<int32_t>(kMeasProgram, 0)));
        ASSERT_NE(program, nullptr);
        EXPECT_TRUE(hasShapeOf(program, "MEAS0=Amplitude(CH1)"));
        // The names follow the table of the last snapshot kind, without a zero.
        EXPECT_EQ(string(kSnapStrings, 0), command == kStart ? "Period" : "Eye Height");
    }
    EXPECT_EQ(string(kSnapStrings, 22), "None");
}

TEST_F(MeasCommands, ClearingStatisticsNotifiesTheStatisticsOfEverySlot)
{
    constexpr uint32_t kClear = 0x01134070, kMean = 0x0078C060;
    ASSERT_EQ(transaction({set(kClear, kOn, 3)}), 0);
    EXPECT_EQ(value<uint32_t>(kClear, 3), kOff);
    std::vector<dbmsParameterChangeNoticeType> out(static_cast<size_t>(changes.getListSize()));
    changes.getEntries(out.data());
    std::set<int32_t> notified;
    for (const auto& e : out) {
        if (e.paramId == kMean)
            notified.insert(e.elem);
    }
    EXPECT_EQ(notified, (std::set<int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(MeasSlots, SlotChangesNotifyTheUserInterfacesView)
{
    ASSERT_EQ(transaction({set(kType, kRise, 6)}), 0);
    std::vector<dbmsParameterChangeNoticeType> out(static_cast<size_t>(changes.getListSize()));
    changes.getEntries(out.data());
    std::set<std::pair<uint32_t, int32_t>> notified;
    for (const auto& e : out)
        notified.insert({e.paramId, e.elem});
    for (auto want : {std::pair<uint32_t, int32_t>{kUIString, 5}, {kUItype, 6}, {kUIsource1, 6}, {kUIsource2, 6}})
        EXPECT_EQ(notified.count(want), 1u) << std::hex << want.first << " " << want.second;
    EXPECT_EQ(notified.count({kUItype, 5}), 0u);
}

// Entering XY pairs the channels shown (1 with 2, 3 with 4) and XYZ shows
// channels 1-3 together, so the histogram finds the channels as its check wants.
TEST_F(MeasCommands, HistogramActivationInXyFormatsNeedsPairedChannels)
{
    constexpr uint32_t kActivation = 0x00C14050, kWfmState = 0x003C8070;
    constexpr uint32_t kYt = 0x000E0004, kXy = 0x000DC004, kXyz = 0x0058C004;
    struct Case {
        const char* name;
        uint32_t format;
        std::vector<int> channelsOn;
        std::string shownAfter;   // channels 1-4 once the format is in place
    };
    const Case cases[] = {
        {"XY, channel 1 brings channel 2", kXy, {0}, "oo--"},
        {"XY, channel 3 brings channel 4", kXy, {0, 1, 2}, "oooo"},
        {"XYZ, channel 1 brings channels 2 and 3", kXyz, {0, 1}, "ooo-"},
        {"YT", kYt, {0}, "o---"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Set> states = {set(kFormat, kYt)};
        for (int ch = 0; ch < 4; ++ch)
            states.push_back(set(kWfmState, std::count(c.channelsOn.begin(), c.channelsOn.end(), ch) ? kOn : kOff, ch));
        ASSERT_EQ(transaction(states), 0);
        ASSERT_EQ(transaction({set(kFormat, c.format)}), 0);
        ASSERT_EQ(value<uint32_t>(kFormat), c.format);
        std::string shown;
        for (int ch = 0; ch < 4; ++ch)
            shown += value<uint32_t>(kWfmState, ch) == kOn ? 'o' : '-';
        EXPECT_EQ(shown, c.shownAfter);
        EXPECT_EQ(transaction({set(kActivation, int16_t{1}, 20)}), 0);
        EXPECT_EQ(errors, std::set<uint32_t>{});
    }

    // Channels that do not keep the format's pairs (only a state the format rules
    // never leave, such as a damaged set-up, has them): the histogram refuses.
    struct Unpaired {
        uint32_t format;
        uint32_t error;
    } unpaired[] = {{kXy, 34}, {kXyz, 35}};
    for (const Unpaired& u : unpaired) {
        SCOPED_TRACE(u.error);
        int16_t activation[26] = {};
        activation[20] = 1;
        uint32_t format = u.format, histogramState = kOn;
        uint32_t states[12], measStates[9];
        std::fill(std::begin(states), std::end(states), kOff);
        std::fill(std::begin(measStates), std::end(measStates), kOff);
        states[0] = kOn;   // channel 1 shown alone, held by its display
        activation[0] = 1;
        uint8_t counts[26] = {1}, cells[29 * 18] = {};
        dbmsBlock counters{26, counts}, order{}, table{29 * 18, cells}, deactivations{};
        const int16_t checkpoint[26] = {};
        dbmsParameterChangeNoticeType notice{kActivation, 20};
        int32_t count = 1;
        void* args[] = {&count,         &notice, activation, &format,     &counters,       &order,
                        &table,         &deactivations,      states,      measStates, &histogramState,
                        const_cast<int16_t*>(checkpoint)};
        errors.clear();
        EXPECT_EQ(measHistZizIrMskCSetActState(12, args), 1);
        reporter->distributeErrors(kAccess);
        EXPECT_EQ(errors, std::set<uint32_t>{u.error});
    }
}

TEST_F(MeasLevels, OneValueOrKnobStepForAllSlots)
{
    constexpr uint32_t kPercentAll = 0x01C500E0, kPercent = 0x00758060;
    constexpr uint32_t kAbsoluteAll = 0x01C4C0E0, kAbsolute = 0x00754060;
    struct Case {
        const char* name;
        uint32_t pseudo, target;
        double from;
        DbmsSetCmdType kind;
        int32_t clicks;
        double to;
    };
    const Case cases[] = {
        {"percent fine", kPercentAll, kPercent, 50.0, setRelativeFine, 1, 51.0},
        {"percent coarse", kPercentAll, kPercent, 50.0, setRelative, 1, 60.0},
        {"percent coarse down", kPercentAll, kPercent, 50.0, setRelative, -2, 30.0},
        {"percent held at the top", kPercentAll, kPercent, 95.0, setRelative, 1, 100.0},
        {"absolute fine from 0", kAbsoluteAll, kAbsolute, 0.0, setRelativeFine, 1, 1e-9},
        {"absolute fine down from 0", kAbsoluteAll, kAbsolute, 0.0, setRelativeFine, -1, -1e-9},
        {"absolute by the decade", kAbsoluteAll, kAbsolute, 2.5, setRelativeFine, 3, 2.53},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(transaction({set(c.pseudo, c.from)}), 0);
        for (int k = 0; k < 9; ++k)
            ASSERT_DOUBLE_EQ(value<double>(c.target, k), c.from);
        ASSERT_EQ(transaction({step(c.pseudo, c.clicks, c.kind, -1)}), 0);
        for (int k = 0; k < 9; ++k)
            EXPECT_NEAR(value<double>(c.target, k), c.to, std::fabs(c.to) * 1e-12) << "slot " << k;
    }
    EXPECT_EQ(transaction({step(kPercentAll, 1, setListIndex, -1)}), 1);
}

TEST_F(MeasLevels, EnumerationStepsWrapOverTheList)
{
    constexpr uint32_t kMethodAll = 0x01C6C0F0, kMethod = 0x00768070;
    constexpr uint32_t kPercentMethod = 0x00258004, kAbsoluteMethod = 0x00254004, kLowDelta = 0x00698004;
    struct Case {
        DbmsSetCmdType kind;
        int32_t clicks;
        uint32_t to;
    };
    const Case cases[] = {
        {setRelative, 1, kAbsoluteMethod},
        {setRelativeFine, -1, kLowDelta},   // wraps past the first entry
        {setRelative, 4, kPercentMethod},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clicks);
        ASSERT_EQ(transaction({set(kMethodAll, kPercentMethod)}), 0);
        ASSERT_EQ(transaction({step(kMethodAll, c.clicks, c.kind, -1)}), 0);
        for (int k = 0; k < 9; ++k)
            EXPECT_EQ(value<uint32_t>(kMethod, k), c.to) << "slot " << k;
    }
}

}  // namespace
}  // namespace mathtest
