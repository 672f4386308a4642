/*
 * Shows one instrument parameter in an edit box, lets the user change it by typing, arrows, wheel
 * or on-screen pad, and can tie it to one of two MPK knobs. ReadValue fills the cached text, type,
 * units and number; EditText turns them into box text, and CommitEdit sends the box text back. An
 * arriving notification, or a timer if none comes, then brings the instrument's own value into the
 * box. The flags m_focused, m_armed, m_openPad and m_padOpen carry focus and pad state between
 * message handlers, so the order in which they are set matters. Draw recomputes the geometry at
 * each paint, places the edit child and stores the rectangles that mouse presses are tested
 * against.
 */
#include "venhollow_ctrl.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "entry_points.h"
#include "heskavel.h"
#include "outside/keyboard.h"
#include "outside/quorrimel.h"
#include "param_base.h"
#include "ui_style.h"
#include "venhollow.h"
#include "widget_module.h"
#include "widget_paint.h"

namespace {

// Used by the constructor and by both class factories at the end, so it stands ahead of them in
// the source.
const WidgetRegistration kRegistration{"Venhollow", &LIBID_VENHOLLOWLib, 1, 2};
constexpr DWORD kVersion = 0x00010002;   // 1.2: Name; 1.1: HideCaption, ReadOnly, SmallSize
constexpr DWORD kVersion11 = 0x00010001;
// Child ID of the edit box; the focus entries of the message map match on the same number.
constexpr UINT kEditId = 101;
constexpr UINT_PTR kTimer = 1;
// Milliseconds between a commit and the moment OnTimer rereads the instrument, unless a
// notification cancels the timer first.
constexpr UINT kRestoreDelay = 2000;
constexpr long kString = 26;
constexpr UINT kKeyboardIcon = 204, kKeyPadIcon = 205, kKnobIcon = 208;
// Must equal the ID given to MPKConnection in the dispatch map, or the design-time list would
// attach to another property.
constexpr DISPID kMPKConnectionId = 3;

// enumeration list, string, short, long, float, double and the three lists
const std::vector<int> kTypes{28, 26, 20, 21, 23, 24, 29, 30, 31};
// The position in this list is the stored property value: 0 for none, 1 for the upper knob, 2 for
// the lower one. Reordering it would change the meaning of saved controls.
const char* const kConnections[] = {"No connection", "Upper MPK", "Lower MPK"};

// The levels whose key pad offers the preferred trigger levels.
const char* const kTriggerLevels[] = {
    "trigMgr_UImainTriggerLevel",       "trigMgr_UIdelayedTriggerLevel",    "trigMgr_UIsetHoldDataLevel",
    "trigMgr_UIsetHoldClockLevel",      "trigMgr_UItransitionLowThreshold", "trigMgr_UItransitionHighThreshold",
    "trigMgr_UIruntHighThreshold",      "trigMgr_UIruntLowThreshold",       "trigMgr_UImainLogicCh1Threshold",
    "trigMgr_UImainLogicCh2Threshold",  "trigMgr_UImainLogicCh3Threshold",  "trigMgr_UImainLogicCh4Threshold"};

// Converts layout units to pixels and drops the fraction: 2.5 units with a base of 7 give 17.5, so
// 17. Sums taken before and after the conversion can therefore differ by a pixel.
int px(double units) { return static_cast<int>(units * static_cast<double>(GetBaseUnits())); }

// Compares the whole name, case included; OpenPad uses the answer to decide whether to load the
// three presets.
bool isTriggerLevel(const CString& name)
{
    for (const char* n : kTriggerLevels)
        if (name == n) return true;
    return false;
}

void drawBitmap(CDC& dc, UINT id, int x, int y)
{
    // The module's own pictures, not the container's.
    CBitmap bitmap;
    // Attach fails when the picture could not be loaded, and then nothing is drawn. Otherwise the
    // CBitmap owns the handle and deletes it on return.
    if (!bitmap.Attach(::LoadBitmapA(AfxGetControlModuleInstance(), MAKEINTRESOURCEA(id)))) return;
    BITMAP info{};
    ::GetObjectA(bitmap.m_hObject, sizeof info, &info);
    CDC memory;
    memory.CreateCompatibleDC(&dc);
    CBitmap* old = memory.SelectObject(&bitmap);
    dc.BitBlt(x, y, info.bmWidth, info.bmHeight, &memory, 0, 0, SRCCOPY);
    // The bitmap must leave the memory DC before the two destructors run, as GDI does not delete a
    // bitmap that is still selected.
    memory.SelectObject(old);
}

}  // namespace

// Formats a number with an SI prefix: the size picks a row, the row's scale brings the number near
// 1 to 999, and trailing zeros are cut. With 3 digits 1234567 becomes "1.235M"; with 2 digits
// -0.0025 becomes "2.50", then "-2.5m".
CString VenhollowEngineeringText(double value, int digits)
{
    // Not-a-number and infinity leave here, because the comparisons and the formatting below
    // expect a finite value. Both infinities give the same "-".
    if (std::isnan(value)) return "?";
    if (std::isinf(value)) return "-";
    // The sign is kept apart so that the tables need only positive limits. Zero is not negative,
    // matches no row and comes out as "0.0" when digits is above 0.
    const bool negative = value < 0;
    double m = std::fabs(value);
    struct Row {
        double from, scale;
        const char* prefix;
    };
    // Ordered from large to small, since the first row whose limit is reached wins. Values from 1
    // up to just under 1000 match none and keep an empty prefix.
    static const Row large[] = {{1e24, 1e-24, "Y"}, {1e21, 1e-21, "Z"}, {1e18, 1e-18, "E"}, {1e15, 1e-15, "P"},
                                {1e12, 1e-12, "T"}, {1e9, 1e-9, "G"},   {1e6, 1e-6, "M"},   {1e3, 1e-3, "k"}};
    // The first limit lies slightly below 1e-3, so a milli value that lost a little in rounding
    // stays in milli: 0.0009999995 scales to 0.9999995 and prints as "1.0m" with 3 digits, not as
    // a thousand micro. Below 1e-18 no row matches and the number stays unscaled.
    static const Row small[] = {{0.000999999, 1e3, "m"}, {1e-6, 1e6, "\xB5"}, {1e-9, 1e9, "n"},
                                {1e-12, 1e12, "p"},      {1e-15, 1e15, "f"},  {1e-18, 1e18, "a"}};
    const char* prefix = "";
    if (m >= 1) {
        for (const Row& r : large)
            if (m >= r.from) {
                m *= r.scale;
                prefix = r.prefix;
                break;
            }
    } else {
        for (const Row& r : small)
            if (m >= r.from) {
                m *= r.scale;
                prefix = r.prefix;
                break;
            }
    }
    char buf[400];
    // Rounding happens here, after scaling, so digits counts the places of the prefixed number.
    // With digits 0 there is no point in the text, and the trimming below leaves "120" as it is.
    std::snprintf(buf, sizeof buf, "%.*f", digits, m);
    std::string s = buf;
    // Zeros go only after the point, and one digit stays behind it.
    if (s.find('.') != std::string::npos)
        while (s.size() >= 2 && s.back() == '0' && s[s.size() - 2] != '.') s.pop_back();
    return CString(((negative ? "-" : "") + s + prefix).c_str());
}

// ---- the edit child ---------------------------------------------------------------------

