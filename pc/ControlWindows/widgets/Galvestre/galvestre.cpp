// The enumeration control: an enumeration list offered to its host as data (the
// enumerator strings, the current position and value text, a caption from the
// parameter's label), invisible at run time; in design mode a placeholder box.
#include "bound_widget.h"
#include "controls/dialog.h"
#include "enum_design_lists.h"
#include "entry_points.h"
#include "galvestre.h"
#include "param_base.h"
#include "ui_style.h"
#include "widget_module.h"
#include "widget_paint.h"

namespace {

const WidgetRegistration kRegistration{"Galvestre", &LIBID_GALVESTRELib, 1, 1,
                                       WidgetRegistration::kInvisibleMiscStatus};
constexpr DWORD kVersion = 0x00010001;   // Name from 1.1

class CGalvestreCtrl : public CBoundWidget {
    DECLARE_DYNCREATE(CGalvestreCtrl)
public:
    CGalvestreCtrl() : CBoundWidget("Galvestre", {28}, kVersion)
    {
        InitializeIIDs(&IID__DGalvestre, &DIID__DGalvestreEvents);
        SetInitialSize(40, 40);
        SetMiscStatus(kRegistration.miscStatus);
        SetNameSince(0x00010001);
    }

    static CWidgetControlFactory factory;

protected:
    // ---- properties ------------------------------------------------------------------
    void PutCaptionStyle(LONG v)
    {
        m_captionStyle = v;
        if (!Reader() || (v != 0 && v != 1)) return;
        RefreshCaption();
        FireEvent(3, VTS_BSTR, static_cast<LPCSTR>(InternalGetText()));
        InvalidateControl();
    }
    void SetOnWebPageRepaint(BOOL v)
    {
        SetOnWebPage(v);
        InvalidateControl();
    }
    void PutSetParamID(LPCSTR v)
    {
        SetSetParamID(v);
        InvalidateControl();
    }
    void PutGetParamID(LPCSTR v)
    {
        SetGetParamID(v);
        InvalidateControl();
    }
    CString GetStringValue() { return m_valueText; }
    void SetStringValue(LPCSTR text)
    {
        for (int i = 0; i < m_strings.GetSize(); ++i)
            if (m_strings[i].CompareNoCase(text) == 0) Select(i);
    }
    LONG GetEnumStringCount() { return static_cast<LONG>(m_strings.GetSize()); }
    void SetEnumStringCount(LONG) { ThrowSetNotPermitted(); }
    LONG GetEnumIndex()
    {
        for (int i = 0; i < m_strings.GetSize(); ++i)
            if (m_strings[i].CompareNoCase(m_valueText) == 0) return i;
        return -1;
    }
    void SetEnumIndex(LONG i)
    {
        if (i < 0 || i >= m_strings.GetSize()) ThrowValueOutOfRange();
        Select(i);
    }
    CString GetEnumStringList(LONG i)
    {
        if (i < 0 || i >= m_strings.GetSize()) ThrowIndexOutOfRange();
        return m_strings[i];
    }
    void SetEnumStringList(LONG, LPCSTR) { ThrowSetNotPermitted(); }
    void AboutBox()
    {
        ::MessageBoxA(m_hWnd, "Galvestre Control, Version 1.0", "About Galvestre Control", MB_OK);
    }

    void Select(long position)
    {
        CParamBase* writer = Writer();
        if (!writer) return;
        try {
            writer->SetListIndex(WriterIndex(), position);
        } catch (...) {
        }
    }

