// The knob readout hosted in this process on the fake instrument server: the
// direction table and the steps, assigning the knobs, the fine setting, the
// texts a notification brings, refused focus, committing typed text, the key
// pad, loading with the link coming up, and the pixels of the layout.
#include "widget_environment.h"

#include <chrono>
#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "client_dictionary.h"
#include "controls/controls.h"
#include "controls/dialog.h"
#include "entry_points.h"
#include "kernel/module.h"
#include "ostrivel.h"
#include "outside/core.h"
#include "param_base.h"
#include "png_file.h"
#include "ui_style.h"

namespace {

// Googletest owns an environment once it has been handed to AddGlobalTestEnvironment and deletes
// it itself, so nothing here may delete it. The pointer is kept because the loading test asks it
// for a folder.
WidgetEnvironment* const environment = new WidgetEnvironment("trovisk");
// Exists for its side effect: the initializer runs during static initialization, so the
// environment is registered before the tests start.
[[maybe_unused]] auto* const registered = ::testing::AddGlobalTestEnvironment(environment);

const char* const kAddress = "gpibMgr_address";   // a scalar long, not in the direction table
const char* const kOffset = "signalPathMgr_offset";
const char* const kMode = "extAppMgr_MPKMode";

long idOf(const std::string& name) { return brv::clientDictionary().GetID(name); }
std::string hex(long v)
{
    // A 64-bit long needs at most "0x", 16 digits and the terminator, 19 characters. The result
    // has to match the way the server's journal spells an id, because the step tests compare whole
    // strings.
    char b[24];
    std::snprintf(b, sizeof b, "0x%lx", static_cast<unsigned long>(v));
    return b;
}
// A parameter of the dictionary of that type, scalar or not.
std::string paramOfType(long type, bool list, const std::string& besides = "")
{
    // The type sits in bits 2 to 6 of the id: type 24 is stored as 0x60, and (0x60 >> 2) & 0x1F
    // gives 24 again. The first match in table order is returned, so repeated calls with the same
    // arguments name the same parameter.
    for (const brv::ClientParamRow& r : brv::kClientParamTable)
        if (r.id > 0 && ((r.id >> 2) & 0x1F) == type && (r.elements > 0) == list && r.name != besides) return r.name;
    return "";
}
// The long label the library gives a parameter, read apart from the widget.
std::string longLabel(const std::string& name, long index)
{
    std::unique_ptr<CParamBase> p(CreateParam(name.c_str(), "", 3));
    if (!p) return "";
    // The label is copied into a std::string before Disconnect, so the result does not depend on
    // the parameter object afterwards.
    std::string s = static_cast<LPCSTR>(p->GetLongLabel(index));
    p->Disconnect();
    return s;
}
// Reads the value through the client library rather than the widget, so a test can compare the
// widget's text with the library's own formatting, whatever digits and units that yields.
std::string valueText(const std::string& name, long index)
{
    std::unique_ptr<CParamBase> p(CreateParam(name.c_str(), "", 3));
    if (!p) return "";
    CString t;
    p->GetValue(t, index, 25);
    p->Disconnect();
    return static_cast<LPCSTR>(t);
}

using Value = std::variant<const char*, long, bool>;

// Has the control paint itself into a private bitmap through IViewObject, so the pixels read do
// not depend on what covers the window on the screen. The object owns its device context and
// bitmap until it goes out of scope.
struct Picture {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    Picture(IDispatch* control, int w, int h)
    {
        HDC screen = GetDC(nullptr);
        dc = CreateCompatibleDC(screen);
        // Made compatible with the screen and not with dc: a new memory context holds a 1 by 1
        // monochrome bitmap, so a bitmap made from it would have no colours to test.
        bitmap = CreateCompatibleBitmap(screen, w, h);
        old = SelectObject(dc, bitmap);
        ReleaseDC(nullptr, screen);
        IViewObject* view = nullptr;
        EXPECT_EQ(control->QueryInterface(IID_IViewObject, reinterpret_cast<void**>(&view)), S_OK);
        RECT bounds{0, 0, w, h};
        if (view) {
            EXPECT_EQ(view->Draw(1, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr, nullptr, 0), S_OK);
            view->Release();
        }
    }
    ~Picture()
    {
        // The former bitmap goes back in first, because GDI does not delete a bitmap that is still
        // selected into a device context.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    COLORREF at(int x, int y) const { return GetPixel(dc, x, y); }
    // The rows inside r that hold a pixel of that colour.
    std::vector<int> rows(const CRect& r, COLORREF c) const
    {
        std::vector<int> out;
        // Rows come out in ascending order and once each, since the scan leaves a row at its first
        // hit. The layout test relies on this when it takes front() and back() as the top and
        // bottom of the ink. The right and bottom edges of r are excluded.
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (at(x, y) == c) {
                    out.push_back(y);
                    break;
                }
        return out;
    }
};

class TroviskTest : public ::testing::Test {
protected:
    static constexpr int kW = 240, kH = 160;

    void SetUp() override
    {
        // The server table is a singleton shared by the tests, so its contents and both knob
        // assignments are put back before a widget exists. Pumping afterwards handles the messages
        // this causes now, not in the middle of a test.
        fake.reset();
        SetMPKTop(0, -1, 0, -1, "");
        SetMPKBottom(0, -1, 0, -1, "");
        pumpMessages();
        win32::activex::setAmbientUserMode(TRUE);
    }
    void TearDown() override { destroy(); }

