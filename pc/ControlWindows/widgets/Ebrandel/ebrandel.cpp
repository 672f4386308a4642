// The simple drop-down: a self-painted drop-down list bound to no parameter.
// The host fills it with AddString, reads and sets the selection through
// CurrentIndexValue and hears of the user's picks through SelChange.
#include <memory>

#include "activex/afxctl.h"
#include "drop_list_wnd.h"
#include "ebrandel.h"
#include "mfc/dialog.h"
#include "ui_style.h"
#include "widget_module.h"
#include "widget_paint.h"

namespace {

// Implements the drop-down as an ActiveX control that paints its own box and opens a separate list
// window under it. Entries live in m_entries and are handed to m_list by Refresh whenever one is
// added. A put by the host and a pick in the list both end in Select, which updates the list, the
// stored index and the host's event. Painting takes its text from the list's selection, not from
// m_currentIndex. The list window is created at the first opening and hidden and shown after that,
// so its handle may be null before then.
const WidgetRegistration kRegistration{"Ebrandel", &LIBID_EbrandelLib, 1, 1,
                                       WidgetRegistration::kDefaultMiscStatus, false, true};
constexpr DWORD kVersion = 0x00010001;
// Dispatch map entries without an explicit ID are numbered by position from 1, and CaptionStyle is
// the fourth. Moving it in the map means changing this number too, or the style names would be
// offered for another property.
constexpr DISPID kCaptionStyle = 4;

class CEbrandelCtrl : public COleControl {
    DECLARE_DYNCREATE(CEbrandelCtrl)
public:
    CEbrandelCtrl()
        : m_list(CDropListWnd::Kind::Simple, this, [this](int position) { Select(position); })
    {
        InitializeIIDs(&IID__DEbrandel, &DIID__DEbrandelEvents);
        SetInitialSize(120, 50);
        SetMiscStatus(kRegistration.miscStatus);
    }

    static CWidgetControlFactory factory;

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
    LONG GetCaptionStyle() { return m_captionStyle; }
    void SetCaptionStyle(LONG v)
    {
        m_captionStyle = v;
        SetModifiedFlag();
        InvalidateControl();
    }
    LONG GetCurrentIndexValue() { return m_currentIndex; }
    void SetCurrentIndexValue(LONG v) { Select(v); }
    // Stores a copy and hands the list the whole array again, so a list window that already exists
    // follows at once. The result is a fixed 0, not the new entry's position.
    LONG AddString(LPCSTR entry)
    {
        m_entries.Add(CString(entry));
        m_list.Refresh(m_entries, nullptr);
        return 0;
    }
    void AboutBox()
    {
        CDialog about(1);
        about.DoModal();
    }

protected:
    // A put of CurrentIndexValue or a pick: no range check, an outside value shows an empty box.
    void Select(LONG v)
    {
        // Comes before the equality test because the list may differ from m_currentIndex: a fresh
        // control stores 0 with nothing selected, so a first put of 0 shows entry 0 and fires no
        // event.
        m_list.SetSelected(v);
        InvalidateControl();
        if (v == m_currentIndex) return;
        // Stored before the event, so a host reading CurrentIndexValue in its handler gets the new
        // index, and one putting the same value there stops at the test above.
        m_currentIndex = v;
        FireEvent(1, VTS_I4, v);
    }

    void DoPropExchange(CPropExchange* pPX) override
    {
        // Must come first: on loading it takes the version from the bag, and the Name test below
        // depends on it. A bag of version 0x00010000 is below kVersion, so Name is not read and
        // gets its default.
        ExchangeVersion(pPX, kVersion);
        COleControl::DoPropExchange(pPX);
        PX_String(pPX, "Caption", m_strText, "");
        PX_Long(pPX, "CaptionStyle", m_captionStyle, 0);
        PX_Bool(pPX, "ShowCaption", m_showCaption, TRUE);
        PX_Long(pPX, "BoxWidth", m_boxWidth, 0);
        if (pPX->GetVersion() >= kVersion) PX_String(pPX, "Name", m_name, "Ebrandel");
        else if (pPX->IsLoading()) m_name = "Ebrandel";
    }