LRESULT CVenhollowEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    // Asks the dialog manager for every key; otherwise a container dialog could take Return and
    // Escape for its default and cancel buttons before they arrive here.
    case WM_GETDLGCODE: return CEdit::WindowProc(message, wParam, lParam) | DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
        // Return writes the text to the instrument and keeps the focus; the key is consumed.
        if (wParam == VK_RETURN) {
            if (m_owner) m_owner->CommitEdit();
            return 0;
        }
        if (wParam == VK_ESCAPE) {
            if (m_owner) m_owner->EditEscape();
            return 0;
        }
        break;
    case WM_CHAR:
        // The key-down case has already dealt with these two keys. Their characters are dropped
        // because a single-line edit would answer them with a beep.
        if (wParam == '\r' || wParam == 0x1B) return 0;
        break;
    // Swallowing the right button also keeps the edit's own context menu from opening.
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK: return 0;
    case WM_LBUTTONDOWN: {
        // Must be asked before the base call, which gives the box the focus. Asked afterwards, the
        // first tap would look like a tap on an already focused box.
        const bool had = ::GetFocus() == m_hWnd;
        LRESULT r = CEdit::WindowProc(message, wParam, lParam);
        // In small size the box is all there is to tap: a tap on the focused box opens the pad.
        if (had && m_owner && m_owner->SmallArmed()) m_owner->PostMessage(WM_LBUTTONDOWN, 0, 0);
        return r;
    }
    // The wheel steps the value, so the owner handles it and its answer is returned; without an
    // owner the edit's default applies.
    case WM_MOUSEWHEEL:
        if (m_owner) return m_owner->SendMessage(message, wParam, lParam);
        break;
    default: break;
    }
    return CEdit::WindowProc(message, wParam, lParam);
}

// ---- the control ------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CVenhollowCtrl, CBoundWidget)

CVenhollowCtrl::CVenhollowCtrl() : CBoundWidget("QA Display", kTypes, kVersion)
{
    InitializeIIDs(&IID__DVenhollow, &DIID__DVenhollowEvents);
    SetInitialSize(120, 70);
    SetMiscStatus(kRegistration.miscStatus);
    // Matches the version comment on kVersion, where Name arrives with 1.2.
    SetNameSince(0x00010002);
    // Kept as members because OnCtlColor hands the brush handles to the system, which uses them
    // after the handler has returned.
    m_focusBrush.CreateSolidBrush(GetCvxEditFocusColor());
    m_unfocusBrush.CreateSolidBrush(GetCvxEditUnfocusColor());
    // The back pointer lets the edit's window procedure reach the control; the destructor clears
    // it again.
    m_edit.m_owner = this;
}

// OpenPad may still be on the stack with its own copy of the m_alive pointer. Setting the shared
// flag to false tells it not to touch the members any more.
CVenhollowCtrl::~CVenhollowCtrl()
{
    *m_alive = false;
    m_edit.m_owner = nullptr;
}

// ---- properties -----------------------------------------------------------------------------

void CVenhollowCtrl::SetMPKConnection(LONG v)
{
    m_mpkConnection = v;
    InvalidateControl();
    SetModifiedFlag();
}

// Affects both painting and hit testing: Press ignores the arrow rectangles while this is off.
void CVenhollowCtrl::SetIncDecButtonEnable(BOOL v)
{
    m_incDecEnable = v;
    InvalidateControl();
    SetModifiedFlag();
}

void CVenhollowCtrl::SetHideCaption(BOOL v)
{
    m_hideCaption = v;
    InvalidateControl();
    SetModifiedFlag();
}

// A repaint is enough, since Draw computes the layout anew and moves the edit child to the new
// box.
void CVenhollowCtrl::SetSmallSize(BOOL v)
{
    m_smallSize = v;
    InvalidateControl();
    SetModifiedFlag();
}

void CVenhollowCtrl::SetReadOnly(BOOL v)
{
    m_readOnly = v;
    // Before the window exists only the member is set, and OnCreate turns it into the edit style.
    if (m_edit.m_hWnd) m_edit.SetReadOnly(v);
    // A read-only control takes no input, so the focus look, the knob wish and a pending pad
    // request are all dropped together.
    if (v) m_focused = m_wanted = m_armed = m_openPad = false;
    InvalidateControl();
    SetModifiedFlag();
}

void CVenhollowCtrl::SetAssignMPKOnly(BOOL v)
{
    m_assignOnly = v;
    SetModifiedFlag();
}

void CVenhollowCtrl::SetOnWebPageProp(BOOL v)
{
    // Both sides are reduced to true or false first, because OLE passes -1 for true where Windows
    // code uses 1.
    const bool changed = (GetOnWebPage() != FALSE) != (v != FALSE);
    SetOnWebPage(v);
    if (changed) InvalidateControl();
}

void CVenhollowCtrl::SetSetParamIDProp(LPCSTR v)
{
    if (m_setParamID == v) return;
    // Must be asked before the ID changes, as KnobCarriesOwn compares the knob with the current
    // parameters. If the knob followed the old parameter it is moved to the new one, even without
    // focus.
    const bool carried = KnobCarriesOwn();
    SetSetParamID(v);
    if (m_focused || carried) AssignKnobs();
    SetModifiedFlag();
    // Run even when nothing was reassigned, so the knob mark is judged against the new parameter.
    RefreshKnobState();
    InvalidateControl();
}

void CVenhollowCtrl::SetGetParamIDProp(LPCSTR v)
{
    if (m_getParamID == v) return;
    const bool carried = KnobCarriesOwn();
    SetGetParamID(v);
    if (m_focused || carried) AssignKnobs();
    SetModifiedFlag();
    RefreshKnobState();
    InvalidateControl();
}

// Shared by both buddy ID properties; the caller passes the member to change. An unchanged value
// returns early and causes no knob traffic. The knob question comes before the assignment, in the
// same order as in the main ID setters.
void CVenhollowCtrl::SetBuddy(CString& member, LPCSTR v)
{
    if (member == v) return;
    const bool carried = KnobCarriesOwn();
    member = v;
    if (m_focused || carried) AssignKnobs();
    RefreshKnobState();
    InvalidateControl();
}

// The counterpart of SetBuddy for the two buddy indexes.
void CVenhollowCtrl::SetBuddyIndex(LONG& member, LONG v)
{
    if (member == v) return;
    const bool carried = KnobCarriesOwn();
    member = v;
    if (m_focused || carried) AssignKnobs();
    RefreshKnobState();
    InvalidateControl();
}

void CVenhollowCtrl::SetSetBuddyParamID(LPCSTR v) { SetBuddy(m_setBuddyID, v); }
void CVenhollowCtrl::SetGetBuddyParamID(LPCSTR v) { SetBuddy(m_getBuddyID, v); }
void CVenhollowCtrl::SetSetBuddyParamIndex(LONG v) { SetBuddyIndex(m_setBuddyIndex, v); }
void CVenhollowCtrl::SetGetBuddyParamIndex(LONG v) { SetBuddyIndex(m_getBuddyIndex, v); }

// With a live reader a new index only needs a fresh read; the parameter connection itself stays.
// Without one, the full connect is tried.
void CVenhollowCtrl::OnIndexChanged()
{
    if (Reader()) {
        ReadValue(CurrentWidth());
        // The event goes out only when the displayed text differs, so moving between two indexes
        // that both show "1.0 V" fires nothing.
        if (m_valueText != m_lastShown) {
            VARIANT v = GetValue();
            FireChangeValue(v);
            // GetValue's variant may hold a string, which the clear releases.
            VariantClear(&v);
        }
        m_lastShown = m_valueText;
        if (m_edit.m_hWnd) SetEditText(EditText());
        RefreshCaption();
    } else {
        ConnectParams(false);
    }
    if (m_focused) {
        // m_wanted is looked at before RefreshKnobState, because that call overwrites it with the
        // state actually found on the knob.
        if (m_wanted) AssignKnobs();
        RefreshKnobState();
        SetModifiedFlag();
        InvalidateControl();
    }
}

