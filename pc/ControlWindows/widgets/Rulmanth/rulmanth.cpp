// The enumeration drop-down: the value of one enumeration-list parameter in a
// box under a caption; a click on the box or the space bar opens the offered
// values below it, a page at a time when the panel's window cannot hold them
// all, with the entries the instrument greys out shown grey and not pickable.
#include <memory>

#include "bound_widget.h"
#include "drop_list_wnd.h"
#include "entry_points.h"
#include "param_base.h"
#include "rulmanth.h"
#include "ui_style.h"
#include "widget_module.h"
#include "widget_paint.h"

namespace {

// Shows the current value of one enumeration parameter in a drop box and writes a picked entry
// back to that parameter. ReadState copies the texts, the grey mask and the current position from
// the reader into members, and painting, the properties and the popup list work from those copies.
// A pick in the list goes through SetEnumIndex to Write, which changes the parameter but not the
// copies. The display follows when OnParamChanged reports the change, reads the state again, fires
// the events and refreshes an existing list.
const WidgetRegistration kRegistration{"Rulmanth", &LIBID_RULMANTHLib, 1, 3};
// The major version is in the high word and the minor in the low word, so 0x00010003 is the 1, 3
// given to the registration above.
constexpr DWORD kVersion = 0x00010003;
constexpr DWORD kSince11 = 0x00010001;   // BoxWidth, ShowCaption
constexpr DWORD kSince12 = 0x00010002;   // Name
constexpr DWORD kSince13 = 0x00010003;   // ListEntryStyle

// The ids follow the order of the dispatch map below, where an entry without an explicit id is
// numbered by its position from 1. A property inserted or moved there must be inserted or moved
// here too, or the design-time lists answer for the wrong property.
enum : DISPID {
    kName = 1, kListEntryStyle, kCaptionStyle, kGetParamID, kGetParamIndex, kSetParamID, kSetParamIndex,
    kHostConnection, kHostName, kOnWebPage, kStringValue, kEnumIndex, kEnumStringCount, kBoxWidth, kShowCaption
};

// Colours read once when the module loads.
struct Style {
    COLORREF background = GetCvxBackgroundColor();
    COLORREF text = GetCvxTextUnfocusedColor();
    COLORREF shadowTopLeft = GetCvxEditShadowTopLeftColor();
    COLORREF shadowBottomRight = GetCvxEditShadowBottomRightColor();
};
const Style& style()
{
    // Filled on the first call and then kept, so a later change of the system colours does not
    // reach these four.
    static const Style s;
    return s;
}

class CRulmanthCtrl : public CBoundWidget {
    DECLARE_DYNCREATE(CRulmanthCtrl)
public:
    CRulmanthCtrl() : CBoundWidget("QA EnumeDropDown", {28}, kVersion)
    {
        InitializeIIDs(&IID__DRulmanth, &DIID__DRulmanthEvents);
        SetInitialSize(120, 50);
        SetMiscStatus(kRegistration.miscStatus);
        SetNameSince(kSince12);
        // The array has no initialiser of its own; every bit stays set until ReadState first
        // fetches the mask.
        for (long& w : m_mask) w = -1;
        // The result is dropped on purpose: the call makes the first control read the colours at
        // construction, not at its first paint.
        style();
    }
    // The list holds a pointer to this control and a callback into it, so it goes while the
    // control's members are still intact.
    ~CRulmanthCtrl() override { m_list.reset(); }

    static CWidgetControlFactory factory;

    // ---- properties ------------------------------------------------------------
    void SetSetParamID(LPCSTR v) { Rebind([&] { CBoundWidget::SetSetParamID(v); }); }
    void SetGetParamID(LPCSTR v) { Rebind([&] { CBoundWidget::SetGetParamID(v); }); }
    void SetSetParamIndex(LONG v) { Rebind([&] { CBoundWidget::SetSetParamIndex(v); }); }
    void SetGetParamIndex(LONG v) { Rebind([&] { CBoundWidget::SetGetParamIndex(v); }); }

