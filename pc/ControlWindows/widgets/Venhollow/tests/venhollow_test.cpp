// The value display hosted in this process on the fake instrument server: edit
// texts by type, typing and its commit timer, knob assignment, mouse, wheel and
// characters, the key pad and keyboard (scripted), binding, persistence and the
// pixels of its layout.
#include "widget_environment.h"

#include <chrono>
#include <cmath>
#include <limits>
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
#include "outside/core.h"
#include "param_base.h"
#include "png_file.h"
#include "ui_style.h"

namespace {

// GoogleTest takes ownership of the environment and deletes it, so nothing here frees it.
// Registering from a namespace-scope initializer puts it in place before main runs the tests; the
// pointer exists only to give that call somewhere to happen.
auto* const environment = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment("venhollow"));

const char* const kAddress = "gpibMgr_address";   // a scalar long
const char* const kLevel = "trigMgr_UImainTriggerLevel";

long idOf(const std::string& name) { return brv::clientDictionary().GetID(name); }
// The type number sits in bits 2 to 6 of the id. An id of 0x60 is 96; shifted right by two it is
// 24, which the five-bit mask leaves as it is. The lowest two bits play no part, so 0x63 gives 24
// as well.
long typeOf(const std::string& name) { return (idOf(name) >> 2) & 0x1F; }

// A parameter of the dictionary of that type, scalar or not.
std::string paramOfType(long type, bool list, const std::string& besides = "")
{
    // The first matching row wins, so the choice follows the order of the table. A caller that
    // needs two different parameters of one type passes the first name as besides. With no match
    // the result is an empty string, which callers check before they use the name.
    for (const brv::ClientParamRow& r : brv::kClientParamTable)
        if (r.id > 0 && ((r.id >> 2) & 0x1F) == type && (r.elements > 0) == list && r.name != besides) return r.name;
    return "";
}

std::string hex(long v)
{
    // Enough for a 64-bit long: two characters of prefix, sixteen digits and the terminator make
    // 19. The cast to unsigned prints a negative value as its bit pattern instead of handing a
    // signed argument to %lx.
    char b[24];
    std::snprintf(b, sizeof b, "0x%lx", static_cast<unsigned long>(v));
    return b;
}

// The parent window of the control under test and the sink for its events. It keeps what arrived
// so that a test can compare it afterwards; the counters run on through several create calls in
// one test unless the test resets them.
class EventHost : public CWnd {
public:
    EventHost() { CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr); }
    ~EventHost() override { DestroyWindow(); }
    std::vector<std::string> changes;
    int gotFocus = 0;
    void OnChangeValue(const VARIANT& v)
    {
        VARIANT t;
        VariantInit(&t);
        std::string s;
        // Values of different types are compared as text. If the conversion fails an empty string
        // is still recorded, so the number of entries equals the number of events.
        if (SUCCEEDED(VariantChangeType(&t, &v, 0, VT_BSTR))) s = win32::ansiFromBstr(t.bstrVal);
        VariantClear(&t);
        changes.push_back(s);
    }
    void OnGotFocus() { ++gotFocus; }
    DECLARE_EVENTSINK_MAP()
};

// 50 is the child id that create() gives the control; with another id there the events would not
// reach these handlers. 1 and 2 are the dispatch ids of the two events.
BEGIN_EVENTSINK_MAP(EventHost, CWnd)
    ON_EVENT(EventHost, 50, 1, OnChangeValue, VTS_VARIANT)
    ON_EVENT(EventHost, 50, 2, OnGotFocus, VTS_NONE)
END_EVENTSINK_MAP()

using Value = std::variant<const char*, long, bool>;
// One property assignment. The alternative held in value decides the VARIANT type in put(). Both
// the name and a text value are borrowed pointers, so a std::string whose c_str() goes in here
// must live until the list has been applied.
struct Put {
    const char* name;
    Value value;
};

// The conversion cuts off the fraction, so it matters which terms share one call. With a base unit
// of 1.5, px(1) + px(1) is 2 but px(1 + 1) is 3. Regrouping the sums below can therefore move an
// expected edge by a pixel.
int px(double units) { return static_cast<int>(units * static_cast<double>(GetBaseUnits())); }

// The normal-size layout of a control at (0, 0, W, H) as the drawing rules give it.
struct Expected {
    CRect box, inc, dec, focus, upper, lower;
    explicit Expected(int W)
    {
        // The edit block and the knob column are centred as one unit, and the other horizontal
        // positions are offsets from this left edge. A block of 120 pixels in a control of 160
        // starts at 20.
        const int x0 = (W - px(GetCvxEditMPKKnobDiameter() + GetCvxEditMPKWidth())) / 2;
        box = CRect(CPoint(x0 + px(GetCvxEditBoxLeft()), px(GetCvxEditBoxTop())),
                    CSize(px(GetCvxEditBoxWidth()), px(GetCvxEditBoxHeight())));
        // The arrows begin one base unit below the box.
        const int top = box.bottom + static_cast<int>(GetBaseUnits());
        const CSize b(px(GetCvxEditIncrDecrButtonWidth()), px(GetCvxEditIncrDecrButtonHeight()));
        inc = CRect(CPoint(x0 + px(GetCvxEditIncrButtonLeft()), top), b);
        dec = CRect(CPoint(x0 + px(GetCvxEditDecrButtonLeft()), top), b);
        // The bottom of the focus box lies halfway between the box and the arrows, rounded down: a
        // gap of 3 pixels puts it 1 pixel below the box.
        focus = CRect(x0 + px(GetCvxEditFocusBoxLeft()), px(GetCvxEditFocusBoxTop()),
                      x0 + px(GetCvxEditFocusBoxWidth()) + px(GetCvxEditFocusBoxLeft()), box.bottom + (top - box.bottom) / 2);
        // Both knob squares have side k and end at the same right edge, so their left edges follow
        // from it.
        const int k = px(GetCvxEditMPKKnobDiameter()), right = x0 + px(GetCvxEditMPKWidth());
        upper = CRect(right - k, px(GetCvxEditMPKUpperTop()), right, px(GetCvxEditMPKUpperTop()) + k);
        lower = CRect(right - k, px(GetCvxEditMPKLowerTop()), right, px(GetCvxEditMPKLowerTop()) + k);
    }
};

