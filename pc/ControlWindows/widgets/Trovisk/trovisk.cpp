/*
 * Shows the label and value of one of two multipurpose knobs in an ActiveX control and lets the
 * user change the value by typing, wheel steps or a key pad. The control talks to the instrument
 * through m_knob; change notices come back through ParamChanged, which rereads label and value and
 * refreshes an edit child. That child is subclassed so that Return, Escape, second clicks and the
 * wheel reach the control. Focus, the armed state and the open pad are flags shared by the mouse,
 * focus and paint code, so the order in which they are set matters. Loading the properties binds
 * the knob first and reads it afterwards.
 */
#include "trovisk_ctrl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "bound_widget.h"
#include "entry_points.h"
#include "outside/quorrimel.h"
#include "ostrivel.h"
#include "param_base.h"
#include "readout.h"
#include "trovisk.h"
#include "ui_style.h"
#include "widget_module.h"
#include "widget_paint.h"

namespace {

// One record serves the constructor's misc status, both class factories and the registration
// exports, so they agree.
const WidgetRegistration kRegistration{"Trovisk", &LIBID_TROVISKLib, 1, 1};
// Written to the property stream; the high word is the major and the low word the minor number,
// here 1.1.
constexpr DWORD kVersion = 0x00010001;
// Ties the child to the EN_SETFOCUS and EN_KILLFOCUS entries of the message map.
constexpr UINT kEditId = 101;
constexpr UINT kKeyPadIcon = 202;
// Used for layout only: drawBitmap copies the picture at its own size, so these must follow the
// resource.
constexpr int kIconW = 14, kIconH = 20;
// Has to equal the dispatch id of MPKParam in the dispatch map; the predefined-value methods
// select on it.
constexpr DISPID kMPKParamId = 1;
constexpr long kLoadWaitSeconds = 100000;
const char* const kNotYet = "Not Yet Implemented";

// The knob turns these the other way round; the last row (id 0) is everything else.
struct Direction {
    // Compared with both the read and the set id of the knob's assignment.
    long id;
    // Factors on the step count; -1 turns an increment of 3 into an increment of -3.
    int coarse, fine;
};
// Knob takes the first row that matches. The id 0 row matches as soon as either id is 0, so new
// reversed parameters belong above it.
const Direction kDirections[] = {
    {PARAM_cursorMgr_cursor1HBarPosReadOut, -1, -1},
    {PARAM_cursorMgr_cursor2HBarPosReadOut, -1, -1},
    {PARAM_signalPathMgr_offset, -1, -1},
    {PARAM_signalPathMgr_gainReq, -1, -1},
    {0, 1, 1},
};

// The levels whose key pad offers the preferred trigger levels.
const char* const kTriggerLevels[] = {
    "trigMgr_mainTriggerLevel",      "trigMgr_delayedTriggerLevel",   "trigMgr_setHoldDataLevel",
    "trigMgr_setHoldClockLevel",     "trigMgr_mainLogicCh1Threshold", "trigMgr_mainLogicCh2Threshold",
    "trigMgr_mainLogicCh3Threshold", "trigMgr_mainLogicCh4Threshold"};

bool isTriggerLevel(const CString& name)
{
    for (const char* n : kTriggerLevels)
        if (name == n) return true;
    return false;
}

// The screen's vertical factor and the two colours, taken once.
double screenFactor()
{
    // A screen 960 lines high gives 2.0. Being static, the factor stays the same for the life of
    // the module even if the resolution changes.
    static const double s = static_cast<double>(GetSystemMetrics(SM_CYSCREEN)) / 480.0;
    return s;
}
COLORREF backgroundColour()
{
    static const COLORREF c = GetCvxBackgroundColor();
    return c;
}
COLORREF labelColour()
{
    static const COLORREF c = GetCvxLabelColor();
    return c;
}
// Cuts toward zero, so sums depend on where the cut is made: at factor 1.25, scaled(19) +
// scaled(25) is 23 + 31 = 54, while scaled(44) is 55.
int scaled(double v) { return static_cast<int>(v * screenFactor()); }

// The engineering form of the typed value: "1.2346M", "-250.0" with the micro sign.
CString engineeringText(double value, int digits)
{
    // NaN has to leave here, because it would fail each comparison below and be printed as a
    // number.
    if (std::isnan(value)) return "?";
    if (std::isinf(value)) return "-";
    // The sign is set aside so that the rows compare magnitudes; it is put back in front of the
    // finished text.
    const bool negative = value < 0;
    double m = std::fabs(value);
    struct Row {
        // A row applies from this magnitude upwards and multiplies by its scale.
        double from, scale;
        const char* prefix;
    };
    // Both tables run from large to small and the first match wins. 1234567 with four digits takes
    // the M row, becomes 1.234567 and prints as 1.2346M.
    static const Row large[] = {{1e24, 1e-24, "Y"}, {1e21, 1e-21, "Z"}, {1e18, 1e-18, "E"}, {1e15, 1e-15, "P"},
                                {1e12, 1e-12, "T"}, {1e9, 1e-9, "G"},   {1e6, 1e-6, "M"},   {1e3, 1e-3, "k"}};
    // The first limit lies just under 1e-3, so 0.0009999995 with three digits reads 1.0m and not
    // 1000.0 with the micro sign. Values below the last row keep their size and get no prefix.
    static const Row small[] = {{0.000999999, 1e3, "m"}, {1e-6, 1e6, "\xB5"}, {1e-9, 1e9, "n"},
                                {1e-12, 1e12, "p"},      {1e-15, 1e15, "f"},  {1e-18, 1e18, "a"}};
    const char* prefix = "";
    // From 1 up to 1000 no row of the large table matches and the number stays bare; 0.5 goes to
    // the small table and becomes 500.0m.
    const Row* rows = m >= 1 ? large : small;
    const size_t count = m >= 1 ? std::size(large) : std::size(small);
    for (size_t i = 0; i < count; ++i)
        if (m >= rows[i].from) {
            // The prefix is chosen before rounding: 999.9999 with two digits therefore prints as
            // 1000.0 without a k.
            m *= rows[i].scale;
            prefix = rows[i].prefix;
            break;
        }
    // Even the largest double, scaled by 1e-24, has about 285 digits before the point; snprintf
    // cuts whatever would not fit.
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", digits, m);
    std::string s = buf;
    // Zeros go only after the point, and one digit stays behind it.
    if (s.find('.') != std::string::npos)
        while (s.size() >= 2 && s.back() == '0' && s[s.size() - 2] != '.') s.pop_back();
    return CString(((negative ? "-" : "") + s + prefix).c_str());
}

void drawBitmap(CDC& dc, UINT id, int x, int y)
{
    // The module's own pictures, not the container's.
    CBitmap bitmap;
    // If the picture cannot be loaded, nothing is drawn and the rest of the painting goes on.
    if (!bitmap.Attach(::LoadBitmapA(AfxGetControlModuleInstance(), MAKEINTRESOURCEA(id)))) return;
    BITMAP info{};
    ::GetObjectA(bitmap.m_hObject, sizeof info, &info);
    CDC memory;
    memory.CreateCompatibleDC(&dc);
    CBitmap* old = memory.SelectObject(&bitmap);
    dc.BitBlt(x, y, info.bmWidth, info.bmHeight, &memory, 0, 0, SRCCOPY);
    // A bitmap still selected into a device context cannot be deleted, so the old one goes back
    // before the destructors run.
    memory.SelectObject(old);
}

}  // namespace

