// The enumeration toggle button: one self-painted push button bound to an
// enumeration list; each press steps the parameter to its next enumerator. It
// shows the current enumerator's string or an icon (a manual one, which also
// sizes the button, or the enumerator's), looks pressed while held and while the
// current string is "On", and carries the parameter's label as its caption.
#include <array>

#include "bound_widget.h"
#include "com/comdef.h"
#include "button_face.h"
#include "enum_design_lists.h"
#include "entry_points.h"
#include "gwindle.h"
#include "kernel/resource.h"
#include "param_base.h"
#include "widget_module.h"
#include "widget_paint.h"

namespace {

// Defines the control that joins a parameter binding to a painted button. A press, space or the
// wheel sends a step through the writer object, and nothing shown changes at that moment. The
// change notification comes back to OnParamChanged, where ReadState refills the strings, values
// and position that OnDraw paints from, the events fire and a repaint is asked for. OnDraw in turn
// leaves the button's rectangle for the mouse handlers, so hit testing follows the last paint. The
// module objects at the end are built after the registration record, which they refer to.
const WidgetRegistration kRegistration{"Gwindle", &LIBID_GWINDLELib, 1, 2};
constexpr DWORD kVersion = 0x00010002;   // ManualIcon from 1.1, Name from 1.2

// The position in this table is the ManualIcon value: 8 is "Zoom Stop". OnGetPredefinedStrings and
// OnGetPredefinedValue carry the length 15 as a literal, so a new name needs both changed, and
// manualIcon's upper bound of 14 as well.
const char* const kManualNames[] = {"None", "Force Trig", "Set 50%", "Zoom Lock", "Zoom Rewind",
                                    "Zoom Back", "Zoom Forward", "Zoom Fast Forward", "Zoom Stop",
                                    "Zoom Previous", "Zoom Add", "Zoom Delete", "Zoom Next",
                                    "Zoom Check", "Zoom Big Lock"};
const char* const kCaptionStyles[] = {"Short Label", "Long Label", "Manual/Developer", "No Caption"};
const char* const kRenderModes[] = {"Text", "Bitmap"};

// The released look of a manual icon (the next number is the pressed one); 0: none.
long manualIcon(long m) { return m >= 1 && m <= 14 ? 401 + 2 * (m - 1) : 0; }

// The size variants, filled once from the style getters.
const buttonface::Layout& layout(long manual)
{
    // The lambda runs on the first call only, so the style getters are read once for the life of
    // the module and a later change of style does not reach these sizes.
    static const std::array<buttonface::Layout, 4> rows = [] {
        const double e = GetCvxEditIncrDecrButtonWidth();
        return std::array<buttonface::Layout, 4>{buttonface::standard(), buttonface::Layout{e, 0, 0, 0.75 * e},
                                                 buttonface::Layout{2.5 * e, 0, 0, 0.75 * e},
                                                 buttonface::Layout{e, 0, 0, 0.75 * e + 1}};
    }();
    // The tests run in order: values below 3 (negative ones too) and 14 take the standard row, 3
    // takes the slightly taller row, 8 the wide one, and the rest row 1. A value beyond the names,
    // such as 15, ends in row 1 too, so the index stays within the array.
    const int k = manual < 3 || manual == 14 ? 0 : manual == 3 ? 3 : manual == 8 ? 2 : 1;
    return rows[static_cast<size_t>(k)];
}

HINSTANCE thisModule()
{
    // The address of a static lies inside the module this code is linked into, so the lookup
    // yields the control's own module. The handle of the process would name the container's
    // executable, which does not hold the icons.
    static const int anchor = 0;
    return win32::moduleOfAddress(&anchor);
}

class CGwindleCtrl : public CBoundWidget {
    DECLARE_DYNCREATE(CGwindleCtrl)
public:
    CGwindleCtrl() : CBoundWidget("Gwindle", {28}, kVersion)
    {
        InitializeIIDs(&IID__DGwindle, &DIID__DGwindleEvents);
        SetInitialSize(90, 60);
        SetMiscStatus(kRegistration.miscStatus);
        // The name is a 1.2 property, the same number as kVersion; a bag saved earlier leaves it
        // at its default.
        SetNameSince(0x00010002);
    }

