// The single enumeration select button: one self-painted push button for one
// enumerator (EnumToggleValue) of an enumeration list. A press writes that
// value; the button looks pressed while held and while the parameter's value is
// it, so that a row of them, one per enumerator, acts as radio buttons. The face
// shows the enumerator's string, its icon, or both.
#include <array>

#include "bound_widget.h"
#include "com/comdef.h"
#include "button_face.h"
#include "enum_design_lists.h"
#include "entry_points.h"
#include "kernel/resource.h"
#include "param_base.h"
#include "quastel.h"
#include "widget_module.h"
#include "widget_paint.h"

namespace {

// Shared by the control factory, the page factory, the exports and the control's constructor. It
// stands first because globals in one source file are initialised in the order of their
// definitions.
const WidgetRegistration kRegistration{"Quastel", &LIBID_QUASTELLib, 1, 1};
constexpr DWORD kVersion = 0x00010001;   // Name from 1.1

// The position in this list is the RenderMode value, and it also serves as the cookie in the
// design-time list. A new entry needs the two limits of 5 in the design-time methods and the cases
// in layout() and OnDraw() changed with it.
const char* const kRenderModes[] = {"Text", "Bitmap", "Bitmap & Text", "Small Bitmap", "Long Bitmap"};

// The size variants, filled once from the style getters; the small and long
// buttons keep the standard margins.
const buttonface::Layout& layout(long mode)
{
    // Filled on the first call, not while the module loads, so the style getters run no earlier
    // than the first paint.
    static const std::array<buttonface::Layout, 3> rows = [] {
        const buttonface::Layout s = buttonface::standard();
        // The small and long rows differ in their first figure alone: with e = 40 they hold 40 and
        // 100, and both end in 30.
        const double e = GetCvxEditIncrDecrButtonWidth();
        return std::array<buttonface::Layout, 3>{s, buttonface::Layout{e, s.xMargin, s.topMargin, 0.75 * e},
                                                 buttonface::Layout{2.5 * e, s.xMargin, s.topMargin, 0.75 * e}};
    }();
    // Modes below 3, negative ones included, take row 0, mode 4 takes row 2, and 3 or anything
    // above 4 takes row 1. The index therefore stays within the three rows for an arbitrary stored
    // value.
    const int k = mode < 3 ? 0 : mode == 4 ? 2 : 1;
    return rows[static_cast<size_t>(k)];
}

HINSTANCE thisModule()
{
    // The address of an object in this module leads to the module's own handle, so icons come from
    // its resources and not from those of the program hosting it.
    static const int anchor = 0;
    return win32::moduleOfAddress(&anchor);
}

// ReadState() copies the parameter's value, its enumerator lists and the icon id into members, and
// OnDraw() and Label() work from those copies. Mouse and keys go through Write(), which sends the
// value but leaves the copies alone. The lasting pressed look therefore comes from a later
// re-read, for instance the one OnParamChanged() makes, while m_pressed covers just the time the
// mouse button is held.
class CQuastelCtrl : public CBoundWidget {
    DECLARE_DYNCREATE(CQuastelCtrl)
public:
    CQuastelCtrl() : CBoundWidget("QA Single Enum Button", {28}, kVersion)
    {
        InitializeIIDs(&IID__DQuastel, &DIID__DQuastelEvents);
        SetInitialSize(90, 50);
        SetMiscStatus(kRegistration.miscStatus);
        SetNameSince(0x00010001);
    }

    static CWidgetControlFactory factory;

protected:
    // ---- properties ----------------------------------------------------------------
    void SetOnWebPageRepaint(BOOL v)
    {
        SetOnWebPage(v);
        InvalidateControl();
    }
    LONG GetRenderMode() { return m_renderMode; }
    // No range check: a value outside 1 to 4 is drawn as text, with the size that layout() picks
    // for it. A value of 7, for instance, gives a small button with a label.
    void SetRenderMode(LONG v)
    {
        m_renderMode = v;
        InvalidateControl();
    }
    LONG GetEnumToggleValue() { return m_toggleValue; }
    // The icon follows at the next re-read.
    void SetEnumToggleValue(LONG v)
    {
        // Label and pressed look follow at the next paint, since both compare the cached data with
        // this member.
        m_toggleValue = v;
        InvalidateControl();
    }
    void PutSetParamID(LPCSTR v)
    {
        SetSetParamID(v);
        // While the last wait for the connection has failed, the new id is stored but not
        // repainted.
        if (m_boardUp) InvalidateControl();
    }
    void PutGetParamID(LPCSTR v)
    {
        SetGetParamID(v);
        if (m_boardUp) InvalidateControl();
    }