// ---- the edit child ---------------------------------------------------------------------

LRESULT CTroviskEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    // Asks dialog handling in the container to leave Return, Escape and Tab to this box.
    case WM_GETDLGCODE: return CEdit::WindowProc(message, wParam, lParam) | DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSCHAR:
        // Swallows the keys while the control refuses input, so the text cannot change.
        if (m_owner && m_owner->Refused()) return 0;
        if (message == WM_KEYDOWN && wParam == VK_RETURN) {
            if (m_owner) m_owner->CommitEdit();
            return 0;
        }
        if (message == WM_KEYDOWN && wParam == VK_ESCAPE) {
            if (m_owner) m_owner->EditEscape();
            return 0;
        }
        // Return and Escape were dealt with on key down; their WM_CHAR would make a single-line
        // edit beep.
        if (message == WM_CHAR && (wParam == '\r' || wParam == 0x1B)) return 0;
        break;
    // Dropping the right button also keeps the edit's own context menu away.
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK: return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        // Without a target the box takes no focus.
        if (m_owner && m_owner->Refused()) return 0;
        // Taken before the default handling, which gives the box the focus. Read afterwards, it
        // would be true for the first click as well, and that click would open the pad at once
        // instead of only arming it.
        const bool had = ::GetFocus() == m_hWnd;
        LRESULT r = CEdit::WindowProc(message, wParam, lParam);
        // EditClicked may run the whole key pad, so the result is held in a local and no member is
        // used after the call.
        if (had && m_owner) m_owner->EditClicked();
        return r;
    }
    case WM_MOUSEWHEEL:
        // The stepping lives in the control; the edit would otherwise keep the wheel for itself.
        if (m_owner) return m_owner->SendMessage(message, wParam, lParam);
        break;
    default: break;
    }
    return CEdit::WindowProc(message, wParam, lParam);
}

// ---- the control ------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CCvxMPKCtrl, COleControl)

CCvxMPKCtrl::CCvxMPKCtrl()
{
    InitializeIIDs(&IID__DTrovisk, &DIID__DTroviskEvents);
    SetInitialSize(120, 60);
    SetMiscStatus(kRegistration.miscStatus);
    m_focusBrush.CreateSolidBrush(GetCvxEditFocusColor());
    m_unfocusBrush.CreateSolidBrush(GetCvxEditUnfocusColor());
    // The edit calls back through this pointer; the destructor clears it again.
    m_edit.m_owner = this;
    try {
        m_mode = CreateParam("extAppMgr_MPKMode", "", 3);
        if (m_mode) m_mode->AddUpdateTarget(this);
    } catch (...) {
        // Without the mode parameter the control still works, and ReadFine then reports coarse.
        m_mode = nullptr;
    }
}

// The shared flag is cleared first: OpenPad may be waiting further up the stack with its own copy
// and learns from it that the object has gone. Exceptions from the library must not leave a
// destructor, hence the catch-all.
CCvxMPKCtrl::~CCvxMPKCtrl()
{
    *m_alive = false;
    m_edit.m_owner = nullptr;
    try {
        if (m_connected) m_knob.Disconnect();
        m_knob.RemoveUpdateTarget(this);
        if (m_mode) {
            m_mode->RemoveUpdateTarget(this);
            m_mode->Disconnect();
        }
    } catch (...) {
    }
    // Already null if OnDestroy ran, and then this does nothing.
    delete m_mode;
}

