/*
 * Hosts panel controls and talks to them by name: a member's name is looked up for its dispatch
 * ID, then the property is read or set or the method invoked. CMyDialogBar wraps a control inside
 * a dialog bar and also receives the panel's events, which it hands on to the frame, the action
 * list, the view, the recent-file list or the menu. The lowerright functions do the same calls on
 * a window that is the control itself. The two differ in failed property writes: the bar lets the
 * exception out, lowerright swallows it.
 */
#include "ControlHosts.h"

#include <cstdio>

#include "ActionItems.h"
#include "ControlWindowSlots.h"
#include "FrameCommands.h"
#include "MainFrame.h"
#include "MarbleckView.h"
#include "com/oleauto.h"

namespace panelcall {
namespace {
// Parameter lists for InvokeHelper: one type code per argument, closed by a zero.
const BYTE kLongArg[] = {VT_I4, 0};
const BYTE kShortArg[] = {VT_I2, 0};

// A call the panel refuses ends here when swallow is set; otherwise it goes to
// the caller as the platform throws it.
template <class Fn>
void guarded(bool swallow, Fn&& fn)
{
    // Without swallow the exception travels through untouched, so callers of the bar's setters
    // must expect one.
    if (!swallow) {
        fn();
        return;
    }
    // Framework exceptions are thrown as pointers, and whoever catches one has to call Delete on
    // it.
    try {
        fn();
    } catch (CException* e) {
        e->Delete();
    } catch (...) {
    }
}

// A getter's failure reads as the default.
template <class T, class Fn>
T orDefault(T fallback, Fn&& fn)
{
    try {
        return fn();
    } catch (CException* e) {
        e->Delete();
    } catch (...) {
    }
    return fallback;
}
}  // namespace

// DISPID_UNKNOWN stands for every kind of miss: no window, no dispatch or a name the control does
// not have. Callers test for it and skip the call.
DISPID IdOf(CWnd& control, const char* name)
{
    IDispatch* d = control.m_hWnd ? control.GetControlDispatch() : nullptr;
    if (!d)
        return DISPID_UNKNOWN;
    // Kept in a local because names points into its buffer during the lookup.
    std::u16string wide = win32::widen(name);
    LPOLESTR names[] = {const_cast<LPOLESTR>(wide.c_str())};
    DISPID id = DISPID_UNKNOWN;
    if (FAILED(d->GetIDsOfNames(IID_NULL, names, 1, 0x800, &id)))
        return DISPID_UNKNOWN;
    return id;
}

// A missing member and a failed read both give 0, which the caller cannot tell from a stored 0.
LONG GetLong(CWnd& control, const char* name)
{
    DISPID id = IdOf(control, name);
    if (id == DISPID_UNKNOWN)
        return 0;
    return orDefault<LONG>(0, [&] {
        LONG v = 0;
        control.GetProperty(id, VT_I4, &v);
        return v;
    });
}

CString GetString(CWnd& control, const char* name)
{
    DISPID id = IdOf(control, name);
    if (id == DISPID_UNKNOWN)
        return CString();
    return orDefault<CString>(CString(), [&] {
        CString v;
        control.GetProperty(id, VT_BSTR, &v);
        return v;
    });
}

// Invokes the name as a method, where GetLong reads it as a property.
LONG CallLong(CWnd& control, const char* name)
{
    DISPID id = IdOf(control, name);
    if (id == DISPID_UNKNOWN)
        return 0;
    return orDefault<LONG>(0, [&] {
        LONG v = 0;
        control.InvokeHelper(id, DISPATCH_METHOD, VT_I4, &v, nullptr);
        return v;
    });
}

// A control without the member is passed over silently, even with swallow false. The flag covers
// just a failure of the set itself.
void PutLong(CWnd& control, const char* name, LONG value, bool swallow)
{
    DISPID id = IdOf(control, name);
    if (id != DISPID_UNKNOWN)
        guarded(swallow, [&] { control.SetProperty(id, VT_I4, value); });
}

void PutString(CWnd& control, const char* name, const char* value, bool swallow)
{
    DISPID id = IdOf(control, name);
    if (id != DISPID_UNKNOWN)
        guarded(swallow, [&] { control.SetProperty(id, VT_BSTR, value); });
}

void PutBool(CWnd& control, const char* name, bool value, bool swallow)
{
    DISPID id = IdOf(control, name);
    // A VT_BOOL argument is read as an int-sized BOOL and turned into the variant's own true, -1,
    // or false, 0.
    if (id != DISPID_UNKNOWN)
        guarded(swallow, [&] { control.SetProperty(id, VT_BOOL, value ? TRUE : FALSE); });
}

void CallWithLong(CWnd& control, const char* name, LONG value)
{
    DISPID id = IdOf(control, name);
    // VT_EMPTY with a null result drops whatever the method returns. Failures are swallowed too,
    // so the caller learns nothing of them.
    if (id != DISPID_UNKNOWN)
        guarded(true, [&] { control.InvokeHelper(id, DISPATCH_METHOD, VT_EMPTY, nullptr, kLongArg, value); });
}

void CallWithShort(CWnd& control, const char* name, short value)
{
    DISPID id = IdOf(control, name);
    if (id != DISPID_UNKNOWN)
        guarded(true, [&] { control.InvokeHelper(id, DISPATCH_METHOD, VT_EMPTY, nullptr, kShortArg, value); });
}
}  // namespace panelcall