    // ---- binding ---------------------------------------------------------------------
    // Not up within 5 s: the step ends, nothing changes, nothing is repainted.
    bool BoardReady() override { return m_boardUp = WaitForEmbeddedConnection(m_hostName, 5) != 0; }
    void OnIndexChanged() override
    {
        ConnectParams(false);
        if (m_boardUp) InvalidateControl();
    }
    void ReadState() override
    {
        // Everything derived from the parameter is reset first, so a missing reader or a failed
        // call leaves "unknown" and not data of an earlier parameter. m_valueText is replaced only
        // when its read succeeds.
        m_strings.RemoveAll();
        m_values.RemoveAll();
        m_currentKnown = false;
        m_icon = 0;
        CParamBase* reader = Reader();
        if (!reader) return;
        const long index = ReaderIndex();
        CString text;
        if (reader->GetValue(text, index, 25) == 0) m_valueText = text;
        long current = 0;
        // A return of 0 means success. The flag is set with the value because 0 is itself a
        // possible enumerator and cannot stand for "not read".
        if (reader->GetValue(current, index) == 0) {
            m_current = current;
            m_currentKnown = true;
        }
        // The two lists run in parallel: string i names value i. Their users stop at the shorter
        // one, so a list that failed to load gives no label and no wrong pairing.
        reader->GetList(m_strings, index);
        reader->GetList(m_values, index);
        long icon = 0;
        // Looked up for the toggle value held at this moment, which is why a later change of that
        // value keeps the old icon until the next read.
        if (reader->GetEnumIconID(m_toggleValue, icon) == 0) m_icon = icon;
    }
    void OnParamChanged(long, long, long index, CComPtr<IChgNotifyData> data, CParamBase*) override
    {
        // Changes at other indexes of the same parameter do not concern this button.
        if (index != ReaderIndex()) return;
        // A failed re-read must not stop the repaint, which then shows whatever ReadState() had
        // filled in by that point.
        try {
            ReadState();
        } catch (...) {
        }
        // Asked for before the throw below, so the button is refreshed even when the notification
        // brings no data.
        InvalidateControl();
        // Raised into the library, which drops it (a value: nothing is left to free).
        if (!data) throw _com_error(E_POINTER);
        VARIANT current;
        VariantInit(&current);
        data->get_CurrentValue(&current);
        FireEvent(1, VTS_VARIANT, &current);
        // The event gets a pointer to this local, which stays owned here and is freed after the
        // handlers have returned.
        VariantClear(&current);
        BSTR text = win32::bstrFromAnsi(static_cast<LPCSTR>(m_valueText));
        // Passed by reference, so a handler may put another string in its place; the free below
        // takes whatever the variable then holds.
        FireEvent(2, VTS_PBSTR, &text);
        SysFreeString(text);
    }
    // Does nothing without a writer and swallows exceptions, so the input handlers carry on with
    // their repaint. Neither m_current nor the look of the button is changed here.
    void Write()
    {
        CParamBase* writer = Writer();
        if (!writer) return;
        try {
            writer->SetValue(static_cast<long>(m_toggleValue), WriterIndex());
        } catch (...) {
        }
    }

    // ---- persistence -------------------------------------------------------------------
    void ExchangeWidgetProps(CPropExchange* pPX) override
    {
        // The defaults equal the members' initial values, so a stream without these names gives a
        // text button for enumerator 0.
        PX_Long(pPX, "RenderMode", m_renderMode, 0);
        PX_Long(pPX, "EnumToggleValue", m_toggleValue, 0);
    }