    BOOL OnGetPredefinedStrings(DISPID dispid, std::vector<CString>* strings, std::vector<DWORD>* cookies) override
    {
        if (dispid != kCaptionStyle || AmbientUserMode())
            return COleControl::OnGetPredefinedStrings(dispid, strings, cookies);
        const char* styles[] = {"Short Label", "Long Label", "Manual/Developer"};
        for (DWORD i = 0; i < 3; ++i) {
            strings->push_back(styles[i]);
            cookies->push_back(i);
        }
        return TRUE;
    }
    BOOL OnGetPredefinedValue(DISPID dispid, DWORD cookie, VARIANT* out) override
    {
        // The cookie is the index pushed by OnGetPredefinedStrings and doubles as the property
        // value: cookie 1, "Long Label", gives CaptionStyle 1. DWORD is unsigned, so one
        // comparison bounds it at both ends.
        if (dispid != kCaptionStyle || cookie > 2) return COleControl::OnGetPredefinedValue(dispid, cookie, out);
        VariantInit(out);
        out->vt = VT_I4;
        out->lVal = static_cast<LONG>(cookie);
        return TRUE;
    }

    DropBoxLook Look() const
    {
        DropBoxLook look;
        // Only the value 1 narrows the box; 0, 3 or a negative number give the full 8 units. With
        // a unit of 10 pixels that is 50 against 80.
        look.boxFactor = m_boxWidth == 1 ? 5.0 : 8.0;
        look.captionFactor = m_showCaption ? 2.5 : 0.5;
        look.background = GetCvxBackgroundColor();
        look.caption = look.value = look.arrowOutline = RGB(228, 228, 228);
        look.boxFill = GetCvxEditUnfocusColor();
        look.borderTopLeft = RGB(125, 162, 197);
        look.borderBottomRight = RGB(17, 34, 51);
        look.arrowFill = GetCvxTextUnfocusedColor();
        look.focused = m_focused;
        return look;
    }
    void OnDraw(CDC* pdc, const CRect& rcBounds, const CRect&) override
    {
        const int selected = m_list.Selected();
        // An index outside the entries, such as 5 with two entries or a negative one, gives an
        // empty text instead of an array access.
        const CString shown = selected >= 0 && selected < m_entries.GetSize() ? m_entries[selected] : CString();
        WidgetPaint(pdc, rcBounds, [&](CDC& dc, const CRect& r) {
            m_box = DrawDropBox(dc, r, Look(), InternalGetText(), shown);
        });
    }
    // Measures the box anew from the client area, since OnDraw may last have painted into other
    // bounds. It takes its factors from Look as painting does, so clicks are tested against the
    // box as drawn.
    CRect Box()
    {
        CRect client;
        GetClientRect(&client);
        CClientDC dc(this);
        const DropBoxLook look = Look();
        m_box = DropBoxRect(client, DropBoxUnit(dc), look.boxFactor, look.captionFactor);
        return m_box;
    }
    bool ListVisible() { return m_list.GetSafeHwnd() && m_list.IsWindowVisible(); }
    void OpenList(bool space)
    {
        const CRect box = Box();
        CRect window;
        GetWindowRect(&window);
        const int x = window.left + box.left, y = window.top + box.bottom;
        // A mouse opening refreshes the list each time, the space bar only before the window is
        // first created. After that creation the space path also hands m_currentIndex to the list.
        if (!space) m_list.Refresh(m_entries, nullptr);
        if (!m_list.GetSafeHwnd()) {
            if (space) m_list.Refresh(m_entries, nullptr);
            if (!m_list.Create(x, y, box.Width(), box.Height(), m_entries, nullptr, -1)) return;
            if (space) m_list.SetSelected(m_currentIndex);
        }
        m_list.Open(x, y);
    }