namespace {
// Makes member names such as "PersistentLong3" from "PersistentLong" and 3. snprintf cuts a name
// that would not fit the 40 bytes.
std::string numbered(const char* stem, int n)
{
    char name[40];
    std::snprintf(name, sizeof name, "%s%d", stem, n);
    return name;
}
// The panel's members count from 1 to 4, unlike the zero-based persistentLong array of the action
// items.
bool validIndex(int n) { return n >= 1 && n <= 4; }
}  // namespace

// ---- the dialog bar ----------------------------------------------------------------

BEGIN_MESSAGE_MAP(CMyDialogBar, CMkDialogBar)
ON_WM_CTLCOLOR()
ON_WM_DESTROY()
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CMyDialogBar, CMkDialogBar)
ON_EVENT_RANGE(CMyDialogBar, 9000, 9004, 1, OnCloseControl, VTS_NONE)
ON_EVENT_RANGE(CMyDialogBar, 9000, 9004, 2, OnCloseAndLink, VTS_BSTR VTS_I4)
ON_EVENT_RANGE(CMyDialogBar, 9000, 9004, 3, OnUnassignMPKs, VTS_I4)
ON_EVENT_RANGE(CMyDialogBar, 9000, 9004, 4, OnAddToMRUList, VTS_BSTR)
ON_EVENT_RANGE(CMyDialogBar, 9000, 9004, 5, OnDeleteFromMRUList, VTS_BSTR)
ON_EVENT_RANGE(CMyDialogBar, 9000, 9004, 6, OnEnableOrlissen, VTS_I2)
END_EVENTSINK_MAP()

CMyDialogBar::CMyDialogBar() { background.CreateSolidBrush(RGB(17, 34, 51)); }

// The window has to go while this is still a CMyDialogBar. In the base destructor the message map
// would no longer lead to OnDestroy, and hostedControl would be gone.
CMyDialogBar::~CMyDialogBar()
{
    if (m_hWnd)
        DestroyWindow();
}

BOOL CMyDialogBar::Create(CWnd* parentFrame, UINT templateId, UINT barStyle, UINT barId, const char* progId,
                          UINT id)
{
    // Stored first because CreateHostedControl uses it. The panel's events arrive only for IDs
    // 9000 to 9004, the range in the event map. If the control cannot be made, the result is FALSE
    // but the bar's own window stays until it is destroyed.
    controlId = id;
    if (!CMkDialogBar::Create(parentFrame, templateId, barStyle, barId))
        return FALSE;
    return CreateHostedControl(progId);
}

BOOL CMyDialogBar::CreateHostedControl(const char* progId)
{
    // The right and bottom edges scale with the screen, the left and top do not. At 1024 x 768
    // they are 640 * 1024 / 640 = 1024 and 240 * 768 / 480 = 384, a control of 1016 x 381.
    // Multiplying first keeps the integer division from losing the fraction.
    const RECT r{8, 3, 640 * GetSystemMetrics(SM_CXSCREEN) / 640, 240 * GetSystemMetrics(SM_CYSCREEN) / 480};
    if (!hostedControl.CreateControl(progId, progId, WS_CHILD | WS_VISIBLE, r, this, controlId))
        return FALSE;
    // Both properties are set before the status call below. A refusal here throws out of Create
    // and does not come back as FALSE.
    panelcall::PutBool(hostedControl, "OnWebPage", false, false);
    panelcall::PutString(hostedControl, "Hostname", "", false);
    WindowStatusNotify(5);
    // The bar's template holds no controls of its own, so there is nothing to exchange.
    return TRUE;
}

void CMyDialogBar::SetPersistentLong(int n, LONG value)
{
    // A number outside 1 to 4 or a missing control makes this do nothing, while a refused write
    // throws.
    if (validIndex(n) && Control())
        panelcall::PutLong(hostedControl, numbered("PersistentLong", n).c_str(), value, false);
}

LONG CMyDialogBar::GetPersistentLong(int n)
{
    // The getter does not throw: a bad number, no control or a failed read gives 0.
    return validIndex(n) && Control() ? panelcall::GetLong(hostedControl, numbered("PersistentLong", n).c_str()) : 0;
}

void CMyDialogBar::SetPersistentString(int n, const char* text)
{
    if (validIndex(n) && Control())
        panelcall::PutString(hostedControl, numbered("PersistentString", n).c_str(), text, false);
}

CString CMyDialogBar::GetPersistentString(int n)
{
    return validIndex(n) && Control() ? panelcall::GetString(hostedControl, numbered("PersistentString", n).c_str())
                                      : CString();
}

LONG CMyDialogBar::GetGeneralHelpID() { return Control() ? panelcall::GetLong(hostedControl, "GetGeneralHelpID") : 0; }

