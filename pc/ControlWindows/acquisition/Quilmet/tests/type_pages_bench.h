// The trigger window on the panel bench for the per-type pages' tests: an
// instrument on the edge type with the pages' enumerations offered, the pages
// and their items as a user sees them, and the bench open on "A Event".
#pragma once

#include "widget_environment.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gdi/surface.h"
#include "kernel/module.h"
#include "kernel/time.h"
#include "ostrivel.h"
#include "panel_bench.h"
#include "ui_style.h"
#include "user/paint.h"
#include "controls/controls.h"

namespace {

const RECT kStrip{0, 0, 640, 241};
const char* const kProgId = "QUILMET.TriggerCntrl";
constexpr COLORREF kGreen = RGB(85, 255, 24);

// The table is one instance shared by the whole test program, so values and offers left by one
// test stay until instrument() resets them.
inline fakeisdb::Table& fake() { return fakeisdb::Table::instance(); }

// The order of the values is the order of the positions in the list. Each gets an empty text, and
// index -1 stands for a parameter used without an index.
inline void offer(const char* name, std::initializer_list<long> values, long index = -1)
{
    std::vector<fakeisdb::Offered> v;
    for (long e : values) v.push_back({e, "", true});
    fake().setOffered(name, index, v);
}
// Stores the value without notifying, so it suits the setup before a Bench opens. For a window
// already open use changeElsewhere().
inline void set(const char* name, long value) { fake().setLong(name, -1, value); }

// An instrument on the edge type with the per-type pages' enumerations offered.
inline void instrument(const char* model = "Bvq5105")
{
    // The reset comes first because it would wipe what follows. A test overrides these defaults
    // with set() after this call and before it builds its Bench.
    fake().reset();
    fake().setText("hwAccount_Scope_config", -1, model);
    offer("trigMgr_uiMainType", {ENUM_TRIGedge, ENUM_TRIGsetupHold, ENUM_TRIGpattern, ENUM_TRIGstate, ENUM_TRIGglitch,
                                 ENUM_TRIGrunt, ENUM_TRIGwidth, ENUM_TRIGtimeout, ENUM_TRIGtransition,
                                 ENUM_TRIGvideoType});
    set("trigMgr_uiMainType", ENUM_TRIGedge);
    offer("trigMgr_UIBTrigger", {ENUM_TRIGaOnly});
    set("trigMgr_UIBTrigger", ENUM_TRIGaOnly);
    offer("tposMgr_mainDelayMode", {ENUM_OFF, ENUM_ON});
    set("tposMgr_mainDelayMode", ENUM_OFF);
    offer("trigMgr_mainSlope", {ENUM_TRIGslopePositive, ENUM_TRIGslopeNegative});
    set("trigMgr_mainSlope", ENUM_TRIGslopePositive);
    // The last source is no channel: the runt test switches to it to see that the logic labels
    // stay as they were.
    offer("trigMgr_mainPulseSource", {ENUM_WFMch1, ENUM_WFMch2, ENUM_WFMch3, ENUM_WFMch4, ENUM_WFMlinear});
    set("trigMgr_mainPulseSource", ENUM_WFMch1);
    for (const char* p : {"trigMgr_glitchPolarity", "trigMgr_widthPolarity", "trigMgr_runtPolarity",
                          "trigMgr_transitionPolarity"}) {
        offer(p, {ENUM_TRIGslopePositive, ENUM_TRIGslopeNegative, ENUM_TRIGeither});
        set(p, ENUM_TRIGslopePositive);
    }
    offer("trigMgr_glitchFilter", {ENUM_TRIGglitchAccept, ENUM_TRIGglitchReject});
    set("trigMgr_glitchFilter", ENUM_TRIGglitchAccept);
    offer("trigMgr_widthWhen", {ENUM_TRIGwhenInside, ENUM_TRIGwhenOutside});
    set("trigMgr_widthWhen", ENUM_TRIGwhenInside);
    offer("trigMgr_timeoutPolarity", {ENUM_TRIGstaysHigh, ENUM_TRIGstaysLow, ENUM_TRIGeither});
    set("trigMgr_timeoutPolarity", ENUM_TRIGstaysHigh);
    offer("trigMgr_runtWhen", {ENUM_TRIGruntOccurs, ENUM_TRIGruntWiderThan});
    set("trigMgr_runtWhen", ENUM_TRIGruntOccurs);
    offer("trigMgr_transitionWhen", {ENUM_TRIGgreaterThan, ENUM_TRIGlessThan});
    set("trigMgr_transitionWhen", ENUM_TRIGgreaterThan);
    offer("trigMgr_setHoldClockEdge", {ENUM_TRIGslopeNegative, ENUM_TRIGslopePositive});
    set("trigMgr_setHoldClockEdge", ENUM_TRIGslopePositive);
    // As the instrument offers them: the two timed ones at positions 1 and 2.
    offer("trigMgr_patternWhen", {ENUM_TRIGtrue, ENUM_TRIGlessThan, ENUM_TRIGmoreThan, ENUM_TRIGfalse});
    set("trigMgr_patternWhen", ENUM_TRIGtrue);
    offer("trigMgr_videoFormat", {ENUM_TRIGvideoFormatNTSC, ENUM_TRIGvideoFormatPAL, ENUM_TRIGvideoFormatCustom});
    set("trigMgr_videoFormat", ENUM_TRIGvideoFormatNTSC);
    offer("trigMgr_videoTriggerOn", {ENUM_TRIGvideoOnField, ENUM_TRIGvideoOnLine, ENUM_TRIGvideoOnLineAll});
    set("trigMgr_videoTriggerOn", ENUM_TRIGvideoOnField);
    offer("trigMgr_videoHoldoff", {ENUM_TRIGvideoHoldoffTime, ENUM_TRIGvideoHoldoffField});
    set("trigMgr_videoHoldoff", ENUM_TRIGvideoHoldoffTime);
}

// The pages are child dialogs of the frame dialog; the type page is the one
// with the Setup/Hold button.
constexpr int kTypeMark = 318;
// Looks only at direct children of the frame and returns the first that holds the item. Item
// numbers repeat between pages (457 is on both the runt and the video page), so a number may need
// a second one, "without", to rule a page out; 0 rules out nothing.
inline HWND pageWith(BenchPanel& p, int id, int without = 0)
{
    for (HWND c = ::GetWindow(p.dialog(), GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
        if (::GetDlgItem(c, id) && (!without || !::GetDlgItem(c, without))) return c;
    return nullptr;
}
inline HWND typePage(BenchPanel& p) { return pageWith(p, kTypeMark); }
// The right-hand page: the frame's child page that is not the type page.
inline HWND rightPage(BenchPanel& p)
{
    for (HWND c = ::GetWindow(p.dialog(), GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        char cls[32] = "";
        ::GetClassNameA(c, cls, sizeof cls);
        // "#32770" is the window class of dialogs. The class test is needed because any other
        // child of the frame would lack the type mark as well.
        if (std::string(cls) == "#32770" && !::GetDlgItem(c, kTypeMark)) return c;
    }
    return nullptr;
}

inline bool hasMember(HWND page, int id, const char* name)
{
    COleControlSite* s = win32::activex::siteOfItem(page, static_cast<UINT>(id));
    return s && s->GetDispID(name) != DISPID_UNKNOWN;
}
// Gives "" for a missing control or member as well as for an empty property; hasMember() tells
// these apart.
inline std::string text(HWND page, int id, const char* name)
{
    COleControlSite* s = win32::activex::siteOfItem(page, static_cast<UINT>(id));
    CString v;
    if (s && s->GetDispID(name) != DISPID_UNKNOWN) s->GetProperty(s->GetDispID(name), VT_BSTR, &v);
    return v.GetString();
}
inline long number(HWND page, int id, const char* name)
{
    COleControlSite* s = win32::activex::siteOfItem(page, static_cast<UINT>(id));
    // The value stays -99 when the control or member is missing, so a wrong item number can't pass
    // for 0 or for -1, which is how a true boolean reads.
    LONG v = -99;
    if (s && s->GetDispID(name) != DISPID_UNKNOWN) s->GetProperty(s->GetDispID(name), VT_I4, &v);
    return v;
}
// IsWindowVisible also needs every parent to be visible, so items of a hidden page count as not
// shown.
inline bool shown(HWND page, int id) { return ::IsWindowVisible(::GetDlgItem(page, id)) != FALSE; }
inline bool enabled(HWND page, int id) { return ::IsWindowEnabled(::GetDlgItem(page, id)) != FALSE; }
inline std::string label(HWND page, int id)
{
    char t[64] = "";
    ::GetDlgItemTextA(page, id, t, sizeof t);
    return t;
}

inline void press(HWND page, int id)
{
    ::SendMessageA(::GetDlgItem(page, id), WM_KEYDOWN, VK_SPACE, 0);
    pumpMessages();
}
// The value is stored before the notification, since a page may read it back as soon as it is
// told. Pumping then lets the page react before the caller checks it.
inline void changeElsewhere(const char* name, long value, long index = -1)
{
    fake().setLong(name, index, value);
    fake().notify(name, index);
    pumpMessages();
}

// A bitmap's pixels, top row first.
inline std::vector<std::uint32_t> bits(HBITMAP b)
{
    BITMAP bm{};
    if (!b || !::GetObjectA(b, sizeof bm, &bm)) return {};
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = bm.bmWidth;
    // A negative height asks for the rows from the top down; a positive one would give the bottom
    // row first.
    bi.bmiHeader.biHeight = -bm.bmHeight;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    // At 32 bits a pixel the rows need no padding, so width times height elements hold the whole
    // picture.
    std::vector<std::uint32_t> v(static_cast<size_t>(bm.bmWidth) * static_cast<size_t>(bm.bmHeight));
    HDC dc = ::GetDC(nullptr);
    ::GetDIBits(dc, b, 0, static_cast<UINT>(bm.bmHeight), v.data(), &bi, DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, dc);
    return v;
}

// The resource number of the picture a static shows (its pixels against each
// picture of the module), 0 for none, -1 for one of no number.
const int kPictures[] = {272, 273, 274, 275, 276, 277, 279, 280, 281, 282, 295, 297, 298, 289, 290, 291,
                         292, 293, 294, 332, 333, 302, 303, 304, 305, 306, 307, 326, 313, 314, 321, 323};
// A static gives only a bitmap handle, not the resource it came from, so the pixels decide. A
// picture absent from kPictures yields -1 even if the module has it.
inline int pictureOf(HWND page, int id)
{
    HBITMAP shownBitmap = reinterpret_cast<HBITMAP>(::SendMessageA(::GetDlgItem(page, id), STM_GETIMAGE, IMAGE_BITMAP, 0));
    if (!shownBitmap) return 0;
    const auto pixels = bits(shownBitmap);
    HMODULE module = ::GetModuleHandleA("Quilmet.dll");
    for (int n : kPictures) {
        HBITMAP b = ::LoadBitmapA(module, MAKEINTRESOURCEA(n));
        const bool same = b && bits(b) == pixels;
        // Freed on every pass, match or not. The static's own bitmap is left alone because the
        // static still shows it.
        if (b) ::DeleteObject(b);
        if (same) return n;
    }
    return -1;
}

inline RECT itemRect(HWND page, int id)
{
    RECT r{};
    ::GetWindowRect(::GetDlgItem(page, id), &r);
    POINT tl{r.left, r.top}, br{r.right, r.bottom};
    ::ScreenToClient(page, &tl);
    ::ScreenToClient(page, &br);
    return {tl.x, tl.y, br.x, br.y};
}

// The page as it is on screen.
struct Shot {
    std::shared_ptr<win32::gdi::Surface> s;
    COLORREF at(int x, int y) const
    {
        // The surface keeps red in the high byte, a COLORREF in the low one: pixel 0x0055FF18
        // becomes RGB(85, 255, 24), which is kGreen. x and y are not range-checked.
        const std::uint32_t p = s->row(y)[x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
};
// Repaints the page with its children first, so the shot holds the current state. It does not
// follow later changes; take a new one after each.
inline Shot shoot(HWND page)
{
    ::RedrawWindow(page, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    pumpMessages();
    return {win32::captureWindow(page)};
}

// Points of a standard leader line from the anchor to the display, outside
// the picture: on its vertical part and on its last, horizontal part.
struct LinePoints {
    POINT vertical, across;
};
// The line turns halfway between the two left edges and enters the display at 65 % of its height,
// cut to a whole pixel. With the anchor at (100, 40) and a display at left 200, top 100, bottom
// 124, m is 150 and t is 100 + 15 = 115, giving the points (150, 77) and (175, 115).
inline LinePoints leaderPoints(HWND page, int anchorId, int targetId)
{
    const RECT a = itemRect(page, anchorId), d = itemRect(page, targetId);
    const int m = a.left + (d.left - a.left) / 2;
    const int t = d.top + static_cast<int>(static_cast<float>(d.bottom - d.top) * 0.65f);
    return {{m, (a.top + t) / 2}, {(m + d.left) / 2, t}};
}
// The middle of a segment static's line.
inline POINT segmentPoint(HWND page, int id)
{
    const RECT r = itemRect(page, id);
    // Halving the size keeps the point inside even a line one pixel thick: top 50 and bottom 51
    // give 50.
    return {r.left + (r.right - r.left) / 2, r.top + (r.bottom - r.top) / 2};
}

inline size_t count(const std::vector<std::string>& events, const std::string& e)
{
    size_t n = 0;
    for (const auto& x : events) n += x == e;
    return n;
}

class TypePagesTest : public ::testing::Test {
protected:
    // Runs after the test's Bench is gone and handles messages still queued, so they don't reach
    // the next test.
    void TearDown() override { pumpMessages(); }
};

// The bench: the window open on "A Event".
struct Bench {
    // Declared before the panel, whose initializer uses it, and therefore also destroyed after it.
    BenchHost host;
    BenchPanel panel{kProgId, host, kStrip};
    Bench()
    {
        // A constructor can't use ASSERT_TRUE, which returns from the function, so a failure here
        // is recorded and the test runs on.
        EXPECT_TRUE(panel.created());
        panel.openAsHost();
        panel.putLong("PersistentLong1", 1);
        pumpMessages();
    }
    // The body runs before the members are destroyed, so the panel closes while its host still
    // exists.
    ~Bench() { panel.closeAsHost(); }
    HWND type() { return typePage(panel); }
    // Looked up anew on each call, because a change of type replaces the page and a handle kept
    // from before is then stale.
    HWND right() { return rightPage(panel); }
};


}  // namespace