// ---- methods ------------------------------------------------------------------------------------

void CVenhollowCtrl::CourseIncrementM(LONG n)
{
    // Typed text goes to the instrument first, so the step starts from what the user sees in the
    // box. Stepping first would move the old value and let the refresh discard the typing. The
    // three methods below follow the same order.
    CommitTyped();
    CourseIncrement(n);
}

void CVenhollowCtrl::CourseDecrementM(LONG n)
{
    CommitTyped();
    CourseDecrement(n);
}

void CVenhollowCtrl::FineIncrementM(LONG n)
{
    CommitTyped();
    FineIncrement(n);
}

void CVenhollowCtrl::FineDecrementM(LONG n)
{
    CommitTyped();
    FineDecrement(n);
}

void CVenhollowCtrl::AssignMPK()
{
    // Records the wish even if AssignKnobs returns early, for example while the window is hidden.
    m_wanted = true;
    AssignKnobs();
}

// Releases the knob only if it still carries this parameter at this index. Another control may
// have taken it meanwhile, and its assignment must stay. ID 0 with index -1 is the form this code
// uses for an empty knob.
void CVenhollowCtrl::UnassignMPK()
{
    m_wanted = false;
    CParamBase* set = SetParamObject();
    if (!set || (m_mpkConnection != 1 && m_mpkConnection != 2)) return;
    long setId = 0, setIndex = 0, getId = 0, getIndex = 0;
    const bool upper = m_mpkConnection == 1;
    const int read = upper ? GetMPKTop(setId, setIndex, getId, getIndex, m_hostName)
                           : GetMPKBottom(setId, setIndex, getId, getIndex, m_hostName);
    if (read != 1 || setId != set->GetID(-1) || setIndex != m_setParamIndex) return;
    if (upper)
        SetMPKTop(0, -1, 0, -1, m_hostName);
    else
        SetMPKBottom(0, -1, 0, -1, m_hostName);
    // Reads the knob back, so the mark disappears because the knob is free and not merely because
    // the call was made.
    RefreshKnobState();
}

void CVenhollowCtrl::AboutBox()
{
    ::MessageBoxA(m_hWnd, "Venhollow value display, version 1.2", "About Venhollow", MB_OK);
}

// ---- binding and values --------------------------------------------------------------------------

void CVenhollowCtrl::ConnectParams(bool hostAssigned)
{
    // Host connection 0 connects at every call. With 1 it waits until a host has been assigned or
    // a set parameter is already bound. For any other value this method does nothing.
    const bool due = m_hostConnection == 0 || (m_hostConnection == 1 && (hostAssigned || SetParamObject()));
    if (!due) return;
    // While the instrument is away the old binding stays and only the display is refreshed.
    if (WaitForEmbeddedConnection(m_hostName, 5) == 1) CBoundWidget::ConnectParams(hostAssigned);
    AfterConnect();
}

void CVenhollowCtrl::AfterConnect()
{
    // Filling m_lastShown from the same read makes the first value the baseline, so connecting
    // does not count as a change and fires no event.
    ReadValue(CurrentWidth());
    m_lastShown = m_valueText;
    if (m_edit.m_hWnd) SetEditText(EditText());
    RefreshCaption();
    InvalidateControl();
}

// Refreshes the cached text, units, type, digits and the one numeric member that fits the type.
// Width is passed on for the text form; callers choose 6, 8, 9 or 25 according to the room they
// have.
void CVenhollowCtrl::ReadValue(int width)
{
    CParamBase* reader = Reader();
    // With no reader only the text is cleared; type, units and numbers keep their last values.
    if (!reader) {
        m_valueText.Empty();
        return;
    }
    const long index = ReaderIndex();
    try {
        CString text;
        if (reader->GetValue(text, index, width) == 0)
            m_valueText = text;
        else
            m_valueText.Empty();
        m_units = reader->GetUnits(index);
        m_type = reader->GetType(index);
        m_digits = heskavel::GetParamDigitsRightOfRadix(reader->GetID(-1));
        // Only the member for this type is filled and the others may hold old numbers, so EditText
        // must switch on the same codes. Codes 29, 30 and 31 are the list forms and share the
        // member of their element type.
        switch (m_type) {
        case 20: reader->GetValue(m_short, index); break;
        case 21:
        case 29: reader->GetValue(m_long, index); break;
        case 22: reader->GetValue(m_longLong, index); break;
        case 23:
        case 30: reader->GetValue(m_float, index); break;
        case 24:
        case 31: reader->GetValue(m_double, index); break;
        default: break;
        }
    } catch (...) {
    }
}

// Chooses between two forms. Unfocused or read-only, the box shows the instrument's own text;
// focused, it shows the number in a form to edit. A float 0.0025 with 3 digits and unit "V" gives
// "2.500", then "2.5m" and finally "2.5mV".
CString CVenhollowCtrl::EditText()
{
    if (!m_focused || m_readOnly) return m_valueText;
    CString s;
    switch (m_type) {
    case 20: s.Format("%d", static_cast<int>(m_short)); break;
    case 21:
    case 29: s.Format("%d", static_cast<int>(m_long)); break;
    case 22: s.Format("%lld", m_longLong); break;
    case 23:
    case 30: s = VenhollowEngineeringText(m_float, static_cast<int>(m_digits)); break;
    case 24:
    case 31: s = VenhollowEngineeringText(m_double, static_cast<int>(m_digits)); break;
    // Strings and enumeration lists have no numeric form, so they show the same text with and
    // without focus.
    default: return m_valueText;
    }
    return s + m_units;
}

// Sends the box text as it stands to the writer; parsing is left to the parameter. The box is not
// updated here: either OnParamChanged or the timer brings back what the instrument made of it.
void CVenhollowCtrl::CommitEdit()
{
    if (m_readOnly || !m_edit.m_hWnd) return;
    CString text;
    m_edit.GetWindowText(text);
    if (CParamBase* writer = Writer()) {
        try {
            writer->SetValue(text, WriterIndex());
        } catch (...) {
            // a refused text: the timer shows the instrument's value again
        }
    }
    // Restarted at each commit, so the full two seconds run from the latest one.
    KillTimer(kTimer);
    SetTimer(kTimer, kRestoreDelay);
}

// Only what the user typed: writing back a text the widget put there could undo
// a step whose notification has not arrived yet.
void CVenhollowCtrl::CommitTyped()
{
    if (!m_edit.m_hWnd) return;
    CString text;
    m_edit.GetWindowText(text);
    // m_childText is what SetEditText last put into the box, so a difference means the user has
    // edited it.
    if (text != m_childText) CommitEdit();
}

// The one way the control writes to the box. Setting the text elsewhere would bypass m_childText,
// and CommitTyped would then take the widget's own text for typing.
void CVenhollowCtrl::SetEditText(const CString& text)
{
    if (!m_edit.m_hWnd) return;
    m_edit.SetWindowText(text);
    // Read back from the edit instead of copied, so that the later comparison uses the text
    // exactly as the edit returns it.
    m_edit.GetWindowText(m_childText);
}