    // ---- design time ---------------------------------------------------------------------
    BOOL OnGetPredefinedStrings(DISPID dispid, std::vector<CString>* strings, std::vector<DWORD>* cookies) override
    {
        // In design mode the ids decide: 6 and 8 offer parameter names, 7 and 9 the indexes of the
        // parameter named by the set or the get id. These numbers are those of the dispatch map
        // below.
        if (!AmbientUserMode()) {
            if (dispid == 6 || dispid == 8) return enumlists::names(*this, dispid, strings, cookies);
        if (dispid == 7) return enumlists::indexes(*this, dispid, m_setParamID, strings, cookies);
        if (dispid == 9) return enumlists::indexes(*this, dispid, m_getParamID, strings, cookies);
        }
        if (AmbientUserMode()) return CBoundWidget::OnGetPredefinedStrings(dispid, strings, cookies);
        if (dispid == 5) {
            for (DWORD i = 0; i < 5; ++i) {
                strings->push_back(kRenderModes[i]);
                // The cookie is the mode itself; OnGetPredefinedValue() hands it back as the
                // property value.
                cookies->push_back(i);
            }
            return TRUE;
        }
        if (dispid == 10) {
            // Offers the lists of the last ReadState(), so it is empty while no reader has
            // supplied them.
            for (int i = 0; i < m_strings.GetSize() && i < m_values.GetSize(); ++i) {
                strings->push_back(m_strings[i]);
                // The enumerator travels in the cookie and is cast back later. A negative one
                // survives the trip: -1 becomes 0xFFFFFFFF and then -1 again.
                cookies->push_back(static_cast<DWORD>(m_values[i]));
            }
            return TRUE;
        }
        return CBoundWidget::OnGetPredefinedStrings(dispid, strings, cookies);
    }
    BOOL OnGetPredefinedValue(DISPID dispid, DWORD cookie, VARIANT* out) override
    {
        if (enumlists::nullValue(cookie, out)) return TRUE;
        if (dispid != 5 && dispid != 10) return CBoundWidget::OnGetPredefinedValue(dispid, cookie, out);
        // Render modes have a fixed range, so a cookie past the list is refused. Enumerator values
        // have none and are taken as they come.
        if (dispid == 5 && cookie >= 5) return FALSE;
        VariantInit(out);
        out->vt = VT_I4;
        out->lVal = static_cast<LONG>(cookie);
        return TRUE;
    }

    // ---- paint -----------------------------------------------------------------------------
    CString Label() const
    {
        // The first match wins if a value is listed twice; a value not in the list gives an empty
        // label.
        for (int i = 0; i < m_values.GetSize() && i < m_strings.GetSize(); ++i)
            if (m_values[i] == m_toggleValue) return m_strings[i];
        return CString();
    }

    void OnDraw(CDC* pdc, const CRect& rcBounds, const CRect&) override
    {
        WidgetPaint(pdc, rcBounds, [&](CDC& dc, const CRect& r) {
            dc.FillSolidRect(&r, GetCvxBackgroundColor());
            dc.SetBkMode(TRANSPARENT);
            CFont narrow;
            GetNarrowCFont(&narrow, &dc);
            CFont* oldFont = dc.SelectObject(&narrow);
            // Mode 2 asks for one line of text height, because its label stands above the button
            // and not on it.
            const CRect b = buttonface::place(r, layout(m_renderMode), m_renderMode == 2 ? GetCharHeight() : 0, false);
            m_button = b;
            // Kept relative to the control's own corner, since mouse points come that way while r
            // may start elsewhere. With r at (10, 10) and b at (20, 15), the stored corner is (10,
            // 5).
            m_button.OffsetRect(-r.left, -r.top);
            CParamBase* reader = Reader();
            // Without m_currentKnown, a button for enumerator 0 would look pressed before anything
            // was read, as m_current starts at 0.
            const bool pressed = m_pressed || (reader && m_currentKnown && m_current == m_toggleValue);
            buttonface::face(dc, b, pressed);
            // With no reader the face stays blank, without icon or label.
            if (reader) {
                if (m_renderMode >= 1 && m_renderMode <= 4) {
                    buttonface::icon(dc, b, thisModule(), m_icon, pressed);
                    if (m_renderMode == 2) {
                        // The point given to TextOut is the bottom centre of the text, so the
                        // label sits directly on the button's top edge.
                        dc.SetTextAlign(TA_BOTTOM | TA_CENTER);
                        dc.SetTextColor(GetCvxLabelColor());
                        dc.TextOut(static_cast<int>(b.left + b.Width() / 2), b.top, Label());
                    }
                } else {
                    buttonface::label(dc, b, r.left + r.Width() / 2, Label());
                }
            }
            if (m_focus) buttonface::focusFrame(dc, b);
            // The local font has to leave the DC before its destructor runs at the end of this
            // block.
            dc.SelectObject(oldFont);
        });
    }