    void OnLButtonDown(UINT nFlags, CPoint point)
    {
        COleControl::OnLButtonDown(nFlags, point);
        m_focused = true;
        // An open list closes on a press anywhere in the control; the position counts only while
        // the list is closed.
        if (ListVisible()) {
            m_list.Hide();
        } else if (Box().PtInRect(point)) {
            OpenList(false);
        }
        InvalidateControl();
        if (m_list.GetSafeHwnd()) m_list.Invalidate(FALSE);
    }
    void OnChar(UINT nChar, UINT, UINT)
    {
        if (nChar != ' ') return;
        OpenList(true);
        InvalidateControl();
        UpdateWindow();
    }
    void OnSetFocus(CWnd*)
    {
        m_focused = true;
        InvalidateControl();
    }
    void OnKillFocus(CWnd*)
    {
        // Focus lost while the list is showing leaves m_focused set, so the box keeps its focused
        // look as long as the list is open.
        if (ListVisible()) return;
        m_focused = false;
        InvalidateControl();
    }
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    void OnDestroy()
    {
        // The list is a popup and not a child of this window, so it does not go away with the
        // control's children and is destroyed here.
        if (m_list.GetSafeHwnd()) m_list.DestroyWindow();
        COleControl::OnDestroy();
    }

    DECLARE_MESSAGE_MAP()
    DECLARE_DISPATCH_MAP()
    DECLARE_EVENT_MAP()

private:
    BOOL m_showCaption = TRUE;
    LONG m_boxWidth = 0;
    CString m_name = "Ebrandel";
    LONG m_captionStyle = 0;
    LONG m_currentIndex = 0;
    CStringArray m_entries;
    CRect m_box;
    bool m_focused = false;
    // Declared last, so it is built after, and destroyed before, the members its callback reaches
    // through Select.
    CDropListWnd m_list;
};

BEGIN_MESSAGE_MAP(CEbrandelCtrl, COleControl)
    ON_WM_LBUTTONDOWN()
    ON_WM_CHAR()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_ERASEBKGND()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

BEGIN_DISPATCH_MAP(CEbrandelCtrl, COleControl)
    DISP_PROPERTY_EX(CEbrandelCtrl, "ShowCaption", GetShowCaption, SetShowCaption, VT_BOOL)
    DISP_PROPERTY_EX(CEbrandelCtrl, "BoxWidth", GetBoxWidth, SetBoxWidth, VT_I4)
    DISP_PROPERTY_EX(CEbrandelCtrl, "Name", GetName, SetName, VT_BSTR)
    DISP_PROPERTY_EX(CEbrandelCtrl, "CaptionStyle", GetCaptionStyle, SetCaptionStyle, VT_I4)
    DISP_PROPERTY_EX(CEbrandelCtrl, "CurrentIndexValue", GetCurrentIndexValue, SetCurrentIndexValue, VT_I4)
    DISP_FUNCTION(CEbrandelCtrl, "AddString", AddString, VT_I4, VTS_BSTR)
    DISP_STOCKPROP_CAPTION()
    DISP_FUNCTION_ID(CEbrandelCtrl, "AboutBox", DISPID_ABOUTBOX, AboutBox, VT_EMPTY, VTS_NONE)
END_DISPATCH_MAP()

BEGIN_EVENT_MAP(CEbrandelCtrl, COleControl)
    EVENT_CUSTOM("SelChange", FireSelChange, VTS_I4)
END_EVENT_MAP()

IMPLEMENT_DYNCREATE(CEbrandelCtrl, COleControl)

const GUID kPageClass = {0x973B9B47, 0xB530, 0x11D3, {0xBD, 0xFB, 0x00, 0x02, 0xE2, 0x00, 0x00, 0x01}};

// kRegistration stands above in the same file and is therefore initialised before this object
// takes it.
CWidgetControlFactory CEbrandelCtrl::factory(CLSID_Ebrandel, RUNTIME_CLASS(CEbrandelCtrl), kRegistration);
CWidgetPageFactory pageFactory(kPageClass, kRegistration);

// Binds nothing, yet counts as a user of the client library like the bound widgets.
CWidgetModule theModule(true);

}  // namespace

// Stands outside the unnamed namespace, whose names have internal linkage and could not be
// exported.
MVL_WIDGET_REGISTRATION_EXPORTS(kRegistration)