    // ---- binding ----------------------------------------------------------------------
    // Not up within 5 s: the step ends and nothing changes.
    bool BoardReady() override { return WaitForEmbeddedConnection(m_hostName, 5) != 0; }
    void OnIndexChanged() override
    {
        ConnectParams(false);
        InvalidateControl();
    }
    void ReadState() override
    {
        m_strings.RemoveAll();
        m_position = -1;
        CParamBase* reader = Reader();
        if (!reader) return;
        const long index = ReaderIndex();
        CString text;
        if (reader->GetValue(text, index, 25) == 0) m_valueText = text;
        reader->GetList(m_strings, index);
        m_position = reader->GetListIndex(index);
    }
    void OnParamChanged(long, long, long index, CComPtr<IChgNotifyData>, CParamBase*) override
    {
        if (index != ReaderIndex()) return;
        try {
            ReadState();
        } catch (...) {
        }
        FireEvent(1, VTS_I4, static_cast<LONG>(m_position));
        FireEvent(2, VTS_BSTR, static_cast<LPCSTR>(m_valueText));
        SetModifiedFlag();
        InvalidateControl();
    }

    // ---- design time ---------------------------------------------------------------------
    BOOL OnGetPredefinedStrings(DISPID dispid, std::vector<CString>* strings, std::vector<DWORD>* cookies) override
    {
        if (!AmbientUserMode()) {
            if (dispid == 5 || dispid == 10) return enumlists::names(*this, dispid, strings, cookies);
        if (dispid == 6) return enumlists::indexes(*this, dispid, m_setParamID, strings, cookies);
        if (dispid == 11) return enumlists::indexes(*this, dispid, m_getParamID, strings, cookies);
        }
        if (AmbientUserMode() || (dispid != 7 && dispid != 9))
            return CBoundWidget::OnGetPredefinedStrings(dispid, strings, cookies);
        for (int i = 0; i < m_strings.GetSize(); ++i) {
            CString n;
            n.Format("%d", i);
            strings->push_back(dispid == 7 ? m_strings[i] : n);
            cookies->push_back(static_cast<DWORD>(i));
        }
        return TRUE;
    }
    BOOL OnGetPredefinedValue(DISPID dispid, DWORD cookie, VARIANT* out) override
    {
        if (enumlists::nullValue(cookie, out)) return TRUE;
        if (dispid != 7 && dispid != 9) return CBoundWidget::OnGetPredefinedValue(dispid, cookie, out);
        if (cookie >= static_cast<DWORD>(m_strings.GetSize())) return FALSE;
        VariantInit(out);
        if (dispid == 7) {
            out->vt = VT_BSTR;
            out->bstrVal = win32::bstrFromAnsi(static_cast<LPCSTR>(m_strings[static_cast<int>(cookie)]));
        } else {
            out->vt = VT_I4;
            out->lVal = static_cast<LONG>(cookie);
        }
        return TRUE;
    }

    // ---- paint: the design-mode placeholder ---------------------------------------------------
    void OnDraw(CDC* pdc, const CRect& rcBounds, const CRect&) override
    {
        WidgetPaint(pdc, rcBounds, [&](CDC& dc, const CRect& r) {
            dc.FillSolidRect(&r, RGB(179, 179, 179));
            dc.Draw3dRect(r.left, r.top, r.Width(), r.Height(), RGB(255, 255, 255), RGB(0, 0, 0));
            dc.SetBkMode(TRANSPARENT);
            dc.SetTextColor(RGB(0, 0, 0));
            CFont font;
            GetNarrowCFont(&font, &dc);
            CFont* old = dc.SelectObject(&font);
            const int x = r.left + r.Width() / 2, y = r.top + r.Height() / 2;
            dc.SetTextAlign(TA_BOTTOM | TA_CENTER);
            dc.TextOut(x, y, CString("Cvx"));
            dc.SetTextAlign(TA_TOP | TA_CENTER);
            dc.TextOut(x, y, CString("Enum"));
            dc.SelectObject(old);
        });
    }

    CStringArray m_strings;
    long m_position = -1;

