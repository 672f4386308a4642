// The trigger window's per-type pages on the panel bench, over the fake
// instrument server: the page each type installs with its help number and
// picture, the leader lines and segment figures, the runt and window pages'
// logic channels, the video page's rules by its drop-downs' texts, and that
// no page binds a parameter or writes an enumerator the instrument's
// dictionary lacks.
#include "type_pages_bench.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

auto* const environment = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment("quilmet_types"));

}  // namespace

TEST_F(TypePagesTest, EachTypeInstallsItsPageWithItsHelpNumberAndPicture)
{
    instrument();
    set("trigMgr_glitchPolarity", ENUM_TRIGeither);
    set("trigMgr_glitchFilter", ENUM_TRIGglitchReject);
    set("trigMgr_widthPolarity", ENUM_TRIGslopeNegative);
    set("trigMgr_widthWhen", ENUM_TRIGwhenOutside);
    set("trigMgr_timeoutPolarity", ENUM_TRIGstaysLow);
    set("trigMgr_transitionPolarity", ENUM_TRIGslopeNegative);
    set("trigMgr_transitionWhen", ENUM_TRIGlessThan);
    set("trigMgr_setHoldClockEdge", ENUM_TRIGslopeNegative);
    Bench b;
    ASSERT_NE(b.type(), nullptr);
    struct Case {
        int button;  // 0: the value comes from elsewhere
        long value;
        long help;
        int title, picture;  // picture static (0: none)
        int expected;        // the picture resource it shows
    };
    const Case cases[] = {
        {311, ENUM_TRIGglitch, 393501, 402, 339, 272},     {313, ENUM_TRIGwidth, 393502, 405, 344, 281},
        {314, ENUM_TRIGtimeout, 393504, 407, 350, 295},    {312, ENUM_TRIGrunt, 393503, 404, 346, 290},
        {317, ENUM_TRIGtransition, 393505, 406, 351, 306}, {0, 0, 0, 446, 448, 326},
        {315, ENUM_TRIGpattern, 393507, 0, 0, 0},          {316, ENUM_TRIGstate, 393508, 400, 0, 0},
        {318, ENUM_TRIGsetupHold, 393506, 413, 360, 314},  {0, ENUM_TRIGvideoType, 0, 446, 447, 321},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const HWND before = b.right();
        if (c.button) {
            press(b.type(), c.button);
            EXPECT_EQ(fake().longValue("trigMgr_uiMainType", -1), c.value);
        } else {
            changeElsewhere("trigMgr_uiMainType", c.value);
        }
        HWND page = b.right();
        ASSERT_NE(page, nullptr);
        EXPECT_NE(page, before) << "a new page";
        EXPECT_EQ(b.panel.helpId(), c.help);
        if (c.title) {
            EXPECT_NE(::SendMessageA(::GetDlgItem(page, c.title), WM_GETFONT, 0, 0), ::SendMessageA(page, WM_GETFONT, 0, 0));
        }
        if (c.picture) {
            EXPECT_EQ(pictureOf(page, c.picture), c.expected);
        }
    }
}