    void destroy()
    {
        // The window goes before the CWnd that wraps it, and the pump then drains what is still
        // queued. With no widget this does nothing but pump, so create() and TearDown can both
        // call it freely.
        if (widget && widget->m_hWnd) widget->DestroyWindow();
        widget.reset();
        pumpMessages();
    }
    void create(short knob = 1)
    {
        destroy();
        widget = std::make_unique<CWnd>();
        ASSERT_TRUE(widget->CreateControl("TROVISK.TroviskCtrl.1", "knob", WS_CHILD | WS_VISIBLE,
                                         CRect(10, 10, 10 + kW, 10 + kH), &host, 60));
        // Knob 1 is not set explicitly, so the tests that use it also rely on it being the
        // control's default.
        if (knob != 1) put("MPKParam", static_cast<long>(knob));
        pumpMessages();
    }
    COleControlSite* site() { return widget->m_pCtrlSite; }
    HWND ctrl() { return widget->m_hWnd; }
    HWND edit() { return GetDlgItem(ctrl(), 101); }

    HRESULT invokeId(DISPID id, WORD flags, std::vector<VARIANT> args, VARIANT* result, EXCEPINFO* info = nullptr)
    {
        // arguments go in reverse order
        std::vector<VARIANT> reversed(args.rbegin(), args.rend());
        // A property put must pass its new value as an argument named DISPID_PROPERTYPUT; method
        // calls and property reads here have no named arguments.
        DISPID named = DISPID_PROPERTYPUT;
        const bool isPut = flags == DISPATCH_PROPERTYPUT;
        DISPPARAMS dp{reversed.empty() ? nullptr : reversed.data(), isPut ? &named : nullptr,
                      static_cast<UINT>(reversed.size()), isPut ? 1u : 0u};
        EXCEPINFO local{};
        HRESULT hr = site()->m_pDispatch->Invoke(id, IID_NULL, 0, flags, &dp, result, info ? info : &local, nullptr);
        // Without an info argument the error strings are freed here. A caller that passes one
        // takes over the three strings and must free them itself.
        if (!info) {
            SysFreeString(local.bstrDescription);
            SysFreeString(local.bstrSource);
            SysFreeString(local.bstrHelpFile);
        }
        // Takes ownership of the arguments: the strings made by arg() are released here, after the
        // call. The reversed vector holds plain copies of the same VARIANTs, so it must not be
        // cleared as well.
        for (VARIANT& v : args) VariantClear(&v);
        return hr;
    }
    DISPID idOfMember(const char* name) { return site()->GetDispID(name); }
    // Wraps a value for Invoke. A string is allocated as a BSTR, which invokeId frees, so the
    // result should be handed to it and used once.
    static VARIANT arg(const Value& value)
    {
        VARIANT v;
        VariantInit(&v);
        if (auto* s = std::get_if<const char*>(&value)) {
            v.vt = VT_BSTR;
            v.bstrVal = win32::bstrFromAnsi(*s);
        } else if (auto* b = std::get_if<bool>(&value)) {
            v.vt = VT_BOOL;
            v.boolVal = *b ? VARIANT_TRUE : VARIANT_FALSE;
        } else {
            v.vt = VT_I4;
            v.lVal = static_cast<LONG>(std::get<long>(value));
        }
        return v;
    }
    static VARIANT real(double d)
    {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_R8;
        v.dblVal = d;
        return v;
    }
    void put(const char* name, const Value& value)
    {
        EXPECT_EQ(invokeId(idOfMember(name), DISPATCH_PROPERTYPUT, {arg(value)}, nullptr), S_OK) << name;
    }
    std::string text(const char* name)
    {
        VARIANT r;
        VariantInit(&r);
        EXPECT_EQ(invokeId(idOfMember(name), DISPATCH_PROPERTYGET, {}, &r), S_OK) << name;
        VARIANT t;
        VariantInit(&t);
        std::string s;
        // Converting to text lets one helper read strings and numbers alike: a long of -2 comes
        // back as "-2". If the conversion fails the result is empty.
        if (SUCCEEDED(VariantChangeType(&t, &r, 0, VT_BSTR))) s = win32::ansiFromBstr(t.bstrVal);
        VariantClear(&t);
        VariantClear(&r);
        return s;
    }
    void call(const char* method, std::vector<VARIANT> args = {})
    {
        EXPECT_EQ(invokeId(idOfMember(method), DISPATCH_METHOD, std::move(args), nullptr), S_OK) << method;
    }
    // The main program's calls, by their numbers.
    void setMPK(long id, long index)
    {
        EXPECT_EQ(invokeId(10, DISPATCH_METHOD, {arg(id), arg(index)}, nullptr), S_OK);
        // The pump lets the widget handle the notification of the new assignment, so the caller
        // can check its texts or step it straight away.
        pumpMessages();
    }
    void setMPKEx(const std::string& set, long setIndex, const std::string& get, long getIndex)
    {
        EXPECT_EQ(invokeId(17, DISPATCH_METHOD, {arg(set.c_str()), arg(setIndex), arg(get.c_str()), arg(getIndex)},
                           nullptr),
                  S_OK);
        pumpMessages();
    }
    void knobStep(DISPID id, double incr, long coarse)
    {
        EXPECT_EQ(invokeId(id, DISPATCH_METHOD, {real(incr), arg(coarse)}, nullptr), S_OK);
        pumpMessages();
    }