    // The style is stored whatever its value. Styles 2 and 3 just repaint; 0 and 1 take the
    // caption from the parameter again and announce it with event 3, CaptionChange. Going through
    // 1, 2 and 3 therefore fires one event.
    void SetCaptionStyle(LONG v)
    {
        m_captionStyle = v;
        if (v == 2 || v == 3) {
            InvalidateControl();
            return;
        }
        // Without a reader there is no parameter to take a label from, so nothing beyond the
        // stored style changes.
        if (!Reader() || (v != 0 && v != 1)) return;
        RefreshCaption();
        CString caption = InternalGetText();
        FireEvent(3, VTS_BSTR, static_cast<LPCSTR>(caption));
        InvalidateControl();
    }
    BOOL GetOnWebPage() { return TRUE; }
    void SetOnWebPage(BOOL) { SetModifiedFlag(); }

    LONG GetListEntryStyle() { return m_listEntryStyle; }
    // The texts already read stay as they are. The list and the value change form at the next
    // ReadState, for example after a notification or a new connection.
    void SetListEntryStyle(LONG v)
    {
        m_listEntryStyle = v;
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
    BOOL GetShowCaption() { return m_showCaption; }
    void SetShowCaption(BOOL v)
    {
        m_showCaption = v;
        SetModifiedFlag();
        InvalidateControl();
    }

    CString GetStringValue() { return m_valueText; }
    // A text that matches no entry writes nothing and raises no error, unlike an index out of
    // range in SetEnumIndex.
    void SetStringValue(LPCSTR v)
    {
        for (int i = 0; i < m_entries.GetSize(); ++i)
            if (m_entries[i].CompareNoCase(v) == 0) Write(i);
    }
    // Found by comparing texts without case, not taken from m_current. The first match wins, and
    // -1 means that the value is none of the offered entries.
    LONG GetEnumIndex()
    {
        for (int i = 0; i < m_entries.GetSize(); ++i)
            if (m_entries[i].CompareNoCase(m_valueText) == 0) return i;
        return -1;
    }
    void SetEnumIndex(LONG v)
    {
        // With three entries 0 to 2 pass and -1 or 3 raise the error; with no entries every index
        // raises it. Picks from the popup list come through here as well.
        if (v < 0 || v >= m_entries.GetSize()) ThrowValueOutOfRange();
        Write(v);
    }
    LONG GetEnumStringCount() { return static_cast<LONG>(m_entries.GetSize()); }
    void SetEnumStringCount(LONG) { ThrowSetNotPermitted(); }
    CString GetEnumStringList(LONG index)
    {
        if (index < 0 || index >= m_entries.GetSize()) ThrowIndexOutOfRange();
        return m_entries[index];
    }
    void SetEnumStringList(LONG, LPCSTR) { ThrowSetNotPermitted(); }

protected:
    // ---- binding --------------------------------------------------------------------
    bool BoardReady() override
    {
        // A zero result and an exception both become false, so the caller has one failure case to
        // handle.
        try {
            return WaitForEmbeddedConnection(m_hostName, 5) != 0;
        } catch (...) {
            return false;
        }
    }
    // The board did not come up: the objects stay, what they show is read again.
    void OnBoardNotReady() override
    {
        if (Reader()) {
            // A failed read must not stop the caption refresh and the repaint below. ReadState
            // empties the entries first, so after a failure the list may be empty or partly read.
            try {
                ReadState();
            } catch (...) {
            }
            RefreshCaption();
        }
        InvalidateControl();
    }

    void ReadState() override
    {
        // Emptied before the reader is looked up, so an unbound control offers no entries. The
        // value text, the mask and the current position keep their last contents in that case.
        m_entries.RemoveAll();
        CParamBase* reader = Reader();
        if (!reader) return;
        const long index = ReaderIndex();
        CString value;
        // The value and the list must be read in the same form, because GetEnumIndex looks for the
        // value's text among the entries. Style 1 reads the long texts, and any other number reads
        // the short ones.
        if (m_listEntryStyle == 1) {
            reader->GetValue(value, index, 25);
            reader->GetList(m_entries, index);
        } else {
            reader->GetShortStringValue(value, index, 25);
            reader->GetShortStringList(m_entries, index);
        }
        // Assigned after both reads have succeeded, so a read that throws leaves the previous text
        // in place.
        m_valueText = value;
        reader->GetListGrayMask(index, m_mask);
        m_current = reader->GetListIndex(index);
    }

    void OnParamChanged(long, long, long index, CComPtr<IChgNotifyData>, CParamBase*) override
    {
        // The get parameter's index decides when there is a get object; the set parameter's index
        // counts only without one. Bound to element -1, a notification for element 5 is not
        // counted.
        const bool counted = GetParamObject() ? index == m_getParamIndex
                                              : SetParamObject() && index == m_setParamIndex;
        if (counted) {
            // If the read throws, the events below still go out, with whatever the members hold
            // then.
            try {
                ReadState();
            } catch (...) {
            }
            // Fired after the read, index before text, so a handler that asks for EnumIndex or
            // StringValue already gets the new state.
            FireEvent(1, VTS_I4, static_cast<LONG>(m_current));
            FireEvent(2, VTS_BSTR, static_cast<LPCSTR>(m_valueText));
            SetModifiedFlag();
            InvalidateControl();
        }
        // This stands outside the test above: a notification for another element also refreshes
        // the list and puts its highlight back on the current entry.
        if (m_list) {
            m_list->Refresh(m_entries, m_mask);
            // The list object can outlive its window, and the highlight is set only while there is
            // a window.
            if (ListExists()) m_list->SetCurrent(m_current);
        }
    }

    // The Since calls take the default when the stored version is older than the property. A 1.0
    // bag thus gives BoxWidth 0, ShowCaption TRUE and ListEntryStyle 1. A new property needs its
    // own version constant, or older bags are asked for a value they do not hold.
    void ExchangeProps(CPropExchange* pPX)
    {
        PX_String(pPX, "HostName", m_hostName, "");
        PX_Long(pPX, "CaptionStyle", m_captionStyle, 0);
        PX_Long(pPX, "HostConnection", m_hostConnection, 1);
        PX_String(pPX, "SetParamID", m_setParamID, "");
        PX_Long(pPX, "SetParamIndex", m_setParamIndex, 0);
        PX_String(pPX, "GetParamID", m_getParamID, "(null)");
        PX_Long(pPX, "GetParamIndex", m_getParamIndex, 0);
        PX_Bool(pPX, "OnWebPage", m_onWebPage, TRUE);
        PX_LongSince(pPX, kSince13, "ListEntryStyle", m_listEntryStyle, 1);
        PX_StringSince(pPX, kSince12, "Name", m_name, "QA EnumeDropDown");
        PX_LongSince(pPX, kSince11, "BoxWidth", m_boxWidth, 0);
        PX_BoolSince(pPX, kSince11, "ShowCaption", m_showCaption, TRUE);
    }
    void DoPropExchange(CPropExchange* pPX) override
    {
        // The version has to be exchanged first, since the Since calls in ExchangeProps depend on
        // it.
        ExchangeVersion(pPX, Version());
        COleControl::DoPropExchange(pPX);
        PX_String(pPX, "Caption", m_strText, "");
        ExchangeProps(pPX);
        // Runs last, when the ids, the indexes and the host name all have their loaded values.
        if (pPX->IsLoading()) OnLoaded();
    }

    // ---- design time ------------------------------------------------------------------
    BOOL OnGetPredefinedStrings(DISPID dispid, std::vector<CString>* strings, std::vector<DWORD>* cookies) override
    {
        if (AmbientUserMode()) return CBoundWidget::OnGetPredefinedStrings(dispid, strings, cookies);
        // Text and cookie are pushed as a pair, so both arrays keep the same length and order. The
        // cookie comes back to OnGetPredefinedValue when the user chooses that text.
        auto add = [&](const CString& s, DWORD cookie) {
            strings->push_back(s);
            cookies->push_back(cookie);
        };
        switch (dispid) {
        case kListEntryStyle:
            add("Short Strings", 0);
            add("Long Strings", 1);
            return TRUE;
        case kCaptionStyle: {
            const char* styles[] = {"Short Label", "Long Label", "Manual/Developer", "No Caption"};
            for (DWORD i = 0; i < 4; ++i) add(styles[i], i);
            return TRUE;
        }
        case kBoxWidth: {
            const char* widths[] = {"Normal", "Narrow", "Sizeable"};
            for (DWORD i = 0; i < 3; ++i) add(widths[i], i);
            return TRUE;
        }
        case kStringValue:
            for (int i = 0; i < m_entries.GetSize(); ++i) add(m_entries[i], static_cast<DWORD>(i));
            return TRUE;
        case kEnumIndex:
            for (int i = 0; i < m_entries.GetSize(); ++i) {
                CString s;
                s.Format("%d", i);
                add(s, static_cast<DWORD>(i));
            }
            return TRUE;
        case kGetParamID:
        case kSetParamID: {
            // The symbols take the cookies from 0 upward, so -1 cannot be mistaken for one of
            // them.
            add("(null)", static_cast<DWORD>(-1));
            const auto& symbols = DesignSymbols();
            for (int i = 0; i < symbols.GetSize(); ++i) add(symbols[i].m_name, static_cast<DWORD>(i));
            return TRUE;
        }
        default: break;
        }
        return CBoundWidget::OnGetPredefinedStrings(dispid, strings, cookies);
    }
    // For the style, width and index properties the cookie is itself the value. For StringValue it
    // is a position in m_entries, and a symbol's position is left to the base class.
    BOOL OnGetPredefinedValue(DISPID dispid, DWORD cookie, VARIANT* out) override
    {
        VariantInit(out);
        switch (dispid) {
        case kListEntryStyle:
        case kCaptionStyle:
        case kBoxWidth:
        case kEnumIndex:
            out->vt = VT_I4;
            out->lVal = static_cast<LONG>(cookie);
            return TRUE;
        case kStringValue:
            // The entries may have been read again since the texts were offered, so the cookie is
            // checked against the present count.
            if (cookie >= static_cast<DWORD>(m_entries.GetSize())) return FALSE;
            out->vt = VT_BSTR;
            out->bstrVal = win32::bstrFromAnsi(static_cast<LPCSTR>(m_entries[static_cast<int>(cookie)]));
            return TRUE;
        case kGetParamID:
        case kSetParamID:
            if (cookie == static_cast<DWORD>(-1)) {
                out->vt = VT_BSTR;
                out->bstrVal = win32::bstrFromAnsi("(null)");
                return TRUE;
            }
            break;
        default: break;
        }
        return CBoundWidget::OnGetPredefinedValue(dispid, cookie, out);
    }

    // ---- painting -------------------------------------------------------------------------
    void OnDraw(CDC* pdc, const CRect& rcBounds, const CRect&) override
    {
        WidgetPaint(pdc, rcBounds, [&](CDC& dc, const CRect& r) {
            DropBoxLook look = Look(r);
            m_box = DrawDropBox(dc, r, look, InternalGetText(), m_valueText);
        });
    }
    DropBoxLook Look(const CRect& r) const
    {
        DropBoxLook look;
        // The width is a multiple of the drawing unit. Settings 0 and 1 give 8 and 5 units; any
        // other number gives a tenth of the control's width in whole numbers, so 200 pixels give
        // 20 units.
        look.boxFactor = m_boxWidth == 0 ? 8.0 : m_boxWidth == 1 ? 5.0 : static_cast<double>(r.Width() / 10);
        look.captionFactor = m_showCaption ? 2.5 : 0.5;
        look.background = style().background;
        look.caption = look.value = look.arrowFill = look.arrowOutline = style().text;
        look.boxFill = GetCvxEditUnfocusColor();
        look.borderTopLeft = style().shadowBottomRight;   // raised
        look.borderBottomRight = style().shadowTopLeft;
        look.focused = m_focused;
        return look;
    }

    // ---- the list -------------------------------------------------------------------------
    bool ListExists() const { return m_list && m_list->GetSafeHwnd(); }
    bool ListVisible() const { return ListExists() && m_list->IsWindowVisible(); }
    // Computed afresh instead of trusting the last painted m_box, so that a click or the space bar
    // gets the right place before a paint or after a resize. It uses the same Look as OnDraw,
    // which keeps both in agreement.
    CRect Box()
    {
        CRect client;
        GetClientRect(&client);
        CClientDC dc(this);
        const DropBoxLook look = Look(client);
        m_box = DropBoxRect(client, DropBoxUnit(dc), look.boxFactor, look.captionFactor);
        return m_box;
    }
    void OpenList()
    {
        const CRect box = Box();
        CRect window;
        GetWindowRect(&window);
        const int x = window.left + box.left, y = window.top + box.bottom;
        // A hidden list whose window still exists is shown again. Otherwise a new object replaces
        // the old one and takes the entries as they are now.
        if (!ListExists()) {
            m_list = std::make_unique<CDropListWnd>(CDropListWnd::Kind::Paged, this,
                                                    [this](int position) { SetEnumIndex(position); });
            // Dropping the object after a failure lets the next click try again from the start.
            if (!m_list->Create(x, y, box.Width(), box.Height(), m_entries, m_mask, m_current)) {
                m_list.reset();
                return;
            }
        }
        m_list->Open(x, y);
    }

    void OnLButtonDown(UINT nFlags, CPoint point)
    {
        COleControl::OnLButtonDown(nFlags, point);
        // While the list shows, a click anywhere in the control does no more than close it, even
        // on the box.
        if (ListVisible()) {
            m_list->Hide();
            return;
        }
        SetFocus();
        if (Box().PtInRect(point)) OpenList();
        InvalidateControl();
    }
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
    {
        if (nChar == VK_SPACE) {
            OpenList();
            return;
        }
        // Packs the repeat count into the low word and the flags into the high word, as the
        // message carried them: flags 0x1C with count 1 give 0x001C0001.
        DefWindowProc(WM_KEYDOWN, nChar, static_cast<LPARAM>((nFlags << 16) | (nRepCnt & 0xFFFF)));
    }
    void OnSetFocus(CWnd*)
    {
        m_focused = true;
        InvalidateControl();
    }
    void OnKillFocus(CWnd*)
    {
        // The list has taken the focus from its own control, so the box keeps its focused look.
        if (ListVisible()) return;
        m_focused = false;
        InvalidateControl();
    }
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint)
    {
        // One wheel notch is 120. The division drops the remainder, so 240 moves two steps and 60
        // moves none. Turning up decrements, towards the first entry, and Shift or Ctrl selects
        // the fine step.
        const long n = zDelta / 120;
        const bool fine = nFlags & (MK_SHIFT | MK_CONTROL);
        if (n > 0) fine ? FineDecrement(n) : CourseDecrement(n);
        else if (n < 0) fine ? FineIncrement(-n) : CourseIncrement(-n);
        return TRUE;
    }
    void OnMouseMove(UINT, CPoint)
    {
        if (ListVisible()) InvalidateControl();
    }
    // Reports the background as done, so Windows does not fill it before OnDraw paints, which
    // would flicker.
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    void OnDestroy()
    {
        // The popup goes before the base class handles the destruction of the window it belongs
        // to.
        m_list.reset();
        COleControl::OnDestroy();
    }

