// The string drop-down: one text picked out of the elements of a string-array
// parameter. A size parameter may limit how many are offered; an index
// parameter holds the chosen position, written when the user picks one.
#include <algorithm>
#include <memory>

#include "activex/afxctl.h"
#include "drop_list_wnd.h"
#include "entry_points.h"
#include "jorvelle.h"
#include "listeners.h"
#include "mfc/dialog.h"
#include "param_base.h"
#include "param_info.h"
#include "ui_style.h"
#include "widget_module.h"
#include "widget_paint.h"

namespace {

const WidgetRegistration kRegistration{"Jorvelle", &LIBID_JORVELLELib, 1, 1};
constexpr DWORD kVersion = 0x00010001;

enum : DISPID {
    kShowCaption = 1, kBoxWidth, kName, kHostName, kHostConnection, kOnWebPage, kSizeParamID, kSizeParamIndex,
    kIndexParamID, kIndexParamIndex, kStringArrayParamID, kCaptionStyle
};

struct Style {
    COLORREF background = GetCvxBackgroundColor();
    COLORREF text = GetCvxTextUnfocusedColor();
    COLORREF box = GetCvxEditUnfocusColor();
};
const Style& style()
{
    static const Style s;
    return s;
}

class CJorvelleCtrl : public COleControl, public CParamUpdateTarget {
    DECLARE_DYNCREATE(CJorvelleCtrl)
public:
    CJorvelleCtrl()
    {
        InitializeIIDs(&IID__DJorvelle, &DIID__DJorvelleEvents);
        SetInitialSize(120, 50);
        SetMiscStatus(kRegistration.miscStatus);
        style();
    }
    ~CJorvelleCtrl() override
    {
        m_list.reset();
        DisconnectParams();
    }

    static CWidgetControlFactory factory;