    // ---- input ---------------------------------------------------------------------------------
    void OnLButtonDown(UINT, CPoint point)
    {
        if (!m_focus) {
            SetFocus();
            m_focus = true;
            InvalidateControl();
        }
        // m_button is empty until the first paint, so a click before that hits nothing. A second
        // press before the release writes nothing.
        if (!m_pressed && m_button.PtInRect(point)) {
            // Set before the write: a release handled during that call then finds it true and
            // clears it. Set afterwards, it would leave the button stuck down.
            m_pressed = true;
            // Captured before the write: the call may run the release that ends it.
            SetCapture();
            Write();
            InvalidateControl();
        }
    }
    void OnLButtonUp(UINT, CPoint)
    {
        // The value was written on the press, so the release just ends the held look, wherever the
        // mouse is. Capture is given up only if a press on the button had taken it.
        if (m_pressed) {
            m_pressed = false;
            ::ReleaseCapture();
        }
        InvalidateControl();
    }
    void OnKeyDown(UINT key, UINT repeat, UINT flags)
    {
        // The keys write at once and do not set m_pressed. A key held down repeats this message
        // and so writes again each time. Other keys go to the default handling with their
        // parameter rebuilt: repeat 1 and flags 0x14D give 0x014D0001.
        if (key == VK_RETURN || key == VK_SPACE) {
            Write();
            return;
        }
        ::DefWindowProcA(m_hWnd, WM_KEYDOWN, key, static_cast<LPARAM>(repeat | (flags << 16)));
    }
    void OnSetFocus(CWnd*)
    {
        m_focus = true;
        InvalidateControl();
    }
    void OnKillFocus(CWnd*)
    {
        m_focus = false;
        InvalidateControl();
    }

    LONG m_renderMode = 0;
    LONG m_toggleValue = 0;
    CStringArray m_strings;
    CArray<long, long> m_values;
    long m_current = 0;
    bool m_currentKnown = false;
    long m_icon = 0;
    // Starts true, so property changes repaint until a wait for the connection has failed.
    bool m_boardUp = true;
    bool m_pressed = false;
    bool m_focus = false;
    CRect m_button{0, 0, 0, 0};

    DECLARE_MESSAGE_MAP()
    DECLARE_DISPATCH_MAP()
    DECLARE_EVENT_MAP()
};

BEGIN_MESSAGE_MAP(CQuastelCtrl, CBoundWidget)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_KEYDOWN()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

BEGIN_DISPATCH_MAP(CQuastelCtrl, CBoundWidget)
    DISP_PROPERTY_EX_ID(CQuastelCtrl, "Name", 1, GetName, SetName, VT_BSTR)
    DISP_PROPERTY_EX_ID(CQuastelCtrl, "HostConnection", 2, GetHostConnection, SetHostConnection, VT_I4)
    DISP_PROPERTY_EX_ID(CQuastelCtrl, "HostName", 3, GetHostName, SetHostName, VT_BSTR)
    DISP_PROPERTY_EX_ID(CQuastelCtrl, "OnWebPage", 4, GetOnWebPage, SetOnWebPageRepaint, VT_BOOL)
    DISP_PROPERTY_EX_ID(CQuastelCtrl, "RenderMode", 5, GetRenderMode, SetRenderMode, VT_I4)
    DISP_PROPERTY_EX_ID(CQuastelCtrl, "SetParamID", 6, GetSetParamID, PutSetParamID, VT_BSTR)
    DISP_PROPERTY_EX_ID(CQuastelCtrl, "SetParamIndex", 7, GetSetParamIndex, SetSetParamIndex, VT_I4)
    DISP_PROPERTY_EX_ID(CQuastelCtrl, "GetParamID", 8, GetGetParamID, PutGetParamID, VT_BSTR)
    DISP_PROPERTY_EX_ID(CQuastelCtrl, "GetParamIndex", 9, GetGetParamIndex, SetGetParamIndex, VT_I4)
    DISP_PROPERTY_EX_ID(CQuastelCtrl, "EnumToggleValue", 10, GetEnumToggleValue, SetEnumToggleValue, VT_I4)
END_DISPATCH_MAP()

BEGIN_EVENT_MAP(CQuastelCtrl, CBoundWidget)
    EVENT_CUSTOM_ID("ChangeValue", 1, FireChangeValue, VTS_VARIANT)
    EVENT_CUSTOM_ID("ChangeStringValue", 2, FireChangeStringValue, VTS_PBSTR)
END_EVENT_MAP()

IMPLEMENT_DYNCREATE(CQuastelCtrl, CBoundWidget)

const GUID kPageClass = {0xCE05E69F, 0x4BEA, 0x11D3, {0xBD, 0xFB, 0x00, 0x02, 0xE2, 0x00, 0x00, 0x01}};

// Defined after kRegistration, which it takes as an argument while globals are being initialised;
// moving it above would hand over an object not yet constructed.
CWidgetControlFactory CQuastelCtrl::factory(CLSID_Quastel, RUNTIME_CLASS(CQuastelCtrl), kRegistration);
CWidgetPageFactory pageFactory(kPageClass, kRegistration);

CWidgetModule theModule(true);

}  // namespace

MVL_WIDGET_REGISTRATION_EXPORTS(kRegistration)