// Puts the last shown value back without writing to the instrument. As m_childText follows, a
// later step finds nothing typed to commit.
void CVenhollowCtrl::EditEscape()
{
    if (m_edit.m_hWnd) SetEditText(m_lastShown);
}

void CVenhollowCtrl::StopPendingTimer()
{
    if (m_hWnd) KillTimer(kTimer);
}

// Reached when no notification cancelled the timer after a commit, for instance because the
// instrument refused the text or already had that value. It kills itself at the end and so runs
// once per commit.
void CVenhollowCtrl::OnTimer(UINT_PTR id)
{
    if (id != kTimer) return;
    ReadValue(CurrentWidth());
    if (m_edit.m_hWnd) SetEditText(EditText());
    m_lastShown = m_valueText;
    KillTimer(kTimer);
}

// The notification makes the pending reread needless, so the timer goes first. The caches and knob
// state are refreshed for any index, but the event and the box follow only the index this control
// reads.
void CVenhollowCtrl::OnParamChanged(long, long, long index, CComPtr<IChgNotifyData> data, CParamBase*)
{
    if (m_hWnd) KillTimer(kTimer);
    RefreshKnobState();
    ReadValue(CurrentWidth());
    if (index != ReaderIndex()) return;
    VARIANT current;
    // If the notification brings no data the variant stays empty, and the event is still fired
    // with it.
    VariantInit(&current);
    if (data) data->get_CurrentValue(&current);
    FireChangeValue(current);
    VariantClear(&current);
    m_lastShown = m_valueText;
    if (m_edit.m_hWnd) SetEditText(EditText());
    InvalidateControl();
}

// ---- knobs --------------------------------------------------------------------------------------------

void CVenhollowCtrl::AssignKnobs()
{
    // A hidden control must not take the knobs from one that is in view, and on a web page no knob
    // is assigned at all.
    if (GetOnWebPage() || !m_hWnd || !IsWindowVisible()) return;
    if (m_mpkConnection != 1 && m_mpkConnection != 2) return;
    const long set = String2ID(m_setParamID, m_hostName);
    const long get = String2ID(m_getParamID, m_hostName);
    const long buddySet = String2ID(m_setBuddyID, m_hostName);
    const long buddyGet = String2ID(m_getBuddyID, m_hostName);
    // The control's parameter goes to its own knob and the buddy to the opposite one. With
    // connection 1 the main parameter is on the upper knob and the buddy on the lower; with 2 they
    // swap.
    auto own = m_mpkConnection == 1 ? SetMPKTop : SetMPKBottom;
    auto other = m_mpkConnection == 1 ? SetMPKBottom : SetMPKTop;
    if (set > 0) own(set, m_setParamIndex, get, m_getParamIndex, m_hostName);
    if (buddySet > 0)
        other(buddySet, m_setBuddyIndex, buddyGet, m_getBuddyIndex, m_hostName);
    else
        other(0, -1, 0, -1, m_hostName);
    RefreshKnobState();
}

// Asks the instrument what the knob carries instead of trusting the last assignment, since other
// controls share the two knobs. Any failed read counts as not assigned.
void CVenhollowCtrl::RefreshKnobState()
{
    const bool was = m_assigned;
    m_assigned = false;
    CParamBase* set = SetParamObject();
    if (set && (m_mpkConnection == 1 || m_mpkConnection == 2)) {
        long setId = 0, setIndex = 0, getId = 0, getIndex = 0;
        const int read = m_mpkConnection == 1 ? GetMPKTop(setId, setIndex, getId, getIndex, m_hostName)
                                              : GetMPKBottom(setId, setIndex, getId, getIndex, m_hostName);
        try {
            m_assigned = read == 1 && setId == set->GetID(-1) && setIndex == m_setParamIndex;
        } catch (...) {
        }
    }
    // Repaints only when the state flips, because this runs at every notification.
    if (was != m_assigned) InvalidateControl();
    // The wish follows the fact: once another control has taken the knob, this one stops asking
    // for it. Callers that need the earlier wish must read it before this call.
    m_wanted = m_assigned;
}

// Tells whether the knob still follows this control's set and get parameters. Unlike
// RefreshKnobState it ignores the indexes, so a knob on the same parameter with another index
// still counts as its own.
bool CVenhollowCtrl::KnobCarriesOwn()
{
    CParamBase* set = SetParamObject();
    CParamBase* get = GetParamObject();
    if (!set || !get || (m_mpkConnection != 1 && m_mpkConnection != 2)) return false;
    long setId = 0, setIndex = 0, getId = 0, getIndex = 0;
    const int read = m_mpkConnection == 1 ? GetMPKTop(setId, setIndex, getId, getIndex, m_hostName)
                                          : GetMPKBottom(setId, setIndex, getId, getIndex, m_hostName);
    try {
        return read == 1 && setId == set->GetID(-1) && getId == get->GetID(-1);
    } catch (...) {
        return false;
    }
}

// ---- window, focus, mouse and keys ----------------------------------------------------------------------

int CVenhollowCtrl::OnCreate(LPCREATESTRUCT)
{
    DWORD style = WS_CHILD | WS_VISIBLE | ES_CENTER | ES_AUTOHSCROLL | WS_TABSTOP;
    if (m_readOnly) style |= ES_READONLY;
    CRect client;
    GetClientRect(&client);
    const CRect box = Layout(client).box;
    // The child sits inside the drawn border: a box 100 by 20 at (10, 30) gives an edit 97 by 17
    // at (12, 32). PlaceEdit uses the same offsets and must change along with these.
    HWND edit = ::CreateWindowExA(0, "EDIT", "", style, box.left + 2, box.top + 2, box.Width() - 3,
                                  box.Height() - 3, m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kEditId)),
                                  nullptr, nullptr);
    // Returning -1 makes Windows abandon the creation of the control.
    if (!edit) return -1;
    // From here on the edit's messages pass through CVenhollowEdit, which handles Return, Escape
    // and taps.
    m_edit.SubclassWindow(edit);
    m_edit.LimitText(512);
    // The window does not own its font, so m_editFont has to live as long as the edit does.
    if (GetNarrowCFont(&m_editFont)) m_edit.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_editFont.m_hObject), 0);
    SetEditText(EditText());
    return 0;
}

void CVenhollowCtrl::OnDestroy()
{
    KillTimer(kTimer);
    // The timer and the child go while the control's window still exists, ahead of the base class
    // clean-up.
    if (m_edit.m_hWnd) m_edit.DestroyWindow();
    COleControl::OnDestroy();
}

// The control passes the focus on to its edit child, where OnEditSetFocus does the real work. A
// nonzero m_discard stops that.
void CVenhollowCtrl::OnSetFocus(CWnd*)
{
    if (m_readOnly || m_discard != 0) return;
    // After the pad closes, the timer started by its commit must survive this call, or a refused
    // value would stay in the box. m_padOpen is still true then.
    if (!m_padOpen) KillTimer(kTimer);
    if (m_edit.m_hWnd) m_edit.SetFocus();
}

// Switches to editing: marks the state, reads the value in the focused width, claims the knob and
// selects the text.
void CVenhollowCtrl::OnEditSetFocus()
{
    if (m_readOnly) return;
    // Set before EditText is called, since m_focused decides which form of the value it returns.
    // m_armed lets the next press open the pad.
    m_focused = m_wanted = m_armed = true;
    m_openPad = false;
    ReadValue(m_smallSize ? 6 : 8);
    SetEditText(EditText());
    AssignKnobs();
    // In this mode the focus serves only to claim the knob. The control returns to its unfocused
    // look, selects nothing and fires no GotFocus.
    if (m_assignOnly) {
        m_focused = false;
        m_edit.GetWindowText(m_lastShown);
        return;
    }
    InvalidateControl();
    m_edit.SetSel(0, -1);
    m_edit.ScrollCaret();
    // Escape restores the text as it looked when editing began, including prefix and unit.
    m_edit.GetWindowText(m_lastShown);
    FireEvent(2, VTS_NONE);
}

