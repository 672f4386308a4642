// Controls created through the registry and reached only by name or DISPID.
#include <cstring>

#include "host_fixture.h"
#include "kernel/handle.h"
#include "kernel/module.h"
#include "kernel/thread.h"
#include "kernel/wait.h"

// Creates registered controls inside a CWnd host and works them from outside: a member is found by
// name through the control's site, called by DISPID, and checked by reading a property back or by
// looking at host.events. The sink map below ties both halves together, since an event reaches a
// handler when its control's window id and its event DISPID match an entry. The id passed last to
// CreateControl therefore decides what a test can observe: 9000 to 9004 share the range handlers,
// 50 has its own, and the other ids used here have no entry.
BEGIN_EVENTSINK_MAP(HostWnd, CWnd)
    ON_EVENT_RANGE(HostWnd, 9000, 9004, 1, OnCloseControl, VTS_NONE)
    ON_EVENT_RANGE(HostWnd, 9000, 9004, 2, OnCloseAndLink, VTS_BSTR VTS_I4)
    ON_EVENT(HostWnd, 50, 2, OnChangeStringValue, VTS_PBSTR)
    ON_EVENT(HostWnd, 50, DISPID_CLICK, OnWidgetClick, VTS_NONE)
END_EVENTSINK_MAP()

namespace {

// The class that QUORREL.QuorrelCtrl.1 is registered under, so tests may create the same control
// by class id or by ProgID.
constexpr CLSID kQuorrel = {0x5E7A0A00, 0x0000, 0x4000, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0xA0, 0x04}};
const RECT kPanelRect{0, 0, 120, 328};

}  // namespace

TEST_F(HostTest, TemplateItemsReadBackTheirPersistedPropertiesByName)
{
    HostWnd host;
    CWnd panel;
    // Id 9005 lies just past the sink map's range, so this panel's events would not be recorded.
    // The ProgID's letter case varies between the tests because registry keys are looked up
    // without regard to case.
    ASSERT_TRUE(panel.CreateControl("Brindle.BRINDLECTRL.1", "Brindle", WS_CHILD | WS_VISIBLE, kPanelRect, &host, 9005));
    HWND source = panelItem(panel.m_hWnd, 202);
    ASSERT_NE(source, nullptr);
    COleControlSite* s = site(source);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(getText(s, "Caption"), "Source");
    EXPECT_STREQ(getText(s, "SetParamID"), "wfmMgr_lastSelectedWFM");
    // A negative value checks that the persisted long comes back with its sign.
    EXPECT_EQ(getLong(s, "SetParamIndex"), -1);
    EXPECT_STREQ(getText(s, "Name"), "Measure:HSCW:Setup:Source");
    // What the bag does not name keeps the control's default.
    EXPECT_EQ(getLong(s, "HostConnection"), 1);

    // A 1.0 bag: Name (from 1.2) and ReadOnly (from 1.1) keep their defaults, the rest is read.
    COleControlSite* old = site(panelItem(panel.m_hWnd, 203));
    // ASSERT rather than EXPECT, because the calls that follow use the pointer and must not run if
    // it is null.
    ASSERT_NE(old, nullptr);
    EXPECT_STREQ(getText(old, "Caption"), "Level");
    EXPECT_STREQ(getText(old, "Name"), "QA Display");
    // Starts as the opposite of the expected value, so the check fails if GetProperty writes
    // nothing. For VT_BOOL, MFC fills a four-byte BOOL, not a VARIANT_BOOL.
    BOOL readOnly = TRUE;
    old->GetProperty(old->GetDispID("ReadOnly"), VT_BOOL, &readOnly);
    EXPECT_FALSE(readOnly);
}