void CCvxMPKCtrl::ThrowSetNotPermitted() { ThrowError(kWidgetSetNotPermitted, "This property may not be set"); }

// ---- the knob object ---------------------------------------------------------------------------

void CCvxMPKCtrl::Redirection(long& setId, long& setIndex, long& getId, long& getIndex)
{
    // All four results are set before any exit, so callers can test the ids without asking whether
    // the call worked. Both ids 0 mean that nothing is assigned.
    setId = getId = 0;
    setIndex = getIndex = -1;
    if (!m_connected) return;
    try {
        m_knob.GetRedirection(setId, setIndex, getId, getIndex);
    } catch (...) {
        // The call may have filled one id before it threw; a half-read assignment counts as none.
        setId = getId = 0;
    }
}

void CCvxMPKCtrl::Rebind()
{
    // The old link has a try block of its own, so trouble in dropping it does not prevent the new
    // connection.
    try {
        if (m_connected) m_knob.Disconnect();
        m_knob.RemoveUpdateTarget(this);
    } catch (...) {
    }
    // Stays false unless the connect call below returns 0, and Redirection and CommitEdit do
    // nothing meanwhile.
    m_connected = false;
    try {
        // 2 picks the bottom knob, any other value the top one, the same rule as in SetMPK and
        // SetMPKEx.
        m_connected = (m_mpkParam == 2 ? m_knob.ConnectBottom("") : m_knob.ConnectTop("")) == 0;
        if (m_connected) m_knob.AddUpdateTarget(this);
    } catch (...) {
    }
}

void CCvxMPKCtrl::ReadFine()
{
    // Coarse is the result whenever the mode is absent, fails to read or throws.
    m_fine = false;
    if (!m_mode) return;
    try {
        long mode = -1;
        // The parameter has one element per knob: MPK1 in any letter case reads element 0, any
        // other string, an empty one included, element 1.
        if (m_mode->SyncGetValue(mode, m_mpkString.CompareNoCase("MPK1") == 0 ? 0 : 1) == 0)
            m_fine = mode == ENUM_EXTAPPfine;
    } catch (...) {
    }
}

void CCvxMPKCtrl::ReadLabel()
{
    try {
        // A throw leaves the former label in place. SetMPK, SetMPKEx and ParamChanged empty it
        // beforehand, so there a failed read shows a blank label and not a stale one.
        m_label = m_knob.GetLongLabel(-1);
    } catch (...) {
    }
}

long CCvxMPKCtrl::ReadingIndex()
{
    long setId, setIndex, getId, getIndex;
    Redirection(setId, setIndex, getId, getIndex);
    // The read side of the assignment wins; the set side serves only when there is no read id.
    return getId != 0 ? getIndex : setIndex;
}

void CCvxMPKCtrl::ReadValue()
{
    long setId, setIndex, getId, getIndex;
    Redirection(setId, setIndex, getId, getIndex);
    if (getId == 0 && setId == 0) {
        m_valueText.Empty();
        return;
    }
    // Same choice of side as in ReadingIndex, made here from ids already fetched.
    const long index = getId != 0 ? getIndex : setIndex;
    try {
        CString text;
        // A nonzero status blanks the text instead of leaving the previous value on show.
        m_valueText = m_knob.GetValue(text, index, 25) == 0 ? text : CString();
        m_units = m_knob.GetUnits(index);
        m_type = m_knob.GetType(index);
        m_digits = GetParamDigitsRightOfRadix(getId != 0 ? getId : setId);
        // Keeps the value in its own type beside the text. EditText switches on the same codes and
        // reads the same members, so a new code has to be added in both places.
        switch (m_type) {
        case 20: m_knob.GetValue(m_short, index); break;
        case 21:
        case 29: m_knob.GetValue(m_long, index); break;
        case 22: m_knob.GetValue(m_longLong, index); break;
        case 23:
        case 30: m_knob.GetValue(m_float, index); break;
        case 24:
        case 31: m_knob.GetValue(m_double, index); break;
        default: break;
        }
    } catch (...) {
    }
}

bool CCvxMPKCtrl::RefusesTyping()
{
    long setId, setIndex, getId, getIndex;
    Redirection(setId, setIndex, getId, getIndex);
    // Looks at the read side only; a knob that merely sets this parameter does not count.
    return getId == PARAM_trigMgr_triggerVidNTSCOnLine;
}

CString CCvxMPKCtrl::EditText()
{
    // Without focus the box shows the library's text; with focus it shows the stored number in an
    // editable form. A double of 0.0025 with three digits and the unit V becomes 2.5mV.
    if (!m_focused) return m_valueText;
    CString s;
    switch (m_type) {
    case 20: s.Format("%d", static_cast<int>(m_short)); break;
    case 21:
    case 29: s.Format("%d", static_cast<int>(m_long)); break;
    case 22: s.Format("%lld", m_longLong); break;
    case 23:
    case 30: s = engineeringText(m_float, static_cast<int>(m_digits)); break;
    case 24:
    case 31: s = engineeringText(m_double, static_cast<int>(m_digits)); break;
    default: return m_valueText;
    }
    return s + m_units;
}