// Goes back to the instrument's own text. Typed text that was not committed is overwritten here
// and never reaches the instrument.
void CVenhollowCtrl::OnEditKillFocus()
{
    m_focused = m_armed = m_openPad = false;
    m_wanted = true;
    ReadValue(m_smallSize ? 6 : 9);
    SetEditText(m_valueText);
    InvalidateControl();
}

// Handles a press on either arrow and tells the caller whether it did. The rectangles are those of
// the last paint, so before the first Draw there is nothing useful to hit.
bool CVenhollowCtrl::Press(CPoint point)
{
    if (m_incDecEnable && m_incRect.PtInRect(point)) {
        // OnLButtonDown has just turned an armed state into a pad request. Both flags are set
        // back, so an arrow press opens no pad and the next press on the box still can.
        m_openPad = false;
        m_armed = true;
        // Capture brings the button release here even if the pointer has left the control, so the
        // arrow cannot stay drawn as pressed.
        SetCapture();
        m_captured = true;
        CourseIncrementM(1);
        m_incPressed = true;
        InvalidateControl();
        return true;
    }
    if (m_incDecEnable && m_decRect.PtInRect(point)) {
        m_openPad = false;
        m_armed = true;
        SetCapture();
        m_captured = true;
        CourseDecrementM(1);
        m_decPressed = true;
        InvalidateControl();
        return true;
    }
    return false;
}

void CVenhollowCtrl::OnLButtonDown(UINT, CPoint point)
{
    if (m_readOnly) return;
    // Two presses open the pad. The first finds m_armed false and only moves the focus, which arms
    // the control; the second finds it armed and asks for the pad. The check must come before
    // SetFocus, or one press would do both.
    if (m_armed) {
        m_armed = false;
        m_openPad = true;
    }
    // Arrow presses end here, without moving the focus or opening the pad.
    if (Press(point)) return;
    if (m_focusRect.PtInRect(point) && !m_focused) SetFocus();
    if (m_openPad) OpenPad();
}

void CVenhollowCtrl::OnLButtonUp(UINT, CPoint)
{
    // The second test covers a capture held by this window that m_captured does not know of.
    if (m_captured || CWnd::GetCapture() == this) ::ReleaseCapture();
    m_captured = false;
    m_incPressed = m_decPressed = false;
    InvalidateControl();
}

void CVenhollowCtrl::OnLButtonDblClk(UINT flags, CPoint point)
{
    if (m_readOnly) return;
    // Windows replaces the second press of a quick pair with this message, so it has to be turned
    // back into ordinary presses. Off the arrows it counts as one press.
    const bool onArrow = m_incDecEnable && (m_incRect.PtInRect(point) || m_decRect.PtInRect(point));
    if (!onArrow) {
        OnLButtonDown(flags, point);
        return;
    }
    // Each round is a full press and release, so the capture taken by the first press is given up
    // before the second begins.
    for (int i = 0; i < 2; ++i) {
        OnLButtonDown(flags, point);
        OnLButtonUp(flags, point);
    }
}

BOOL CVenhollowCtrl::OnMouseWheel(UINT flags, short delta, CPoint)
{
    if (!m_focused) return FALSE;
    // One wheel notch is 120. A delta of 240 gives 2 steps up, -120 gives 1 down, and 60 divides
    // to 0, which changes nothing but still counts as handled.
    const long steps = delta / 120;
    const bool fine = (flags & (MK_SHIFT | MK_CONTROL)) != 0;
    if (steps > 0) {
        if (fine) FineIncrementM(steps);
        else CourseIncrementM(steps);
    } else if (steps < 0) {
        // The sign already chose the direction, so the step methods receive a positive count.
        if (fine) FineDecrementM(-steps);
        else CourseDecrementM(-steps);
    }
    return TRUE;
}

void CVenhollowCtrl::OnChar(UINT ch, UINT repeat, UINT flags)
{
    switch (ch) {
    case 0x20:
    case 0x22:
    case 0x25: CourseIncrementM(1); return;
    case 0x21:
    case 0x26:
    case 0x27: CourseDecrementM(1); return;
    default: DefWindowProc(WM_CHAR, ch, MAKELPARAM(repeat, flags)); return;
    }
}

HBRUSH CVenhollowCtrl::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT)
{
    // MFC may pass a temporary wrapper instead of m_edit, so the window handles are compared as
    // well.
    if (pWnd != &m_edit && !(pWnd && pWnd->m_hWnd == m_edit.m_hWnd)) return nullptr;
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(m_focused ? GetCvxTextFocusedColor() : GetCvxTextUnfocusedColor());
    return m_focused ? static_cast<HBRUSH>(m_focusBrush) : static_cast<HBRUSH>(m_unfocusBrush);
}

// ---- key pad and keyboard ------------------------------------------------------------------------------------

void CVenhollowCtrl::OpenPad()
{
    // Stays true until the focus is back, so that OnSetFocus leaves the commit timer alone.
    m_padOpen = true;
    const CString title = InternalGetText();
    DWORD selection = 0;
    if (m_edit.m_hWnd) {
        // A number goes back to the last shown value, while a string keeps what has been typed so
        // far.
        if (m_type != kString) SetEditText(m_lastShown);
        int start = 0, end = 0;
        m_edit.GetSel(start, end);
        selection = MAKELONG(static_cast<WORD>(start), static_cast<WORD>(end));
    }
    Configs config;
    if (isTriggerLevel(m_setParamID)) {
        CString* labels[] = {&config.label1, &config.label2, &config.label3};
        CString* values[] = {&config.preset1, &config.preset2, &config.preset3};
        // Two passes over the same steps: the first fills the three labels, the second the three
        // values. Presets that cannot be read stay empty and the pad opens all the same.
        for (auto [name, texts] : {std::pair{"preferenceMgr_trigLevelLabel", labels},
                                   std::pair{"preferenceMgr_trigLevelValue", values}}) {
            CParamBase* p = nullptr;
            try {
                p = CreateParam(name, "", 3);
                for (int i = 0; p && i < 3; ++i)
                    if (p->GetValue(*texts[i], i, 25) != 0) texts[i]->Empty();
                if (p) p->Disconnect();
            } catch (...) {
            }
            // Declared outside the try block so that it is deleted after an exception too;
            // deleting null does nothing.
            delete p;
        }
    }
    if (CParamBase* writer = Writer()) {
        CString minimum, maximum, resolution;
        try {
            // Limits are optional: if the query fails or throws, the pad gets none.
            if (writer->GetMinMaxRes(WriterIndex(), minimum, maximum, resolution) == 0) {
                // a squared unit is no number the pad could take
                if (minimum.Find('\xB2') < 0) config.minimum = minimum;
                if (maximum.Find('\xB2') < 0) config.maximum = maximum;
            }
        } catch (...) {
        }
    }
    // Read in a wider form than the box uses, so that the pad starts from as full a text as
    // possible.
    ReadValue(25);

    // The container may destroy the control while the pad is up. The copy of the flag pointer and
    // the window handle are locals, so both can be tested afterwards without touching a member.
    const std::shared_ptr<bool> alive = m_alive;
    const HWND self = m_hWnd;
    CString text;
    UINT result = 0;
    if (m_type == kString) {
        text = m_valueText;
        result = ShowKeyBoard(this, title, text, selection);
    } else {
        text = EditText();
        result = ShowQuorrimel(this, title, text, selection, config);
    }
    // No member may be used between the pad call and this test. The flag covers a deleted object,
    // the handle a destroyed window.
    if (!*alive || !::IsWindow(self)) return;
    // Only result 1 accepts the text. It goes through the box because CommitEdit takes its text
    // from there.
    if (result == 1 && m_edit.m_hWnd) {
        SetEditText(text);
        CommitEdit();
    }
    SetFocus();
    m_openPad = false;
    m_armed = true;
    // Cleared last, after SetFocus has passed through OnSetFocus.
    m_padOpen = false;
}