    // ---- properties -------------------------------------------------------------------
    BOOL GetShowCaption() { return m_showCaption; }
    void SetShowCaption(BOOL v)
    {
        m_showCaption = v;
        SetModifiedFlag();
        InvalidateControl();
    }
    LONG GetBoxWidth() { return m_boxWidth; }
    void SetBoxWidth(LONG v)
    {
        m_boxWidth = v;
        SetModifiedFlag();
        InvalidateControl();
    }
    CString GetName() { return m_name; }
    void SetName(LPCSTR v)
    {
        m_name = v;
        SetModifiedFlag();
    }
    CString GetHostName() { return m_hostName; }
    void SetHostName(LPCSTR v)
    {
        m_hostName = v;
        ConnectParams(true);
        SetModifiedFlag();
    }
    LONG GetHostConnection() { return m_hostConnection; }
    void SetHostConnection(LONG v)
    {
        m_hostConnection = v;
        ConnectParams(false);
        SetModifiedFlag();
    }
    BOOL GetOnWebPage() { return m_onWebPage; }
    void SetOnWebPage(BOOL v)
    {
        m_onWebPage = v;
        InvalidateControl();
    }
    CString GetSizeParamID() { return m_sizeID; }
    void SetSizeParamID(LPCSTR v) { SetParamName(m_sizeID, v); }
    LONG GetSizeParamIndex() { return m_sizeIndex; }
    void SetSizeParamIndex(LONG v)
    {
        if (v == m_sizeIndex) return;
        m_sizeIndex = v;
        ConnectParams(false);
        SetModifiedFlag();
        InvalidateControl();
    }
    CString GetIndexParamID() { return m_indexID; }
    void SetIndexParamID(LPCSTR v) { SetParamName(m_indexID, v); }
    LONG GetIndexParamIndex() { return m_indexIndex; }
    void SetIndexParamIndex(LONG v)
    {
        if (v == m_indexIndex) return;
        m_indexIndex = v;
        SetModifiedFlag();
        InvalidateControl();
    }
    CString GetStringArrayParamID() { return m_arrayID; }
    void SetStringArrayParamID(LPCSTR v) { SetParamName(m_arrayID, v); }
    LONG GetCaptionStyle() { return m_captionStyle; }
    void SetCaptionStyle(LONG v)
    {
        m_captionStyle = v;
        SetModifiedFlag();
        InvalidateControl();
    }
    LONG GetCurrentValue() { return CurrentPosition(); }
    void SetCurrentValue(LONG v)
    {
        if (!m_array) return;
        if (m_index && v >= 0 && v < EntryCount()) {
            m_commitPending = true;
            try {
                m_index->SetValue(static_cast<long>(v), m_indexIndex);
            } catch (...) {
            }
        }
        SetModifiedFlag();
    }
    LONG GetCurrentIndexValue()
    {
        long v = 0;
        if (!m_index) return 0;
        try {
            if (m_index->GetValue(v, m_indexIndex) != 0) return 0;
        } catch (...) {
            return 0;
        }
        return static_cast<LONG>(v);
    }
    void SetCurrentIndexValue(LONG v)
    {
        if (m_index) {
            try {
                m_index->SetValue(static_cast<long>(v), m_indexIndex);
            } catch (...) {
            }
        }
        InvalidateControl();
    }
    void AboutBox()
    {
        CDialog about(1);
        about.DoModal();
    }

protected:
    // ---- binding ----------------------------------------------------------------------
    void ConnectParams(bool hostAssigned)
    {
        if (!(m_hostConnection == 0 || (m_hostConnection == 1 && (hostAssigned || m_array)))) return;
        bool up = false;
        try {
            up = WaitForEmbeddedConnection(m_hostName, 5) != 0;
        } catch (...) {
        }
        if (up) {
            DisconnectParams();
            if (!AmbientUserMode()) {
                ClampIndex(m_sizeID, m_sizeIndex);
                ClampIndex(m_indexID, m_indexIndex);
            }
            auto make = [&](const CString& name) -> CParamBase* {
                if (name.IsEmpty()) return nullptr;
                try {
                    return CreateParam(name, m_hostName, 3);
                } catch (...) {
                    return nullptr;
                }
            };
            m_array = make(m_arrayID);
            m_size = make(m_sizeID);
            m_index = make(m_indexID);
            if (!m_array) {
                DisconnectParams();
                return;
            }
            for (CParamBase* p : {m_array, m_size, m_index})
                if (p) p->AddUpdateTarget(this);
        }
        if (m_array) {
            try {
                CString text;
                const int n = m_array->GetIndexCount();
                if (n < 2) m_array->GetValue(text, -1, 25);
                else
                    for (int i = 0; i < n; ++i) m_array->GetValue(text, i, 25);
                long v = 0;
                if (m_size) m_size->GetValue(v, m_sizeIndex);
                if (m_index) m_index->GetValue(v, m_indexIndex);
                if (m_captionStyle == 0) SetText(m_array->GetShortLabel(0));
                else if (m_captionStyle == 1) SetText(m_array->GetLongLabel(0));
            } catch (...) {
            }
        }
        InvalidateControl();
    }
    void DisconnectParams()
    {
        for (CParamBase** p : {&m_array, &m_size, &m_index}) {
            if (!*p) continue;
            try {
                (*p)->RemoveUpdateTarget(this);
                (*p)->Disconnect();
            } catch (...) {
            }
            delete *p;
            *p = nullptr;
        }
    }

    int EntryCount()
    {
        if (!m_array) return 0;
        int n0 = 0;
        try {
            n0 = std::max(0, m_array->GetIndexCount());
        } catch (...) {
        }
        if (m_size) {
            long v = -1;
            try {
                if (m_size->GetValue(v, m_sizeIndex) == 0 && v >= 0 && v < n0) return static_cast<int>(v);
            } catch (...) {
            }
        }
        return n0;
    }
    int CurrentPosition()
    {
        if (!m_array || !m_index) return -1;
        long p = -1;
        try {
            if (m_index->GetValue(p, m_indexIndex) != 0) return -1;
        } catch (...) {
            return -1;
        }
        return p >= 0 && p < EntryCount() ? static_cast<int>(p) : -1;
    }
    void RebuildEntries()
    {
        const int n = EntryCount();
        m_position = CurrentPosition();
        m_entries.RemoveAll();
        if (!m_array) return;
        for (int i = 0; i < n; ++i) {
            CString text;
            try {
                m_array->GetValue(text, i, 25);
            } catch (...) {
            }
            m_entries.Add(text);
            if (i == m_position) m_currentText = text;
        }
    }

    void ParamChanged(long, long, long, CComPtr<IChgNotifyData>, CParamBase*) override
    {
        RebuildEntries();
        if (m_list && m_list->GetSafeHwnd()) {
            m_list->Refresh(m_entries, kAllAvailable);
            m_list->SetCurrent(m_position);
        }
        if (m_focused) SetFocus();
        InvalidateControl();
    }