TEST_F(HostTest, HostCallsByNameAsTheMainProgramMakesThem)
{
    HostWnd host;
    CWnd panel;
    ASSERT_TRUE(panel.CreateControl("brindle.brindlectrl.1", "brindle", WS_CHILD | WS_VISIBLE, kPanelRect, &host, 9000));
    COleControlSite* s = panel.m_pCtrlSite;
    ASSERT_NE(s, nullptr);
    // Custom members numbered from 1 in map order, methods after the properties, stock ones at theirs.
    EXPECT_EQ(s->GetDispID("OnWebPage"), 1);
    // Names match without regard to case: "HOSTNAME" here and "Hostname" in the calls below find
    // the same member.
    EXPECT_EQ(s->GetDispID("HOSTNAME"), 2);
    EXPECT_EQ(s->GetDispID("GetGeneralHelpID"), 6);
    EXPECT_EQ(s->GetDispID("WindowStatusNotify"), 7);
    EXPECT_EQ(s->GetDispID("Text"), DISPID_TEXT);
    EXPECT_EQ(s->GetDispID("AboutBox"), DISPID_ABOUTBOX);
    // The lookup reports an absent name through this id instead of failing, which lets callers
    // skip members that a control lacks.
    EXPECT_EQ(s->GetDispID("PersistentLong2"), DISPID_UNKNOWN);

    panel.SetProperty(s->GetDispID("Hostname"), VT_BSTR, "");
    panel.SetProperty(s->GetDispID("OnWebPage"), VT_BOOL, FALSE);
    // VTS_I4 is a byte string with one type byte for each variadic argument. The compiler cannot
    // compare it with the arguments, so their number and types must be kept in step by hand.
    panel.InvokeHelper(s->GetDispID("WindowStatusNotify"), DISPATCH_METHOD, VT_EMPTY, nullptr,
                       reinterpret_cast<const BYTE*>(VTS_I4), 5);
    panel.InvokeHelper(s->GetDispID("WindowStatusNotify"), DISPATCH_METHOD, VT_EMPTY, nullptr,
                       reinterpret_cast<const BYTE*>(VTS_I4), 4);
    panel.SetProperty(s->GetDispID("PersistentLong1"), VT_I4, 3);
    EXPECT_EQ(getLong(s, "PersistentLong1"), 3);
    EXPECT_EQ(getLong(s, "StatusNotices"), 1);  // only the 5
    BOOL onWebPage = TRUE;
    panel.GetProperty(s->GetDispID("OnWebPage"), VT_BOOL, &onWebPage);
    EXPECT_FALSE(onWebPage);
    EXPECT_STREQ(getText(s, "Hostname"), "");
    EXPECT_STREQ(getText(s, "Text"), "CBrindleCtrl");
    LONG help = 0;
    // VT_I4 names the return type and must agree with the LONG that &help points to. A null
    // parameter string means the method takes no arguments.
    panel.InvokeHelper(s->GetDispID("GetGeneralHelpID"), DISPATCH_METHOD, VT_I4, &help, nullptr);
    EXPECT_EQ(help, 393300);
    // A name the control lacks is skipped: a getter gives 0 or "".
    EXPECT_EQ(getLong(s, "PersistentLong4"), 0);
    EXPECT_STREQ(getText(s, "PersistentString1"), "");

    CWnd none;
    // An unregistered ProgID gives FALSE and a null window handle, not an exception, so a caller
    // has to test the result.
    EXPECT_FALSE(none.CreateControl("NOSUCH.Control.1", "", WS_CHILD, kPanelRect, &host, 9001));
    EXPECT_EQ(none.m_hWnd, nullptr);
}