// ---- design time and persistence ------------------------------------------------------------------------------

BOOL CVenhollowCtrl::OnGetPredefinedStrings(DISPID dispid, std::vector<CString>* strings, std::vector<DWORD>* cookies)
{
    // The list of names is offered only at design time. Each cookie equals the property value,
    // which OnGetPredefinedValue relies on.
    if (dispid == kMPKConnectionId && !AmbientUserMode()) {
        for (DWORD i = 0; i < 3; ++i) {
            strings->push_back(kConnections[i]);
            cookies->push_back(i);
        }
        return TRUE;
    }
    return CBoundWidget::OnGetPredefinedStrings(dispid, strings, cookies);
}

BOOL CVenhollowCtrl::OnGetPredefinedValue(DISPID dispid, DWORD cookie, VARIANT* out)
{
    if (dispid == kMPKConnectionId) {
        VariantInit(out);
        // An unknown cookie leaves the variant empty and reports failure. A valid one is the value
        // itself: "Lower MPK" has cookie 2 and yields 2.
        if (cookie >= 3) return FALSE;
        out->vt = VT_I4;
        out->lVal = static_cast<LONG>(cookie);
        return TRUE;
    }
    return CBoundWidget::OnGetPredefinedValue(dispid, cookie, out);
}

// A binary stream holds the values in the order of these calls, without names, so existing lines
// must keep their places and later additions need a version gate like the last three.
void CVenhollowCtrl::ExchangeWidgetProps(CPropExchange* pPX)
{
    PX_Long(pPX, "MPKConnection", m_mpkConnection, 0);
    PX_Bool(pPX, "IncDecButtonEnable", m_incDecEnable, FALSE);
    PX_String(pPX, "SetBuddyParamID", m_setBuddyID, "");
    PX_Long(pPX, "SetBuddyParamIndex", m_setBuddyIndex, 0);
    PX_String(pPX, "GetBuddyParamID", m_getBuddyID, "(null)");
    PX_Long(pPX, "GetBuddyParamIndex", m_getBuddyIndex, 0);
    PX_BoolSince(pPX, kVersion11, "HideCaption", m_hideCaption, FALSE);
    PX_BoolSince(pPX, kVersion11, "ReadOnly", m_readOnly, FALSE);
    PX_BoolSince(pPX, kVersion11, "SmallSize", m_smallSize, FALSE);
    // Loading writes the member directly and bypasses SetReadOnly, so an edit that already exists
    // has to be told.
    if (pPX->IsLoading() && m_edit.m_hWnd) m_edit.SetReadOnly(m_readOnly);
}

// ---- layout and painting ---------------------------------------------------------------------------------------

VenhollowLayout CVenhollowCtrl::Layout(const CRect& bounds)
{
    VenhollowLayout l;
    const int L = bounds.left, T = bounds.top, W = bounds.Width();
    const int u = static_cast<int>(GetBaseUnits());
    if (!m_smallSize) {
        // Centres the block of edit and knobs as a whole; the other horizontal positions are
        // measured from this left edge.
        const int x0 = L + (W - px(GetCvxEditMPKKnobDiameter() + GetCvxEditMPKWidth())) / 2;
        l.captionX = x0 + px(GetCvxEditBoxWidth() * 0.5 + GetCvxEditBoxLeft());
        l.captionY = px(GetCvxLabelTop());
        l.box = CRect(CPoint(x0 + px(GetCvxEditBoxLeft()), T + px(GetCvxEditBoxTop())),
                      CSize(px(GetCvxEditBoxWidth()), px(GetCvxEditBoxHeight())));
        // The buttons start one base unit below the box, and the focus frame ends halfway across
        // that gap: with a unit of 8 the frame's lower edge lies 4 pixels under the box.
        const int buttonTop = l.box.bottom + u;
        const CSize button(px(GetCvxEditIncrDecrButtonWidth()), px(GetCvxEditIncrDecrButtonHeight()));
        l.increment = CRect(CPoint(x0 + px(GetCvxEditIncrButtonLeft()), buttonTop), button);
        l.decrement = CRect(CPoint(x0 + px(GetCvxEditDecrButtonLeft()), buttonTop), button);
        l.focus = CRect(x0 + px(GetCvxEditFocusBoxLeft()), T + px(GetCvxEditFocusBoxTop()),
                        x0 + px(GetCvxEditFocusBoxWidth()) + px(GetCvxEditFocusBoxLeft()),
                        l.box.bottom + (buttonTop - l.box.bottom) / 2);
        const int k = px(GetCvxEditMPKKnobDiameter());
        const int right = x0 + px(GetCvxEditMPKWidth());
        l.upper = CRect(right - k, T + px(GetCvxEditMPKUpperTop()), right, T + px(GetCvxEditMPKUpperTop()) + k);
        l.lower = CRect(right - k, T + px(GetCvxEditMPKLowerTop()), right, T + px(GetCvxEditMPKLowerTop()) + k);
        // Makes room for the pad icon, 20 pixels wide for strings and 14 for numbers. It comes
        // last because the focus frame, the buttons and the caption are derived from the full box.
        if (m_armed) l.box.left += m_type == kString ? 20 : 14;
    } else {
        const int b = px(GetCvxEditSmallSizeFocusBoxBorder());
        // Small size has no arrows. The knob column counts towards the centred width only if a
        // knob is connected and the control is not on a web page.
        const double block = m_mpkConnection != 0 && !GetOnWebPage()
                                 ? GetCvxEditSmallSizeMPKKnobDiameter() + GetCvxEditSmallSizeMPKWidth() +
                                       GetCvxEditSmallSizeMPKSpacing() + GetCvxEditSmallSizeFocusBoxBorder()
                                 : 2 * GetCvxEditSmallSizeFocusBoxBorder() + GetCvxEditSmallSizeBoxWidth();
        const int x0 = L + (W - px(block)) / 2;
        l.captionX = x0 + px(GetCvxEditSmallSizeBoxWidth() * 0.5 + GetCvxEditSmallSizeBoxLeft());
        l.captionY = px(GetCvxLabelTop());
        // Without a caption the box takes its own small-size top position instead of the one that
        // leaves space for the text.
        const int offset = m_hideCaption ? px(GetCvxEditSmallSizeBoxTop()) : px(GetCvxEditBoxTop());
        l.box = CRect(CPoint(x0 + px(GetCvxEditSmallSizeBoxLeft()), T + offset),
                      CSize(px(GetCvxEditSmallSizeBoxWidth()), px(GetCvxEditBoxHeight())));
        l.focus = CRect(l.box.left - b, T + px(GetCvxEditSmallSizeFocusBoxTop()), l.box.right + b, l.box.bottom + b);
        const int k = px(GetCvxEditSmallSizeMPKKnobDiameter());
        const int left = x0 + px(GetCvxEditSmallSizeMPKSpacing()) + b + l.box.Width();
        const int h = l.box.Height();
        l.upper = CRect(left, offset + k - 3, left + k, offset + 2 * k - 3);
        l.lower = CRect(left, offset + h - 2 * k - 3, left + k, offset + h - k - 3);
    }
    return l;
}

