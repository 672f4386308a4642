// The zoom group on the harness: the element each header form addresses (per
// zoom and waveform, per zoom for the horizontal settings, zoom 1 for the older
// forms and the last selected waveform for the oldest), the horizontal keyword
// in any case, the reset with its zoom sent before it, the zoom state's keywords
// and numbers, the graticule size with its refused values, and the horizontal
// lock that no longer exists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_group_test.h"
#include "remote/commands/gpib_cmd_groups.h"
#include "remote/commands/zoom_ids.h"
#include "remote/parser/parse_tree_srun.h"
#include "remote/parser/pt_error_srun.h"

using namespace zoomIds;

namespace {

// The fixture adds nothing to CommandGroupTest, which supplies the harness h and ask; it only
// gives these tests a suite name of their own.
class ZoomCmds : public cmdtest::CommandGroupTest {};

// Vertical settings sit at (zoom - 1) * 12 + waveform, with CH1 to CH4 at 0 to 3, MATH1 to MATH4
// at 4 to 7 and REF1 to REF4 at 8 to 11, so ZOOM3:REF2 is 2 * 12 + 9 = 33. Horizontal settings are
// held once per zoom at zoom - 1, whatever waveform the header names.
TEST_F(ZoomCmds, EachHeaderFormWritesItsElement)
{
    struct Case {
        const char* header;
        const char* value;
        uint32_t parameter;
        int32_t element;
        double expected;
    } cases[] = {
        {":ZOOm:ZOOM3:REF2:VERTical:SCAle", "2", zoomMgr_vertScale, 33, 2.0},
        {":ZOOm:ZOOM1:CH1:VERTical:SCAle", "5", zoomMgr_vertScale, 0, 5.0},
        {":ZOOm:ZOOM4:MATH4:VERTical:POSition", "1.5", zoomMgr_vertPos, 43, 1.5},
        {":ZOOm:ZOOM2:CH3:VERTical:POSition", "-2", zoomMgr_vertPos, 14, -2.0},
        {":ZOOm:ZOOM3:REF2:HORizontal:SCAle", "2", zoomMgr_horzScale, 2, 2.0},
        {":ZOOm:ZOOM3:CH1:HORizontal:SCAle", "5", zoomMgr_horzScale, 2, 5.0},
        {":zoom:zoom3:math1:hor:scale", "10", zoomMgr_horzScale, 2, 10.0},
        {":ZOOm:ZOOM2:ch4:horizontal:POSition", "30", zoomMgr_horzPos, 1, 30.0},
        {":ZOOm:CH3:VERTical:POSition", "1", zoomMgr_vertPos, 2, 1.0},
        {":ZOOm:REF4:VERTical:SCAle", "20", zoomMgr_vertScale, 11, 20.0},
        {":ZOOm:MATH2:HORizontal:POSition", "40", zoomMgr_horzPos, 0, 40.0},
        {":ZOOm:HORizontal:SCAle", "20", zoomMgr_horzScale, 0, 20.0},
    };
    // The three ZOOM3 horizontal rows share element 2, so each row is written, read back and
    // queried before the next one overwrites it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        h.send(0, std::string(c.header) + " " + c.value);
        EXPECT_TRUE(h.events(0).empty());
        // The horizontal scale is a list of whole factors.
        const double stored = c.parameter == zoomMgr_horzScale ? static_cast<double>(h.number(c.parameter, c.element))
                                                               : h.real(c.parameter, c.element);
        EXPECT_DOUBLE_EQ(stored, c.expected);
        // The query uses the same header form as the set, so a form that wrote one element and
        // read another would show here.
        EXPECT_DOUBLE_EQ(std::stod(ask(std::string(c.header) + "?")), c.expected);
    }
    // The other waveforms of zoom 3 kept their scale.
    EXPECT_DOUBLE_EQ(h.real(zoomMgr_vertScale, 24), 1.0);
    // Element 32 is REF1 of zoom 3, right beside the written 33, and 24 is CH1 of that zoom.
    EXPECT_DOUBLE_EQ(h.real(zoomMgr_vertScale, 32), 1.0);
}

TEST_F(ZoomCmds, TheOldestVerticalHeadersFollowTheLastSelectedWaveform)
{
    h.put(zoomMgr_vertScale, 5, 2);   // CH3 of zoom 1
    // Switching channel 3 on selects it.
    h.put(wfmMgr_state, ON, 2);
    // The checks below hold only with this selection, so the test stops here if channel 3 was not
    // selected.
    ASSERT_EQ(static_cast<uint32_t>(h.number(wfmMgr_lastSelectedWFM)), WFMch3);
    EXPECT_DOUBLE_EQ(std::stod(ask(":ZOOm:VERTical:SCAle?")), 5.0);
    h.send(0, ":ZOOm:VERTical:POSition 3");
    EXPECT_DOUBLE_EQ(h.real(zoomMgr_vertPos, 2), 3.0);
    // Channel 1 is untouched, which tells following the selection apart from a fixed fallback to
    // the first waveform.
    EXPECT_DOUBLE_EQ(h.real(zoomMgr_vertPos, 0), 0.0);
}