    static CWidgetControlFactory factory;

protected:
    // ---- properties --------------------------------------------------------------
    void SetOnWebPageRepaint(BOOL v)
    {
        SetOnWebPage(v);
        InvalidateControl();
    }
    LONG GetManualIcon() { return m_manualIcon; }
    void SetManualIcon(LONG v)
    {
        m_manualIcon = v;
        SetModifiedFlag();
        InvalidateControl();
    }
    LONG GetRenderMode() { return m_renderMode; }
    void SetRenderMode(LONG v)
    {
        // Other values are dropped without an error and the old mode stays, so OnDraw has just
        // text (0) and bitmap (1) to tell apart.
        if (v != 0 && v != 1) return;
        m_renderMode = v;
        InvalidateControl();
    }
    // The text last read from the parameter, not the text last assigned: after SetStringValue it
    // stays the old one until the notification has been handled.
    CString GetStringValue() { return m_valueText; }
    // Every position whose string matches (any letter case) is sent; the change
    // notification that follows shows it.
    void SetStringValue(LPCSTR text)
    {
        // Without a writer the assignment is ignored. A failing write is swallowed in the loop, so
        // the caller sees no error and later matches are still tried.
        CParamBase* writer = Writer();
        if (!writer) return;
        for (int i = 0; i < m_strings.GetSize(); ++i) {
            if (m_strings[i].CompareNoCase(text) != 0) continue;
            try {
                writer->SetListIndex(WriterIndex(), i);
            } catch (...) {
            }
        }
    }
    void SetParamIDRepaint(LPCSTR v, bool set)
    {
        set ? SetSetParamID(v) : SetGetParamID(v);
        InvalidateControl();
    }
    void PutSetParamID(LPCSTR v) { SetParamIDRepaint(v, true); }
    void PutGetParamID(LPCSTR v) { SetParamIDRepaint(v, false); }

    // ---- binding -------------------------------------------------------------------
    bool BoardReady() override { return WaitForEmbeddedConnection(m_hostName, 5) != 0; }
    // The board did not come up: the objects stay, what they show is read again.
    void OnBoardNotReady() override
    {
        if (Reader()) {
            try {
                ReadState();
            } catch (...) {
            }
            RefreshCaption();
        }
        InvalidateControl();
    }
    void OnIndexChanged() override
    {
        ConnectParams(false);
        InvalidateControl();
    }
    void ReadState() override
    {
        // Emptied before anything is read: if a call below throws, or there is no reader, the
        // position stays -1 and no label or enumerator icon is painted from old entries.
        m_strings.RemoveAll();
        m_values.RemoveAll();
        m_position = -1;
        CParamBase* reader = Reader();
        if (!reader) return;
        const long index = ReaderIndex();
        CString text;
        // The old text stays when the read returns nonzero. LooksPressed depends on this text as
        // well.
        if (reader->GetValue(text, index, 25) == 0) m_valueText = text;
        reader->GetList(m_strings, index);
        reader->GetList(m_values, index);
        m_position = reader->GetListIndex(index);
    }
    void OnParamChanged(long, long, long index, CComPtr<IChgNotifyData> data, CParamBase*) override
    {
        // Notifications for other indexes of the same parameter end here, before any read or
        // event.
        if (index != ReaderIndex()) return;
        try {
            ReadState();
        } catch (...) {
        }
        // Raised into the library, which drops it (a value: nothing is left to free).
        if (!data) throw _com_error(E_POINTER);
        // Read before the events fire, so a handler that asks for StringValue during ChangeValue
        // already gets the new text.
        VARIANT current;
        VariantInit(&current);
        data->get_CurrentValue(&current);
        FireEvent(1, VTS_VARIANT, &current);
        VariantClear(&current);
        // Passed by address, so a handler may replace the string; what is freed afterwards is
        // whatever the variable then holds.
        BSTR text = win32::bstrFromAnsi(static_cast<LPCSTR>(m_valueText));
        FireEvent(2, VTS_PBSTR, &text);
        SysFreeString(text);
        InvalidateControl();
    }

