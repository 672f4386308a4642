// The difference readouts, their re-notification, snapping and the sources on the
// instrument's definition; the units rules and the notice rules table by table.
#include <cmath>
#include <cstring>
#include <vector>

#include "constraints/cursor/cursor_constraints.h"
#include "cursor_fixture.h"

using namespace cursortest;

namespace {

constexpr uint32_t mathMgr_vertScaleId = 0x00B740E0;
constexpr uint32_t refMgr_recordLengthId = 0x00B14054;

class CursorNotify : public CursorTest {
protected:
    void SetUp() override
    {
        CursorTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(channel(0, 0.5f, "V"));
        ASSERT_NO_FATAL_FAILURE(channel(1, 1.0f, "A"));
        ASSERT_EQ(transaction({set(cursorMgr_source1, ::WFMch1), set(cursorMgr_source2, ::WFMch1),
                               set(cursorMgr_function, CURSORscreen), set(cursorMgr_state, ON)}),
                  0);
    }
};

struct Units {
    char text[DBMS_UNITS_LEN + 1];
};
Units units(const char* t)
{
    Units u{};
    std::strncpy(u.text, t, DBMS_UNITS_LEN);
    return u;
}

}  // namespace

// Units of dT, 1/dT and dV/dT from the vertical-bar readouts' units and dV's.
TEST(CursorDifferenceUnits, HorizontalReadoutUnits)
{
    struct Case {
        const char *u1, *u2, *dv, *dt, *inverse, *ratio;
    } cases[] = {
        {"s", "s", "V", "s", "Hz", "V/s"},
        {"Hz", "Hz", "dB", "Hz", "s", "dB/Hz"},
        {"s", "Hz", "V", "?", "?", "V/?"},
        {"div", "div", "V", "div", "1/div", "V/div"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.u1 << " " << c.u2);
        int32_t count = 1;
        dbmsParameterChangeNoticeType notice{cursorMgr_cursor1VBarPosReadOut, -1};
        double dt = 0, inverse = 0, ratio = 0, r1 = 1.0, r2 = 3.0, dv = 4.0;
        Units dtU{}, inverseU{}, ratioU{}, u1 = units(c.u1), u2 = units(c.u2), dvU = units(c.dv);
        void* args[] = {&count, &notice, &dt, dtU.text, &inverse, inverseU.text, &ratio, ratioU.text,
                        &r1, u1.text, &r2, u2.text, &dv, dvU.text};
        ASSERT_EQ(cursorMgrUpdateHorizReadouts(14, args), 0);
        EXPECT_STREQ(dtU.text, c.dt);
        EXPECT_STREQ(inverseU.text, c.inverse);
        EXPECT_STREQ(ratioU.text, c.ratio);
        EXPECT_DOUBLE_EQ(dt, 2.0);
        EXPECT_DOUBLE_EQ(inverse, 0.5);
        EXPECT_DOUBLE_EQ(ratio, 2.0);
    }
}

// dT and dV of the bars on the screen; dT 0 makes 1/dT and dV/dT NaN, and dV/dT 0
// when dV is 0 as well.
TEST_F(CursorNotify, DifferencesFollowTheBars)
{
    struct Case {
        double v1, v2, h1, h2;
        bool inverseNaN, ratioNaN;
        double dv;   // 0.5 V/div, 8 divisions on 100 %
    } cases[] = {
        {25, 75, 25, 75, false, false, -2.0},
        {40, 40, 25, 75, true, true, -2.0},
        {40, 40, 30, 30, true, false, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.v1 << "/" << c.v2 << " " << c.h1 << "/" << c.h2);
        ASSERT_EQ(transaction({set(cursorMgr_cursor1VBarPos, c.v1), set(cursorMgr_cursor2VBarPos, c.v2),
                               set(cursorMgr_cursor1HBarPos, c.h1), set(cursorMgr_cursor2HBarPos, c.h2)}),
                  0);
        const double dt = value<double>(cursorMgr_deltaTReadOut);
        EXPECT_NEAR(dt, value<double>(cursorMgr_cursor2VBarPosReadOut) - value<double>(cursorMgr_cursor1VBarPosReadOut),
                    1e-15);
        EXPECT_NEAR(value<double>(cursorMgr_deltaVReadOut), c.dv, 1e-12);
        const double inverse = value<double>(cursorMgr_oneOverDeltaTReadOut);
        const double ratio = value<double>(cursorMgr_deltaVoverDeltaTReadOut);
        EXPECT_EQ(std::isnan(inverse), c.inverseNaN);
        EXPECT_EQ(std::isnan(ratio), c.ratioNaN);
        if (!c.inverseNaN) {
            EXPECT_NEAR(inverse, std::fabs(1.0 / dt), 1e-6 / std::fabs(dt));
        }
        if (c.dv == 0.0 && dt == 0.0) {
            EXPECT_EQ(ratio, 0.0);
        }
        EXPECT_EQ(units(cursorMgr_deltaTReadOut), "s");
        EXPECT_EQ(units(cursorMgr_oneOverDeltaTReadOut), "Hz");
        EXPECT_EQ(units(cursorMgr_deltaVoverDeltaTReadOut), "V/s");
    }
}