TEST_F(ZoomCmds, ResetSendsItsZoomFirstThenTheResetOnItsOwn)
{
    struct Case {
        const char* message;
        uint32_t zoom;
        uint32_t reset;
    } cases[] = {
        {":ZOOm RESET", ZOOMall, ZOOMresetAllWfms},
        {":ZOOm:ZOOM2 RESETLive", ZOOM2, ZOOMresetLiveWfms},
        {":ZOOm:ZOOM4 RESET", ZOOM4, ZOOMresetAllWfms},
        {":ZOOm:ZOOM1 RESETL", ZOOM1, ZOOMresetLiveWfms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const int before = h.transactions(0);
        h.send(0, c.message);
        EXPECT_TRUE(h.events(0).empty());
        // One transaction carries the zoom and one the reset; sent as a single batch they would
        // count as 1.
        EXPECT_EQ(h.transactions(0) - before, 2);
        // The zoom parameter keeps its value after the reset, so a header without a zoom number
        // can be seen to leave ZOOMall.
        EXPECT_EQ(static_cast<uint32_t>(h.number(zoomMgr_resetFactorsWhichZoom)), c.zoom);
    }
}

TEST_F(ZoomCmds, StateTakesKeywordsAndNumbersAsATransactionOfItsOwn)
{
    struct Case {
        const char* argument;
        uint32_t written;
        const char* answer;
    } cases[] = {
        {"PREView", ON, "1"}, {"0", OFF, "0"}, {"ON", ON, "1"}, {"OFF", OFF, "0"}, {"3", ON, "1"}, {"prev", ON, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        const int before = h.transactions(0);
        // The scroll speed is there to put a set ahead of the state. If the state joined its
        // batch, the count would be 1 and not 2.
        h.send(0, std::string(":ZOOm:SCROLL:SPEED 2;:ZOOm:STATE ") + c.argument);
        EXPECT_EQ(h.transactions(0) - before, 2);
        EXPECT_EQ(static_cast<uint32_t>(h.number(zoomMgr_state)), c.written);
        // Both headers read the one state, so the same answer comes twice, as in "1;1"; an
        // argument of 3 also reads back as 1.
        EXPECT_EQ(ask(":ZOOm:STATE?;:ZOOm:MODe?"), std::string(c.answer) + ";" + c.answer);
    }
}

TEST_F(ZoomCmds, GraticuleSizeTakesFiftyEightyOrHundred)
{
    struct Case {
        const char* set;
        uint32_t split;
        const char* size;
    } cases[] = {
        {":ZOOm:GRAticule:SIZE 80", GRAT2080, "80"},
        {":ZOOm:GRAticule:SIZE 100", GRAT100, "100"},
        {":ZOOm:GRAticule:SIZE 50", GRAT5050, "50"},
        {":ZOOm:GRAticule:SPLit EIGHtytwenty", GRAT2080, "80"},
        {":ZOOm:GRAticule:SPLit FIFtyfifty", GRAT5050, "50"},
    };
    // SIZE and SPLit write one parameter, so the size query must answer after either: EIGHtytwenty
    // reads back as 80.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        h.send(0, c.set);
        EXPECT_TRUE(h.events(0).empty());
        EXPECT_EQ(static_cast<uint32_t>(h.number(zoomMgr_graticuleSplit)), c.split);
        EXPECT_EQ(ask(":ZOOm:GRAticule:SIZE?"), c.size);
    }
    h.send(0, ":ZOOm:GRAticule:SIZE 100");
    // 79 and 101 are next to accepted sizes, which shows that a near value is refused and not
    // rounded.
    for (const char* refused : {"60", "0", "79", "101"}) {
        SCOPED_TRACE(refused);
        const int before = h.transactions(0);
        h.send(0, std::string(":ZOOm:GRAticule:SIZE ") + refused);
        const std::vector<cmdtest::Event> events = h.events(0);
        // The entry is indexed below, so an empty list has to end the test here.
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].code, 120);
        EXPECT_EQ(events[0].detail, "Invalid numeric argument");
        EXPECT_EQ(h.transactions(0), before);
        EXPECT_EQ(ask(":ZOOm:GRAticule:SIZE?"), "100");
    }
}

TEST_F(ZoomCmds, TheHorizontalLockIsIgnoredAndAnswersNone)
{
    const int before = h.transactions(0);
    h.send(0, ":ZOOm:HORizontal:LOCk LIVe");
    EXPECT_TRUE(h.events(0).empty());
    EXPECT_EQ(h.transactions(0), before);
    EXPECT_EQ(ask(":ZOOm:HORizontal:LOCk?"), "NONE");
    h.send(0, ":VERBose OFF");
    EXPECT_EQ(ask(":ZOOm:HORizontal:LOCk?"), "NON");
    // Neither walk names the older headers.
    h.send(0, ":HEADER ON;:VERBose ON");
    const std::string learn = h.send(0, "*LRN?");
    // These are long upper-case forms, so they depend on headers and verbose being switched on
    // above; short headers would make the searches pass without proving anything.
    for (const char* absent : {":ZOOM:HORIZONTAL", ":ZOOM:CH", ":ZOOM:MATH", ":ZOOM:REF", ":ZOOM:STATE", "SPLIT FIFTY",
                               ":ZOOM:VERTICAL"})
        EXPECT_EQ(learn.find(absent), std::string::npos) << absent;
    // This shows that the learn string does hold zoom headers, so the absences above mean
    // something.
    EXPECT_NE(learn.find(":ZOOM:ZOOM3:REF2:VERTICAL:POSITION "), std::string::npos);
}

TEST(ZoomGroup, LoadsItsFortyOneHeaders)
{
    // The group is loaded into a bare tree, without the harness. The count changes with every
    // header added to or removed from the group.
    ParseTreeSrun tree;
    PTErrorSrun error;
    gpibZoomCmds(&tree, 1, &error);
    EXPECT_FALSE(error.hasError()) << error.detail();
    EXPECT_EQ(tree.numHeaders(), 41);
}

}  // namespace