void CCvxMPKCtrl::SetEditText(const CString& text)
{
    if (!m_edit.m_hWnd) return;
    m_edit.SetWindowText(text);
    // Read back so that m_childText is exactly what the box holds. OnEditKillFocus compares
    // against it to tell typed text from the widget's own, so text should be put into the box
    // through this method alone.
    m_edit.GetWindowText(m_childText);
}

// What the widget shows after a read: the value becomes the text Escape restores.
void CCvxMPKCtrl::Shown()
{
    m_lastShown = m_valueText;
    SetEditText(EditText());
    InvalidateControl();
}

// ---- properties -----------------------------------------------------------------------------

void CCvxMPKCtrl::SetMPKParam(short v)
{
    // Set before Rebind, which picks the knob by it; label and value can be read only from the new
    // connection.
    m_mpkParam = v;
    Rebind();
    ReadLabel();
    ReadValue();
    Shown();
    SetModifiedFlag();
}

void CCvxMPKCtrl::SetMPKString(LPCSTR v)
{
    // ReadFine takes its element from this string, so the string must be stored first.
    m_mpkString = v;
    ReadFine();
    SetModifiedFlag();
}

// ---- assignment -------------------------------------------------------------------------------

// The knob this widget follows is the one it assigns (2 the lower, any other the upper).
void CCvxMPKCtrl::SetMPK(LONG paramId, LONG paramIndex)
{
    if (m_mpkParam == 2)
        SetMPKBottom(paramId, paramIndex, paramId, paramIndex, "");
    else
        SetMPKTop(paramId, paramIndex, paramId, paramIndex, "");
    m_label.Empty();
    m_valueText.Empty();
    // Id 0 releases the knob: label and value stay empty, and the focus and armed flags go because
    // there is nothing left to edit.
    if (paramId != 0) {
        ReadLabel();
        ReadValue();
    } else {
        m_armed = m_focused = false;
    }
    Shown();
}

void CCvxMPKCtrl::SetMPKEx(LPCSTR setName, LONG setIndex, LPCSTR getName, LONG getIndex)
{
    // A null pointer is treated like an empty name.
    const CString set = setName ? setName : "", get = getName ? getName : "";
    long setId = 0, getId = 0;
    // Both names are needed. If either is empty or the text "(null)", both ids stay 0 and the knob
    // is unassigned.
    if (!set.IsEmpty() && set != "(null)" && !get.IsEmpty() && get != "(null)") {
        setId = String2ID(set, "");
        getId = String2ID(get, "");
    }
    if (m_mpkParam == 2)
        SetMPKBottom(setId, setIndex, getId, getIndex, "");
    else
        SetMPKTop(setId, setIndex, getId, getIndex, "");
    m_label.Empty();
    m_valueText.Empty();
    ReadLabel();
    ReadValue();
    Shown();
}

void CCvxMPKCtrl::ParamChanged(long, long paramId, long, CComPtr<IChgNotifyData>, CParamBase* param)
{
    // A change of mode affects only the wheel's step size, so label, value and the text being
    // edited are left alone.
    if ((m_mode && param == m_mode) || paramId == PARAM_extAppMgr_MPKMode) {
        ReadFine();
        return;
    }
    // Cleared first, so an assignment that has gone, or a read that throws, ends in an empty
    // display.
    m_label.Empty();
    m_valueText.Empty();
    try {
        if (Bound()) {
            ReadLabel();
            long setId, setIndex, getId, getIndex;
            Redirection(setId, setIndex, getId, getIndex);
            m_setName = ID2String(setId, "");
            m_getName = ID2String(getId, "");
            ReadValue();
        }
    } catch (...) {
    }
    Shown();
}

// ---- steps -----------------------------------------------------------------------------------------

void CCvxMPKCtrl::Step(bool up, long n, long type)
{
    // The instrument's new value is not fetched here; the display follows when ParamChanged is
    // called.
    if (!Bound()) return;
    try {
        const auto t = static_cast<tagINCREMENT_TYPES>(type);
        if (up)
            m_knob.Increment(-1, n, t);
        else
            m_knob.Decrement(-1, n, t);
    } catch (...) {
    }
}

void CCvxMPKCtrl::IncrementM() { Step(true, 1, 1); }
void CCvxMPKCtrl::DecrementM() { Step(false, 1, 1); }

// The count goes in as the element index, which the library replaces by the
// knob's: one step whatever the count.
void CCvxMPKCtrl::Inc(short count)
{
    if (!Bound()) return;
    try {
        m_knob.Increment(count, 1, static_cast<tagINCREMENT_TYPES>(1));
    } catch (...) {
    }
}

void CCvxMPKCtrl::Dec(short count)
{
    if (!Bound()) return;
    try {
        m_knob.Decrement(count, 1, static_cast<tagINCREMENT_TYPES>(1));
    } catch (...) {
    }
}

void CCvxMPKCtrl::Knob(bool up, double incr, LONG coarse)
{
    long setId, setIndex, getId, getIndex;
    Redirection(setId, setIndex, getId, getIndex);
    int factor = 1;
    // Either side of the assignment may name a reversed parameter. With no match the factor stays
    // 1, the same as the id 0 row gives.
    for (const Direction& d : kDirections)
        if (d.id == getId || d.id == setId) {
            factor = coarse != 0 ? d.coarse : d.fine;
            break;
        }
    // Toward zero, held to the 16-bit count (a cast beyond the range is undefined).
    const double t = std::trunc(incr * factor);
    // NaN is sorted out first because clamp would pass it through. An incr of 2.7 on a reversed
    // parameter gives -2.7 and so a count of -2; 1e9 is held at 32767.
    const short n = std::isnan(t) ? 0 : static_cast<short>(std::clamp(t, -32768.0, 32767.0));
    if (coarse != 0) {
        if (up) CourseIncrement(n);
        else CourseDecrement(n);
    } else {
        if (up) FineIncrement(n);
        else FineDecrement(n);
    }
}