TEST_F(HostTest, PanelEventsReachTheHostsRangeHandlerWithTheWindowIdFirst)
{
    HostWnd host;
    CWnd panel;
    ASSERT_TRUE(panel.CreateControl("BRINDLE.BrindleCtrl.1", "", WS_CHILD | WS_VISIBLE, kPanelRect, &host, 9003));
    click(panelItem(panel.m_hWnd, 205));  // the link widget
    // A fatal check, since indexing events[0] in an empty vector would be undefined.
    ASSERT_EQ(host.events.size(), 1u);
    EXPECT_EQ(host.events[0].what, "CloseAndLink");
    // Five window ids share one handler, so the id passed ahead of the event's own arguments is
    // what tells the panels apart. The remaining two arguments follow the map's VTS_BSTR VTS_I4
    // order: "X.Y", then 2.
    EXPECT_EQ(host.events[0].id, 9003u);
    EXPECT_EQ(host.events[0].text, "X.Y");
    EXPECT_EQ(host.events[0].value, 2);
    click(panelItem(panel.m_hWnd, 204));  // Close
    ASSERT_EQ(host.events.size(), 2u);
    EXPECT_EQ(host.events[1].what, "CloseControl");
    EXPECT_EQ(host.events[1].id, 9003u);
    // A press that ends outside the widget is no click.
    HWND close = panelItem(panel.m_hWnd, 204);
    // The press lands inside at (2, 2) and the release at x = -5, left of the client area.
    // MAKELPARAM keeps -5 as the low word 0xFFFB, which reads back as negative only when taken as
    // a signed 16-bit value.
    PostMessageA(close, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    PostMessageA(close, WM_LBUTTONUP, 0, MAKELPARAM(-5, 2));
    // Posted messages wait in the queue. Without this the count below would still be 2 simply
    // because neither message had been handled.
    pump();
    EXPECT_EQ(host.events.size(), 2u);

    // Outside the range nothing arrives.
    CWnd other;
    // 9005 is one past the range's last id, 9004, so the same click on Close finds no entry.
    ASSERT_TRUE(other.CreateControl("BRINDLE.BrindleCtrl.1", "", WS_CHILD | WS_VISIBLE, kPanelRect, &host, 9005));
    click(panelItem(other.m_hWnd, 204));
    EXPECT_EQ(host.events.size(), 2u);
}

TEST_F(HostTest, EventArgumentsByReferenceAndUnmappedEvents)
{
    HostWnd host;
    CWnd widget;
    ASSERT_TRUE(widget.CreateControl(kQuorrel, "w", WS_CHILD | WS_VISIBLE, RECT{10, 10, 90, 40}, &host, 50));
    // Value fires ChangeValue (not sunk: dropped) and ChangeStringValue with its text by reference.
    widget.SetProperty(widget.m_pCtrlSite->GetDispID("Value"), VT_I4, 7);
    // One setter fires two events but one record is expected, because the map has no entry for
    // ChangeValue on id 50.
    ASSERT_EQ(host.events.size(), 1u);
    EXPECT_EQ(host.events[0].what, "ChangeStringValue");
    EXPECT_EQ(host.events[0].text, "Value 7");
    click(widget.m_hWnd);
    ASSERT_EQ(host.events.size(), 2u);
    EXPECT_EQ(host.events[1].what, "Click");
}

TEST_F(HostTest, AControlErrorReachesTheCallerWithItsCodeAndText)
{
    HostWnd host;
    CWnd widget;
    ASSERT_TRUE(widget.CreateControl("QUORREL.QuorrelCtrl.1", "w", WS_CHILD | WS_VISIBLE, RECT{0, 0, 80, 30}, &host, 51));
    IDispatch* d = widget.GetControlDispatch();
    ASSERT_NE(d, nullptr);
    DISPID id = widget.m_pCtrlSite->GetDispID("StringValue");
    VARIANT v;
    v.vt = VT_BSTR;
    v.bstrVal = win32::bstrFromAnsi("x");
    // A property put passes its new value as an argument named DISPID_PROPERTYPUT. That is why
    // DISPPARAMS carries this id and counts one argument and one named argument.
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS dp{&v, &put, 1, 1};
    // Zeroed so that strings the call does not fill stay null, which SysFreeString accepts.
    EXCEPINFO ei{};
    EXPECT_EQ(d->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYPUT, &dp, nullptr, &ei, nullptr), DISP_E_EXCEPTION);
    // The code is a signed SCODE and the literal is unsigned because its high bit is set; the cast
    // compares them as the same type.
    EXPECT_EQ(static_cast<unsigned>(ei.scode), 0x800A0183u);
    EXPECT_EQ(win32::ansiFromBstr(ei.bstrDescription), "This property may not be set");
    // The strings in a filled EXCEPINFO belong to the caller, as does the BSTR in the argument,
    // since Invoke does not take ownership of what it is passed.
    SysFreeString(ei.bstrDescription);
    SysFreeString(ei.bstrSource);
    VariantClear(&v);

    bool caught = false;
    try {
        // The same failure seen through MFC: SetProperty turns the filled EXCEPINFO into a thrown
        // COleDispatchException. The flag catches the case where nothing is thrown, which would
        // otherwise skip the checks in the handler.
        widget.SetProperty(id, VT_BSTR, "x");
    } catch (COleDispatchException* e) {
        caught = true;
        EXPECT_EQ(static_cast<unsigned>(e->m_scError), 0x800A0183u);
        EXPECT_STREQ(e->m_strDescription, "This property may not be set");
        // MFC exceptions are caught by pointer and disposed of with Delete(), which knows whether
        // the object is on the heap.
        e->Delete();
    }
    EXPECT_TRUE(caught);
    // The control goes on working.
    widget.SetProperty(DISPID_CAPTION, VT_BSTR, "After");
    CString caption;
    widget.GetProperty(DISPID_CAPTION, VT_BSTR, &caption);
    EXPECT_STREQ(caption, "After");

    // A type the member cannot take, a wrong count.
    VARIANT bad;
    bad.vt = VT_BSTR;
    // Value holds a long and "many" is not a number, so the string cannot be converted.
    bad.bstrVal = win32::bstrFromAnsi("many");
    DISPPARAMS bp{&bad, &put, 1, 1};
    EXPECT_EQ(d->Invoke(widget.m_pCtrlSite->GetDispID("Value"), IID_NULL, 0, DISPATCH_PROPERTYPUT, &bp, nullptr,
                        nullptr, nullptr),
              DISP_E_TYPEMISMATCH);
    VariantClear(&bad);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    // 18 is KnobIncrement, which takes two arguments and gets none here; 99 matches no member. The
    // two mistakes must give different codes.
    EXPECT_EQ(d->Invoke(18, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(d->Invoke(99, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr), DISP_E_MEMBERNOTFOUND);
}

TEST_F(HostTest, WrapperCallsByClassIdAndTheStockFont)
{
    HostWnd host;
    CWnd mpk;
    ASSERT_TRUE(mpk.CreateControl(kQuorrel, "mpk", WS_CHILD | WS_VISIBLE, RECT{0, 0, 80, 30}, &host, 52));
    // Calls by a fixed DISPID with no name lookup. The four type bytes describe the four arguments
    // in the order written.
    mpk.InvokeHelper(17, DISPATCH_METHOD, VT_EMPTY, nullptr,
                     reinterpret_cast<const BYTE*>(VTS_BSTR VTS_I4 VTS_BSTR VTS_I4), "cursorMgr_pos1", -1,
                     "cursorMgr_pos2", 3);
    // DISPPARAMS stores arguments last to first, so this text also proves that they are put back
    // in the right order.
    EXPECT_STREQ(getText(mpk.m_pCtrlSite, "LastCall"), "SetMPKEx(cursorMgr_pos1,-1,cursorMgr_pos2,3)");
    // VTS_R8 reads a double from the variadic arguments. An integer literal in place of -2.5 would
    // be read with the wrong size.
    mpk.InvokeHelper(18, DISPATCH_METHOD, VT_EMPTY, nullptr, reinterpret_cast<const BYTE*>(VTS_R8 VTS_I4), -2.5, 1);
    EXPECT_STREQ(getText(mpk.m_pCtrlSite, "LastCall"), "KnobIncrement(-2.5,1)");

    IDispatch* fontDisp = nullptr;
    mpk.GetProperty(DISPID_FONT, VT_DISPATCH, &fontDisp);
    ASSERT_NE(fontDisp, nullptr);
    // The driver takes over the reference GetProperty returned and releases it when destroyed, so
    // fontDisp needs no Release of its own.
    COleDispatchDriver font(fontDisp);
    CString name;
    // DISPID 0 is the font object's Name.
    font.GetProperty(0, VT_BSTR, &name);
    EXPECT_STREQ(name, "MS Sans Serif");
    font.SetProperty(0, VT_BSTR, "Mvl");
    mpk.SetProperty(DISPID_FONT, VT_DISPATCH, font.m_lpDispatch);
    EXPECT_STREQ(getText(mpk.m_pCtrlSite, "FontName"), "Mvl");
}

TEST_F(HostTest, DesignModeListsAndControlsInvisibleAtRunTime)
{
    HostWnd host;
    // Design mode: CaptionStyle's predefined list.
    win32::activex::setAmbientUserMode(FALSE);
    CWnd widget;
    ASSERT_TRUE(widget.CreateControl("QUORREL.QuorrelCtrl.1", "w", WS_CHILD | WS_VISIBLE, RECT{0, 0, 80, 30}, &host, 53));
    IPerPropertyBrowsing* browse = nullptr;
    ASSERT_TRUE(SUCCEEDED(widget.GetControlDispatch()->QueryInterface(IID_IPerPropertyBrowsing,
                                                                       reinterpret_cast<void**>(&browse))));
    CALPOLESTR strings{};
    CADWORD cookies{};
    ASSERT_EQ(browse->GetPredefinedStrings(widget.m_pCtrlSite->GetDispID("CaptionStyle"), &strings, &cookies), S_OK);
    ASSERT_EQ(strings.cElems, 3u);
    const char* expected[] = {"Short Label", "Long Label", "Manual/Developer"};
    for (ULONG i = 0; i < 3; ++i) {
        EXPECT_EQ(win32::narrow(strings.pElems[i]), expected[i]);
        VARIANT v;
        VariantInit(&v);
        // The literal 5 serves as CaptionStyle's DISPID, looked up by name just above, so
        // renumbering the control's members would break this call. The cookie is what links a
        // listed string to its value: the third, "Manual/Developer", gives 2.
        ASSERT_EQ(browse->GetPredefinedValue(5, cookies.pElems[i], &v), S_OK);
        EXPECT_EQ(v.vt, VT_I4);
        EXPECT_EQ(v.lVal, static_cast<LONG>(i));
        // The callee allocates each string as well as both arrays, so the strings are freed one by
        // one before the array that holds them.
        CoTaskMemFree(strings.pElems[i]);
    }
    CoTaskMemFree(strings.pElems);
    CoTaskMemFree(cookies.pElems);
    // The hidden sibling has a window in design mode.
    CWnd hiddenDesign;
    ASSERT_TRUE(hiddenDesign.CreateControl("QUORREL.QuorrelHiddenCtrl.1", "h", WS_CHILD | WS_VISIBLE,
                                           RECT{0, 40, 80, 70}, &host, 54));
    EXPECT_NE(hiddenDesign.m_hWnd, nullptr);

    // User mode: no list, and no window for the hidden one (it is still there to call).
    win32::activex::setAmbientUserMode(TRUE);
    // The same interface pointer answered in design mode, so the mode is consulted at the time of
    // the call and not remembered from creation.
    EXPECT_EQ(browse->GetPredefinedStrings(5, &strings, &cookies), E_NOTIMPL);
    browse->Release();
    CWnd hidden;
    // Creation succeeds without a window, so a null m_hWnd alone does not mean failure; the site
    // is what shows the control exists.
    ASSERT_TRUE(hidden.CreateControl("QUORREL.QuorrelHiddenCtrl.1", "h", WS_CHILD | WS_VISIBLE, RECT{0, 40, 80, 70},
                                     &host, 55));
    EXPECT_EQ(hidden.m_hWnd, nullptr);
    ASSERT_NE(hidden.m_pCtrlSite, nullptr);
    hidden.SetProperty(DISPID_CAPTION, VT_BSTR, "Hidden");
    CString caption;
    hidden.GetProperty(DISPID_CAPTION, VT_BSTR, &caption);
    EXPECT_STREQ(caption, "Hidden");
}

TEST_F(HostTest, TheControlTakesTabFirstAndItsKeysDoNotReachTheHost)
{
    HostWnd host;
    CWnd panel;
    ASSERT_TRUE(panel.CreateControl("BRINDLE.BrindleCtrl.1", "", WS_CHILD | WS_VISIBLE, kPanelRect, &host, 9002));
    // Tab order differs from id order: 205 comes before 204. Starting at 202, the three Tabs
    // should reach 203, 205 and then 204.
    HWND order[] = {panelItem(panel.m_hWnd, 202), panelItem(panel.m_hWnd, 203), panelItem(panel.m_hWnd, 205),
                    panelItem(panel.m_hWnd, 204)};
    SetFocus(order[0]);
    for (int i = 1; i < 4; ++i) {
        MSG m{GetFocus(), WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
        // TRUE means the control used the key, so the container must not process the message
        // again.
        EXPECT_TRUE(panel.m_pCtrlSite->TranslateAccelerator(&m));
        EXPECT_EQ(GetFocus(), order[i]) << "after Tab " << i;
    }
    // Another key is not the control's: the container goes on with it.
    MSG other{GetFocus(), WM_KEYDOWN, 'A', 0, 0, {0, 0}};
    EXPECT_FALSE(panel.m_pCtrlSite->TranslateAccelerator(&other));
}

TEST_F(HostTest, AControlDrawsIntoAMemoryDC)
{
    HostWnd host;
    CWnd widget;
    ASSERT_TRUE(widget.CreateControl("QUORREL.QuorrelCtrl.1", "w", WS_CHILD | WS_VISIBLE, RECT{0, 0, 80, 30}, &host, 56));
    widget.SetProperty(DISPID_BACKCOLOR, VT_I4, static_cast<LONG>(RGB(10, 200, 30)));
    IViewObject* view = nullptr;
    ASSERT_TRUE(SUCCEEDED(widget.GetControlDispatch()->QueryInterface(IID_IViewObject, reinterpret_cast<void**>(&view))));
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    // Made from the screen DC, because a new memory DC holds a monochrome bitmap and a bitmap
    // compatible with it could not keep the colours tested.
    HBITMAP bmp = CreateCompatibleBitmap(screen, 100, 50);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(mem, bmp);
    RECT all{0, 0, 100, 50};
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(mem, &all, white);
    DeleteObject(white);
    // At an offset: the back colour inside the bounds, nothing drawn outside.
    RECT bounds{20, 10, 60, 40};
    EXPECT_EQ(view->Draw(1, -1, nullptr, nullptr, nullptr, mem, &bounds, nullptr, nullptr, 0), S_OK);
    EXPECT_EQ(GetPixel(mem, 21, 11), RGB(10, 200, 30));
    EXPECT_EQ(GetPixel(mem, 59, 39), RGB(10, 200, 30));
    EXPECT_EQ(GetPixel(mem, 19, 11), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(mem, 60, 39), RGB(255, 255, 255));
    EXPECT_EQ(view->Draw(1, -1, nullptr, nullptr, nullptr, mem, nullptr, nullptr, nullptr, 0), E_INVALIDARG);
    view->Release();
    // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
}

TEST_F(HostTest, TheModuleStartsAtItsFirstObjectAndEndsWhenUnloaded)
{
    CoFreeUnusedLibraries();  // what earlier tests of this process loaded
    testing::internal::CaptureStdout();
    {
        // This scope destroys the controls before CoFreeUnusedLibraries runs; while they lived the
        // module would be in use and could not be unloaded.
        HostWnd host;
        CWnd panel;
        ASSERT_TRUE(panel.CreateControl("BRINDLE.BrindleCtrl.1", "", WS_CHILD | WS_VISIBLE, kPanelRect, &host, 9004));
        CWnd second;
        ASSERT_TRUE(second.CreateControl("BRINDLE.BrindleCtrl.1", "", WS_CHILD | WS_VISIBLE, kPanelRect, &host, 9001));
    }
    CoFreeUnusedLibraries();
    std::string out = testing::internal::GetCapturedStdout();
    // Equal first and last positions mean at most one match. They are also equal when the text is
    // missing, which the npos check below rules out.
    EXPECT_EQ(out.find("brindle module start"), out.rfind("brindle module start")) << out;  // once
    size_t start = out.find("brindle module start"), exit = out.find("brindle module exit");
    ASSERT_NE(start, std::string::npos) << out;
    ASSERT_NE(exit, std::string::npos) << out;
    EXPECT_LT(start, exit);
}

namespace {

// Carries the call to the worker and its result back. It sits on the test's stack and holds the
// control without a reference, which works because the test waits for the thread before either
// goes away.
struct PutFromThread {
    IDispatch* control;
    DISPID id;
    // Starts as a failure so that S_OK can come only from the call itself.
    HRESULT hr = E_FAIL;
};

// Invokes through the raw interface pointer, with no marshalling, so the setter and the event it
// fires run on this thread.
DWORD WINAPI putValue(LPVOID p)
{
    auto* c = static_cast<PutFromThread*>(p);
    VARIANT v{};
    v.vt = VT_I4;
    v.lVal = 9;
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS dp{&v, &named, 1, 1};
    c->hr = c->control->Invoke(c->id, IID_NULL, 0, DISPATCH_PROPERTYPUT, &dp, nullptr, nullptr, nullptr);
    return 0;
}

}  // namespace

TEST_F(HostTest, AnEventFiredOnAnotherThreadDoesNotRunTheHostsHandler)
{
    HostWnd host;
    CWnd widget;
    ASSERT_TRUE(widget.CreateControl(kQuorrel, "w", WS_CHILD | WS_VISIBLE, RECT{10, 10, 90, 40}, &host, 50));
    PutFromThread put{widget.m_pCtrlSite->m_pDispatch, widget.m_pCtrlSite->GetDispID("Value")};
    HANDLE t = CreateThread(nullptr, 0, putValue, &put, 0, nullptr);
    ASSERT_NE(t, nullptr);
    // This wait pumps no messages, so the put has to complete without help from the host's thread.
    ASSERT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
    CloseHandle(t);
    EXPECT_EQ(put.hr, S_OK);
    // The streamed text is evaluated only when the check fails, and then events has a first
    // element.
    EXPECT_TRUE(host.events.empty()) << host.events[0].what;
    // Fired on the host's thread, the same event arrives.
    widget.SetProperty(widget.m_pCtrlSite->GetDispID("Value"), VT_I4, 9);
    ASSERT_EQ(host.events.size(), 1u);
    EXPECT_EQ(host.events[0].text, "Value 9");
}