    // ---- persistence -------------------------------------------------------------------
    void ExchangeWidgetProps(CPropExchange* pPX) override
    {
        PX_Long(pPX, "RenderMode", m_renderMode, 0);
        // ManualIcon came with 1.1; loading a 1.0 bag leaves it 0, which means no manual icon and
        // the standard size.
        PX_LongSince(pPX, 0x00010001, "ManualIcon", m_manualIcon, 0);
    }

    // ---- design time ---------------------------------------------------------------------
    BOOL OnGetPredefinedStrings(DISPID dispid, std::vector<CString>* strings, std::vector<DWORD>* cookies) override
    {
        if (!AmbientUserMode()) {
            // The numbers compared here are the dispatch ids of the map below: 7 and 8 are the
            // parameter indexes, 9 and 10 the parameter names. Renumbering the map means changing
            // them here and in OnGetPredefinedValue.
            if (dispid == 9 || dispid == 10) return enumlists::names(*this, dispid, strings, cookies);
        if (dispid == 7) return enumlists::indexes(*this, dispid, m_getParamID, strings, cookies);
        if (dispid == 8) return enumlists::indexes(*this, dispid, m_setParamID, strings, cookies);
        }
        if (AmbientUserMode()) return CBoundWidget::OnGetPredefinedStrings(dispid, strings, cookies);
        auto list = [&](const char* const* names, DWORD n) {
            for (DWORD i = 0; i < n; ++i) {
                strings->push_back(names[i]);
                // The cookie is the position in the table, which OnGetPredefinedValue hands back
                // as the property's value.
                cookies->push_back(i);
            }
            return TRUE;
        };
        if (dispid == 2) return list(kManualNames, 15);
        if (dispid == 4) return list(kCaptionStyles, 4);
        if (dispid == 12) return list(kRenderModes, 2);
        return CBoundWidget::OnGetPredefinedStrings(dispid, strings, cookies);
    }
    BOOL OnGetPredefinedValue(DISPID dispid, DWORD cookie, VARIANT* out) override
    {
        // Asked first because the "(null)" cookie is far above each table's length and would be
        // refused by the range check below.
        if (enumlists::nullValue(cookie, out)) return TRUE;
        const DWORD n = dispid == 2 ? 15 : dispid == 4 ? 4 : dispid == 12 ? 2 : 0;
        if (n == 0) return CBoundWidget::OnGetPredefinedValue(dispid, cookie, out);
        if (cookie >= n) return FALSE;
        VariantInit(out);
        out->vt = VT_I4;
        out->lVal = static_cast<LONG>(cookie);
        return TRUE;
    }

    // ---- paint -----------------------------------------------------------------------------
    bool LooksPressed() const { return m_pressed || m_valueText.CompareNoCase("On") == 0; }

    void OnDraw(CDC* pdc, const CRect& rcBounds, const CRect&) override
    {
        WidgetPaint(pdc, rcBounds, [&](CDC& dc, const CRect& r) {
            dc.FillSolidRect(&r, GetCvxBackgroundColor());
            CFont bold;
            GetBoldCFont(&bold, &dc);
            // Both fonts are locals of this lambda. The previous font is kept so that it can be
            // put back before they are destroyed, since a GDI font must not be deleted while it is
            // selected.
            CFont* oldFont = dc.SelectObject(&bold);
            dc.SetTextAlign(TA_TOP | TA_CENTER);
            dc.SetBkMode(TRANSPARENT);
            dc.SetTextColor(GetCvxLabelColor());
            const bool captionless = m_captionStyle == 3;
            const CRect b = buttonface::place(r, layout(m_manualIcon), GetCharHeight(), captionless);
            const long centre = r.left + r.Width() / 2;
            if (!captionless) dc.TextOut(static_cast<int>(centre), r.top, InternalGetText());
            CFont narrow;
            GetNarrowCFont(&narrow, &dc);
            dc.SelectObject(&narrow);
            // Kept in the control's own coordinates for hit testing.
            m_button = b;
            // With bounds starting at x = 10 and a button at 50, the stored left edge is 40, which
            // is what a mouse message reports.
            m_button.OffsetRect(-r.left, -r.top);
            const bool pressed = LooksPressed();
            buttonface::face(dc, b, pressed);
            CParamBase* reader = Reader();
            const bool inList = m_position >= 0 && m_position < m_strings.GetSize();
            if (reader && m_renderMode == 1) {
                long id = manualIcon(m_manualIcon);
                // The enumerator's icon is the fallback when no manual icon applies. A nonzero
                // return or an exception sets the id to 0, for which icon() draws nothing; bitmap
                // mode does not fall back to the text.
                if (id == 0 && m_position >= 0 && m_position < m_values.GetSize()) {
                    try {
                        if (reader->GetEnumIconID(m_values[m_position], id) != 0) id = 0;
                    } catch (...) {
                        id = 0;
                    }
                }
                buttonface::icon(dc, b, thisModule(), id, pressed);
            } else if (reader && inList) {
                buttonface::label(dc, b, centre, m_strings[m_position]);
            }
            if (m_focus) buttonface::focusFrame(dc, b);
            dc.SelectObject(oldFont);
        });
    }