    std::string editText()
    {
        char b[1024] = {};
        GetWindowTextA(edit(), b, sizeof b);
        return b;
    }
    // The focus is given to the control and not to its edit box. Whether it goes on to the edit
    // box is the widget's decision, which is what focused() tests.
    void focus()
    {
        ::SetFocus(ctrl());
        pumpMessages();
    }
    void leave()
    {
        ::SetFocus(host.m_hWnd);
        pumpMessages();
    }
    void type(const std::string& s)
    {
        // Selecting the whole text first makes the typed characters replace the shown value and
        // not join it.
        SendMessageA(edit(), EM_SETSEL, 0, -1);
        for (char c : s) SendMessageA(edit(), WM_CHAR, static_cast<unsigned char>(c), 0);
    }
    // The messages are sent, not posted, so the widget's handling runs inside this call. When a
    // click opens a modal pad, click() returns after the pad has closed.
    void click()
    {
        SendMessageA(ctrl(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        SendMessageA(ctrl(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        pumpMessages();
    }
    void wheel(int delta, UINT keys = 0)
    {
        // The delta travels as a signed 16-bit number in the high word: -250 becomes 0xFF06, which
        // the receiver reads back as negative. The key flags go in the low word.
        SendMessageA(ctrl(), WM_MOUSEWHEEL, MAKEWPARAM(keys, static_cast<WORD>(static_cast<short>(delta))), 0);
        pumpMessages();
    }
    // The steps the server was asked for: "ID INDEX COUNT TYPE".
    std::vector<std::string> steps()
    {
        std::vector<std::string> out;
        for (const std::string& l : fake.journal())
            if (l.rfind("IncrementISDBParam ", 0) == 0) out.push_back(l.substr(19));
        return out;
    }
    size_t writes()
    {
        // Counts the writes of a value in its three forms. Steps are journalled under another name
        // and do not count, so a test can show that the knob moved a value without a write.
        return fake.count("SetISDBParamValue") + fake.count("SyncSetISDBParamValue") + fake.count("SetISDBParamString");
    }
    std::vector<std::string> pads()
    {
        std::vector<std::string> out;
        // The call name is accepted at the start of a line or after a space, so a longer name that
        // merely ends the same way does not match.
        for (const std::string& l : outside::recordedCalls())
            if (l.find(" ShowQuorrimel(") != std::string::npos || l.rfind("ShowQuorrimel(", 0) == 0) out.push_back(l);
        return out;
    }
    struct Knob {
        long setId = 0, setIndex = 0, getId = 0, getIndex = 0;
        // Compares all four numbers. A default Knob has indexes of 0, so a cleared assignment has
        // to be written out as {0, -1, 0, -1}.
        bool operator==(const Knob&) const = default;
    };
    Knob knob(int which)
    {
        Knob k;
        // Asks the library and not the widget, so the result shows what was really assigned. Knob
        // 1 is the top one; another number reads the bottom one.
        if (which == 1) GetMPKTop(k.setId, k.setIndex, k.getId, k.getIndex, "");
        else GetMPKBottom(k.setId, k.setIndex, k.getId, k.getIndex, "");
        return k;
    }
    bool focused() { return ::GetFocus() == edit(); }

    fakeisdb::Table& fake = fakeisdb::Table::instance();
    // Declared before widget, so that the parent object outlives the control placed in it.
    CWnd host;
    std::unique_ptr<CWnd> widget;

public:
    TroviskTest() { host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr); }
    ~TroviskTest() override { host.DestroyWindow(); }
};

DISPID constexpr kKnobIncrement = 18, kKnobDecrement = 19;

}  // namespace

// The offset is in the direction table, so incrementing it by 3 reaches the server as -3 and
// decrementing as 3. The address is not listed and keeps its sign. Fractions of a count are cut
// off: 2.7 is sent as 2. The mixed rows show that one listed id, on either side, is enough to turn
// the direction.
TEST_F(TroviskTest, KnobStepsTurnTheListedParametersTheOtherWay)
{
    const long offset = idOf(kOffset), address = idOf(kAddress);
    ASSERT_GT(offset, 0);
    struct Case {
        const char* what;
        std::string set, get;   // the assignment
        DISPID method;
        double incr;
        long coarse;
        std::string step;   // at the server: the set id, its index, the signed count, 1 coarse / 2 fine
    } cases[] = {
        {"offset, fine", kOffset, kOffset, kKnobIncrement, 3.0, 0, hex(offset) + " 1 -3 2"},
        {"offset, coarse down", kOffset, kOffset, kKnobDecrement, 2.0, 1, hex(offset) + " 1 2 1"},
        {"offset, fine down", kOffset, kOffset, kKnobDecrement, 3.0, 0, hex(offset) + " 1 3 2"},
        {"unlisted, coarse", kAddress, kAddress, kKnobIncrement, 2.0, 1, hex(address) + " -1 2 1"},
        {"unlisted, truncated", kAddress, kAddress, kKnobIncrement, 2.7, 1, hex(address) + " -1 2 1"},
        {"unlisted, down", kAddress, kAddress, kKnobDecrement, 2.7, 1, hex(address) + " -1 -2 1"},
        {"unlisted, fine", kAddress, kAddress, kKnobIncrement, 1.0, 0, hex(address) + " -1 1 2"},
        // the row matches the set id or the read-back id
        {"listed set id", kOffset, kAddress, kKnobIncrement, 2.0, 1, hex(offset) + " 1 -2 1"},
        {"listed read-back id", kAddress, kOffset, kKnobIncrement, 2.0, 1, hex(address) + " -1 -2 1"},
    };
    create();
    for (const Case& c : cases) {
        // The offset has elements and is addressed at index 1, while the address is a scalar and
        // takes -1. The same index must appear in the expected step.
        setMPKEx(c.set, c.set == kOffset ? 1 : -1, c.get, c.get == kOffset ? 1 : -1);
        // Cleared after the assignment, so the comparison below sees what the step alone asked
        // for.
        fake.clearJournal();
        knobStep(c.method, c.incr, c.coarse);
        EXPECT_EQ(steps(), std::vector<std::string>{c.step}) << c.what;
    }
    // A coarse step moves the assigned long by the count.
    fake.setLong(kAddress, -1, 5);
    setMPK(address, -1);
    knobStep(kKnobIncrement, 2.0, 1);
    EXPECT_EQ(fake.longValue(kAddress, -1), 7);
    knobStep(kKnobDecrement, 3.0, 1);
    EXPECT_EQ(fake.longValue(kAddress, -1), 4);

    // Inc and Dec: one step whatever the count; Increment and Decrement one each.
    fake.clearJournal();
    call("Inc", {arg(5L)});
    call("Dec", {arg(4L)});
    call("Increment");
    call("Decrement");
    EXPECT_EQ(steps(), (std::vector<std::string>{hex(address) + " -1 1 1", hex(address) + " -1 -1 1",
                                                  hex(address) + " -1 1 1", hex(address) + " -1 -1 1"}));
}

TEST_F(TroviskTest, SetMPKAssignsTheFollowedKnobAndZeroClearsIt)
{
    const long address = idOf(kAddress), real = idOf(paramOfType(24, false)), offset = idOf(kOffset);
    // The test assigns index 3, which exists only if the parameter has at least four elements.
    ASSERT_GE(brv::clientDictionary().GetIndexCount(offset), 4);
    for (short which : {1, 2}) {
        // Needed for the second round: the first one leaves the top knob on the offset, and the
        // check that the other knob is untouched expects it clear. The expression 3 - which turns
        // 1 into 2 and 2 into 1.
        SetMPKTop(0, -1, 0, -1, "");
        SetMPKBottom(0, -1, 0, -1, "");
        create(which);
        setMPK(offset, 3);
        EXPECT_EQ(knob(which), (Knob{offset, 3, offset, 3})) << which;
        EXPECT_EQ(knob(3 - which), (Knob{0, -1, 0, -1})) << "the other knob, " << which;
    }
    // The widget focused on its target, then cleared: unfocused, nothing to step.
    create(1);
    setMPK(address, -1);
    focus();
    ASSERT_TRUE(focused());
    setMPK(0, -1);
    EXPECT_EQ(knob(1), (Knob{0, -1, 0, -1}));
    {
        Picture p(site()->m_pDispatch, kW, kH);
        // The box begins 25 units down, scaled by screen height over 480, so three pixels further
        // is inside it: row 28 on a 480-line screen. The unfocused colour there shows that
        // clearing the assignment also gave up the focus.
        EXPECT_EQ(p.at(kW / 2, 25 * GetSystemMetrics(SM_CYSCREEN) / 480 + 3), GetCvxEditUnfocusColor());
    }
    fake.clearJournal();
    knobStep(kKnobIncrement, 1.0, 1);
    EXPECT_TRUE(steps().empty());

    // SetMPKEx: both names turned into ids; an empty or "(null)" name clears both.
    const std::string realName = paramOfType(24, false);
    setMPKEx(kAddress, -1, realName, -1);
    EXPECT_EQ(knob(1), (Knob{address, -1, real, -1}));
    for (const char* none : {"", "(null)"}) {
        // Assigned afresh before each clearing call, so the zeros must come from that call. Both
        // ids drop to 0 even if one name was good, while the two indexes are stored as passed.
        setMPKEx(kAddress, -1, realName, -1);
        setMPKEx(kAddress, 2, none, 4);
        EXPECT_EQ(knob(1), (Knob{0, 2, 0, 4})) << "read-back \"" << none << "\"";
        setMPKEx(kAddress, -1, realName, -1);
        setMPKEx(none, 2, realName, 4);
        EXPECT_EQ(knob(1), (Knob{0, 2, 0, 4})) << "set \"" << none << "\"";
    }
}

TEST_F(TroviskTest, TheFineSettingOfTheNamedKnobMakesWheelStepsFine)
{
    const long fine = ENUM_EXTAPPfine, coarse = ENUM_EXTAPPcoarse;
    fake.setLong(kMode, 0, fine);
    fake.setLong(kMode, 1, coarse);
    fake.setLong(kAddress, -1, 5);
    create();
    setMPK(idOf(kAddress), -1);
    focus();
    ASSERT_TRUE(focused());
    // Turns one wheel notch and returns the last field of the step, "1" for coarse or "2" for
    // fine. With no step or several it returns a text such as "<0 steps>", which fails the
    // comparison and shows the count.
    auto wheelType = [&](UINT keys = 0) {
        fake.clearJournal();
        wheel(120, keys);
        const auto s = steps();
        return s.size() == 1 ? s[0].substr(s[0].rfind(' ') + 1) : "<" + std::to_string(s.size()) + " steps>";
    };
    EXPECT_EQ(wheelType(), "1") << "no knob named";
    put("MPKString", "mpk1");
    EXPECT_EQ(wheelType(), "2") << "element 0 fine, any letter case";
    put("MPKString", "MPK2");
    EXPECT_EQ(wheelType(), "1") << "element 1 coarse";
    // MPK2's element is still coarse here, so the fine step comes from the held key alone.
    EXPECT_EQ(wheelType(MK_SHIFT), "2");
    EXPECT_EQ(wheelType(MK_CONTROL), "2");

    // The mode changes: its notification reads the flag again and leaves the texts.
    const std::string shown = text("ValueString");
    ASSERT_FALSE(shown.empty());
    // The value is changed to 9 but no notification is sent for it. A widget that read its value
    // again when the mode notification arrives would show 9, and the checks below expect the old
    // 5.
    fake.setLong(kAddress, -1, 9);
    fake.setLong(kMode, 1, fine);
    fake.notify(kMode, 1);
    pumpMessages();
    EXPECT_EQ(wheelType(), "2");
    EXPECT_EQ(text("ValueString"), shown);
    EXPECT_EQ(editText().substr(0, 1), "5");

    // Wheel counts: whole notches, down is a decrement.
    fake.clearJournal();
    put("MPKString", "MPK1");
    fake.setLong(kMode, 0, coarse);
    fake.notify(kMode, 0);
    pumpMessages();
    // Dividing by the 120 of one notch, -250 gives -2 and 60 gives none. One step with a count of
    // -2 is therefore expected, not two single steps.
    wheel(-250);
    wheel(60);
    EXPECT_EQ(steps(), std::vector<std::string>{hex(idOf(kAddress)) + " -1 -2 1"});
}

TEST_F(TroviskTest, AnAssignmentNotificationBringsLabelValueAndNames)
{
    const std::string realName = paramOfType(24, false);
    fake.setLong(kAddress, -1, 42);
    create();
    EXPECT_EQ(text("GetParamID"), "Not Yet Implemented");
    EXPECT_EQ(text("SetParamID"), "Not Yet Implemented");
    EXPECT_EQ(text("GetParamIndex"), "-2");
    EXPECT_EQ(text("SetParamIndex"), "-2");
    for (auto [name, value] : {std::pair<const char*, Value>{"ValueString", "x"}, {"GetParamID", "x"},
                               {"SetParamID", "x"}, {"GetParamIndex", 1L}, {"SetParamIndex", 1L}}) {
        // Passing info leaves the error strings to this loop, which reads the description and then
        // frees them.
        EXCEPINFO info{};
        EXPECT_EQ(invokeId(idOfMember(name), DISPATCH_PROPERTYPUT, {arg(value)}, nullptr, &info), DISP_E_EXCEPTION)
            << name;
        EXPECT_EQ(info.scode, static_cast<SCODE>(0x800A0183)) << name;
        EXPECT_EQ(win32::ansiFromBstr(info.bstrDescription), "This property may not be set") << name;
        SysFreeString(info.bstrDescription);
        SysFreeString(info.bstrSource);
        SysFreeString(info.bstrHelpFile);
    }

    // Another program assigns the knob; the notification brings everything.
    SetMPKTop(idOf(realName), -1, idOf(kAddress), -1, "");
    pumpMessages();
    EXPECT_EQ(text("SetParamID"), realName);
    EXPECT_EQ(text("GetParamID"), kAddress);
    EXPECT_EQ(text("GetParamIndex"), "-2");
    EXPECT_EQ(text("ValueString"), valueText(kAddress, -1));
    EXPECT_EQ(text("ValueString").substr(0, 2), "42");
    EXPECT_EQ(editText(), text("ValueString"));

    // The pad's title is the long label of the read-back parameter.
    outside::addScriptLine("ShowQuorrimel 0");
    click();
    click();
    const auto p = pads();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_NE(p[0].find("\"" + longLabel(kAddress, -1) + "\""), std::string::npos) << p[0];
}

TEST_F(TroviskTest, WithoutAnAssignmentOrOnTheVideoLineTheWidgetTakesNoFocus)
{
    const long line = PARAM_trigMgr_triggerVidNTSCOnLine;
    const char* const lineName = "trigMgr_triggerVidNTSCOnLine";
    // Ties the compiled constant to the dictionary, so that the assignment by id and the values
    // set by name concern the same parameter.
    ASSERT_EQ(idOf(lineName), line);
    fake.setLong(lineName, -1, 17);
    fake.setLong(kAddress, -1, 5);
    // Later checks compare against this count, so pads logged earlier do not matter.
    const size_t padsBefore = pads().size();
    // no assignment: no focus, no steps, no pad
    create();
    focus();
    EXPECT_FALSE(focused());
    click();
    click();
    EXPECT_EQ(pads().size(), padsBefore);
    fake.clearJournal();
    knobStep(kKnobIncrement, 1.0, 1);
    call("CourseIncrement", {arg(1L)});
    EXPECT_TRUE(steps().empty());

    // the video line: no focus, every character swallowed, and the knob still steps
    setMPK(line, -1);
    focus();
    EXPECT_FALSE(focused());
    // Clicks the edit box directly, since refusing the focus at the control alone would still
    // leave this way in.
    SendMessageA(edit(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    SendMessageA(edit(), WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    pumpMessages();
    EXPECT_FALSE(focused());
    const std::string before = editText();
    EXPECT_EQ(before.substr(0, 2), "17");
    for (char c : std::string("99")) SendMessageA(edit(), WM_CHAR, static_cast<unsigned char>(c), 0);
    SendMessageA(edit(), WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(editText(), before);
    click();
    click();
    EXPECT_EQ(pads().size(), padsBefore);
    fake.clearJournal();
    knobStep(kKnobIncrement, 1.0, 1);
    EXPECT_EQ(steps(), std::vector<std::string>{hex(line) + " -1 1 1"});
    // The value went from 17 to 18 by a step request. The next check confirms that the typed 99
    // and the Enter key caused no write.
    EXPECT_EQ(fake.longValue(lineName, -1), 18);
    EXPECT_EQ(writes(), 0u);

    // an ordinary target takes the focus at the next click, though the refused focus stayed at the control
    setMPK(idOf(kAddress), -1);
    click();
    EXPECT_TRUE(focused());
}

TEST_F(TroviskTest, TypedTextIsCommittedOnEnterAndWhenTheFocusLeaves)
{
    fake.setLong(kAddress, -1, 5);
    create();
    setMPK(idOf(kAddress), -1);
    focus();
    EXPECT_EQ(editText(), "5");
    // Escape: the last shown text again, nothing written.
    type("12");
    SendMessageA(edit(), WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(editText(), "5");
    EXPECT_EQ(writes(), 0u);
    // Enter writes.
    type("12");
    SendMessageA(edit(), WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(fake.longValue(kAddress, -1), 12);
    // Typing and then clicking elsewhere writes too; the box then shows the instrument's value.
    pumpMessages();
    type("33");
    leave();
    EXPECT_EQ(fake.longValue(kAddress, -1), 33);
    // Compared with the library's text and not a literal, because the unfocused box may show more
    // than the bare digits used while editing.
    EXPECT_EQ(editText(), valueText(kAddress, -1));
    // Focus in and out without typing writes nothing (the shown digits would round the value).
    const std::string real = paramOfType(24, false);
    fake.setReal(real, -1, 1.23456789);
    setMPK(idOf(real), -1);
    // Removes the earlier writes of 12 and 33 from the journal; otherwise the zero expected below
    // could not hold.
    fake.clearJournal();
    focus();
    EXPECT_EQ(editText(), "1.2346");
    leave();
    EXPECT_EQ(writes(), 0u);
    // A text the instrument refuses is dropped quietly.
    setMPK(idOf(kAddress), -1);
    focus();
    type("volts");
    leave();
    EXPECT_EQ(fake.longValue(kAddress, -1), 33);
}

TEST_F(TroviskTest, TheKnobReadoutEditsWithTheClientLibrarysDigits)
{
    // The histogram box gets 11 digits here (the value display's table gives it 4).
    fake.setReal("histogram_boxX1", -1, 0.00123456789012);
    create();
    setMPK(idOf("histogram_boxX1"), -1);
    focus();
    // 0.00123456789012 is shown in milli: 1.23456789012m, with 11 digits after the point. The
    // comparison covers those 14 characters and leaves out what may follow them. An ordinary real
    // gives 1.2346m for the same number.
    EXPECT_EQ(editText().substr(0, 14), "1.23456789012m");
    leave();
    setMPK(idOf(paramOfType(24, false)), -1);
    fake.setReal(paramOfType(24, false), -1, 0.00123456789012);
    // Assigned once more after the value is set, so that the widget reads the new number.
    setMPK(idOf(paramOfType(24, false)), -1);
    focus();
    EXPECT_EQ(editText().substr(0, 7), "1.2346m");
}

TEST_F(TroviskTest, TheKeyPadOffersPresetsOnTheTriggerLevelsAndItsResultCommits)
{
    for (int i = 0; i < 3; ++i) {
        fake.setText("preferenceMgr_trigLevelLabel", i, "L" + std::to_string(i));
        fake.setReal("preferenceMgr_trigLevelValue", i, 0.25 * (i + 1));
    }
    struct Case {
        const char* name;
        // Whether the preset labels L0 to L2 must appear in the pad call. The same check is used
        // for both rows: found has to equal this flag, so the second row proves their absence.
        bool presets;
    } cases[] = {{"trigMgr_mainTriggerLevel", true}, {"trigMgr_UImainTriggerLevel", false}};
    create();
    for (const Case& c : cases) {
        fake.setReal(c.name, -1, 0.1);
        fake.setUnits(c.name, -1, "V");
        fake.setLimits(c.name, -1, -1.2, 1.2, 0.01);
        setMPK(idOf(c.name), -1);
        const std::string shown = valueText(c.name, -1);
        outside::addScriptLine("ShowQuorrimel 1 0.7");
        const size_t before = pads().size();
        click();   // focuses
        EXPECT_EQ(pads().size(), before) << c.name;
        click();   // opens
        const auto p = pads();
        ASSERT_EQ(p.size(), before + 1) << c.name;
        const std::string& l = p.back();
        EXPECT_NE(l.find("\"" + longLabel(c.name, -1) + "\", \"" + shown + "\""), std::string::npos) << l;
        for (const char* part : {"-1.2V", "1.2V"}) EXPECT_NE(l.find(part), std::string::npos) << part << " in " << l;
        for (const char* part : {"\"L0\"", "\"L1\"", "\"L2\""})
            EXPECT_EQ(l.find(part) != std::string::npos, c.presets) << part << " in " << l;
        VARIANT v;
        VariantInit(&v);
        ASSERT_TRUE(fake.value(c.name, -1, v));
        // The server may hold the result as a float or a double. As a float 0.7 is off by about
        // 1e-8, well inside the tolerance.
        EXPECT_NEAR(v.vt == VT_R4 ? v.fltVal : v.dblVal, 0.7, 1e-6) << c.name;
        VariantClear(&v);
        pumpMessages();
        EXPECT_TRUE(focused()) << "the focus back at the widget";
        leave();
    }
}

namespace {

// Runs inside the key pad's own loop: optionally takes the knob's assignment
// away, types into the pad and accepts it.
struct PadAction {
    // Static because a timer callback gets no pointer of its own to carry state. The test sets
    // both flags before it starts the timer.
    static inline bool removeAssignment = false;
    static inline bool done = false;
    static void CALLBACK tick(HWND, UINT, UINT_PTR id, DWORD)
    {
        HWND focus = ::GetFocus();
        HWND dlg = focus ? ::GetParent(focus) : nullptr;
        char title[64] = {};
        if (dlg) ::GetClassNameA(dlg, title, sizeof title);
        // #32770 is the window class of Windows dialogs. Until the pad is up and has the focus,
        // the tick returns with the timer running and tries again. After that the timer is stopped
        // first, so the pad is filled in once. OK is posted, so the tick can return before the
        // dialog closes.
        if (!dlg || std::string(title) != "#32770") return;
        ::KillTimer(nullptr, id);
        // Done before the pad is accepted, so its result arrives when the knob no longer has a
        // target.
        if (removeAssignment) SetMPKTop(0, -1, 0, -1, "");
        ::SetWindowTextA(focus, "0.9");
        ::PostMessageA(dlg, WM_COMMAND, IDOK, 0);
        done = true;
    }
};

}  // namespace

TEST_F(TroviskTest, AnAssignmentRemovedWhileThePadIsOpenDropsItsResult)
{
    const char* level = "trigMgr_mainTriggerLevel";
    create();
    // The first round keeps the assignment and must write 0.9 once, which proves that the tick
    // really drives the pad. Only then does the unchanged 0.1 of the second round mean that the
    // result was dropped.
    for (bool remove : {false, true}) {
        // Put back to 0.1 in both rounds, because the first one leaves 0.9 behind.
        fake.setReal(level, -1, 0.1);
        setMPK(idOf(level), -1);
        click();
        ASSERT_TRUE(focused());
        fake.clearJournal();
        PadAction::removeAssignment = remove;
        PadAction::done = false;
        ::SetTimer(nullptr, 0, 20, &PadAction::tick);
        click();   // the pad, modal on this thread, until the tick accepts it
        ASSERT_TRUE(PadAction::done);
        pumpMessages();
        VARIANT v;
        VariantInit(&v);
        ASSERT_TRUE(fake.value(level, -1, v));
        EXPECT_NEAR(v.vt == VT_R4 ? v.fltVal : v.dblVal, remove ? 0.1 : 0.9, 1e-6) << remove;
        VariantClear(&v);
        EXPECT_EQ(writes(), remove ? 0u : 1u);
        EXPECT_EQ(focused(), !remove);
        leave();
    }
}

TEST_F(TroviskTest, LoadingWaitsForTheLinkThenShowsTheLowerKnobsTarget)
{
    // The link comes up 3 s after the panel starts loading; the table file is read at every call.
    const std::string path = environment->folder() + "/late_link.table";
    // The two knobs have different targets with different values, 0 for the upper and 23 for the
    // lower, so the text at the end tells which one was followed.
    const std::string rows = "value gpibMgr_address -1 23\nvalue dsyMgr_gratType -1 0\n"
                             "knob 1 dsyMgr_gratType -1 dsyMgr_gratType -1\n"
                             "knob 2 gpibMgr_address -1 gpibMgr_address -1\n";
    {
        // The stream is a temporary and is closed at the end of the statement, so the file is
        // complete before it is loaded.
        std::ofstream(path) << "state down\n" << rows;
    }
    std::string why;
    ASSERT_TRUE(fake.load(path, why)) << why;
    std::thread later([&] {
        std::this_thread::sleep_for(std::chrono::seconds(3));
        // Written under another name and then renamed over the table, so a read at that moment
        // finds the old table or the new one and not half a file.
        std::ofstream(path + ".tmp") << "state up\n" << rows;
        std::filesystem::rename(path + ".tmp", path);
    });
    const auto start = std::chrono::steady_clock::now();
    // Returns after the controls of the panel have been created, so the time it takes includes the
    // control's wait for the link.
    HWND panel = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(400), host.m_hWnd, nullptr, 0);
    const auto waited = std::chrono::steady_clock::now() - start;
    // Joined before the assertion below can leave the test: destroying a joinable thread ends the
    // process, and the thread uses path and rows by reference.
    later.join();
    ASSERT_NE(panel, nullptr);
    // Slightly under 3 s, because the thread starts its sleep before the clock is read.
    EXPECT_GE(waited, std::chrono::milliseconds(2900));
    COleControlSite* loaded = win32::activex::siteOfWindow(GetDlgItem(panel, 401));
    ASSERT_NE(loaded, nullptr);
    short which = 0;
    loaded->GetProperty(loaded->GetDispID("MPKParam"), VT_I2, &which);
    EXPECT_EQ(which, 2);
    CString value;
    loaded->GetProperty(loaded->GetDispID("ValueString"), VT_BSTR, &value);
    EXPECT_EQ(std::string(value).substr(0, 2), "23");
    EXPECT_EQ(GetWindowTextLengthA(GetDlgItem(GetDlgItem(panel, 401), 101)), value.GetLength());
    DestroyWindow(panel);
    pumpMessages();
    fake.reset();
}

TEST_F(TroviskTest, Pixels)
{
    const double s = GetSystemMetrics(SM_CYSCREEN) / 480.0;
    // Scales from a 480-line layout and cuts off the fraction. Each length is scaled on its own,
    // which matters: at 600 lines sc(19) + sc(25) is 23 + 31 = 54, while sc(44) would be 55.
    auto sc = [&](double v) { return static_cast<int>(v * s); };
    // c: 0.65 of the bold "W"'s height
    HDC screen = GetDC(nullptr);
    CDC dc;
    dc.Attach(CreateCompatibleDC(screen));
    ReleaseDC(nullptr, screen);
    CFont bold;
    GetBoldCFont(&bold, &dc);
    CFont* old = dc.SelectObject(&bold);
    const int wHeight = dc.GetTextExtent("W", 1).cy;
    // The font is selected out before it is destroyed, and the context is detached before it is
    // deleted so that the CDC does not delete it a second time.
    dc.SelectObject(old);
    ::DeleteDC(dc.Detach());
    // Both steps cut off: for a height of 16, c is 10 and d is 93, which puts the box from column
    // 73 up to, but not including, 166 in a width of 240.
    const int c = static_cast<int>(0.65 * wHeight), d = static_cast<int>(c * 9.35);
    const CRect box((kW - d) / 2, sc(25), (kW - d) / 2 + d, sc(19) + sc(25));
    ASSERT_LT(box.bottom, kH);

    // A label with a line feed: its two lines at 3s - 3 and 14s - 3.
    const std::string twoLines = "acqMgr_repet";
    ASSERT_NE(longLabel(twoLines, -1).find('\n'), std::string::npos) << longLabel(twoLines, -1);
    fake.setLong(kAddress, -1, 5);
    create();
    setMPK(idOf(twoLines), -1);
    const COLORREF label = GetCvxLabelColor(), back = GetCvxBackgroundColor();
    {
        Picture p(site()->m_pDispatch, kW, kH);
        const std::vector<int> ink = p.rows(CRect(0, 0, kW, box.top), label);
        ASSERT_FALSE(ink.empty());
        EXPECT_GE(ink.front(), sc(3) - 3);
        // Letters may start below the top of their text cell, so the first ink is allowed up to
        // half a line lower.
        EXPECT_LE(ink.front(), sc(3) - 3 + wHeight / 2);
        EXPECT_LT(ink.front(), sc(14) - 3);
        // the second line from 14s - 3
        EXPECT_TRUE(std::any_of(ink.begin(), ink.end(), [&](int y) { return y >= sc(14) - 3 && y < sc(14) - 3 + wHeight; }));
        EXPECT_GE(ink.back(), sc(14) - 3);
        // the box: unfocused colour over d pixels, the background either side
        const int y = (box.top + box.bottom) / 2;
        // The right and bottom edges are exclusive: right - 1 still has the box colour and right
        // is background already.
        EXPECT_EQ(p.at(box.left, y), GetCvxEditUnfocusColor());
        EXPECT_EQ(p.at(box.right - 1, y), GetCvxEditUnfocusColor());
        EXPECT_EQ(p.at(box.left - 1, y), back);
        EXPECT_EQ(p.at(box.right, y), back);
        EXPECT_EQ(p.at(kW / 2, box.top), GetCvxEditUnfocusColor());
        EXPECT_EQ(p.at(kW / 2, box.top - 1), back);
        EXPECT_EQ(p.at(kW / 2, box.bottom - 1), GetCvxEditUnfocusColor());
        EXPECT_EQ(p.at(kW / 2, box.bottom), back);
        EXPECT_EQ(p.at(5, 1), back) << "no focus outline";
    }
    // One line: at (3s + 14s) / 2 - 3.
    setMPK(idOf(kAddress), -1);
    ASSERT_EQ(longLabel(kAddress, -1).find('\n'), std::string::npos);
    {
        Picture p(site()->m_pDispatch, kW, kH);
        const std::vector<int> ink = p.rows(CRect(0, 0, kW, box.top), label);
        ASSERT_FALSE(ink.empty());
        // The single line starts halfway between the two line positions: at scale 1, (3 + 14) / 2
        // - 3 is 5.
        const int top = (sc(3) + sc(14)) / 2 - 3;
        EXPECT_GE(ink.front(), top);
        EXPECT_LE(ink.back(), top + wHeight);
    }
    // Focused and armed: the white box loses 14 pixels on the left, the icon one pixel left of it, the outline.
    focus();
    {
        Picture p(site()->m_pDispatch, kW, kH);
        const int y = (box.top + box.bottom) / 2;
        EXPECT_EQ(p.at(box.left + 14, y), GetCvxEditFocusColor());
        EXPECT_EQ(GetCvxEditFocusColor(), RGB(255, 255, 255));
        const PngFile pad(PICTURES_DIR "/key_pad.png");
        // The positions below rest on this size. The 14 columns run from box.left - 1 to box.left
        // + 12, column 13 stays background as a gap, and the white box begins at column 14.
        ASSERT_EQ(pad.width, 14);
        ASSERT_EQ(pad.height, 20);
        EXPECT_EQ(pad.differences(p, box.left - 1, box.top + (box.Height() - 20) / 2), 0) << "the key pad icon";
        for (int yy = box.top; yy < box.bottom; ++yy) EXPECT_EQ(p.at(box.left + 13, yy), back) << "the gap, row " << yy;
        EXPECT_EQ(p.at(kW / 2, 1), GetCvxFocusColor());
        EXPECT_EQ(p.at(3, kH / 2), GetCvxFocusColor());
        EXPECT_EQ(p.at(kW - 3, kH / 2), GetCvxFocusColor());
        EXPECT_EQ(p.at(kW / 2, kH - 2), GetCvxFocusColor());
        EXPECT_EQ(p.at(2, kH / 2), back);
    }
    // The edit child sits inside the armed box.
    RECT r;
    GetWindowRect(edit(), &r);
    // A RECT is converted as two points, hence the 2. A null source window means screen
    // coordinates, so the result is relative to the control like box.
    MapWindowPoints(nullptr, ctrl(), reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, box.left + 14 + 2);
    EXPECT_EQ(r.top, box.top + 2);
    // The edit box is inset by 2 pixels on the left and top and by 1 on the right and bottom, 3 in
    // each direction, besides the 14 given up for the icon.
    EXPECT_EQ(r.right - r.left, box.Width() - 14 - 3);
    EXPECT_EQ(r.bottom - r.top, box.Height() - 3);
}