TEST_F(CursorNotify, SourcesWithDifferentUnitsGiveUnknownDeltaVUnits)
{
    EXPECT_EQ(units(cursorMgr_deltaVReadOut), "V");
    ASSERT_EQ(transaction(cursorMgr_source2, ::WFMch2), 0);
    EXPECT_EQ(units(cursorMgr_deltaVReadOut), "?");
    EXPECT_EQ(units(cursorMgr_deltaVoverDeltaTReadOut), "?/s");
}

// A math's scale re-reads the horizontal-bar readouts (and so dV) only when that
// math is a cursor source.
TEST_F(CursorNotify, MathScaleNotifiesOnlyItsCursors)
{
    ASSERT_EQ(transaction(cursorMgr_function, CURSORhbar), 0);
    ASSERT_EQ(transaction({set(cursorMgr_cursor1HBarPos, 25.0), set(cursorMgr_cursor2HBarPos, 75.0)}), 0);
    ASSERT_EQ(transaction(mathMgr_vertScaleId, 1.0, 1), 0);
    ASSERT_EQ(transaction(cursorMgr_source1, ::WFMmath2), 0);
    ASSERT_NEAR(value<double>(cursorMgr_deltaVReadOut), -4.0, 1e-9);
    ASSERT_EQ(transaction(mathMgr_vertScaleId, 2.0, 1), 0);
    EXPECT_TRUE(changed(cursorMgr_cursor1HBarPosReadOut));
    EXPECT_TRUE(changed(cursorMgr_cursor2HBarPosReadOut));
    EXPECT_NEAR(value<double>(cursorMgr_deltaVReadOut), -8.0, 1e-9);
    // Math 3 is no source: its readouts' clients hear nothing.
    ASSERT_EQ(transaction(mathMgr_vertScaleId, 5.0, 2), 0);
    EXPECT_TRUE(changed(mathMgr_vertScaleId));
    EXPECT_FALSE(changed(cursorMgr_cursor1HBarPosReadOut));
    EXPECT_FALSE(changed(cursorMgr_cursor2HBarPosReadOut));
    EXPECT_NEAR(value<double>(cursorMgr_deltaVReadOut), -8.0, 1e-9);
}

// The notice rules of the horizontal-bar readouts, with sources channel 2 and math 3.
TEST(CursorForceNotify, HorizontalReadoutsByNotice)
{
    struct Case {
        uint32_t state, function, param;
        int32_t elem;
        bool notified;
    } cases[] = {
        {ON, CURSORhbar, mathMgr_vertScale, 2, true},
        {ON, CURSORhbar, mathMgr_vertScale, 1, false},
        {ON, CURSORhbar, mathMgr_vertScale, -1, true},
        {ON, CURSORhbar, signalPathMgr_gain, 1, true},
        {ON, CURSORhbar, signalPathMgr_gain, 2, false},
        {ON, CURSORhbar, refMgr_vertScale, 2, false},
        {ON, CURSORhbar, zoomMgr_vertPos, 13, true},   // waveform 13 mod 12: channel 2
        {ON, CURSORhbar, zoomMgr_vertPos, 14, false},
        {ON, CURSORhbar, cursorMgr_cursor1HBarPos, -1, true},
        {ON, CURSORhbar, cursorMgr_cursor1VBarPos, -1, false},
        {ON, CURSORvbar, cursorMgr_cursor1HBarPos, -1, false},
        {OFF, CURSORhbar, cursorMgr_cursor1HBarPos, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.param << " elem " << std::dec << c.elem);
        int32_t count = 1;
        dbmsParameterChangeNoticeType notice{c.param, c.elem};
        uint32_t source1 = ::WFMch2, source2 = ::WFMmath3;
        int32_t flag1 = 0, flag2 = 0;
        uint32_t state = c.state, function = c.function;
        void* args[] = {&count, &notice, &state, &function, &source1, &source2, &flag1, &flag2};
        ASSERT_EQ(cursorMgrForceNotifyHorzROs(8, args), 0);
        EXPECT_EQ(flag1, c.notified ? 1 : 0);
        EXPECT_EQ(flag2, c.notified ? 1 : 0);
    }
}