    // ---- input ---------------------------------------------------------------------------------
    void OnLButtonDown(UINT, CPoint point)
    {
        if (!m_focus) SetFocus();
        if (!m_pressed && m_button.PtInRect(point)) {
            m_pressed = true;
            // The capture brings the release here even when the pointer has left the control;
            // otherwise m_pressed would stay set and the button would keep looking held.
            SetCapture();
            // The step goes out on the press, and the release only restores the look.
            CourseIncrement(1);
            InvalidateControl();
        }
    }
    void OnLButtonUp(UINT, CPoint)
    {
        if (m_pressed) {
            m_pressed = false;
            ::ReleaseCapture();
        }
        InvalidateControl();
    }
    void OnLButtonDblClk(UINT, CPoint point)
    {
        // Windows delivers the second press of a quick pair as this message instead of a
        // button-down, so it has to step too. Without the focus it merely takes the focus.
        if (!m_focus) {
            SetFocus();
            return;
        }
        if (m_button.PtInRect(point)) CourseIncrement(1);
    }
    BOOL OnMouseWheel(UINT flags, short delta, CPoint)
    {
        if (!m_focus) return TRUE;
        // Division truncates toward zero: 240 gives 2, -120 gives -1, and 60 gives 0, which steps
        // nothing. Rolling away decrements and rolling toward the user increments, with the amount
        // passed as a positive number.
        const long n = delta / 120;
        const bool fine = (flags & (MK_SHIFT | MK_CONTROL)) != 0;
        if (n > 0) fine ? FineDecrement(n) : CourseDecrement(n);
        else if (n < 0) fine ? FineIncrement(-n) : CourseIncrement(-n);
        return TRUE;
    }
    void OnKeyDown(UINT key, UINT repeat, UINT flags)
    {
        if (key == VK_SPACE) {
            CourseIncrement(1);
            return;
        }
        ::DefWindowProcA(m_hWnd, WM_KEYDOWN, key, static_cast<LPARAM>(repeat | (flags << 16)));
    }
    void OnSetFocus(CWnd*)
    {
        if (m_focus) return;
        m_focus = true;
        InvalidateControl();
    }
    void OnKillFocus(CWnd*)
    {
        m_focus = false;
        InvalidateControl();
    }

    void AboutBox() {}

    LONG m_renderMode = 0;
    LONG m_manualIcon = 0;
    CStringArray m_strings;
    // Enumerator values parallel to m_strings: one position selects the text in one and the value
    // in the other.
    CArray<long, long> m_values;
    long m_position = -1;
    bool m_pressed = false;
    bool m_focus = false;
    // Empty until the first paint, and PtInRect is false for an empty rectangle, so no press can
    // hit before then.
    CRect m_button{0, 0, 0, 0};