void CCvxMPKCtrl::KnobIncrement(double incr, LONG coarse) { Knob(true, incr, coarse); }
void CCvxMPKCtrl::KnobDecrement(double incr, LONG coarse) { Knob(false, incr, coarse); }

void CCvxMPKCtrl::AboutBox()
{
    ::MessageBoxA(m_hWnd, "Trovisk multipurpose knob readout, version 1.1", "About Trovisk", MB_OK);
}

// ---- typing ----------------------------------------------------------------------------------------------

void CCvxMPKCtrl::CommitEdit()
{
    if (!m_edit.m_hWnd || !m_connected) return;
    CString text;
    m_edit.GetWindowText(text);
    try {
        // The text goes over as typed, units and prefix included. A refusal is not reported here;
        // the box is corrected by the next ParamChanged or by the reread in OnEditKillFocus.
        m_knob.SetValue(text, -1);
    } catch (...) {
    }
}

// Also makes the restored text the known one, so leaving the box afterwards writes nothing.
void CCvxMPKCtrl::EditEscape() { SetEditText(m_lastShown); }

// ---- window, focus, mouse ----------------------------------------------------------------------------------

int CCvxMPKCtrl::OnCreate(LPCREATESTRUCT)
{
    const DWORD style = WS_CHILD | WS_VISIBLE | ES_CENTER | ES_AUTOHSCROLL | WS_TABSTOP;
    CRect client;
    GetClientRect(&client);
    // The size is a placeholder; PlaceEdit below sets the real one once the box has been measured.
    HWND edit = ::CreateWindowExA(0, "EDIT", "", style, 0, 0, 10, 10, m_hWnd,
                                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kEditId)), nullptr, nullptr);
    // Returning -1 makes the creation of the control's window fail.
    if (!edit) return -1;
    m_edit.SubclassWindow(edit);
    if (GetNarrowCFont(&m_editFont)) m_edit.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_editFont.m_hObject), 0);
    {
        // Box measures the bold font and needs a device context for it.
        CClientDC dc(this);
        PlaceEdit(Box(client, dc));
    }
    SetEditText(EditText());
    return 0;
}

void CCvxMPKCtrl::OnDestroy()
{
    try {
        if (m_mode) {
            m_mode->RemoveUpdateTarget(this);
            m_mode->Disconnect();
        }
    } catch (...) {
    }
    delete m_mode;
    // The destructor runs later and would otherwise disconnect and delete the parameter a second
    // time.
    m_mode = nullptr;
    if (m_edit.m_hWnd) m_edit.DestroyWindow();
    COleControl::OnDestroy();
}

void CCvxMPKCtrl::OnSetFocus(CWnd*)
{
    if (Refused()) return;
    // Set before EditText, which picks the editable form by this flag. The SetFocus below then
    // leads to OnEditSetFocus, which arms the pad.
    m_focused = true;
    SetEditText(EditText());
    if (m_edit.m_hWnd) m_edit.SetFocus();
}

void CCvxMPKCtrl::OnEditSetFocus()
{
    // Sends the focus back to the control's window, where OnSetFocus refuses too, so it rests
    // there.
    if (Refused()) {
        ::SetFocus(m_hWnd);
        return;
    }
    m_focused = m_armed = true;
    // A click that only brought the focus must not open the pad as well; OnLButtonDown tests this
    // flag right after setting the focus.
    m_openPad = false;
    InvalidateControl();
    // Keeps what the box held before the next line replaces it, for Escape and for the pad.
    m_edit.GetWindowText(m_lastShown);
    SetEditText(EditText());
    // With everything selected, the first key typed replaces the whole value.
    m_edit.SetSel(0, -1);
    m_edit.ScrollCaret();
}

void CCvxMPKCtrl::OnEditKillFocus()
{
    // Remembered because the next line clears it, and the commit below depends on it.
    const bool wasFocused = m_focused;
    m_focused = m_armed = m_openPad = false;
    InvalidateControl();
    // Only what the user typed is written: the widget's own text written back would
    // round the value to the digits shown. The pad takes the focus with nothing typed.
    if (wasFocused && !m_padOpen) {
        CString text;
        m_edit.GetWindowText(text);
        // With two digits a value of 1.23456 is shown as 1.23; leaving the box untouched keeps
        // 1.23456 in the instrument.
        if (text != m_childText) CommitEdit();
    }
    // Comes after the commit so that the box shows the accepted value, now in the library's form.
    ReadValue();
    SetEditText(m_valueText);
}

void CCvxMPKCtrl::EditClicked()
{
    // One click, one pad: the flag is dropped before opening, and OpenPad arms it again when the
    // pad closes normally.
    if (!m_armed) return;
    m_armed = false;
    OpenPad();
}