// The vertical-bar readouts: a reference's position also notifies its clients,
// even while the vertical bars are not shown.
TEST(CursorForceNotify, VerticalReadoutsByNotice)
{
    struct Case {
        uint32_t state, function, param;
        int32_t elem;
        int32_t set, notify;
    } cases[] = {
        {ON, CURSORvbar, horzCmdr_mainTDiv, -1, 1, 0},
        {ON, CURSORvbar, refMgr_horzPosition, 0, 1, -9},
        {ON, CURSORvbar, refMgr_horzPosition, 3, 0, 0},
        {ON, CURSORvbar, mathMgr_recordLength, 0, 0, 0},
        {ON, CURSORhbar, refMgr_horzPosition, 3, 0, -9},
        {OFF, CURSORvbar, horzCmdr_mainTDiv, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.param << " elem " << std::dec << c.elem);
        int32_t count = 1;
        dbmsParameterChangeNoticeType notice{c.param, c.elem};
        uint32_t source1 = ::WFMch1, source2 = ::WFMref1;
        int32_t flag1 = 0, flag2 = 0, flag5 = 0;
        uint32_t state = c.state, function = c.function;
        void* args[] = {&count, &notice, &state, &function, &source1, &source2, &flag1, &flag2, &flag5};
        ASSERT_EQ(cursorMgrForceNotifyVertROs(9, args), 0);
        EXPECT_EQ(flag1, c.set);
        EXPECT_EQ(flag2, c.set);
        EXPECT_EQ(flag5, c.notify);
    }
}

// Snapping puts the bars at the two sample indices of their sources' records.
TEST_F(CursorNotify, SnapPlacesTheBarsAtSampleIndices)
{
    ASSERT_EQ(transaction(refMgr_recordLengthId, int32_t{10000}, 0), 0);
    ASSERT_EQ(transaction({set(saveRecallWfm_dataStart, int32_t{100}), set(saveRecallWfm_dataStop, int32_t{4000})}),
              0);
    const double length = value<int32_t>(horzCmdr_mainRLen);
    struct Case {
        uint32_t function;
        double c1, c2;
    } cases[] = {
        {CURSORvbar, 100 / length * 100, 4000 / length * 100},
        {CURSORscreen, 100 / length * 100, 40.0},   // cursor 2 on reference 1's record
    };
    ASSERT_EQ(transaction(cursorMgr_source2, ::WFMref1), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.function);
        ASSERT_EQ(transaction(cursorMgr_function, c.function), 0);
        ASSERT_EQ(transaction(cursorMgr_snapToDataStartStop, START), 0);
        EXPECT_NEAR(value<double>(cursorMgr_cursor1VBarPos), c.c1, 1e-9);
        EXPECT_NEAR(value<double>(cursorMgr_cursor2VBarPos), c.c2, 1e-9);
        EXPECT_EQ(value<uint32_t>(cursorMgr_snapToDataStartStop), DONE);
    }
}

// Cursors switched on with a hidden reference as source 2: the default source takes
// its place and the display goes back to YT.
TEST_F(CursorNotify, SwitchingOnReplacesHiddenSources)
{
    ASSERT_EQ(transaction(cursorMgr_state, OFF), 0);
    ASSERT_EQ(transaction(cursorMgr_source2, ::WFMref2), 0);
    ASSERT_EQ(transaction({set(dsyMgr_format, DSYxyFormat), set(wfmMgr_state, ON, 1)}), 0);
    ASSERT_EQ(value<uint32_t>(dsyMgr_format), DSYxyFormat);
    EXPECT_EQ(value<uint32_t>(cursorMgr_source2), ::WFMref2);   // left alone while off
    ASSERT_EQ(transaction(cursorMgr_state, ON), 0);
    EXPECT_EQ(value<uint32_t>(cursorMgr_source1), ::WFMch1);
    EXPECT_EQ(value<uint32_t>(cursorMgr_source2), ::WFMch1);
    EXPECT_EQ(value<uint32_t>(dsyMgr_format), DSYytFormat);
}

// A recall re-evaluates every waveform state: cursors left on in XY with a source
// the user picked keep the format and the sources; a state a user switches still
// brings the display back to YT.
TEST_F(CursorNotify, ARecallKeepsTheRecalledSourcesAndFormat)
{
    ASSERT_EQ(transaction(cursorMgr_source2, ::WFMch2), 0);
    ASSERT_EQ(transaction({set(wfmMgr_state, ON, 1), set(cursorMgr_state, ON)}), 0);
    ASSERT_EQ(transaction(dsyMgr_format, DSYxyFormat), 0);
    ASSERT_EQ(value<uint32_t>(cursorMgr_state), ON);
    ASSERT_EQ(value<uint32_t>(dsyMgr_format), DSYxyFormat);

    EXPECT_EQ(run(1, {}), 0);
    EXPECT_EQ(value<uint32_t>(dsyMgr_format), DSYxyFormat);
    EXPECT_EQ(value<uint32_t>(cursorMgr_source1), ::WFMch1);
    EXPECT_EQ(value<uint32_t>(cursorMgr_source2), ::WFMch2);

    ASSERT_EQ(transaction(wfmMgr_state, ON, 2), 0);
    EXPECT_EQ(value<uint32_t>(dsyMgr_format), DSYytFormat);
}