TEST_F(TypePagesTest, TheGlitchPictureAndLeaderLinesFollowPolarityAndFilter)
{
    instrument();
    set("trigMgr_uiMainType", ENUM_TRIGglitch);
    Bench b;
    HWND page = b.right();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(::GetDlgItem(page, 339), nullptr);
    EXPECT_EQ(pictureOf(page, 339), 277);
    struct Case {
        long polarity, filter;
        int picture;
        int levelAnchor, widthAnchor;
    };
    const Case cases[] = {
        {ENUM_TRIGeither, ENUM_TRIGglitchReject, 272, 401, 397},
        {ENUM_TRIGslopePositive, ENUM_TRIGglitchReject, 274, 399, 405},
        {ENUM_TRIGslopeNegative, ENUM_TRIGglitchAccept, 276, 399, 405},
        {ENUM_TRIGeither, ENUM_TRIGglitchAccept, 275, 401, 397},
        {ENUM_TRIGslopeNegative, ENUM_TRIGglitchReject, 273, 399, 405},
        {ENUM_TRIGslopePositive, ENUM_TRIGglitchAccept, 277, 399, 405},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.picture));
        changeElsewhere("trigMgr_glitchPolarity", c.polarity);
        changeElsewhere("trigMgr_glitchFilter", c.filter);
        EXPECT_EQ(pictureOf(page, 339), c.picture);
        const Shot shot = shoot(page);
        ASSERT_TRUE(shot.s);
        for (auto [anchor, target] : {std::pair{c.levelAnchor, 337}, std::pair{c.widthAnchor, 273}}) {
            const LinePoints p = leaderPoints(page, anchor, target);
            EXPECT_EQ(shot.at(p.vertical.x, p.vertical.y), kGreen) << anchor;
            EXPECT_EQ(shot.at(p.across.x, p.across.y), kGreen) << anchor;
        }
        // The other pair's first stretch down is not drawn: between the two
        // anchors of the same x only the upper one's line runs.
        const bool either = c.polarity == ENUM_TRIGeither;
        const RECT upper = itemRect(page, 401), lower = itemRect(page, 399);
        const int m = upper.left + (itemRect(page, 337).left - upper.left) / 2;
        EXPECT_EQ(shot.at(m, (upper.top + lower.top) / 2) == kGreen, either);
    }
}

TEST_F(TypePagesTest, TheWidthAndTimeoutFiguresAndPictures)
{
    instrument();
    set("trigMgr_uiMainType", ENUM_TRIGwidth);
    Bench b;
    HWND page = b.right();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(::GetDlgItem(page, 344), nullptr);
    EXPECT_EQ(pictureOf(page, 344), 280);
    Shot shot = shoot(page);
    for (int id = 380; id < 390; ++id) {
        const POINT p = segmentPoint(page, id);
        EXPECT_EQ(shot.at(p.x, p.y), kGreen) << id;
    }
    // The condition read back from the instrument when its drop-down reports a change.
    changeElsewhere("trigMgr_widthWhen", ENUM_TRIGwhenOutside);
    EXPECT_EQ(pictureOf(page, 344), 282);
    changeElsewhere("trigMgr_widthPolarity", ENUM_TRIGeither);
    EXPECT_EQ(pictureOf(page, 344), 281);

    const COLORREF ground = static_cast<COLORREF>(GetCvxBackgroundColor());
    struct Case {
        long value;
        int picture;
        std::set<int> lit;
    };
    const Case cases[] = {
        {ENUM_TRIGeither, 297, {380, 381, 382, 383, 384, 385}},
        {ENUM_TRIGstaysHigh, 298, {386, 381, 388, 389, 387, 385}},
        {ENUM_TRIGstaysLow, 295, {386, 381, 388, 389, 387, 385}},
        // None of the three: no picture, the stays-high/low figure.
        {ENUM_TRIGslopePositive, 0, {386, 381, 388, 389, 387, 385}},
    };
    changeElsewhere("trigMgr_uiMainType", ENUM_TRIGtimeout);
    page = b.right();
    ASSERT_NE(::GetDlgItem(page, 350), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        changeElsewhere("trigMgr_timeoutPolarity", c.value);
        EXPECT_EQ(pictureOf(page, 350), c.picture);
        shot = shoot(page);
        for (int id = 380; id < 390; ++id) {
            const POINT p = segmentPoint(page, id);
            EXPECT_EQ(shot.at(p.x, p.y), c.lit.count(id) ? kGreen : ground) << id;
        }
    }
}