    DECLARE_DISPATCH_MAP()
    DECLARE_EVENT_MAP()
};

BEGIN_DISPATCH_MAP(CGalvestreCtrl, CBoundWidget)
    DISP_PROPERTY_EX_ID(CGalvestreCtrl, "Name", 1, GetName, SetName, VT_BSTR)
    DISP_PROPERTY_EX_ID(CGalvestreCtrl, "CaptionStyle", 2, GetCaptionStyle, PutCaptionStyle, VT_I4)
    DISP_PROPERTY_EX_ID(CGalvestreCtrl, "HostConnection", 3, GetHostConnection, SetHostConnection, VT_I4)
    DISP_PROPERTY_EX_ID(CGalvestreCtrl, "OnWebPage", 4, GetOnWebPage, SetOnWebPageRepaint, VT_BOOL)
    DISP_PROPERTY_EX_ID(CGalvestreCtrl, "SetParamID", 5, GetSetParamID, PutSetParamID, VT_BSTR)
    DISP_PROPERTY_EX_ID(CGalvestreCtrl, "SetParamIndex", 6, GetSetParamIndex, SetSetParamIndex, VT_I4)
    DISP_PROPERTY_EX_ID(CGalvestreCtrl, "StringValue", 7, GetStringValue, SetStringValue, VT_BSTR)
    DISP_PROPERTY_EX_ID(CGalvestreCtrl, "EnumStringCount", 8, GetEnumStringCount, SetEnumStringCount, VT_I4)
    DISP_PROPERTY_EX_ID(CGalvestreCtrl, "EnumIndex", 9, GetEnumIndex, SetEnumIndex, VT_I4)
    DISP_PROPERTY_EX_ID(CGalvestreCtrl, "GetParamID", 10, GetGetParamID, PutGetParamID, VT_BSTR)
    DISP_PROPERTY_EX_ID(CGalvestreCtrl, "GetParamIndex", 11, GetGetParamIndex, SetGetParamIndex, VT_I4)
    DISP_PROPERTY_EX_ID(CGalvestreCtrl, "HostName", 12, GetHostName, SetHostName, VT_BSTR)
    DISP_FUNCTION_ID(CGalvestreCtrl, "CourseIncrement", 13, CourseIncrement, VT_EMPTY, VTS_I4)
    DISP_FUNCTION_ID(CGalvestreCtrl, "CourseDecrement", 14, CourseDecrement, VT_EMPTY, VTS_I4)
    DISP_FUNCTION_ID(CGalvestreCtrl, "FineIncrement", 15, FineIncrement, VT_EMPTY, VTS_I4)
    DISP_FUNCTION_ID(CGalvestreCtrl, "FineDecrement", 16, FineDecrement, VT_EMPTY, VTS_I4)
    DISP_PROPERTY_PARAM_ID(CGalvestreCtrl, "EnumStringList", 17, GetEnumStringList, SetEnumStringList, VT_BSTR, VTS_I4)
    DISP_STOCKPROP_CAPTION()
    DISP_FUNCTION_ID(CGalvestreCtrl, "AboutBox", DISPID_ABOUTBOX, AboutBox, VT_EMPTY, VTS_NONE)
END_DISPATCH_MAP()

BEGIN_EVENT_MAP(CGalvestreCtrl, CBoundWidget)
    EVENT_CUSTOM_ID("ChangeEnumIndex", 1, FireChangeEnumIndex, VTS_I4)
    EVENT_CUSTOM_ID("ChangeStringValue", 2, FireChangeStringValue, VTS_BSTR)
    EVENT_CUSTOM_ID("CaptionChange", 3, FireCaptionChange, VTS_BSTR)
END_EVENT_MAP()

IMPLEMENT_DYNCREATE(CGalvestreCtrl, CBoundWidget)

const GUID kPageClass = {0xBA90CA49, 0x141B, 0x11D3, {0x82, 0x71, 0x00, 0x90, 0x27, 0x07, 0x06, 0xD7}};

CWidgetControlFactory CGalvestreCtrl::factory(CLSID_Galvestre, RUNTIME_CLASS(CGalvestreCtrl), kRegistration);
CWidgetPageFactory pageFactory(kPageClass, kRegistration);

CWidgetModule theModule(true);

}  // namespace

MVL_WIDGET_REGISTRATION_EXPORTS(kRegistration)