void CCvxMPKCtrl::OnLButtonDown(UINT, CPoint)
{
    if (Refused()) return;
    // Two-click rule for the area around the edit. The first click finds m_armed false and only
    // sets the focus, which arms the control; the second finds it true and opens the pad.
    if (m_armed) {
        m_armed = false;
        m_openPad = true;
    }
    if (!m_focused) {
        // A focus refused before (no target then) stayed at this window: no new focus message comes.
        if (::GetFocus() == m_hWnd) OnSetFocus(nullptr);
        else SetFocus();
    }
    if (m_openPad) OpenPad();
}

// The second press of a fast pair arrives as a double click and has to count as an ordinary click.
void CCvxMPKCtrl::OnLButtonDblClk(UINT flags, CPoint point) { OnLButtonDown(flags, point); }

BOOL CCvxMPKCtrl::OnMouseWheel(UINT flags, short delta, CPoint)
{
    // FALSE marks the message as not handled.
    if (!m_focused) return FALSE;
    // Whole notches only: a delta of -240 gives two steps down, while 60 gives none and is still
    // reported as handled.
    const short steps = static_cast<short>(delta / 120);
    // Shift, Ctrl or the instrument's fine mode is enough on its own. The reversing factors of
    // kDirections are not applied to the wheel.
    const bool fine = (flags & (MK_SHIFT | MK_CONTROL)) != 0 || m_fine;
    if (steps > 0) {
        if (fine) FineIncrement(steps);
        else CourseIncrement(steps);
    } else if (steps < 0) {
        if (fine) FineDecrement(static_cast<short>(-steps));
        else CourseDecrement(static_cast<short>(-steps));
    }
    return TRUE;
}

HBRUSH CCvxMPKCtrl::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT)
{
    // The edit may arrive as another wrapper object around the same window, so the handle is
    // compared too.
    if (pWnd != &m_edit && !(pWnd && pWnd->m_hWnd == m_edit.m_hWnd)) return nullptr;
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(m_focused ? GetCvxTextFocusedColor() : GetCvxTextUnfocusedColor());
    // Windows paints with the brush after this returns, so the brushes are members and not locals.
    return m_focused ? static_cast<HBRUSH>(m_focusBrush) : static_cast<HBRUSH>(m_unfocusBrush);
}

// ---- key pad ------------------------------------------------------------------------------------------------

void CCvxMPKCtrl::OpenPad()
{
    if (!Bound()) {
        m_armed = false;
        InvalidateControl();
        return;
    }
    // Must be set before the pad takes the focus: OnEditKillFocus then skips its commit.
    m_padOpen = true;
    DWORD selection = 0;
    if (m_edit.m_hWnd) {
        SetEditText(m_lastShown);
        int start = 0, end = 0;
        m_edit.GetSel(start, end);
        selection = MAKELONG(static_cast<WORD>(start), static_cast<WORD>(end));
    }
    Configs config;
    if (isTriggerLevel(m_knob.GetName())) {
        CString* labels[] = {&config.label1, &config.label2, &config.label3};
        CString* values[] = {&config.preset1, &config.preset2, &config.preset3};
        // Each parameter fills three strings from its elements 0 to 2, first the labels and then
        // the values.
        for (auto [name, texts] : {std::pair{"preferenceMgr_trigLevelLabel", labels},
                                   std::pair{"preferenceMgr_trigLevelValue", values}}) {
            // Declared outside the try so that the delete below is reached after an exception as
            // well.
            CParamBase* p = nullptr;
            try {
                p = CreateParam(name, "", 3);
                for (int i = 0; p && i < 3; ++i)
                    if (p->GetValue(*texts[i], i, 25) != 0) texts[i]->Empty();
                if (p) p->Disconnect();
            } catch (...) {
            }
            delete p;
        }
    }
    try {
        CString minimum, maximum, resolution;
        if (m_knob.GetMinMaxRes(0, minimum, maximum, resolution) == 0) {
            // a squared unit is no number the pad could take
            if (minimum.Find('\xB2') < 0) config.minimum = minimum;
            if (maximum.Find('\xB2') < 0) config.maximum = maximum;
        }
    } catch (...) {
    }

    // The control may be destroyed while the pad is open. These copies live on the stack, and no
    // member may be touched after the call until both have been checked.
    const std::shared_ptr<bool> alive = m_alive;
    const HWND self = m_hWnd;
    CString text = m_lastShown;
    const UINT result = ShowQuorrimel(this, m_label, text, selection, config);
    if (!*alive || !::IsWindow(self)) return;
    // Cleared before the focus returns, so that the next loss of focus commits typed text again.
    m_padOpen = false;
    m_openPad = false;
    if (!Bound()) {
        // The assignment went while the pad was open: its result is dropped.
        m_armed = m_focused = false;
        InvalidateControl();
        return;
    }
    // Only a result of 1 writes; the text passes through the box because CommitEdit reads it from
    // there.
    if (result == 1 && m_edit.m_hWnd) {
        SetEditText(text);
        CommitEdit();
    }
    SetFocus();
    // The next click opens the pad again without a fresh change of focus.
    m_armed = true;
    InvalidateControl();
}

// ---- design time and persistence ------------------------------------------------------------------------------

BOOL CCvxMPKCtrl::OnGetPredefinedStrings(DISPID dispid, std::vector<CString>* strings, std::vector<DWORD>* cookies)
{
    if (dispid != kMPKParamId) return COleControl::OnGetPredefinedStrings(dispid, strings, cookies);
    strings->push_back("Upper MPK");
    // The cookies are the MPKParam values themselves; OnGetPredefinedValue hands them back as
    // 16-bit integers.
    cookies->push_back(1);
    strings->push_back("Lower MPK");
    cookies->push_back(2);
    return TRUE;
}