TEST_F(TypePagesTest, TheTransitionPictureAndLinesFollowPolarityAndCondition)
{
    instrument();
    set("trigMgr_uiMainType", ENUM_TRIGtransition);
    Bench b;
    HWND page = b.right();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(::GetDlgItem(page, 351), nullptr);
    EXPECT_EQ(pictureOf(page, 351), 304);
    struct Case {
        long polarity, condition;
        int picture, upperAnchor;
    };
    const Case cases[] = {
        {ENUM_TRIGslopePositive, ENUM_TRIGlessThan, 307, 402},
        {ENUM_TRIGeither, ENUM_TRIGlessThan, 305, 400},
        {ENUM_TRIGeither, ENUM_TRIGgreaterThan, 302, 400},
        {ENUM_TRIGslopeNegative, ENUM_TRIGgreaterThan, 303, 402},
        {ENUM_TRIGslopeNegative, ENUM_TRIGlessThan, 306, 402},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        // The polarity is read back from the instrument; the condition comes with the list's event.
        changeElsewhere("trigMgr_transitionPolarity", c.polarity);
        changeElsewhere("trigMgr_transitionWhen", c.condition);
        EXPECT_EQ(pictureOf(page, 351), c.picture);
        const Shot shot = shoot(page);
        // The threshold lines: down (or up) from the anchor part of the way to
        // the display's top, across to its middle; probed on the way across.
        for (auto [anchor, display, num, den] : {std::tuple{c.upperAnchor, 285, 3, 4}, std::tuple{c.upperAnchor + 1, 286, 5, 6}}) {
            const RECT a = itemRect(page, anchor), d = itemRect(page, display);
            const int y = a.top + (d.top - a.top) * num / den, middle = d.left + (d.right - d.left) / 2;
            EXPECT_EQ(shot.at((a.left + middle) / 2, y), kGreen) << anchor;
        }
        const LinePoints p = leaderPoints(page, 399, 275);
        EXPECT_EQ(shot.at(p.across.x, p.across.y), kGreen);
    }
}