void CVenhollowCtrl::PlaceEdit(const CRect& box)
{
    if (!m_edit.m_hWnd) return;
    CRect now;
    ::GetWindowRect(m_edit.m_hWnd, &now);
    ScreenToClient(&now);
    const CRect want(box.left + 2, box.top + 2, box.left + 2 + box.Width() - 3, box.top + 2 + box.Height() - 3);
    // Runs at every paint, so the window is moved only when its place differs; an unconditional
    // move could trigger further painting.
    if (now != want)
        m_edit.SetWindowPos(nullptr, want.left, want.top, want.Width(), want.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

void CVenhollowCtrl::OnDraw(CDC* pdc, const CRect& rcBounds, const CRect&)
{
    // WidgetPaint supplies the device context and rectangle that Draw works with.
    WidgetPaint(pdc, rcBounds, [&](CDC& dc, const CRect& r) { Draw(dc, r); });
}

void CVenhollowCtrl::Draw(CDC& dc, const CRect& bounds)
{
    const VenhollowLayout l = Layout(bounds);
    // Kept for Press, OnLButtonDown and the double-click test, so hits are judged against what is
    // on the screen.
    m_incRect = l.increment;
    m_decRect = l.decrement;
    m_focusRect = l.focus;
    // A print or metafile has bounds of its own, and moving the live edit to them would misplace
    // it on the screen.
    if (m_hWnd && !WidgetIsPrinting(&dc)) PlaceEdit(l.box);

    dc.FillSolidRect(&bounds, GetCvxBackgroundColor());
    CFont bold;
    GetBoldCFont(&bold, &dc);
    // The old font returns on the last line, before the local bold font is destroyed.
    CFont* oldFont = dc.SelectObject(&bold);
    if (!m_hideCaption) {
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(GetCvxLabelColor());
        const UINT align = dc.SetTextAlign(TA_CENTER | TA_TOP);
        dc.TextOut(l.captionX, l.captionY, InternalGetText());
        dc.SetTextAlign(align);
    }
    // The edit covers only the inside of this area, so the colour has to match the brush from
    // OnCtlColor.
    dc.FillSolidRect(&l.box, m_focused ? GetCvxEditFocusColor() : GetCvxEditUnfocusColor());
    if (!m_readOnly) {
        CPen inset(PS_SOLID, 1, GetCvxEditShadowTopLeftInsetColor());
        CPen* old = dc.SelectObject(&inset);
        dc.MoveTo(l.box.left + 1, l.box.top + 1);
        dc.LineTo(l.box.right - 1, l.box.top + 1);
        dc.MoveTo(l.box.left + 1, l.box.top + 1);
        dc.LineTo(l.box.left + 1, l.box.bottom - 1);
        dc.SelectObject(old);
        dc.Draw3dRect(l.box.left, l.box.top, l.box.Width(), l.box.Height(), GetCvxEditShadowTopLeftColor(),
                      GetCvxEditShadowBottomRightColor());
    }
    // The frame is also drawn at design time, to show the area that will accept a click.
    if (m_focused || !AmbientUserMode()) {
        CPen pen(PS_SOLID, 1, GetCvxFocusColor());
        CPen* old = dc.SelectObject(&pen);
        const POINT path[] = {{l.focus.left, l.focus.top},
                              {l.focus.right, l.focus.top},
                              {l.focus.right, l.focus.bottom},
                              {l.focus.left, l.focus.bottom},
                              {l.focus.left, l.focus.top}};
        dc.Polyline(path, 5);
        dc.SelectObject(old);
    }
    if (m_assigned && !GetOnWebPage() && !m_readOnly) {
        if (!m_smallSize) {
            const CRect& square = m_mpkConnection == 1 ? l.upper : l.lower;
            CPen pen(PS_SOLID, 1, GetCvxMPKFocusColor());
            CPen* old = dc.SelectObject(&pen);
            const int y = square.top + square.Height() / 2;
            // The link from knob to box bends in the middle of the gap: with the frame ending at
            // 100 and the knob square starting at 111, x is 100 + 12 / 2 = 106.
            const int x = l.focus.right + (square.left - l.focus.right + 1) / 2;
            const int middle = l.box.top + l.box.Height() / 2;
            const POINT path[] = {{square.left, y}, {x, y}, {x, middle}, {l.focus.right, middle}};
            dc.Polyline(path, 4);
            dc.SelectObject(old);
            drawBitmap(dc, kKnobIcon, l.upper.left, l.upper.top);
            drawBitmap(dc, kKnobIcon, l.lower.left, l.lower.top);
        } else {
            for (const CRect* c : {&l.upper, &l.lower}) {
                CRect area(c->left, c->top - 2, c->right, c->bottom + 2);
                dc.FillSolidRect(&area, GetCvxBackgroundColor());
                // True for the upper disc with connection 1 and for the lower disc with 2, so one
                // of the two gets the selected colour.
                const bool inUse = (c == &l.upper) == (m_mpkConnection == 1);
                const COLORREF colour = inUse ? GetCvxEditMPKSelectedColor() : GetCvxEditMPKUnselectedColor();
                CPen pen(PS_SOLID, 1, colour);
                CBrush brush(colour);
                CPen* oldPen = dc.SelectObject(&pen);
                CBrush* oldBrush = dc.SelectObject(&brush);
                ::Ellipse(dc.m_hDC, c->left, c->top, c->right, c->bottom);
                // The local pen and brush must be out of the DC before they are destroyed at the
                // end of each pass.
                dc.SelectObject(oldBrush);
                dc.SelectObject(oldPen);
            }
        }
    }
    if (m_incDecEnable && !m_readOnly && !m_smallSize) {
        for (int i = 0; i < 2; ++i) {
            const bool increment = i == 0;
            const CRect& b = increment ? l.increment : l.decrement;
            const bool pressed = increment ? m_incPressed : m_decPressed;
            dc.FillSolidRect(&b, pressed ? GetCvxButtonDepressedColor() : GetCvxButtonUndepressedColor());
            if (pressed)
                dc.Draw3dRect(b.left, b.top, b.Width(), b.Height(), GetCvxButtonUndepressedShadowTopLeftColor(),
                              GetCvxButtonUndepressedShadowBottomRightColor());
            else
                dc.Draw3dRect(b.left, b.top, b.Width(), b.Height(), GetCvxButtonDepressedShadowTopLeftColor(),
                              GetCvxButtonDepressedShadowBottomRightColor());
            // A pressed arrow moves one pixel right and down, to look pushed in.
            const int shift = pressed ? 1 : 0;
            const int cx = b.left + b.Width() / 2 + shift, cy = b.top + b.Height() / 2 + shift;
            // A quarter of the height sets the arrow size. An unpressed button 20 by 16 at the
            // origin has its centre at (10, 8) and q = 4, so the up arrow runs through (10, 4),
            // (14, 12) and (6, 12).
            const int q = b.Height() / 4;
            POINT up[] = {{cx, cy - q}, {cx + q, cy + q}, {cx - q, cy + q}};
            POINT down[] = {{cx - q, cy - q}, {cx + q, cy - q}, {cx, cy + q}};
            HGDIOBJ oldBrush = dc.SelectStockObject(BLACK_BRUSH);
            HGDIOBJ oldPen = dc.SelectStockObject(BLACK_PEN);
            ::Polygon(dc.m_hDC, increment ? up : down, 3);
            dc.SelectObject(oldPen);
            dc.SelectObject(oldBrush);
        }
    }
    // Layout has moved the box edge to the right by the icon width in this state. With an edge
    // moved from 40 to 54 the number pad icon is drawn at 54 - 1 - 14 = 39.
    if (m_armed && !m_smallSize) {
        const bool keyboard = m_type == kString;
        const int w = keyboard ? 20 : 14, h = keyboard ? 14 : 20;
        drawBitmap(dc, keyboard ? kKeyboardIcon : kKeyPadIcon, l.box.left - 1 - w, l.box.top + (l.box.Height() - h) / 2);
    }
    dc.SelectObject(oldFont);
}

// ---- maps ------------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CVenhollowCtrl, CBoundWidget)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_SETFOCUS()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_MOUSEWHEEL()
    ON_WM_CHAR()
    ON_WM_TIMER()
    ON_WM_CTLCOLOR()
    ON_EN_SETFOCUS(kEditId, OnEditSetFocus)
    ON_EN_KILLFOCUS(kEditId, OnEditKillFocus)
END_MESSAGE_MAP()

BEGIN_DISPATCH_MAP(CVenhollowCtrl, CBoundWidget)
    DISP_PROPERTY_EX_ID(CVenhollowCtrl, "OnWebPage", 1, GetOnWebPageProp, SetOnWebPageProp, VT_BOOL)
    DISP_PROPERTY_EX_ID(CVenhollowCtrl, "Name", 2, GetName, SetName, VT_BSTR)
    DISP_PROPERTY_EX_ID(CVenhollowCtrl, "MPKConnection", 3, GetMPKConnection, SetMPKConnection, VT_I4)
    DISP_PROPERTY_EX_ID(CVenhollowCtrl, "CaptionStyle", 4, GetCaptionStyle, SetCaptionStyle, VT_I4)
    DISP_PROPERTY_EX_ID(CVenhollowCtrl, "HostConnection", 5, GetHostConnection, SetHostConnection, VT_I4)
    DISP_PROPERTY_EX_ID(CVenhollowCtrl, "Value", 6, GetValue, SetValue, VT_VARIANT)
    DISP_PROPERTY_EX_ID(CVenhollowCtrl, "IncDecButtonEnable", 7, GetIncDecButtonEnable, SetIncDecButtonEnable, VT_BOOL)
    DISP_PROPERTY_EX_ID(CVenhollowCtrl, "HostName", 8, GetHostName, SetHostName, VT_BSTR)
    DISP_PROPERTY_EX_ID(CVenhollowCtrl, "SetParamID", 9, GetSetParamID, SetSetParamIDProp, VT_BSTR)
    DISP_PROPERTY_EX_ID(CVenhollowCtrl, "GetParamID", 10, GetGetParamID, SetGetParamIDProp, VT_BSTR)
    DISP_PROPERTY_EX_ID(CVenhollowCtrl, "SetParamIndex", 11, GetSetParamIndex, SetSetParamIndex, VT_I4)
    DISP_PROPERTY_EX_ID(CVenhollowCtrl, "GetParamIndex", 12, GetGetParamIndex, SetGetParamIndex, VT_I4)
    DISP_PROPERTY_EX_ID(CVenhollowCtrl, "SetBuddyParamID", 13, GetSetBuddyParamID, SetSetBuddyParamID, VT_BSTR)
    DISP_PROPERTY_EX_ID(CVenhollowCtrl, "SetBuddyParamIndex", 14, GetSetBuddyParamIndex, SetSetBuddyParamIndex, VT_I4)
    DISP_PROPERTY_EX_ID(CVenhollowCtrl, "GetBuddyParamID", 15, GetGetBuddyParamID, SetGetBuddyParamID, VT_BSTR)
    DISP_PROPERTY_EX_ID(CVenhollowCtrl, "GetBuddyParamIndex", 16, GetGetBuddyParamIndex, SetGetBuddyParamIndex, VT_I4)
    DISP_PROPERTY_EX_ID(CVenhollowCtrl, "StringValue", 17, GetStringValue, SetStringValue, VT_BSTR)
    DISP_PROPERTY_EX_ID(CVenhollowCtrl, "HideCaption", 18, GetHideCaption, SetHideCaption, VT_BOOL)
    DISP_PROPERTY_EX_ID(CVenhollowCtrl, "ReadOnly", 19, GetReadOnly, SetReadOnly, VT_BOOL)
    DISP_PROPERTY_EX_ID(CVenhollowCtrl, "SmallSize", 20, GetSmallSize, SetSmallSize, VT_BOOL)
    DISP_PROPERTY_EX_ID(CVenhollowCtrl, "AssignMPKOnly", 21, GetAssignMPKOnly, SetAssignMPKOnly, VT_BOOL)
    DISP_FUNCTION_ID(CVenhollowCtrl, "CourseIncrement", 22, CourseIncrementM, VT_EMPTY, VTS_I4)
    DISP_FUNCTION_ID(CVenhollowCtrl, "CourseDecrement", 23, CourseDecrementM, VT_EMPTY, VTS_I4)
    DISP_FUNCTION_ID(CVenhollowCtrl, "FineIncrement", 24, FineIncrementM, VT_EMPTY, VTS_I4)
    DISP_FUNCTION_ID(CVenhollowCtrl, "FineDecrement", 25, FineDecrementM, VT_EMPTY, VTS_I4)
    DISP_FUNCTION_ID(CVenhollowCtrl, "AssignMPK", 26, AssignMPK, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION_ID(CVenhollowCtrl, "UnassignMPK", 27, UnassignMPK, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION_ID(CVenhollowCtrl, "DiscardActivation", 28, DiscardActivation, VT_EMPTY, VTS_I2)
    DISP_STOCKPROP_CAPTION()
    DISP_FUNCTION_ID(CVenhollowCtrl, "AboutBox", DISPID_ABOUTBOX, AboutBox, VT_EMPTY, VTS_NONE)
END_DISPATCH_MAP()

BEGIN_EVENT_MAP(CVenhollowCtrl, CBoundWidget)
    EVENT_CUSTOM_ID("ChangeValue", 1, FireChangeValue, VTS_VARIANT)
    EVENT_CUSTOM_ID("GotFocus", 2, FireGotFocus, VTS_NONE)
END_EVENT_MAP()

// The property page: registered with the module; never made here.
class CVenhollowPropPage : public CWidgetPropPage {
public:
    CVenhollowPropPage() = default;
};

namespace {

// Identifies the property page to COM, so it must differ from every other class ID and stay the
// same between builds.
const GUID kPageClass = {0x3B7F2A40, 0x51C8, 0x4E2D, {0xA6, 0x1B, 0x7D, 0x0C, 0x00, 0x00, 0x00, 0x05}};

// Static objects in one source file are constructed in order of definition, so kRegistration at
// the top is ready when these factories take it.
CWidgetControlFactory controlFactory(CLSID_Venhollow, RUNTIME_CLASS(CVenhollowCtrl), kRegistration);
CWidgetPageFactory pageFactory(kPageClass, kRegistration);

CWidgetModule theModule(true);

}  // namespace


MVL_WIDGET_REGISTRATION_EXPORTS(kRegistration)