    DECLARE_MESSAGE_MAP()
    DECLARE_DISPATCH_MAP()
    DECLARE_EVENT_MAP()
    DECLARE_PROPPAGEIDS(CGwindleCtrl)
};

BEGIN_MESSAGE_MAP(CGwindleCtrl, CBoundWidget)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_MOUSEWHEEL()
    ON_WM_KEYDOWN()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

BEGIN_DISPATCH_MAP(CGwindleCtrl, CBoundWidget)
    DISP_PROPERTY_EX_ID(CGwindleCtrl, "OnWebPage", 1, GetOnWebPage, SetOnWebPageRepaint, VT_BOOL)
    DISP_PROPERTY_EX_ID(CGwindleCtrl, "ManualIcon", 2, GetManualIcon, SetManualIcon, VT_I4)
    DISP_PROPERTY_EX_ID(CGwindleCtrl, "Name", 3, GetName, SetName, VT_BSTR)
    DISP_PROPERTY_EX_ID(CGwindleCtrl, "CaptionStyle", 4, GetCaptionStyle, SetCaptionStyle, VT_I4)
    DISP_PROPERTY_EX_ID(CGwindleCtrl, "HostConnection", 5, GetHostConnection, SetHostConnection, VT_I4)
    DISP_PROPERTY_EX_ID(CGwindleCtrl, "HostName", 6, GetHostName, SetHostName, VT_BSTR)
    DISP_PROPERTY_EX_ID(CGwindleCtrl, "GetParamIndex", 7, GetGetParamIndex, SetGetParamIndex, VT_I4)
    DISP_PROPERTY_EX_ID(CGwindleCtrl, "SetParamIndex", 8, GetSetParamIndex, SetSetParamIndex, VT_I4)
    DISP_PROPERTY_EX_ID(CGwindleCtrl, "GetParamID", 9, GetGetParamID, PutGetParamID, VT_BSTR)
    DISP_PROPERTY_EX_ID(CGwindleCtrl, "SetParamID", 10, GetSetParamID, PutSetParamID, VT_BSTR)
    DISP_PROPERTY_EX_ID(CGwindleCtrl, "StringValue", 11, GetStringValue, SetStringValue, VT_BSTR)
    DISP_PROPERTY_EX_ID(CGwindleCtrl, "RenderMode", 12, GetRenderMode, SetRenderMode, VT_I4)
    DISP_FUNCTION_ID(CGwindleCtrl, "CourseIncrement", 13, CourseIncrement, VT_EMPTY, VTS_I4)
    DISP_FUNCTION_ID(CGwindleCtrl, "CourseDecrement", 14, CourseDecrement, VT_EMPTY, VTS_I4)
    DISP_FUNCTION_ID(CGwindleCtrl, "FineIncrement", 15, FineIncrement, VT_EMPTY, VTS_I4)
    DISP_FUNCTION_ID(CGwindleCtrl, "FineDecrement", 16, FineDecrement, VT_EMPTY, VTS_I4)
    DISP_STOCKPROP_CAPTION()
END_DISPATCH_MAP()

BEGIN_EVENT_MAP(CGwindleCtrl, CBoundWidget)
    EVENT_CUSTOM_ID("ChangeValue", 1, FireChangeValue, VTS_VARIANT)
    EVENT_CUSTOM_ID("ChangeStringValue", 2, FireChangeStringValue, VTS_PBSTR)
END_EVENT_MAP()

IMPLEMENT_DYNCREATE(CGwindleCtrl, CBoundWidget)

const GUID kPageClass = {0xC16FFB67, 0x0F9D, 0x11D3, {0x82, 0x71, 0x00, 0x90, 0x27, 0x07, 0x06, 0xD7}};

// The count must equal the number of PROPPAGEID entries that follow.
BEGIN_PROPPAGEIDS(CGwindleCtrl, 1)
    PROPPAGEID(kPageClass)
END_PROPPAGEIDS(CGwindleCtrl)

CWidgetControlFactory CGwindleCtrl::factory(CLSID_Gwindle, RUNTIME_CLASS(CGwindleCtrl), kRegistration);
CWidgetPageFactory pageFactory(kPageClass, kRegistration);

CWidgetModule theModule(true);

}  // namespace

MVL_WIDGET_REGISTRATION_EXPORTS(kRegistration)