TEST_F(TypePagesTest, TheTimeoutPageGivesUpItsFirstReadAfterItsBoundAndShowsNoPicture)
{
    instrument();
    set("trigMgr_uiMainType", ENUM_TRIGtimeout);
    // The list's parameter cannot be read: every call naming it fails.
    fake().setAbsent("trigMgr_timeoutPolarity");
    // The clock runs a thousand times fast while the page waits.
    std::atomic<bool> done{false};
    std::thread clock([&done] {
        DWORD offset = 0;
        while (!done) {
            offset += 200;
            win32::setTickCountOffset(offset);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    const auto start = std::chrono::steady_clock::now();
    {
        Bench b;
        done = true;
        clock.join();
        const auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_LT(waited, std::chrono::seconds(20)) << "bounded by the page's clock, not by real time";
        HWND page = b.right();
        ASSERT_NE(page, nullptr);
        ASSERT_NE(::GetDlgItem(page, 350), nullptr);
        EXPECT_EQ(pictureOf(page, 350), 0);
        EXPECT_GE(fake().count("GetISDBParamValue"), 1u);
    }
    win32::setTickCountOffset(0);
}

TEST_F(TypePagesTest, TheRuntPageRelabelsItsLogicChannelsBySource)
{
    instrument();
    set("trigMgr_uiMainType", ENUM_TRIGrunt);
    Bench b;
    HWND page = b.right();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(::GetDlgItem(page, 346), nullptr);
    // Positive and occurs: picture 290, no Width, no logic widgets.
    EXPECT_EQ(pictureOf(page, 346), 290);
    for (int id : {288, 456, 457, 451, 442, 452, 310}) EXPECT_FALSE(shown(page, id)) << id;
    // The logic qualifier's parameters are none of the instrument's: unbound, disabled.
    for (int id : {451, 442, 452, 310}) {
        EXPECT_EQ(text(page, id, "SetParamID"), "") << id;
        EXPECT_FALSE(enabled(page, id)) << id;
    }
    EXPECT_EQ(label(page, 456), "Ch3");
    EXPECT_EQ(label(page, 457), "Ch4");

    struct Case {
        long source;
        std::string first, second;
        long element;  // the first logic element
    };
    const Case cases[] = {
        {ENUM_WFMch3, "Ch1", "Ch2", 0},
        {ENUM_WFMlinear, "Ch1", "Ch2", 0},  // no channel: nothing changes
        {ENUM_WFMch2, "Ch3", "Ch4", 2},
        {ENUM_WFMch4, "Ch1", "Ch2", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        changeElsewhere("trigMgr_mainPulseSource", c.source);
        EXPECT_EQ(label(page, 456), c.first);
        EXPECT_EQ(label(page, 457), c.second);
        EXPECT_EQ(number(page, 452, "SetParamIndex"), c.element);
        EXPECT_EQ(number(page, 452, "SetBuddyParamIndex"), c.element + 1);
        EXPECT_EQ(number(page, 310, "SetParamIndex"), c.element + 1);
        EXPECT_EQ(number(page, 310, "SetBuddyParamIndex"), c.element);
        EXPECT_EQ(number(page, 451, "SetParamIndex"), c.element);
        EXPECT_EQ(number(page, 442, "SetParamIndex"), c.element + 1);
    }
    // Wider than: the Width display shows; negative polarity picks its picture.
    changeElsewhere("trigMgr_runtWhen", ENUM_TRIGruntWiderThan);
    EXPECT_TRUE(shown(page, 288));
    EXPECT_EQ(pictureOf(page, 346), 289);
    const Shot shot = shoot(page);
    const RECT a = itemRect(page, 400), w = itemRect(page, 288);
    EXPECT_EQ(shot.at(a.left, a.top + (w.top - a.top) / 4), kGreen) << "the Width line in the highlight colour";
    changeElsewhere("trigMgr_runtPolarity", ENUM_TRIGslopeNegative);
    EXPECT_EQ(pictureOf(page, 346), 292);
    changeElsewhere("trigMgr_runtWhen", ENUM_TRIGruntOccurs);
    EXPECT_FALSE(shown(page, 288));
    EXPECT_EQ(pictureOf(page, 346), 291);
}

TEST_F(TypePagesTest, TheWindowPageOpensFromValueZeroWithItsPictureAndItsUndefinedWidgetsDisabled)
{
    instrument();
    Bench b;
    b.host.events.clear();
    changeElsewhere("trigMgr_uiMainType", 0);
    HWND page = b.right();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(::GetDlgItem(page, 448), nullptr);
    EXPECT_EQ(b.panel.helpId(), 0);
    EXPECT_EQ(pictureOf(page, 448), 326);
    // The old page's release and the window page's own.
    EXPECT_EQ(count(b.host.events, "UnassignMPK 0"), 2u);
    for (int id : {310, 311, 437, 438, 439, 440, 308, 309, 312}) {
        EXPECT_EQ(text(page, id, "SetParamID"), "") << id;
        EXPECT_FALSE(enabled(page, id)) << id;
    }
    EXPECT_EQ(text(page, 321, "SetParamID"), "trigMgr_mainPulseSource");
    EXPECT_TRUE(enabled(page, 321));
    // The source still relabels the (unbound) logic channels, inputs first.
    changeElsewhere("trigMgr_mainPulseSource", ENUM_WFMch4);
    EXPECT_EQ(label(page, 456), "Ch1");
    EXPECT_EQ(number(page, 440, "SetParamIndex"), 1);
    EXPECT_EQ(number(page, 309, "SetParamIndex"), 1);
    // Its own Close button closes the window.
    b.host.events.clear();
    ::SendMessageA(::GetDlgItem(page, 441), WM_KEYDOWN, VK_RETURN, 0);
    pumpMessages();
    EXPECT_EQ(b.host.events, std::vector<std::string>{"CloseControl"});
}

TEST_F(TypePagesTest, ThePatternTimeDisplayFollowsThePatternPositionAndReleasesOnlyItsOwnKnob)
{
    instrument();
    set("trigMgr_patternWhen", ENUM_TRIGlessThan);
    set("trigMgr_uiMainType", ENUM_TRIGpattern);
    Bench b;
    HWND page = b.right();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(::GetDlgItem(page, 289), nullptr);
    EXPECT_TRUE(shown(page, 289));
    EXPECT_EQ(text(page, 289, "SetParamID"), "trigMgr_patternLessLimit");
    // Four channels: all shown.
    for (int id : {307, 308, 311, 312}) EXPECT_TRUE(shown(page, id)) << id;

    changeElsewhere("trigMgr_patternWhen", ENUM_TRIGmoreThan);
    EXPECT_TRUE(shown(page, 289));
    EXPECT_EQ(text(page, 289, "SetParamID"), "trigMgr_patternMoreLimit");
    EXPECT_EQ(upperKnob().setId, PARAM_trigMgr_patternMoreLimit) << "put on its knob";

    // Position 0 with the knob on the limit: hidden, the upper knob released.
    b.host.events.clear();
    changeElsewhere("trigMgr_patternWhen", ENUM_TRIGtrue);
    EXPECT_FALSE(shown(page, 289));
    EXPECT_EQ(count(b.host.events, "UnassignMPK 1"), 1u);
    // With the knob on something else nothing is released.
    fake().setKnob(1, PARAM_trigMgr_UImainTriggerLevel, -1, PARAM_trigMgr_UImainTriggerLevel, -1);
    changeElsewhere("trigMgr_patternWhen", ENUM_TRIGlessThan);
    b.host.events.clear();
    fake().setKnob(1, PARAM_trigMgr_UImainTriggerLevel, -1, PARAM_trigMgr_UImainTriggerLevel, -1);
    changeElsewhere("trigMgr_patternWhen", ENUM_TRIGfalse);
    EXPECT_FALSE(shown(page, 289));
    EXPECT_EQ(count(b.host.events, "UnassignMPK 1"), 0u);
}

TEST_F(TypePagesTest, TheVideoPageFollowsItsDropDownsTexts)
{
    instrument();
    set("trigMgr_uiMainType", ENUM_TRIGvideoType);
    set("trigMgr_videoHoldoff", ENUM_TRIGvideoHoldoffField);
    Bench b;
    HWND page = b.right();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(::GetDlgItem(page, 447), nullptr);
    EXPECT_EQ(text(page, 322, "StringValue"), "525i/NTSC");
    // On a field: Field No shows, Line No not, picture 321.
    EXPECT_EQ(text(page, 325, "StringValue"), "Field");
    EXPECT_TRUE(shown(page, 457));
    EXPECT_FALSE(shown(page, 308));
    EXPECT_EQ(pictureOf(page, 447), 321);
    // A broadcast format by fields: the holdoff in fields.
    EXPECT_EQ(text(page, 309, "SetParamID"), "trigMgr_UIvideoHoldoffFields");
    for (int id : {428, 429, 450, 326}) EXPECT_TRUE(shown(page, id)) << id;
    for (int id : {323, 324}) EXPECT_FALSE(shown(page, id)) << id;

    // Custom: scan type and rate, no autoset, no holdoff choice, the holdoff by
    // time though the drop-down still says "By Fields".
    changeElsewhere("trigMgr_videoFormat", ENUM_TRIGvideoFormatCustom);
    EXPECT_EQ(text(page, 322, "StringValue"), "Custom");
    for (int id : {323, 324}) EXPECT_TRUE(shown(page, id)) << id;
    for (int id : {428, 429, 450, 326}) EXPECT_FALSE(shown(page, id)) << id;
    EXPECT_EQ(text(page, 326, "StringValue"), "By Fields");
    EXPECT_EQ(text(page, 309, "SetParamID"), "trigMgr_holdoffRequestedTime");
    changeElsewhere("trigMgr_videoHoldoff", ENUM_TRIGvideoHoldoffTime);
    changeElsewhere("trigMgr_videoHoldoff", ENUM_TRIGvideoHoldoffField);
    EXPECT_EQ(text(page, 309, "SetParamID"), "trigMgr_holdoffRequestedTime");

    // NTSC on a numbered line: the NTSC line shown, the common line written.
    changeElsewhere("trigMgr_videoFormat", ENUM_TRIGvideoFormatNTSC);
    changeElsewhere("trigMgr_videoTriggerOn", ENUM_TRIGvideoOnLine);
    EXPECT_EQ(text(page, 325, "StringValue"), "Line #");
    EXPECT_TRUE(shown(page, 308));
    EXPECT_FALSE(shown(page, 457));
    EXPECT_EQ(pictureOf(page, 447), 323);
    EXPECT_EQ(text(page, 308, "GetParamID"), "trigMgr_triggerVidNTSCOnLine");
    EXPECT_EQ(text(page, 308, "SetParamID"), "trigMgr_UItriggerVideoOnLine");
    EXPECT_EQ(text(page, 309, "GetBuddyParamID"), "trigMgr_triggerVidNTSCOnLine");
    EXPECT_EQ(number(page, 308, "AssignMPKOnly"), -1) << "true";
    // Another format clears the shown parameter.
    changeElsewhere("trigMgr_videoFormat", ENUM_TRIGvideoFormatPAL);
    EXPECT_EQ(text(page, 308, "GetParamID"), "");
    EXPECT_EQ(number(page, 308, "AssignMPKOnly"), 0);
    // All lines: neither number shows.
    changeElsewhere("trigMgr_videoTriggerOn", ENUM_TRIGvideoOnLineAll);
    EXPECT_FALSE(shown(page, 308));
    EXPECT_FALSE(shown(page, 457));
    EXPECT_EQ(pictureOf(page, 447), 323);
    // Its own Close button closes the window.
    b.host.events.clear();
    ::SendMessageA(::GetDlgItem(page, 433), WM_KEYDOWN, VK_RETURN, 0);
    pumpMessages();
    EXPECT_EQ(b.host.events, std::vector<std::string>{"CloseControl"});
}

namespace {

// The instrument's dictionary as its definition file spells it: parameter
// names and enumerator values.
struct Dictionary {
    std::set<std::string> params;
    std::set<long> enums;
};
Dictionary readDictionary()
{
    Dictionary d;
    std::ifstream in(MVL_DBDEF);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind, name, id;
        words >> kind >> name >> id;
        if (kind == "param") d.params.insert(name);
        if (kind == "enum") d.enums.insert(std::stol(id, nullptr, 16));
    }
    return d;
}

}  // namespace

TEST_F(TypePagesTest, NoPageBindsAParameterOrWritesAnEnumeratorTheInstrumentLacks)
{
    const Dictionary dict = readDictionary();
    ASSERT_GT(dict.params.size(), 1000u);
    ASSERT_TRUE(dict.params.count("trigMgr_uiMainType"));
    instrument();
    Bench b;
    // Every bound name of the type page and every page it installs; the
    // enumerators the select buttons write.
    const long types[] = {ENUM_TRIGedge,      ENUM_TRIGglitch, ENUM_TRIGwidth,    ENUM_TRIGrunt,
                          ENUM_TRIGtimeout,   ENUM_TRIGtransition, ENUM_TRIGsetupHold, ENUM_TRIGpattern,
                          ENUM_TRIGstate,     ENUM_TRIGcomm,   ENUM_TRIGserial,   ENUM_TRIGvideoType, 0};
    std::vector<std::string> unbound;
    size_t names = 0;
    auto check = [&](HWND page, const std::string& where) {
        for (HWND c = ::GetWindow(page, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
            const int id = ::GetDlgCtrlID(c);
            if (!win32::activex::siteOfItem(page, static_cast<UINT>(id))) continue;
            for (const char* member : {"SetParamID", "GetParamID", "SetBuddyParamID", "GetBuddyParamID"}) {
                const std::string name = text(page, id, member);
                if (name.empty() || name == "(null)") continue;
                ++names;
                EXPECT_TRUE(dict.params.count(name)) << where << " " << id << " " << member << " " << name;
            }
            if (hasMember(page, id, "SetParamID") && text(page, id, "SetParamID").empty() && !::IsWindowEnabled(c))
                unbound.push_back(where + " " + std::to_string(id));
            if (hasMember(page, id, "EnumToggleValue") && !text(page, id, "SetParamID").empty()) {
                const long value = number(page, id, "EnumToggleValue");
                EXPECT_TRUE(dict.enums.count(value)) << where << " " << id << " writes 0x" << std::hex << value;
            }
        }
    };
    check(b.type(), "type");
    for (long t : types) {
        changeElsewhere("trigMgr_uiMainType", t);
        HWND page = b.right();
        ASSERT_NE(page, nullptr) << t;
        check(page, std::to_string(t));
    }
    EXPECT_GT(names, 100u);
    // The only unbound widgets: the small series' Comm button, the runt
    // page's logic qualifier and the window page's own parameters.
    const std::string runt = std::to_string(ENUM_TRIGrunt);
    const std::vector<std::string> expected = {"type 320", runt + " 451", runt + " 442", runt + " 452", runt + " 310",
                                               "0 310", "0 311", "0 437", "0 438", "0 439", "0 440", "0 308", "0 309",
                                               "0 312"};
    EXPECT_EQ(std::set<std::string>(unbound.begin(), unbound.end()), std::set<std::string>(expected.begin(), expected.end()));
}