    // ---- persistence ---------------------------------------------------------------------
    void DoPropExchange(CPropExchange* pPX) override
    {
        ExchangeVersion(pPX, kVersion);
        COleControl::DoPropExchange(pPX);
        PX_String(pPX, "Caption", m_strText, "");
        PX_String(pPX, "HostName", m_hostName, "");
        PX_Long(pPX, "CaptionStyle", m_captionStyle, 0);
        PX_Long(pPX, "HostConnection", m_hostConnection, 1);
        PX_String(pPX, "StringArrayID", m_arrayID, "");
        PX_String(pPX, "IndexParamID", m_indexID, "");
        PX_Long(pPX, "IndexParamIndex", m_indexIndex, 0);
        PX_String(pPX, "SizeParamID", m_sizeID, "");
        PX_Long(pPX, "SizeParamIndex", m_sizeIndex, 0);
        PX_Bool(pPX, "OnWebPage", m_onWebPage, TRUE);
        PX_Bool(pPX, "ShowCaption", m_showCaption, TRUE);
        PX_Long(pPX, "BoxWidth", m_boxWidth, 0);
        if (pPX->GetVersion() >= kVersion) PX_String(pPX, "Name", m_name, "Jorvelle");
        else if (pPX->IsLoading()) m_name = "Jorvelle";
        if (!pPX->IsLoading()) return;
        if (m_hostConnection == 0) ConnectParams(false);
        RebuildEntries();
    }

    // ---- design time -----------------------------------------------------------------------
    const CArray<CParamInfo, CParamInfo&>& Symbols(bool strings)
    {
        bool& read = strings ? m_stringsRead : m_integersRead;
        auto& list = strings ? m_strings : m_integers;
        if (!read) {
            read = true;
            CArray<int, int> types;
            if (strings) types.Add(26);
            else
                for (int t : {20, 21, 29}) types.Add(t);
            try {
                ReadSymbols(types, list, m_hostName);
            } catch (...) {
            }
        }
        return list;
    }
    void ClampIndex(const CString& name, LONG& index)
    {
        const auto& list = Symbols(false);
        for (int i = 0; i < list.GetSize(); ++i)
            if (list[i].m_name.CompareNoCase(name) == 0) {
                const int count = list[i].m_indexCount;
                if (count < 1) index = -1;
                else index = std::clamp<LONG>(index, 0, count - 1);
                return;
            }
    }
    int IntegerCount(const CString& name)
    {
        const auto& list = Symbols(false);
        for (int i = 0; i < list.GetSize(); ++i)
            if (list[i].m_name.CompareNoCase(name) == 0) return list[i].m_indexCount;
        return 0;
    }
    BOOL OnGetPredefinedStrings(DISPID dispid, std::vector<CString>* strings, std::vector<DWORD>* cookies) override
    {
        if (AmbientUserMode()) return COleControl::OnGetPredefinedStrings(dispid, strings, cookies);
        auto add = [&](const CString& s, DWORD cookie) {
            strings->push_back(s);
            cookies->push_back(cookie);
        };
        switch (dispid) {
        case kBoxWidth:
            add("Normal", 0);
            add("Narrow", 1);
            return TRUE;
        case kHostConnection:
            add("Auto Connect", 0);
            add("HostName Assignment Only", 1);
            return TRUE;
        case kCaptionStyle:
            add("Short Label", 0);
            add("Long Label", 1);
            add("Manual/Developer", 2);
            return TRUE;
        case kSizeParamID:
        case kIndexParamID: {
            add("(null)", static_cast<DWORD>(-1));
            const auto& list = Symbols(false);
            for (int i = 0; i < list.GetSize(); ++i) add(list[i].m_name, static_cast<DWORD>(i));
            return TRUE;
        }
        case kSizeParamIndex:
        case kIndexParamIndex: {
            const int count = IntegerCount(dispid == kSizeParamIndex ? m_sizeID : m_indexID);
            if (count < 1) add("-1", static_cast<DWORD>(-1));
            for (int i = 0; i < count; ++i) {
                CString s;
                s.Format("%d", i);
                add(s, static_cast<DWORD>(i));
            }
            return TRUE;
        }
        case kStringArrayParamID: {
            add("(null)", static_cast<DWORD>(-1));
            const auto& list = Symbols(true);
            for (int i = 0; i < list.GetSize(); ++i) {
                if (list[i].m_indexCount <= 1) continue;
                CString s;
                s.Format("%s[%d]", static_cast<LPCSTR>(list[i].m_name), list[i].m_indexCount);
                add(s, static_cast<DWORD>(i));
            }
            return TRUE;
        }
        default: break;
        }
        return COleControl::OnGetPredefinedStrings(dispid, strings, cookies);
    }
    BOOL OnGetPredefinedValue(DISPID dispid, DWORD cookie, VARIANT* out) override
    {
        VariantInit(out);
        auto text = [&](LPCSTR s) {
            out->vt = VT_BSTR;
            out->bstrVal = win32::bstrFromAnsi(s);
            return TRUE;
        };
        switch (dispid) {
        case kBoxWidth:
        case kHostConnection:
        case kCaptionStyle:
        case kSizeParamIndex:
        case kIndexParamIndex:
            out->vt = VT_I4;
            out->lVal = static_cast<LONG>(cookie);
            return TRUE;
        case kSizeParamID:
        case kIndexParamID:
        case kStringArrayParamID: {
            if (cookie == static_cast<DWORD>(-1)) return text("(null)");
            const auto& list = Symbols(dispid == kStringArrayParamID);
            if (cookie >= static_cast<DWORD>(list.GetSize())) return FALSE;
            return text(list[static_cast<int>(cookie)].m_name);
        }
        default: break;
        }
        return COleControl::OnGetPredefinedValue(dispid, cookie, out);
    }