BOOL CCvxMPKCtrl::OnGetPredefinedValue(DISPID dispid, DWORD cookie, VARIANT* out)
{
    if (dispid != kMPKParamId) return COleControl::OnGetPredefinedValue(dispid, cookie, out);
    VariantInit(out);
    if (cookie != 1 && cookie != 2) return FALSE;
    out->vt = VT_I2;
    out->iVal = static_cast<SHORT>(cookie);
    return TRUE;
}

void CCvxMPKCtrl::DoPropExchange(CPropExchange* pPX)
{
    // The order of version, base properties and own property is the stream's layout; changing it
    // would make stored controls unreadable.
    ExchangeVersion(pPX, kVersion);
    COleControl::DoPropExchange(pPX);
    PX_Short(pPX, "MPKParam", m_mpkParam, 1);
    // Saving ends here; the connection and the reads belong to loading only.
    if (!pPX->IsLoading()) return;
    // The main program makes its knob widgets only after its own wait for the instrument.
    try {
        WaitForEmbeddedConnection("", kLoadWaitSeconds);
    } catch (...) {
    }
    try {
        // Needs the MPKParam just loaded, which decides between top and bottom.
        Rebind();
    } catch (...) {
    }
    long setId, setIndex, getId, getIndex;
    Redirection(setId, setIndex, getId, getIndex);
    // With nothing assigned the widget stays blank until a change notice arrives.
    if (setId == 0 && getId == 0) return;
    // Label, value and display each have their own try, so one failure does not hold back the
    // others or abort the load.
    try {
        ReadLabel();
    } catch (...) {
    }
    try {
        ReadValue();
    } catch (...) {
    }
    try {
        Shown();
    } catch (...) {
    }
}

// ---- layout and painting ---------------------------------------------------------------------------------------

CRect CCvxMPKCtrl::Box(const CRect& bounds, CDC& dc)
{
    CFont bold;
    GetBoldCFont(&bold, &dc);
    CFont* old = dc.SelectObject(&bold);
    // The width follows the bold font: a text height of 20 gives 13, and 13 * 9.35 cut to an
    // integer gives a box 121 wide. In bounds 160 wide it starts 19 from the left.
    const int c = static_cast<int>(0.65 * dc.GetTextExtent("W", 1).cy);
    dc.SelectObject(old);
    const int d = static_cast<int>(c * 9.35);
    CRect box(bounds.left + (bounds.Width() - d) / 2, bounds.top + scaled(25), 0, bounds.top + scaled(19) + scaled(25));
    box.right = box.left + d;
    // Only the left edge moves, making room for the key pad picture; the right edge stays where it
    // was.
    if (m_armed) box.left += kIconW;
    return box;
}