// A picture of the control drawn through its view object.
struct Picture {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    Picture(IDispatch* control, int w, int h)
    {
        HDC screen = GetDC(nullptr);
        dc = CreateCompatibleDC(screen);
        // Made compatible with the screen, not with the new memory DC: a fresh memory DC holds a
        // one-pixel monochrome bitmap, and a bitmap compatible with that would have no colours to
        // compare.
        bitmap = CreateCompatibleBitmap(screen, w, h);
        old = SelectObject(dc, bitmap);
        ReleaseDC(nullptr, screen);
        IViewObject* view = nullptr;
        EXPECT_EQ(control->QueryInterface(IID_IViewObject, reinterpret_cast<void**>(&view)), S_OK);
        RECT bounds{0, 0, w, h};
        if (view) {
            // Aspect 1 is DVASPECT_CONTENT and index -1 asks for the whole content. The bounds
            // start at (0, 0), so picture coordinates equal the control's client coordinates.
            EXPECT_EQ(view->Draw(1, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr, nullptr, 0), S_OK);
            view->Release();
        }
    }
    ~Picture()
    {
        // The original bitmap goes back first, because GDI does not delete a bitmap that is still
        // selected into a DC.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    COLORREF at(int x, int y) const { return GetPixel(dc, x, y); }
    // The bounding box of the pixels of that colour inside r.
    CRect extent(const CRect& r, COLORREF c) const
    {
        // The rectangle starts inside out so that the first hit sets all four edges. Right and
        // bottom are exclusive: a single hit at (4, 7) gives (4, 7, 5, 8). Without a hit left
        // stays INT_MAX, which the tests use as the sign that the colour does not occur. Only
        // exact colour matches count, so blended edge pixels are left out.
        CRect e(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (at(x, y) == c) {
                    e.left = std::min<LONG>(e.left, x);
                    e.top = std::min<LONG>(e.top, y);
                    e.right = std::max<LONG>(e.right, x + 1);
                    e.bottom = std::max<LONG>(e.bottom, y + 1);
                }
        return e;
    }
};

// GoogleTest builds a new fixture object for each test, but the fake instrument table is one
// shared instance and the ambient mode is global, so both are put back at the start of each test.
class VenhollowTest : public ::testing::Test {
protected:
    static constexpr int kW = 160, kH = 90;

    void SetUp() override
    {
        fake.reset();
        // Some tests end in design mode; without this the next test's control would be created in
        // it too.
        win32::activex::setAmbientUserMode(TRUE);
    }
    void TearDown() override { destroy(); }

    void destroy()
    {
        // The window goes before its C++ object, and the pump then delivers what was still posted.
        // Both tests for null allow a second call, and a call after the widget has been destroyed
        // elsewhere.
        if (widget && widget->m_hWnd) widget->DestroyWindow();
        widget.reset();
        pumpMessages();
    }
    void create(const std::vector<Put>& props = {})
    {
        // The previous control is taken down first, so a test may call this repeatedly and have
        // one widget at a time.
        destroy();
        widget = std::make_unique<CWnd>();
        // A failing ASSERT returns from this helper only, not from the test that called it. The
        // properties are then left unset.
        ASSERT_TRUE(widget->CreateControl("VENHOLLOW.VenhollowCtrl.1", "value", WS_CHILD | WS_VISIBLE,
                                         CRect(10, 10, 10 + kW, 10 + kH), &host, 50));
        puts(props);
        pumpMessages();
    }
    // A widget bound to one parameter element, HostName last (mode 1 binds then).
    void bind(const std::string& name, long index, std::vector<Put> more = {})
    {
        // The resulting order is index, name, the caller's extras, then the host name. Extras such
        // as the knob connection are therefore already in place when the binding happens, and an
        // extra may also override the index or the name.
        more.insert(more.begin(), {{"SetParamIndex", index}, {"SetParamID", name.c_str()}});
        more.push_back({"HostName", ""});
        create(more);
    }
    COleControlSite* site() { return widget->m_pCtrlSite; }
    HWND ctrl() { return widget->m_hWnd; }
    HWND edit() { return GetDlgItem(ctrl(), 101); }

    HRESULT invoke(const char* name, WORD flags, VARIANT* arg, VARIANT* result, EXCEPINFO* info = nullptr)
    {
        DISPID id = site()->GetDispID(name);
        // A name the control does not know returns early, before anything is invoked, so a
        // misspelt property shows up as a failed S_OK comparison in the caller.
        if (id == DISPID_UNKNOWN) return DISP_E_MEMBERNOTFOUND;
        DISPID named = DISPID_PROPERTYPUT;
        // Automation expects the new value of a property put as a named argument with the id
        // DISPID_PROPERTYPUT. Gets and method calls carry no named argument. This helper passes at
        // most one argument.
        DISPPARAMS dp{arg, flags == DISPATCH_PROPERTYPUT ? &named : nullptr, arg ? 1u : 0u,
                      flags == DISPATCH_PROPERTYPUT ? 1u : 0u};
        EXCEPINFO local{};
        HRESULT hr = site()->m_pDispatch->Invoke(id, IID_NULL, 0, flags, &dp, result, info ? info : &local, nullptr);
        // The strings in an EXCEPINFO belong to the caller. They are released here when the caller
        // did not ask for them; a test that passes its own structure frees them itself.
        if (!info) {
            SysFreeString(local.bstrDescription);
            SysFreeString(local.bstrSource);
            SysFreeString(local.bstrHelpFile);
        }
        return hr;
    }
    void put(const Put& p)
    {
        VARIANT v;
        VariantInit(&v);
        if (auto* s = std::get_if<const char*>(&p.value)) {
            v.vt = VT_BSTR;
            v.bstrVal = win32::bstrFromAnsi(*s);
        } else if (auto* b = std::get_if<bool>(&p.value)) {
            v.vt = VT_BOOL;
            v.boolVal = *b ? VARIANT_TRUE : VARIANT_FALSE;
        } else {
            v.vt = VT_I4;
            v.lVal = static_cast<LONG>(std::get<long>(p.value));
        }
        EXPECT_EQ(invoke(p.name, DISPATCH_PROPERTYPUT, &v, nullptr), S_OK) << p.name;
        // Also frees the BSTR allocated above; for the other two types it only empties the
        // variant.
        VariantClear(&v);
    }
    // Applied strictly in list order, since the order of assignments is part of what bind() sets
    // up.
    void puts(const std::vector<Put>& list)
    {
        for (const Put& p : list) put(p);
    }
    std::string text(const char* name)
    {
        VARIANT r;
        VariantInit(&r);
        EXPECT_EQ(invoke(name, DISPATCH_PROPERTYGET, nullptr, &r), S_OK) << name;
        VARIANT t;
        VariantInit(&t);
        std::string s;
        // The property is read in its own type and converted to text, so numeric properties can be
        // compared as strings too.
        if (SUCCEEDED(VariantChangeType(&t, &r, 0, VT_BSTR))) s = win32::ansiFromBstr(t.bstrVal);
        VariantClear(&t);
        VariantClear(&r);
        return s;
    }
    void call(const char* method, long n)
    {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_I4;
        v.lVal = static_cast<LONG>(n);
        EXPECT_EQ(invoke(method, DISPATCH_METHOD, &v, nullptr), S_OK) << method;
    }
    void call(const char* method) { EXPECT_EQ(invoke(method, DISPATCH_METHOD, nullptr, nullptr), S_OK) << method; }

    std::string editText()
    {
        // Zeroed, so the result is terminated and empty if nothing is copied; longer texts are cut
        // at 1023 bytes. The ANSI call returns code page bytes, which the micro sign checks rely
        // on.
        char b[1024] = {};
        GetWindowTextA(edit(), b, sizeof b);
        return b;
    }
    void focus()
    {
        ::SetFocus(ctrl());
        pumpMessages();
    }
    void type(const std::string& s)
    {
        // Selecting everything makes the first character replace the old text instead of being
        // added to it.
        SendMessageA(edit(), EM_SETSEL, 0, -1);
        // The cast to unsigned char keeps a byte above 0x7F from being sign-extended where char is
        // signed: 0xB5 would otherwise arrive as a huge value.
        for (char c : s) SendMessageA(edit(), WM_CHAR, static_cast<unsigned char>(c), 0);
    }
    // Sent straight to the window procedure, so TranslateMessage does not run and no WM_CHAR
    // follows the key.
    void key(UINT vk) { SendMessageA(edit(), WM_KEYDOWN, vk, 0); }
    // A press or double-click message is followed by its release; passing the release itself sends
    // it once. SendMessage returns only after the control has handled it, so anything the click
    // opens modally has ended by then.
    void click(CPoint p, UINT msg = WM_LBUTTONDOWN)
    {
        SendMessageA(ctrl(), msg, MK_LBUTTON, MAKELPARAM(p.x, p.y));
        if (msg != WM_LBUTTONUP) SendMessageA(ctrl(), WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    }
    void paint()
    {
        // RDW_UPDATENOW has the paint handled before the call returns.
        RedrawWindow(ctrl(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        pumpMessages();
    }
    // Runs the loop until done() or the time is up; false on time-out.
    template <class F>
    bool waitFor(F done, int ms = 8000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        // The condition is tested before anything is pumped, so one that already holds returns at
        // once. A test that waits for a change must therefore make sure that the old state does
        // not satisfy it. Pumping inside the loop is what lets timers and posted notifications of
        // this thread run.
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            pumpMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    // The search text has the form in which the journal writes a call: the method, a space, then
    // the parameter id in hexadecimal.
    size_t calls(const std::string& method, const std::string& name) { return fake.count(method + " " + hex(idOf(name))); }
    std::vector<std::string> outsideCalls(const std::string& call)
    {
        std::vector<std::string> out;
        // Comparing with the opening bracket included keeps a longer function name with the same
        // beginning out of the result.
        for (const std::string& l : outside::recordedCalls())
            if (l.rfind(call + "(", 0) == 0) out.push_back(l);
        return out;
    }
    struct Knob {
        long setId = 0, setIndex = 0, getId = 0, getIndex = 0;
    };
    Knob knob(int which)
    {
        Knob k;
        // The four values come back through the arguments. Any number other than 1 reads the
        // bottom knob.
        if (which == 1) GetMPKTop(k.setId, k.setIndex, k.getId, k.getIndex, "");
        else GetMPKBottom(k.setId, k.setIndex, k.getId, k.getIndex, "");
        return k;
    }

    // Declaration order matters: members are destroyed in reverse, so the widget object goes
    // before the host window that is its parent.
    fakeisdb::Table& fake = fakeisdb::Table::instance();
    EventHost host;
    std::unique_ptr<CWnd> widget;
};

}  // namespace

TEST_F(VenhollowTest, FocusedDoublesShowTheEngineeringFormWithTheUnits)
{
    const std::string real = paramOfType(24, false);
    ASSERT_FALSE(real.empty());
    fake.setUnits(real, -1, "Hz");
    // A prefix brings the number into the range from 1 up to 1000, four digits after the point are
    // kept by rounding, and trailing zeros are dropped down to one. 1234567 is 1.234567 million
    // and shows 1.2346M; 0.0015 shows 1.5m; 2.5e-10 shows 250.0p. Not-a-number shows a question
    // mark and negative infinity a bare minus sign, each still followed by the units.
    struct Case {
        double value;
        const char* edit;
    } cases[] = {
        {1234567, "1.2346MHz"}, {-0.00025, "-250.0\xB5Hz"}, {0.0015, "1.5mHz"}, {0, "0.0Hz"},
        {std::numeric_limits<double>::quiet_NaN(), "?Hz"}, {-std::numeric_limits<double>::infinity(), "-Hz"},
        {2.5e-10, "250.0pHz"}, {999.5, "999.5Hz"},
    };
    fake.setReal(real, -1, 1);
    bind(real, -1);
    focus();
    for (const Case& c : cases) {
        // Changing the table and sending the notification are separate steps; the edit text
        // follows once the message loop has run, hence the wait.
        fake.setReal(real, -1, c.value);
        fake.notify(real, -1);
        ASSERT_TRUE(waitFor([&] { return editText() == c.edit; }, 3000)) << c.value << ": " << editText();
    }
    // The micro sign reaches the child as the one byte of the code page.
    fake.setReal(real, -1, -0.00025);
    // The loop ended on 999.5Hz, so this wait cannot be satisfied by text left over from it.
    fake.notify(real, -1);
    ASSERT_TRUE(waitFor([&] { return editText() == "-250.0\xB5Hz"; }, 3000));
    // The six characters of -250.0 take positions 0 to 5, so the sign is at 6. The cast avoids
    // comparing a negative char with 0xB5.
    EXPECT_EQ(static_cast<unsigned char>(editText()[6]), 0xB5);
}

TEST_F(VenhollowTest, TheDigitsAfterThePointAreTheFormattingLibrarysNotTheClientLibrarys)
{
    // The client library gives the histogram box 11 digits; the value display's table 4.
    for (auto [name, edit] : {std::pair{"horzCmdr_mainDTrigPosition", "1.23456789012m"},
                              std::pair{"histogram_boxX1", "1.2346m"}}) {
        ASSERT_TRUE(typeOf(name) == 24 || typeOf(name) == 31) << name;
        // The value is 1.23456789012 thousandths. With eleven digits it appears in full, with four
        // it rounds to 1.2346. Only the beginning is compared because units may follow the prefix.
        fake.setReal(name, -1, 0.00123456789012);
        bind(name, -1);
        focus();
        EXPECT_EQ(editText().substr(0, std::string(edit).size()), edit) << name;
    }
}

TEST_F(VenhollowTest, EditTextsOfTheOtherTypesAndTheUnfocusedDisplayText)
{
    const std::string list = paramOfType(29, true), wide = paramOfType(22, false), str = paramOfType(26, false);
    ASSERT_FALSE(list.empty());
    ASSERT_FALSE(str.empty());
    fake.setLong(kAddress, -1, 70);
    fake.setLong(list, 1, 70);
    fake.setUnits(list, 1, "div");
    fake.setText(str, -1, "Hello scope");
    struct Case {
        std::string name;
        long index;
        std::string focused;
    } cases[] = {{kAddress, -1, "70"}, {list, 1, "70div"}, {str, -1, "Hello scope"}};
    for (const Case& c : cases) {
        bind(c.name, c.index);
        // Without the focus, the edit child and the StringValue property carry the same text. With
        // it, the child switches to the plain editable form, which the cases list.
        const std::string shown = text("StringValue");
        EXPECT_EQ(editText(), shown) << c.name;
        EXPECT_FALSE(shown.empty()) << c.name;
        focus();
        EXPECT_EQ(editText(), c.focused) << c.name;
        EXPECT_EQ(host.gotFocus, 1) << c.name;
        // The host outlives each widget, so the count has to start again for the next case.
        host.gotFocus = 0;
        ::SetFocus(host.m_hWnd);
        pumpMessages();
        EXPECT_EQ(editText(), text("StringValue")) << c.name << ": unfocused again";
    }
    // Type 22 may have no scalar entry in the dictionary, and then this part is passed over.
    if (!wide.empty()) {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_R8;
        // 2^40 needs more than 32 bits; cut to 32 bits it would be 0. A double holds it exactly,
        // so any wrong digit would come from the display path. The result has 13 digits, the
        // length compared below.
        v.dblVal = 1099511627776.0;   // 2^40
        fake.setValue(wide, -1, v);
        bind(wide, -1);
        focus();
        EXPECT_EQ(editText().substr(0, 13), "1099511627776");
    }
}

TEST_F(VenhollowTest, TheUnfocusedBoxShowsTheServersTextAtItsWidth)
{
    const std::string real = paramOfType(24, false);
    fake.setReal(real, -1, 1.23456789);
    bind(real, -1);
    const std::string normal = text("StringValue");
    CString width9, width6;
    // A second parameter object, independent of the widget, supplies the reference texts at widths
    // 9 and 6: the normal and the small layout.
    std::unique_ptr<CParamBase> p(CreateParam(real.c_str(), "", 3));
    ASSERT_TRUE(p);
    p->GetValue(width9, -1, 9);
    p->GetValue(width6, -1, 6);
    EXPECT_EQ(normal, std::string(width9));
    EXPECT_EQ(editText(), normal);
    put({"SmallSize", true});
    // The notification makes the widget fetch its text again, now at the smaller width.
    fake.notify(real, -1);
    ASSERT_TRUE(waitFor([&] { return editText() == std::string(width6); }, 3000)) << editText();
    p->Disconnect();
}

TEST_F(VenhollowTest, EnterWritesTheTypedTextAndTheTimerShowsTheInstrumentsValueAgain)
{
    fake.setLong(kAddress, -1, 5);
    bind(kAddress, -1);
    focus();
    EXPECT_EQ(editText(), "5");

    // Escape: the last shown text again, nothing written.
    type("12");
    EXPECT_EQ(editText(), "12");
    // Cleared after the typing, so the check below covers Escape and the messages after it: no
    // entry may contain Set.
    fake.clearJournal();
    key(VK_ESCAPE);
    EXPECT_EQ(editText(), "5");
    pumpMessages();
    EXPECT_EQ(fake.longValue(kAddress, -1), 5);
    for (const std::string& l : fake.journal()) EXPECT_EQ(l.find("Set"), std::string::npos) << l;

    // Enter: written through the writing object; the instrument's value then shows.
    type("12");
    key(VK_RETURN);
    // Checked without a wait: the write has happened by the time the key message returns.
    EXPECT_EQ(fake.longValue(kAddress, -1), 12);
    // The box already reads 12 from the typing, so the wait also asks for the StringValue
    // property, which began at 5 and has to catch up.
    ASSERT_TRUE(waitFor([&] { return editText() == "12" && text("StringValue").rfind("12", 0) == 0; }));

    // A text the instrument refuses changes nothing; 2 s later the box shows its value.
    type("abc");
    // Taken before the key, so the measured span cannot come out shorter than the timer. The bound
    // is 1900 instead of 2000 ms to allow for the timer's granularity.
    const auto start = std::chrono::steady_clock::now();
    key(VK_RETURN);
    EXPECT_EQ(fake.longValue(kAddress, -1), 12);
    // The refused text stays in the box until the timer replaces it.
    EXPECT_EQ(editText(), "abc");
    ASSERT_TRUE(waitFor([&] { return editText() == "12"; }));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1900));
}

TEST_F(VenhollowTest, AStepCommitsTheTypedTextFirstAndANotificationReplacesTyping)
{
    fake.setLong(kAddress, -1, 5);
    bind(kAddress, -1);
    focus();
    type("20");
    fake.clearJournal();
    call("CourseIncrement", 1);
    // The typed 20 is written first and then stepped to 21. A step that ignored the typing would
    // give 6.
    EXPECT_EQ(fake.longValue(kAddress, -1), 21);
    std::vector<std::string> order;
    for (const std::string& l : fake.journal())
        if (l.rfind("Set", 0) == 0 || l.rfind("Increment", 0) == 0) order.push_back(l.substr(0, l.find(' ')));
    // The filter lets through only names beginning with Set or Increment. With two entries and the
    // increment second, the first must be the write.
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order[1], "IncrementISDBParam");

    // Waiting for 21 lets the refresh after the step finish, so it cannot overwrite the 99 typed
    // next.
    ASSERT_TRUE(waitFor([&] { return editText() == "21"; }));
    type("99");
    fake.setLong(kAddress, -1, 7);
    // The 99 was not committed. The notified value takes its place in the box and is also the last
    // change event the host receives.
    fake.notify(kAddress, -1);
    ASSERT_TRUE(waitFor([&] { return editText() == "7"; }, 3000)) << editText();
    EXPECT_EQ(host.changes.back(), "7");
}

TEST_F(VenhollowTest, FocusAssignsTheKnobsAsTheConnectionSays)
{
    // The first name is excluded so that the two knobs carry different ids and a swapped
    // assignment would be noticed.
    const std::string real = paramOfType(24, false), buddy = paramOfType(24, false, real);
    ASSERT_FALSE(buddy.empty());
    // Lower knob with a buddy: ours below, the buddy above.
    bind(real, -1, {{"OnWebPage", false}, {"MPKConnection", 2L}, {"SetBuddyParamID", buddy.c_str()},
                    {"SetBuddyParamIndex", -1L}});
    focus();
    EXPECT_EQ(knob(2).setId, idOf(real));
    EXPECT_EQ(knob(2).setIndex, -1);
    EXPECT_EQ(knob(1).setId, idOf(buddy));
    EXPECT_EQ(host.gotFocus, 1);

    // Upper knob without a buddy: the lower one cleared.
    fake.setKnob(2, idOf(buddy), -1, 0, -1);
    bind(real, -1, {{"OnWebPage", false}, {"MPKConnection", 1L}});
    focus();
    EXPECT_EQ(knob(1).setId, idOf(real));
    EXPECT_EQ(knob(2).setId, 0);
    EXPECT_EQ(knob(2).setIndex, -1);

    // No connection, a web page or a hidden window touch no knob.
    struct Case {
        const char* what;
        std::vector<Put> props;
        bool hidden;
    } untouched[] = {{"no connection", {{"OnWebPage", false}, {"MPKConnection", 0L}}, false},
                     {"web page", {{"OnWebPage", true}, {"MPKConnection", 1L}}, false},
                     {"hidden", {{"OnWebPage", false}, {"MPKConnection", 1L}}, true}};
    for (const Case& c : untouched) {
        // Index 3 and 4 act as markers. The widget is bound with index -1, so an assignment by it
        // would change them. They are set anew for each case, and both ways of assigning, the
        // method and the focus, are tried.
        fake.setKnob(1, idOf(buddy), 3, 0, -1);
        fake.setKnob(2, idOf(buddy), 4, 0, -1);
        bind(real, -1, c.props);
        if (c.hidden) ShowWindow(ctrl(), SW_HIDE);
        call("AssignMPK");
        focus();
        EXPECT_EQ(knob(1).setIndex, 3) << c.what;
        EXPECT_EQ(knob(2).setIndex, 4) << c.what;
    }
}

TEST_F(VenhollowTest, AssignOnlyAndUnassignLeaveWhatIsNotTheWidgets)
{
    const std::string real = paramOfType(24, false), other = paramOfType(24, false, real);
    // With AssignMPKOnly, taking the focus hands over the knob and stops there: no focus event,
    // and the box keeps its unfocused colour.
    bind(real, -1, {{"OnWebPage", false}, {"MPKConnection", 1L}, {"AssignMPKOnly", true}});
    focus();
    EXPECT_EQ(knob(1).setId, idOf(real));
    EXPECT_EQ(host.gotFocus, 0);
    Expected e(kW);
    {
        Picture p(site()->m_pDispatch, kW, kH);
        EXPECT_EQ(p.at(e.box.CenterPoint().x, e.box.CenterPoint().y), GetCvxEditUnfocusColor()) << "left unfocused";
    }

    // Unassign clears the knob only when it carries this widget's parameter and index.
    fake.setKnob(1, idOf(other), -1, 0, -1);
    call("UnassignMPK");
    EXPECT_EQ(knob(1).setId, idOf(other));
    fake.setKnob(1, idOf(real), 2, 0, -1);
    call("UnassignMPK");
    EXPECT_EQ(knob(1).setId, idOf(real));
    fake.setKnob(1, idOf(real), -1, 0, -1);
    call("UnassignMPK");
    EXPECT_EQ(knob(1).setId, 0);
    EXPECT_EQ(knob(1).setIndex, -1);

    // Without a set object no indicator, whatever the knobs carry.
    create({{"OnWebPage", false}, {"MPKConnection", 1L}, {"SetParamID", "no_such_parameter"}, {"HostName", ""}});
    // The knob carries a real parameter here, so the absence of the indicator colour comes from
    // the widget having no set object and not from an idle knob.
    fake.setKnob(1, idOf(real), -1, 0, -1);
    paint();
    Picture p(site()->m_pDispatch, kW, kH);
    EXPECT_EQ(p.extent(CRect(0, 0, kW, kH), GetCvxMPKFocusColor()).left, INT_MAX);
}

TEST_F(VenhollowTest, ArrowsWheelAndCharactersStepTheValue)
{
    fake.setLong(kAddress, -1, 5);
    bind(kAddress, -1, {{"IncDecButtonEnable", true}});
    paint();
    Expected e(kW);
    fake.clearJournal();
    const CPoint arrow = e.inc.CenterPoint();
    // Windows delivers the second press of a double click as WM_LBUTTONDBLCLK in place of another
    // button-down message. The whole sequence is expected to make three increments, taking 5 to 8.
    SendMessageA(ctrl(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(arrow.x, arrow.y));
    SendMessageA(ctrl(), WM_LBUTTONUP, 0, MAKELPARAM(arrow.x, arrow.y));
    SendMessageA(ctrl(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(arrow.x, arrow.y));
    SendMessageA(ctrl(), WM_LBUTTONUP, 0, MAKELPARAM(arrow.x, arrow.y));
    EXPECT_EQ(calls("IncrementISDBParam", kAddress), 3u);
    EXPECT_EQ(fake.longValue(kAddress, -1), 8);

    // The wheel only while focused.
    fake.clearJournal();
    // Without the focus the wheel must not reach the instrument at all, not even with a read, so
    // the whole journal has to stay empty.
    SendMessageA(ctrl(), WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    EXPECT_EQ(fake.journal().size(), 0u);
    focus();
    fake.clearJournal();
    // One notch is 120, so -240 with Shift is two fine steps down: count -2, type 2. The plain 120
    // is one coarse step up: count 1, type 1. The cast keeps the low 16 bits, which the receiver
    // reads as a signed delta.
    SendMessageA(ctrl(), WM_MOUSEWHEEL, MAKEWPARAM(MK_SHIFT, static_cast<WORD>(-240)), 0);
    SendMessageA(ctrl(), WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    std::vector<std::string> steps;
    for (const std::string& l : fake.journal())
        if (l.rfind("IncrementISDBParam", 0) == 0) steps.push_back(l);
    ASSERT_EQ(steps.size(), 2u);
    // method, parameter, index, signed count, increment type (1 coarse, 2 fine)
    EXPECT_EQ(steps[0], "IncrementISDBParam " + hex(idOf(kAddress)) + " -1 -2 2");
    EXPECT_EQ(steps[1], "IncrementISDBParam " + hex(idOf(kAddress)) + " -1 1 1");

    // Characters at the control.
    fake.setLong(kAddress, -1, 10);
    fake.notify(kAddress, -1);
    pumpMessages();
    // As WM_CHAR these codes are the space, the double quote and the percent sign. Each makes one
    // step up, 10 to 13; the exclamation mark, the ampersand and the apostrophe below bring it
    // back to 10. A digit sent to the control itself changes nothing.
    for (UINT up : {0x20u, 0x22u, 0x25u}) SendMessageA(ctrl(), WM_CHAR, up, 0);
    EXPECT_EQ(fake.longValue(kAddress, -1), 13);
    for (UINT down : {0x21u, 0x26u, 0x27u}) SendMessageA(ctrl(), WM_CHAR, down, 0);
    EXPECT_EQ(fake.longValue(kAddress, -1), 10);
    SendMessageA(ctrl(), WM_CHAR, '5', 0);
    EXPECT_EQ(fake.longValue(kAddress, -1), 10);
}

TEST_F(VenhollowTest, TheKeyPadCarriesTitleTextSelectionAndPresetsAndItsResultCommits)
{
    ASSERT_TRUE(typeOf(kLevel) == 24 || typeOf(kLevel) == 23);
    // The presets are held in indexed preference parameters: labels L0 to L2 with 0.25, 0.5 and
    // 0.75. In the recorded call they are looked for as 250, 500 and 750, the same values in
    // thousandths.
    for (int i = 0; i < 3; ++i) {
        fake.setText("preferenceMgr_trigLevelLabel", i, "L" + std::to_string(i));
        fake.setReal("preferenceMgr_trigLevelValue", i, 0.25 * (i + 1));
    }
    fake.setReal(kLevel, -1, 0.1);
    fake.setUnits(kLevel, -1, "V");
    fake.setLimits(kLevel, -1, -1.2, 1.2, 0.01);
    bind(kLevel, -1, {{"CaptionStyle", 2L}, {"Caption", "Level"}});
    paint();
    Expected e(kW);
    const CPoint tap(e.focus.left + 2, e.focus.top + 2);   // in the focus box, off the edit child
    // The scripted answer must be queued before the click that opens the pad: it accepts with 0.7.
    // It is already there for the first click, which must leave it unused.
    outside::addScriptLine("ShowQuorrimel 1 0.7");
    click(tap);
    pumpMessages();
    EXPECT_TRUE(outsideCalls("ShowQuorrimel").empty()) << "the first click focuses";
    EXPECT_EQ(host.gotFocus, 1);
    click(tap);
    pumpMessages();
    auto pads = outsideCalls("ShowQuorrimel");
    ASSERT_EQ(pads.size(), 1u);
    const std::string& l = pads[0];
    // Title and text as the pad receives them: the caption, and the present 0.1 V in its editable
    // form.
    EXPECT_NE(l.find("\"Level\", \"100.0mV\", 0x"), std::string::npos) << l;
    for (const char* part : {"\"L0\"", "\"L1\"", "\"L2\"", "{0 \"", "-1.2V", "1.2V", "250", "500", "750"})
        EXPECT_NE(l.find(part), std::string::npos) << part << " in " << l;
    VARIANT v;
    VariantInit(&v);
    ASSERT_TRUE(fake.value(kLevel, -1, v));
    // The level may be of either type allowed above. In single precision 0.7 is off by about 1e-8,
    // hence the tolerance.
    EXPECT_NEAR(v.vt == VT_R4 ? v.fltVal : v.dblVal, 0.7, 1e-6);
    VariantClear(&v);

    // Any other name: no presets; a minimum in squared units is left out.
    const std::string real = paramOfType(24, false, kLevel);
    fake.setUnits(real, -1, "V\xB2");
    fake.setLimits(real, -1, 0, 10, 1);
    bind(real, -1, {{"CaptionStyle", 2L}, {"Caption", "Other"}});
    paint();
    outside::addScriptLine("ShowQuorrimel 0");
    click(tap);
    click(tap);
    pumpMessages();
    pads = outsideCalls("ShowQuorrimel");
    // The recorded calls add up within a test, so the second pad is entry 1.
    ASSERT_EQ(pads.size(), 2u);
    EXPECT_NE(pads[1].find("{0 \"\" \"\" \"\" \"\" \"\" \"\" \"\" \"\"}"), std::string::npos) << pads[1];
}

TEST_F(VenhollowTest, AStringOpensTheKeyboardAndAnArmedBoxMakesRoomForItsIcon)
{
    const std::string str = paramOfType(26, false);
    fake.setText(str, -1, "abc");
    bind(str, -1, {{"CaptionStyle", 2L}, {"Caption", "Name"}});
    paint();
    Expected e(kW);
    const CPoint tap(e.focus.left + 2, e.focus.top + 2);
    click(tap);
    paint();
    // armed: the box 20 pixels narrower, the keyboard icon one pixel left of it, the child following
    {
        Picture p(site()->m_pDispatch, kW, kH);
        // The icon's 20 pixels are taken from the left of the box while its right edge stays.
        const int left = e.box.left + 20, y = e.box.top + e.box.Height() / 2;
        EXPECT_EQ(p.at(left + 3, y), GetCvxEditFocusColor());
        EXPECT_EQ(p.at(left - 1, y), GetCvxBackgroundColor());
        const PngFile keyboard(PICTURES_DIR "/keyboard.png");
        ASSERT_EQ(keyboard.width, 20);
        ASSERT_EQ(keyboard.height, 14);
        // The icon is 20 wide and ends one pixel before the shortened box; its 14 rows are centred
        // in the box height.
        EXPECT_EQ(keyboard.differences(p, left - 1 - 20, e.box.top + (e.box.Height() - 14) / 2), 0) << "the keyboard icon";
        RECT r;
        GetWindowRect(edit(), &r);
        // Two points make up a RECT, so one call turns the screen rectangle into client
        // coordinates of the control.
        MapWindowPoints(nullptr, ctrl(), reinterpret_cast<POINT*>(&r), 2);
        EXPECT_EQ(r.left, left + 2);
        EXPECT_EQ(r.top, e.box.top + 2);
        // Two pixels of inset on the left and one on the right: a box 80 wide leaves the child 80
        // - 20 - 3 = 57.
        EXPECT_EQ(r.right - r.left, e.box.Width() - 20 - 3);
    }
    outside::addScriptLine("ShowKeyBoard 1 xyz");
    click(tap);
    pumpMessages();
    auto boards = outsideCalls("ShowKeyBoard");
    ASSERT_EQ(boards.size(), 1u);
    EXPECT_NE(boards[0].find("\"Name\", \"abc\""), std::string::npos) << boards[0];
    VARIANT v;
    VariantInit(&v);
    ASSERT_TRUE(fake.value(str, -1, v));
    EXPECT_EQ(win32::ansiFromBstr(v.bstrVal), "xyz");
    VariantClear(&v);
}

TEST_F(VenhollowTest, WithoutTheInstrumentARenameKeepsTheOldBinding)
{
    fake.setLong(kAddress, -1, 17);
    const std::string real = paramOfType(24, false);
    fake.setReal(real, -1, 3.5);
    bind(kAddress, -1);
    const std::string before = text("StringValue");
    fake.setState(fakeisdb::State::LinkDown);
    // The put itself succeeds and the property reads back the new name, although the widget cannot
    // bind to it while the link is down.
    put({"SetParamID", real.c_str()});
    EXPECT_EQ(text("SetParamID"), real);
    fake.setState(fakeisdb::State::Up);
    fake.notify(kAddress, -1);
    ASSERT_TRUE(waitFor([&] { return text("StringValue") == before; }, 3000)) << text("StringValue");
    fake.clearJournal();
    // The step shows which object the widget still writes through; one increment on the old
    // parameter means the binding did not move.
    call("CourseIncrement", 1);
    EXPECT_EQ(calls("IncrementISDBParam", kAddress), 1u) << "still the old object";
}

TEST_F(VenhollowTest, StringValueRefusesAPutAndAFirstVersionBagKeepsTheDefaults)
{
    create();
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = win32::bstrFromAnsi("x");
    EXCEPINFO info{};
    // The refusal arrives as an exception, so Invoke returns DISP_E_EXCEPTION and the actual error
    // is in scode. Its low part 0x183 is 387, the OLE control error for a property that may not be
    // set.
    EXPECT_EQ(invoke("StringValue", DISPATCH_PROPERTYPUT, &v, nullptr, &info), DISP_E_EXCEPTION);
    EXPECT_EQ(info.scode, static_cast<SCODE>(0x800A0183));
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrHelpFile);
    VariantClear(&v);

    // The dialog template brings its own control with stored properties, so this exercises loading
    // instead of setting them one by one.
    HWND panel = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(400), host.m_hWnd, nullptr, 0);
    ASSERT_NE(panel, nullptr);
    COleControlSite* old = win32::activex::siteOfWindow(GetDlgItem(panel, 401));
    ASSERT_NE(old, nullptr);
    CString name;
    old->GetProperty(old->GetDispID("Name"), VT_BSTR, &name);
    EXPECT_EQ(std::string(name), "QA Display");
    for (const char* p : {"HideCaption", "ReadOnly", "SmallSize"}) {
        // Starts as TRUE so that a read that delivers nothing fails the check instead of passing
        // as the default.
        BOOL b = TRUE;
        old->GetProperty(old->GetDispID(p), VT_BOOL, &b);
        EXPECT_FALSE(b) << p;
    }
    // Starts at 0 for the same reason: the expected 2 has to come from the control.
    LONG mpk = 0;
    old->GetProperty(old->GetDispID("MPKConnection"), VT_I4, &mpk);
    EXPECT_EQ(mpk, 2);
    DestroyWindow(panel);
}

TEST_F(VenhollowTest, NormalSizePixels)
{
    const std::string real = paramOfType(24, false);
    bind(real, -1, {{"CaptionStyle", 2L}, {"Caption", "Level"}, {"OnWebPage", false}, {"MPKConnection", 1L},
                    {"IncDecButtonEnable", true}});
    paint();
    Expected e(kW);
    const int midY = e.box.top + e.box.Height() / 2;
    {
        Picture p(site()->m_pDispatch, kW, kH);
        EXPECT_EQ(p.at(0, 0), GetCvxBackgroundColor());
        EXPECT_EQ(GetCvxBackgroundColor(), RGB(39, 78, 117));
        EXPECT_EQ(GetCvxLabelColor(), RGB(228, 228, 228));
        EXPECT_NE(p.extent(CRect(e.box.left, 0, e.box.right, e.box.top), GetCvxLabelColor()).left, INT_MAX) << "caption";
        EXPECT_EQ(p.at(e.box.left + 5, midY), RGB(54, 108, 161));
        // The frame is two pixels deep: the outer colour in the first column and the inset colour
        // in the second. The point 5 pixels in, checked above, is past both.
        EXPECT_EQ(p.at(e.box.left + 1, midY), GetCvxEditShadowTopLeftInsetColor());
        EXPECT_EQ(p.at(e.box.left, midY), GetCvxEditShadowTopLeftColor());
        EXPECT_NE(p.at(e.focus.left, midY), RGB(116, 195, 242)) << "no outline unfocused";
        // raised arrows with black triangles
        EXPECT_EQ(p.at(e.inc.left, e.inc.top + 2), GetCvxButtonDepressedShadowTopLeftColor());
        CRect inside = e.inc;
        // Leaving out the two-pixel border makes the triangle the only black inside the rectangle.
        inside.DeflateRect(2, 2);
        const CRect tri = p.extent(inside, RGB(0, 0, 0));
        // The triangle reaches q above and below the middle and begins q left of the centre. For a
        // button 20 high q is 5 and the triangle about 10 high; one pixel of rounding is allowed.
        const int q = e.inc.Height() / 4;
        EXPECT_NEAR(tri.Height(), 2 * q, 1);
        EXPECT_NEAR(tri.left, e.inc.left + e.inc.Width() / 2 - q, 1);
        EXPECT_EQ(p.extent(e.upper, GetCvxMPKFocusColor()).left, INT_MAX) << "no connector unassigned";
    }
    // focused: white box, outline, connector to the upper square, icons on both squares
    focus();
    paint();
    {
        Picture p(site()->m_pDispatch, kW, kH);
        // The key pad icon is 14 wide against the keyboard's 20, so a numeric box gives up less of
        // its width.
        const int left = e.box.left + 14;   // armed: room for the key pad icon
        EXPECT_EQ(p.at(left + 5, midY), RGB(255, 255, 255));
        EXPECT_EQ(p.at(left - 1, midY), GetCvxBackgroundColor());
        const PngFile pad(PICTURES_DIR "/key_pad.png");
        ASSERT_EQ(pad.width, 14);
        ASSERT_EQ(pad.height, 20);
        EXPECT_EQ(pad.differences(p, left - 1 - 14, e.box.top + (e.box.Height() - 20) / 2), 0) << "the key pad icon";
        EXPECT_EQ(p.at(e.focus.left, midY), RGB(116, 195, 242));
        EXPECT_EQ(p.at(e.focus.CenterPoint().x, e.focus.top), RGB(116, 195, 242));
        EXPECT_EQ(p.at(e.focus.right + 1, midY), RGB(85, 255, 24)) << "connector";
        // the 12 by 12 knob icon at the top left of both squares
        const PngFile knob(PICTURES_DIR "/knob.png");
        ASSERT_EQ(knob.width, 12);
        ASSERT_EQ(knob.height, 12);
        for (const CRect* square : {&e.upper, &e.lower})
            EXPECT_EQ(knob.differences(p, square->left, square->top), 0) << (square == &e.upper ? "upper" : "lower");
    }
    // a pressed arrow looks sunken and its triangle moves by one pixel
    CRect released, inside = e.inc;
    inside.DeflateRect(2, 2);
    {
        Picture p(site()->m_pDispatch, kW, kH);
        // Taken with the button up, as the reference for the shift of one pixel right and down.
        released = p.extent(inside, RGB(0, 0, 0));
    }
    // Sent without the release that click() would add, so the next picture shows the arrow still
    // held.
    SendMessageA(ctrl(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(e.inc.CenterPoint().x, e.inc.CenterPoint().y));
    {
        Picture p(site()->m_pDispatch, kW, kH);
        EXPECT_EQ(p.at(e.inc.left, e.inc.top + 2), GetCvxButtonUndepressedShadowTopLeftColor());
        EXPECT_EQ(p.extent(inside, RGB(0, 0, 0)), CRect(released.left + 1, released.top + 1, released.right + 1,
                                                       released.bottom + 1));
    }
    SendMessageA(ctrl(), WM_LBUTTONUP, 0, 0);
}

TEST_F(VenhollowTest, ReadOnlyAndDesignModePixels)
{
    const std::string real = paramOfType(24, false);
    bind(real, -1, {{"OnWebPage", false}, {"MPKConnection", 1L}, {"IncDecButtonEnable", true}, {"ReadOnly", true}});
    // The knob is made to carry this very parameter, so only the read-only state accounts for the
    // absent indicator.
    fake.setKnob(1, idOf(real), -1, 0, -1);
    fake.notify(real, -1);
    pumpMessages();
    Expected e(kW);
    const int midY = e.box.top + e.box.Height() / 2;
    {
        Picture p(site()->m_pDispatch, kW, kH);
        // The same two columns that show the frame in the normal layout must have the plain box
        // colour here.
        EXPECT_EQ(p.at(e.box.left + 1, midY), GetCvxEditUnfocusColor()) << "no inset line";
        EXPECT_EQ(p.at(e.box.left, midY), GetCvxEditUnfocusColor()) << "no frame";
        EXPECT_EQ(p.at(e.inc.CenterPoint().x, e.inc.CenterPoint().y), GetCvxBackgroundColor()) << "no arrows";
        EXPECT_EQ(p.extent(CRect(0, 0, kW, kH), GetCvxMPKFocusColor()).left, INT_MAX) << "no indicator";
    }
    focus();
    EXPECT_EQ(host.gotFocus, 0);
    EXPECT_TRUE(GetWindowLongA(edit(), GWL_STYLE) & ES_READONLY);

    // Set before create(), so the new control starts out in design mode. The geometry computed
    // above still applies because the size is the same.
    win32::activex::setAmbientUserMode(FALSE);
    create();
    Picture p(site()->m_pDispatch, kW, kH);
    EXPECT_EQ(p.at(e.focus.left, midY), GetCvxFocusColor()) << "design mode outlines the focus box";
}

TEST_F(VenhollowTest, SmallSizePixels)
{
    const std::string real = paramOfType(24, false);
    const int b = px(GetCvxEditSmallSizeFocusBoxBorder());
    auto boxLeft = [&](bool knobs) {
        // The centred block is wider when the knob circles are shown, so the box starts further
        // left than without them. The sum is converted to pixels once, after adding.
        const double block = knobs ? GetCvxEditSmallSizeMPKKnobDiameter() + GetCvxEditSmallSizeMPKWidth() +
                                         GetCvxEditSmallSizeMPKSpacing() + GetCvxEditSmallSizeFocusBoxBorder()
                                   : 2 * GetCvxEditSmallSizeFocusBoxBorder() + GetCvxEditSmallSizeBoxWidth();
        return (kW - px(block)) / 2 + px(GetCvxEditSmallSizeBoxLeft());
    };
    const int w = px(GetCvxEditSmallSizeBoxWidth()), h = px(GetCvxEditBoxHeight());
    struct Case {
        long mpk;
        bool web;
        bool knobs;
    } cases[] = {{0, false, false}, {1, true, false}, {2, false, true}};
    // The circles count only with a connection and outside a web page, so connection 1 on a web
    // page has the same layout as no connection.
    for (const Case& c : cases) {
        bind(real, -1, {{"SmallSize", true}, {"MPKConnection", c.mpk}, {"OnWebPage", c.web}, {"IncDecButtonEnable", true}});
        Picture p(site()->m_pDispatch, kW, kH);
        const int left = boxLeft(c.knobs), top = px(GetCvxEditBoxTop());
        EXPECT_EQ(p.at(left + 3, top + h / 2), GetCvxEditUnfocusColor()) << c.mpk;
        EXPECT_EQ(p.at(left - 1, top + h / 2), GetCvxBackgroundColor()) << c.mpk;
        EXPECT_EQ(p.at(left + w - 3, top + h / 2), GetCvxEditUnfocusColor()) << c.mpk;
        // The arrows are enabled in the properties, yet nothing black may appear below the small
        // box.
        EXPECT_EQ(p.extent(CRect(0, top + h + 1, kW, kH), RGB(0, 0, 0)).left, INT_MAX) << "no arrows";
    }
    // assigned to the lower knob: its circle in the selected colour, the other unselected
    bind(real, -1, {{"SmallSize", true}, {"MPKConnection", 2L}, {"OnWebPage", false}, {"HideCaption", true}});
    focus();
    paint();
    Picture p(site()->m_pDispatch, kW, kH);
    // With the caption hidden the box sits at the small-size top offset instead of the normal one.
    const int offset = px(GetCvxEditSmallSizeBoxTop()), k = px(GetCvxEditSmallSizeMPKKnobDiameter());
    const int left = boxLeft(true);
    EXPECT_EQ(p.at(left + 3, offset + h / 2), GetCvxEditFocusColor()) << "moved up";
    // Goes back from the box to the start of the block, then across spacing, border and box to the
    // middle of the circle.
    const int cx = left - px(GetCvxEditSmallSizeBoxLeft()) + px(GetCvxEditSmallSizeMPKSpacing()) + b + w + k / 2;
    // With a box 40 high and circles of 10, the lower centre is at 40 - 20 - 3 + 5 = 22 and the
    // upper at 10 - 3 + 5 = 12, both measured from the offset.
    EXPECT_EQ(p.at(cx, offset + h - 2 * k - 3 + k / 2), RGB(85, 255, 24)) << "lower";
    EXPECT_EQ(p.at(cx, offset + k - 3 + k / 2), RGB(228, 228, 228)) << "upper";
}

namespace {

// A timer procedure is a plain function without a user argument, so the test hands it its data
// through these globals.
VenhollowTest* timerTest = nullptr;
std::unique_ptr<CWnd>* timerWidget = nullptr;
bool destroyedInPad = false;

// In the key pad's modal loop: the widget goes, then the pad is accepted.
void CALLBACK destroyWhilePadOpen(HWND, UINT, UINT_PTR id, DWORD)
{
    // A timer repeats until killed; stopping it first makes this run once. With no window the id
    // is the one the system assigned and passes in.
    KillTimer(nullptr, id);
    // Found through the focus, and looked up before the widget goes, since destroying windows can
    // move the focus.
    HWND pad = GetParent(GetFocus());
    if (timerWidget && *timerWidget) {
        (*timerWidget)->DestroyWindow();
        timerWidget->reset();
        destroyedInPad = true;
    }
    // The pad may have gone together with the widget, so the handle is checked again. IDOK ends it
    // as accepted, the case in which a result would normally be written.
    if (pad && IsWindow(pad)) SendMessageA(pad, WM_COMMAND, IDOK, 0);
}

}  // namespace

TEST_F(VenhollowTest, AWidgetDestroyedWhileItsKeyPadIsOpenIgnoresTheResult)
{
    fake.setLong(kAddress, -1, 5);
    bind(kAddress, -1);
    paint();
    Expected e(kW);
    const CPoint tap(e.focus.left + 2, e.focus.top + 2);
    click(tap);
    fake.clearJournal();
    timerTest = this;
    timerWidget = &widget;
    destroyedInPad = false;
    // A timer without a window fires from whichever message loop of this thread is running, here
    // the pad's own. The press that follows is sent directly because click() would afterwards send
    // a release through the widget pointer, which the timer has reset by then.
    SetTimer(nullptr, 0, 100, destroyWhilePadOpen);
    // the real key pad, modal until the timer ends it
    SendMessageA(ctrl(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(tap.x, tap.y));
    pumpMessages();
    EXPECT_TRUE(destroyedInPad);
    EXPECT_EQ(fake.longValue(kAddress, -1), 5);
    for (const std::string& l : fake.journal()) EXPECT_EQ(l.rfind("Set", 0), std::string::npos) << l;
    // The pointer refers to a member of this fixture, which ends with the test.
    timerWidget = nullptr;
}

TEST_F(VenhollowTest, DiscardActivationIgnoresFocusAndDesignModeListsTheKnobs)
{
    fake.setLong(kAddress, -1, 5);
    bind(kAddress, -1, {{"OnWebPage", false}, {"MPKConnection", 1L}});
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I2;
    v.iVal = 1;
    EXPECT_EQ(invoke("DiscardActivation", DISPATCH_METHOD, &v, nullptr), S_OK);
    focus();
    EXPECT_EQ(host.gotFocus, 0);
    EXPECT_EQ(knob(1).setId, 0);
    v.iVal = 0;
    // With 0 the control reacts to activation again. The focus has to go to the host first,
    // because SetFocus on the window that already has it sends no message.
    EXPECT_EQ(invoke("DiscardActivation", DISPATCH_METHOD, &v, nullptr), S_OK);
    ::SetFocus(host.m_hWnd);
    focus();
    EXPECT_EQ(host.gotFocus, 1);
    EXPECT_EQ(knob(1).setId, idOf(kAddress));

    win32::activex::setAmbientUserMode(FALSE);
    create();
    IPerPropertyBrowsing* browse = nullptr;
    ASSERT_EQ(site()->m_pDispatch->QueryInterface(IID_IPerPropertyBrowsing, reinterpret_cast<void**>(&browse)), S_OK);
    CALPOLESTR s{};
    CADWORD c{};
    ASSERT_EQ(browse->GetPredefinedStrings(3, &s, &c), S_OK);
    std::vector<std::string> names;
    for (ULONG i = 0; i < s.cElems; ++i) {
        // Each string is a separate allocation owned by the caller, as are the two arrays, which
        // are freed at the end.
        names.push_back(win32::narrow(s.pElems[i]));
        CoTaskMemFree(s.pElems[i]);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"No connection", "Upper MPK", "Lower MPK"}));
    VARIANT out;
    VariantInit(&out);
    ASSERT_GE(c.cElems, 3u);
    // Cookies correspond to the strings by position: the third belongs to Lower MPK and yields 2,
    // the connection number used for the lower knob in the tests above.
    ASSERT_EQ(browse->GetPredefinedValue(3, c.pElems[2], &out), S_OK);
    EXPECT_EQ(out.vt, VT_I4);
    EXPECT_EQ(out.lVal, 2);
    CoTaskMemFree(s.pElems);
    CoTaskMemFree(c.pElems);
    browse->Release();
}