    DECLARE_MESSAGE_MAP()
    DECLARE_DISPATCH_MAP()
    DECLARE_EVENT_MAP()

private:
    // Without a writer the call does nothing, and a failed write is swallowed. Either way the
    // members stay unchanged, so the box goes on showing the last value read.
    void Write(long position)
    {
        CParamBase* writer = Writer();
        if (!writer) return;
        try {
            writer->SetListIndex(WriterIndex(), position);
        } catch (...) {
        }
    }
    // The base setter does the binding work. If it throws, the repaint is skipped and the
    // exception goes on to the caller.
    template <class F>
    void Rebind(F set)
    {
        set();
        InvalidateControl();
    }

    LONG m_listEntryStyle = 1;
    LONG m_boxWidth = 0;
    BOOL m_showCaption = TRUE;
    CStringArray m_entries;
    // Sized by the list class's constant, because the same array is handed to the list's Create
    // and Refresh.
    long m_mask[CDropListWnd::kMaskWords];
    int m_current = -1;
    CRect m_box;
    bool m_focused = false;
    std::unique_ptr<CDropListWnd> m_list;
};

BEGIN_MESSAGE_MAP(CRulmanthCtrl, CBoundWidget)
    ON_WM_LBUTTONDOWN()
    ON_WM_KEYDOWN()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_MOUSEWHEEL()
    ON_WM_MOUSEMOVE()
    ON_WM_ERASEBKGND()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

BEGIN_DISPATCH_MAP(CRulmanthCtrl, CBoundWidget)
    DISP_PROPERTY_EX(CRulmanthCtrl, "Name", GetName, SetName, VT_BSTR)
    DISP_PROPERTY_EX(CRulmanthCtrl, "ListEntryStyle", GetListEntryStyle, SetListEntryStyle, VT_I4)
    DISP_PROPERTY_EX(CRulmanthCtrl, "CaptionStyle", GetCaptionStyle, SetCaptionStyle, VT_I4)
    DISP_PROPERTY_EX(CRulmanthCtrl, "GetParamID", GetGetParamID, SetGetParamID, VT_BSTR)
    DISP_PROPERTY_EX(CRulmanthCtrl, "GetParamIndex", GetGetParamIndex, SetGetParamIndex, VT_I4)
    DISP_PROPERTY_EX(CRulmanthCtrl, "SetParamID", GetSetParamID, SetSetParamID, VT_BSTR)
    DISP_PROPERTY_EX(CRulmanthCtrl, "SetParamIndex", GetSetParamIndex, SetSetParamIndex, VT_I4)
    DISP_PROPERTY_EX(CRulmanthCtrl, "HostConnection", GetHostConnection, SetHostConnection, VT_I4)
    DISP_PROPERTY_EX(CRulmanthCtrl, "HostName", GetHostName, SetHostName, VT_BSTR)
    DISP_PROPERTY_EX(CRulmanthCtrl, "OnWebPage", GetOnWebPage, SetOnWebPage, VT_BOOL)
    DISP_PROPERTY_EX(CRulmanthCtrl, "StringValue", GetStringValue, SetStringValue, VT_BSTR)
    DISP_PROPERTY_EX(CRulmanthCtrl, "EnumIndex", GetEnumIndex, SetEnumIndex, VT_I4)
    DISP_PROPERTY_EX(CRulmanthCtrl, "EnumStringCount", GetEnumStringCount, SetEnumStringCount, VT_I4)
    DISP_PROPERTY_EX(CRulmanthCtrl, "BoxWidth", GetBoxWidth, SetBoxWidth, VT_I4)
    DISP_PROPERTY_EX(CRulmanthCtrl, "ShowCaption", GetShowCaption, SetShowCaption, VT_BOOL)
    DISP_FUNCTION(CRulmanthCtrl, "CourseDecrement", CourseDecrement, VT_EMPTY, VTS_I4)
    DISP_FUNCTION(CRulmanthCtrl, "CourseIncrement", CourseIncrement, VT_EMPTY, VTS_I4)
    DISP_FUNCTION(CRulmanthCtrl, "FineIncrement", FineIncrement, VT_EMPTY, VTS_I4)
    DISP_FUNCTION(CRulmanthCtrl, "FineDecrement", FineDecrement, VT_EMPTY, VTS_I4)
    DISP_PROPERTY_PARAM_ID(CRulmanthCtrl, "EnumStringList", 20, GetEnumStringList, SetEnumStringList, VT_BSTR,
                           VTS_I4)
    DISP_STOCKPROP_CAPTION()
END_DISPATCH_MAP()

BEGIN_EVENT_MAP(CRulmanthCtrl, CBoundWidget)
    EVENT_CUSTOM("ChangeEnumIndex", FireChangeEnumIndex, VTS_I4)
    EVENT_CUSTOM("ChangeStringValue", FireChangeStringValue, VTS_BSTR)
    EVENT_CUSTOM("CaptionChange", FireCaptionChange, VTS_BSTR)
END_EVENT_MAP()

IMPLEMENT_DYNCREATE(CRulmanthCtrl, CBoundWidget)

class CRulmanthPropPage : public CWidgetPropPage {};

const GUID kPageClass = {0x7874BFD5, 0x13E7, 0x4A57, {0x9B, 0xFD, 0xAE, 0x2A, 0x8A, 0xCE, 0x5D, 0x5F}};

// Objects in one source file are initialised in the order they are defined, so kRegistration is
// ready before both factories use it.
CWidgetControlFactory CRulmanthCtrl::factory(CLSID_Rulmanth, RUNTIME_CLASS(CRulmanthCtrl), kRegistration);
CWidgetPageFactory pageFactory(kPageClass, kRegistration);

CWidgetModule theModule(true);

}  // namespace

// Stands outside the unnamed namespace, whose names have internal linkage and could not be
// exported.
MVL_WIDGET_REGISTRATION_EXPORTS(kRegistration)