void CMyDialogBar::WindowStatusNotify(LONG status)
{
    if (Control())
        panelcall::CallWithLong(hostedControl, "WindowStatusNotify", status);
}

void CMyDialogBar::SuppressDisplayCtrlsActivation(short flag)
{
    if (Control())
        panelcall::CallWithShort(hostedControl, "SuppressDisplayCtrlsActivation", flag);
}

void CMyDialogBar::SetTitle()
{
    if (m_hWnd)
        SetWindowText(title);
}

HBRUSH CMyDialogBar::OnCtlColor(CDC*, CWnd*, UINT ctlColor)
{
    // The bar keeps ownership of the brush and lends out the same one each time, so it has to last
    // until OnDestroy.
    return ctlColor == 4 /* the dialog's background */ ? static_cast<HBRUSH>(background) : nullptr;
}

// WM_DESTROY reaches a window before its children are destroyed, so the control can still take the
// call.
void CMyDialogBar::OnDestroy()
{
    // The panel lets go of the display controls before its window goes.
    if (hostedControl.m_hWnd)
        SuppressDisplayCtrlsActivation(1);
    background.DeleteObject();
}

void CMyDialogBar::OnCloseControl(UINT id)
{
    // Posted, not sent, so the panel's event call returns before the frame acts on it. The
    // control's ID tells the frame which panel asked. Without a docking frame the event is
    // dropped.
    if (CFrameWnd* frame = GetDockingFrame())
        ::PostMessageA(frame->m_hWnd, WM_USER + 5, id, 0);
}

void CMyDialogBar::OnCloseAndLink(UINT id, LPCSTR progId, LONG linkKind)
{
    // This bar may be gone once the link has run: nothing of it is used after.
    if (ActionItemList* list = ActionItemList::Current())
        list->OpenLinked(static_cast<int>(id), progId, linkKind);
}

void CMyDialogBar::OnUnassignMPKs(UINT, LONG which)
{
    ControlWindowSlots* slots = ControlWindowSlots::Current();
    // Without slots or a view there are no knobs to release and the event is ignored.
    if (CMarbleckView* view = slots ? slots->View() : nullptr)
        view->ReleaseKnobs(static_cast<int>(which));
}

void CMyDialogBar::OnAddToMRUList(UINT, LPCSTR path) { AddMruEntry(path); }
void CMyDialogBar::OnDeleteFromMRUList(UINT, LPCSTR path) { RemoveMruEntry(path); }
// Tested against 0, so a variant true of -1 enables as well as 1.
void CMyDialogBar::OnEnableOrlissen(UINT, short flag) { EnableAutosetUndoCommands(flag != 0); }

void EnableAutosetUndoCommands(bool enable)
{
    if (CMenu* menu = MainFrameMenu()) {
        // The two commands are found by ID, wherever they sit in the menu, and switch together.
        const UINT how = MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED);
        menu->EnableMenuItem(40149, how);
        menu->EnableMenuItem(40212, how);
    }
}

// ---- the lower-right window ---------------------------------------------------------

IMPLEMENT_DYNAMIC(CLowerCW, CWnd)

BOOL CLowerCW::Create(const char* progId, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    // The window is the control itself, with no bar around it, and takes the caller's rectangle
    // unscaled.
    return CreateControl(progId, progId, style, rect, parent, id);
}

namespace lowerright {
// A refused write is swallowed here, where the dialog bar's setter of the same name throws.
void SetPersistentLong(CWnd& control, int n, LONG value)
{
    if (validIndex(n))
        panelcall::PutLong(control, numbered("PersistentLong", n).c_str(), value, true);
}
LONG GetPersistentLong(CWnd& control, int n)
{
    return validIndex(n) ? panelcall::GetLong(control, numbered("PersistentLong", n).c_str()) : 0;
}
void SetPersistentString(CWnd& control, int n, const char* text)
{
    if (validIndex(n))
        panelcall::PutString(control, numbered("PersistentString", n).c_str(), text, true);
}
CString GetPersistentString(CWnd& control, int n)
{
    // Stays empty for a number outside 1 to 4, and a failed read gives an empty string too.
    CString text;
    if (validIndex(n))
        text = panelcall::GetString(control, numbered("PersistentString", n).c_str());
    return text;
}
// Called as a method, while the dialog bar reads the same name as a property. Either way a failure
// gives 0.
LONG GetGeneralHelpID(CWnd& control) { return panelcall::CallLong(control, "GetGeneralHelpID"); }
void WindowStatusNotify(CWnd& control, LONG status) { panelcall::CallWithLong(control, "WindowStatusNotify", status); }
void SuppressDisplayCtrlsActivation(CWnd& control, short flag)
{
    panelcall::CallWithShort(control, "SuppressDisplayCtrlsActivation", flag);
}
void SetHostname(CWnd& control, const char* name) { panelcall::PutString(control, "Hostname", name, true); }
void SetOnWebPage(CWnd& control, bool on) { panelcall::PutBool(control, "OnWebPage", on, true); }
}  // namespace lowerright