    // ---- painting and the list ----------------------------------------------------------------
    DropBoxLook Look() const
    {
        DropBoxLook look;
        look.boxFactor = m_boxWidth == 1 ? 5.0 : 8.0;
        look.captionFactor = m_showCaption ? 2.5 : 0.5;
        look.background = style().background;
        look.caption = look.value = look.arrowOutline = RGB(228, 228, 228);
        look.boxFill = style().box;
        look.borderTopLeft = RGB(125, 162, 197);
        look.borderBottomRight = RGB(17, 34, 51);
        look.arrowFill = style().text;
        look.focused = m_focused;
        return look;
    }
    void OnDraw(CDC* pdc, const CRect& rcBounds, const CRect&) override
    {
        WidgetPaint(pdc, rcBounds, [&](CDC& dc, const CRect& r) {
            dc.FillSolidRect(&r, ::GetBkColor(dc.m_hDC));
            m_box = DrawDropBox(dc, r, Look(), InternalGetText(), m_currentText);
        });
    }
    CRect Box()
    {
        CRect client;
        GetClientRect(&client);
        CClientDC dc(this);
        const DropBoxLook look = Look();
        m_box = DropBoxRect(client, DropBoxUnit(dc), look.boxFactor, look.captionFactor);
        return m_box;
    }
    bool ListVisible() const { return m_list && m_list->GetSafeHwnd() && m_list->IsWindowVisible(); }
    void OpenList()
    {
        const CRect box = Box();
        CRect window;
        GetWindowRect(&window);
        const int x = window.left + box.left, y = window.top + box.bottom;
        if (!m_list || !m_list->GetSafeHwnd()) {
            m_list = std::make_unique<CDropListWnd>(CDropListWnd::Kind::Plain, this,
                                                    [this](int position) { SetCurrentValue(position); });
            if (!m_list->Create(x, y, box.Width(), box.Height(), m_entries, kAllAvailable, m_position)) {
                m_list.reset();
                return;
            }
        }
        m_list->Open(x, y);
    }
    void OnLButtonDown(UINT nFlags, CPoint point)
    {
        COleControl::OnLButtonDown(nFlags, point);
        m_focused = true;
        if (ListVisible()) {
            m_list->Hide();
        } else if (Box().PtInRect(point)) {
            OpenList();
        }
        InvalidateControl();
    }
    void OnKeyDown(UINT nChar, UINT, UINT)
    {
        if (nChar == VK_SPACE) OpenList();
    }
    void OnSetFocus(CWnd*)
    {
        m_focused = true;
        InvalidateControl();
    }
    void OnKillFocus(CWnd*)
    {
        if (ListVisible()) return;
        // Right after a write the flag stays, so that its notification brings the focus back.
        m_focused = m_commitPending;
        m_commitPending = false;
        InvalidateControl();
    }
    BOOL OnEraseBkgnd(CDC*) { return FALSE; }
    void OnDestroy()
    {
        m_list.reset();
        COleControl::OnDestroy();
    }

    DECLARE_MESSAGE_MAP()
    DECLARE_DISPATCH_MAP()
    DECLARE_EVENT_MAP()

private:
    void SetParamName(CString& member, LPCSTR v)
    {
        if (member == v) return;
        member = v;
        ConnectParams(false);
        SetModifiedFlag();
        InvalidateControl();
    }