void CCvxMPKCtrl::PlaceEdit(const CRect& box)
{
    if (!m_edit.m_hWnd) return;
    CRect now;
    ::GetWindowRect(m_edit.m_hWnd, &now);
    ScreenToClient(&now);
    // Leaves a border of two pixels at the left and top and one at the right and bottom: a box 121
    // wide holds an edit 118 wide.
    const CRect want(box.left + 2, box.top + 2, box.left + 2 + box.Width() - 3, box.top + 2 + box.Height() - 3);
    // Draw calls this on each screen paint, so the window is moved only when its place has really
    // changed.
    if (now != want)
        m_edit.SetWindowPos(nullptr, want.left, want.top, want.Width(), want.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    m_edit.InvalidateRect(nullptr, FALSE);
}

void CCvxMPKCtrl::OnDraw(CDC* pdc, const CRect& rcBounds, const CRect&)
{
    WidgetPaint(pdc, rcBounds, [&](CDC& dc, const CRect& r) { Draw(dc, r); });
}

void CCvxMPKCtrl::Draw(CDC& dc, const CRect& bounds)
{
    const CRect box = Box(bounds, dc);
    // Printing uses other coordinates, and the window on screen must not move to them.
    if (m_hWnd && !WidgetIsPrinting(&dc)) PlaceEdit(box);

    dc.FillSolidRect(&bounds, backgroundColour());
    CFont bold;
    GetBoldCFont(&bold, &dc);
    CFont* oldFont = dc.SelectObject(&bold);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(labelColour());
    const UINT align = dc.SetTextAlign(TA_CENTER | TA_TOP);
    const int x = bounds.left + bounds.Width() / 2;
    // The label splits at its first line feed. At factor 2.0 the two rows start at 3 and 25, and a
    // single row at 14, halfway between.
    const int feed = m_label.Find('\n');
    if (feed >= 0) {
        dc.TextOut(x, scaled(3) - 3, m_label.Left(feed));
        dc.TextOut(x, scaled(14) - 3, m_label.Mid(feed + 1));
    } else {
        dc.TextOut(x, (scaled(3) + scaled(14)) / 2 - 3, m_label);
    }
    dc.SetTextAlign(align);
    dc.SelectObject(oldFont);

    dc.FillSolidRect(&box, m_focused ? GetCvxEditFocusColor() : GetCvxEditUnfocusColor());
    // The frame marks the focus, and in design mode it is drawn at all times.
    if (m_focused || !AmbientUserMode()) {
        CPen pen(PS_SOLID, 1, GetCvxFocusColor());
        CPen* old = dc.SelectObject(&pen);
        // The first point is repeated at the end, since Polyline does not close the figure.
        const POINT path[] = {{bounds.left + 3, bounds.top + 1},
                              {bounds.right - 3, bounds.top + 1},
                              {bounds.right - 3, bounds.bottom - 2},
                              {bounds.left + 3, bounds.bottom - 2},
                              {bounds.left + 3, bounds.top + 1}};
        dc.Polyline(path, 5);
        dc.SelectObject(old);
    }
    // Fills the strip that Box left free, one pixel clear of the box; a box 38 high puts the
    // picture 9 below its top.
    if (m_armed) drawBitmap(dc, kKeyPadIcon, box.left - 1 - kIconW, box.top + (box.Height() - kIconH) / 2);
}

// ---- maps ------------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CCvxMPKCtrl, COleControl)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_SETFOCUS()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_MOUSEWHEEL()
    ON_WM_CTLCOLOR()
    ON_EN_SETFOCUS(kEditId, OnEditSetFocus)
    ON_EN_KILLFOCUS(kEditId, OnEditKillFocus)
END_MESSAGE_MAP()

BEGIN_DISPATCH_MAP(CCvxMPKCtrl, COleControl)
    DISP_PROPERTY_EX_ID(CCvxMPKCtrl, "MPKParam", 1, GetMPKParam, SetMPKParam, VT_I2)
    DISP_PROPERTY_EX_ID(CCvxMPKCtrl, "ValueString", 2, GetValueString, SetValueString, VT_BSTR)
    DISP_PROPERTY_EX_ID(CCvxMPKCtrl, "MPKString", 3, GetMPKString, SetMPKString, VT_BSTR)
    DISP_PROPERTY_EX_ID(CCvxMPKCtrl, "GetParamID", 4, GetGetParamID, SetGetParamID, VT_BSTR)
    DISP_PROPERTY_EX_ID(CCvxMPKCtrl, "GetParamIndex", 5, GetGetParamIndex, SetGetParamIndex, VT_I4)
    DISP_PROPERTY_EX_ID(CCvxMPKCtrl, "SetParamID", 6, GetSetParamID, SetSetParamID, VT_BSTR)
    DISP_PROPERTY_EX_ID(CCvxMPKCtrl, "SetParamIndex", 7, GetSetParamIndex, SetSetParamIndex, VT_I4)
    DISP_FUNCTION_ID(CCvxMPKCtrl, "Increment", 8, IncrementM, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION_ID(CCvxMPKCtrl, "Decrement", 9, DecrementM, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION_ID(CCvxMPKCtrl, "SetMPK", 10, SetMPK, VT_EMPTY, VTS_I4 VTS_I4)
    DISP_FUNCTION_ID(CCvxMPKCtrl, "Inc", 11, Inc, VT_EMPTY, VTS_I2)
    DISP_FUNCTION_ID(CCvxMPKCtrl, "Dec", 12, Dec, VT_EMPTY, VTS_I2)
    DISP_FUNCTION_ID(CCvxMPKCtrl, "FineIncrement", 13, FineIncrement, VT_EMPTY, VTS_I2)
    DISP_FUNCTION_ID(CCvxMPKCtrl, "FineDecrement", 14, FineDecrement, VT_EMPTY, VTS_I2)
    DISP_FUNCTION_ID(CCvxMPKCtrl, "CourseIncrement", 15, CourseIncrement, VT_EMPTY, VTS_I2)
    DISP_FUNCTION_ID(CCvxMPKCtrl, "CourseDecrement", 16, CourseDecrement, VT_EMPTY, VTS_I2)
    DISP_FUNCTION_ID(CCvxMPKCtrl, "SetMPKEx", 17, SetMPKEx, VT_EMPTY, VTS_BSTR VTS_I4 VTS_BSTR VTS_I4)
    DISP_FUNCTION_ID(CCvxMPKCtrl, "KnobIncrement", 18, KnobIncrement, VT_EMPTY, VTS_R8 VTS_I4)
    DISP_FUNCTION_ID(CCvxMPKCtrl, "KnobDecrement", 19, KnobDecrement, VT_EMPTY, VTS_R8 VTS_I4)
    DISP_STOCKPROP_BACKCOLOR()
    DISP_STOCKPROP_CAPTION()
    DISP_FUNCTION_ID(CCvxMPKCtrl, "AboutBox", DISPID_ABOUTBOX, AboutBox, VT_EMPTY, VTS_NONE)
END_DISPATCH_MAP()

BEGIN_EVENT_MAP(CCvxMPKCtrl, COleControl)
END_EVENT_MAP()

// The property page: registered with the module; never made here.
class CTroviskPropPage : public CWidgetPropPage {
public:
    CTroviskPropPage() = default;
};

namespace {

// Containers find the property page by this id, so it has to stay as registered.
const GUID kPageClass = {0xE71D49A7, 0xE836, 0x11D2, {0x82, 0x70, 0x00, 0x90, 0x27, 0x07, 0x09, 0x17}};

// Creates controls through the runtime class that IMPLEMENT_DYNCREATE supplies.
CWidgetControlFactory controlFactory(CLSID_Trovisk, RUNTIME_CLASS(CCvxMPKCtrl), kRegistration);
CWidgetPageFactory pageFactory(kPageClass, kRegistration);

CWidgetModule theModule(true);

}  // namespace

MVL_WIDGET_REGISTRATION_EXPORTS(kRegistration)