    // Every entry is available.
    static constexpr long kAllAvailable[CDropListWnd::kMaskWords] = {-1, -1, -1, -1, -1, -1};

    BOOL m_showCaption = TRUE;
    LONG m_boxWidth = 0;
    CString m_name = "Jorvelle";
    CString m_hostName;
    LONG m_hostConnection = 1;
    BOOL m_onWebPage = TRUE;
    CString m_sizeID, m_indexID, m_arrayID;
    LONG m_sizeIndex = 0, m_indexIndex = 0;
    LONG m_captionStyle = 0;
    CParamBase* m_array = nullptr;
    CParamBase* m_size = nullptr;
    CParamBase* m_index = nullptr;
    CStringArray m_entries;
    int m_position = -1;
    CString m_currentText;
    CRect m_box;
    bool m_focused = false;
    bool m_commitPending = false;
    std::unique_ptr<CDropListWnd> m_list;
    bool m_stringsRead = false, m_integersRead = false;
    CArray<CParamInfo, CParamInfo&> m_strings, m_integers;
};

BEGIN_MESSAGE_MAP(CJorvelleCtrl, COleControl)
    ON_WM_LBUTTONDOWN()
    ON_WM_KEYDOWN()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_ERASEBKGND()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

BEGIN_DISPATCH_MAP(CJorvelleCtrl, COleControl)
    DISP_PROPERTY_EX(CJorvelleCtrl, "ShowCaption", GetShowCaption, SetShowCaption, VT_BOOL)
    DISP_PROPERTY_EX(CJorvelleCtrl, "BoxWidth", GetBoxWidth, SetBoxWidth, VT_I4)
    DISP_PROPERTY_EX(CJorvelleCtrl, "Name", GetName, SetName, VT_BSTR)
    DISP_PROPERTY_EX(CJorvelleCtrl, "HostName", GetHostName, SetHostName, VT_BSTR)
    DISP_PROPERTY_EX(CJorvelleCtrl, "HostConnection", GetHostConnection, SetHostConnection, VT_I4)
    DISP_PROPERTY_EX(CJorvelleCtrl, "OnWebPage", GetOnWebPage, SetOnWebPage, VT_BOOL)
    DISP_PROPERTY_EX(CJorvelleCtrl, "SizeParamID", GetSizeParamID, SetSizeParamID, VT_BSTR)
    DISP_PROPERTY_EX(CJorvelleCtrl, "SizeParamIndex", GetSizeParamIndex, SetSizeParamIndex, VT_I4)
    DISP_PROPERTY_EX(CJorvelleCtrl, "IndexParamID", GetIndexParamID, SetIndexParamID, VT_BSTR)
    DISP_PROPERTY_EX(CJorvelleCtrl, "IndexParamIndex", GetIndexParamIndex, SetIndexParamIndex, VT_I4)
    DISP_PROPERTY_EX(CJorvelleCtrl, "StringArrayParamID", GetStringArrayParamID, SetStringArrayParamID, VT_BSTR)
    DISP_PROPERTY_EX(CJorvelleCtrl, "CaptionStyle", GetCaptionStyle, SetCaptionStyle, VT_I4)
    DISP_PROPERTY_EX(CJorvelleCtrl, "CurrentValue", GetCurrentValue, SetCurrentValue, VT_I4)
    DISP_PROPERTY_EX(CJorvelleCtrl, "CurrentIndexValue", GetCurrentIndexValue, SetCurrentIndexValue, VT_I4)
    DISP_STOCKPROP_CAPTION()
    DISP_FUNCTION_ID(CJorvelleCtrl, "AboutBox", DISPID_ABOUTBOX, AboutBox, VT_EMPTY, VTS_NONE)
END_DISPATCH_MAP()

BEGIN_EVENT_MAP(CJorvelleCtrl, COleControl)
END_EVENT_MAP()

IMPLEMENT_DYNCREATE(CJorvelleCtrl, COleControl)

class CJorvellePropPage : public CWidgetPropPage {};

const GUID kPageClass = {0x4758D9F5, 0x35F6, 0x49F7, {0x8E, 0x35, 0x9A, 0x36, 0x90, 0x87, 0x44, 0xFE}};

CWidgetControlFactory CJorvelleCtrl::factory(CLSID_Jorvelle, RUNTIME_CLASS(CJorvelleCtrl), kRegistration);
CWidgetPageFactory pageFactory(kPageClass, kRegistration);

CWidgetModule theModule(true);

}  // namespace

MVL_WIDGET_REGISTRATION_EXPORTS(kRegistration)
