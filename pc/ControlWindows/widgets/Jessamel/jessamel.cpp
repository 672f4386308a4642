// The button: a self-painted text button with a gray or blue face, momentary
// or push-push, reporting the stock Click. Its colours are its own.
#include <initializer_list>

#include "jessamel.h"
#include "ui_style.h"
#include "widget_module.h"

namespace {

// Implements a button control that paints itself and reports a click when the mouse button is
// released. The face colour, the pressed state and the focus decide what OnDraw paints; the mouse
// and focus handlers change these fields and invalidate the control, so painting always works from
// the fields. Type decides whether a press lasts until the release or toggles. The registration
// record built here feeds the constructor, both factories and the exports at the end.
WidgetRegistration makeRegistration()
{
    WidgetRegistration r{"Jessamel", &LIBID_JESSAMELLib, 1, 0};
    r.insertable = true;
    return r;
}
// Must stay above the factories: objects in one source file are initialised in order of
// definition, and the factories take this record in their constructors.
const WidgetRegistration kRegistration = makeRegistration();
constexpr DWORD kVersion = 0x00010000;
// These follow the position in the dispatch map, counted from 1: Name, FaceColor, Type, State.
// Reordering the entries there would attach the name lists to the wrong properties.
constexpr DISPID kFaceColorId = 2, kTypeId = 3;
constexpr LONG kMomentary = 0, kPushPush = 1;

const COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0), kDarkBlue = RGB(39, 78, 117),
               kLit = RGB(174, 198, 220);

// The colours of a raised button. Pressed, the face, edges and caption use fixed colours and none
// of these.
struct Face {
    COLORREF face, light, darkInner, caption;
};
const Face kGray{RGB(192, 192, 192), RGB(255, 255, 255), RGB(154, 154, 154), RGB(0, 0, 0)};
const Face kBlue{RGB(54, 108, 161), RGB(125, 162, 197), RGB(39, 78, 117), RGB(228, 228, 228)};

// A polyline one pixel wide, its last point left out as LineTo does.
void line(CDC& dc, COLORREF c, std::initializer_list<POINT> points)
{
    CPen pen(PS_SOLID, 1, c);
    CPen* old = dc.SelectObject(&pen);
    // Needs at least one point, since the first is read without a check.
    auto p = points.begin();
    dc.MoveTo(p->x, p->y);
    for (++p; p != points.end(); ++p) dc.LineTo(p->x, p->y);
    // The pen must leave the DC before its destructor deletes it at the end of the function.
    dc.SelectObject(old);
}

class CJessamelCtrl : public COleControl {
    DECLARE_DYNCREATE(CJessamelCtrl)
public:
    CJessamelCtrl()
    {
        InitializeIIDs(&IID__DJessamel, &DIID__DJessamelEvents);
        SetMiscStatus(kRegistration.miscStatus);
    }

    static CWidgetControlFactory factory;

    void DoPropExchange(CPropExchange* pPX) override
    {
        // Comes before the properties, so that the version is settled by the time they are
        // exchanged.
        ExchangeVersion(pPX, kVersion);
        COleControl::DoPropExchange(pPX);
        // The defaults repeat the member initialisers, so a control loaded without these values
        // looks like a new one. Keep the two in step.
        PX_Long(pPX, "FaceColor", m_faceColor, 1);
        PX_Long(pPX, "Type", m_type, kMomentary);
        PX_String(pPX, "Name", m_name, "Jessamel");
    }

    BOOL OnGetPredefinedStrings(DISPID dispid, std::vector<CString>* strings, std::vector<DWORD>* cookies) override
    {
        if (dispid != kFaceColorId && dispid != kTypeId)
            return COleControl::OnGetPredefinedStrings(dispid, strings, cookies);
        const char* const* names = dispid == kFaceColorId ? kFaceNames : kTypeNames;
        // The cookie is the index of the name and also the property value, which is why
        // OnGetPredefinedValue can return it unchanged.
        for (DWORD i = 0; i < 2; ++i) {
            strings->push_back(names[i]);
            cookies->push_back(i);
        }
        return TRUE;
    }
    BOOL OnGetPredefinedValue(DISPID dispid, DWORD cookie, VARIANT* out) override
    {
        // A cookie above 1 has no name in the lists and goes to the base class like a foreign
        // property.
        if ((dispid != kFaceColorId && dispid != kTypeId) || cookie > 1)
            return COleControl::OnGetPredefinedValue(dispid, cookie, out);
        VariantInit(out);
        out->vt = VT_I4;
        out->lVal = static_cast<LONG>(cookie);
        return TRUE;
    }

    CString GetName() { return m_name; }
    void SetName(LPCSTR v)
    {
        m_name = v;
        SetModifiedFlag();
    }
    LONG GetFaceColor() { return m_faceColor; }
    void SetFaceColor(LONG v)
    {
        m_faceColor = v;
        SetModifiedFlag();
        InvalidateControl();
    }
    LONG GetType() { return m_type; }
    // No repaint here: OnDraw does not read the type, which first matters at the next press.
    void SetType(LONG v)
    {
        m_type = v;
        SetModifiedFlag();
    }
    BOOL GetState() { return m_state; }
    void SetState(BOOL v)
    {
        // Any nonzero value becomes TRUE, so GetState returns nothing but TRUE or FALSE. Setting
        // the state fires no click.
        m_state = v ? TRUE : FALSE;
        SetModifiedFlag();
        InvalidateControl();
    }

protected:
    void OnDraw(CDC* pdc, const CRect& b, const CRect&) override
    {
        if (!pdc) return;
        CDC& dc = *pdc;
        // Only 0 selects gray; any other value, such as 7, is painted blue.
        const Face& f = m_faceColor == 0 ? kGray : kBlue;
        const int L = b.left, T = b.top, R = b.right, B = b.bottom;
        const CRect inner(L + 2, T + 2, R - 2, B - 2);
        dc.FillSolidRect(&inner, m_state ? kWhite : f.face);
        // The path closes at its starting point. The last segment stops one pixel short of it, but
        // the first segment has already painted that corner.
        line(dc, m_focused ? kLit : kDarkBlue, {{L, T}, {R - 1, T}, {R - 1, B - 1}, {L, B - 1}, {L, T}});
        if (!m_state) {
            // Light on the top and left, black and a darker face tone on the right and bottom make
            // the button look raised. For bounds (0, 0, 40, 20) the light line runs along row 2
            // from x = 36 to 2 and then down to row 16; the black one runs down column 38 and back
            // along row 18 to x = 2.
            line(dc, f.light, {{R - 4, T + 2}, {L + 2, T + 2}, {L + 2, B - 3}});
            line(dc, kBlack, {{R - 2, T + 2}, {R - 2, B - 2}, {L + 1, B - 2}});
            line(dc, f.darkInner, {{R - 3, T + 4}, {R - 3, B - 3}, {L + 3, B - 3}});
        } else {
            // A second dark ring just inside the outline. The lit line drawn last replaces its
            // right and bottom sides, so the order of these calls matters.
            line(dc, kDarkBlue, {{L + 1, T + 1}, {R - 2, T + 1}, {R - 2, B - 2}, {L + 1, B - 2}, {L + 1, T + 1}});
            line(dc, kBlack, {{R - 3, T + 2}, {L + 2, T + 2}, {L + 2, B - 2}});
            line(dc, kLit, {{R - 2, T + 2}, {R - 2, B - 2}, {L + 1, B - 2}});
        }
        const CString& text = InternalGetText();
        // Leaves before a font is selected, so there is nothing to restore on this path.
        if (text.IsEmpty()) return;
        CFont font;
        GetNarrowCFont(&font, pdc);
        CFont* oldFont = dc.SelectObject(&font);
        // Down, the face is white on both looks: the caption is black then.
        const COLORREF oldColor = dc.SetTextColor(m_state ? kBlack : f.caption);
        const int oldMode = dc.SetBkMode(TRANSPARENT);
        CRect r = inner;
        // The caption sits one pixel right and down of the centre in both states.
        r.OffsetRect(1, 1);
        dc.DrawText(text, text.GetLength(), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        dc.SetBkMode(oldMode);
        dc.SetTextColor(oldColor);
        // The font is a local object and has to be out of the DC before it is destroyed.
        dc.SelectObject(oldFont);
    }

    void OnLButtonDown(UINT, CPoint)
    {
        // With the capture set, the release reaches this control even when the pointer has left
        // it.
        SetCapture();
        // Push-push starting from FALSE: the first press gives TRUE and holds, the second gives
        // FALSE. Both releases report a click.
        m_state = m_type == kPushPush ? !m_state : TRUE;
        SetModifiedFlag();
        SetFocus();
        InvalidateControl();
    }
    void OnLButtonUp(UINT, CPoint)
    {
        ::ReleaseCapture();
        // Reset before the click is fired, so a host that reads the state in its handler finds a
        // momentary button up again.
        if (m_type == kMomentary) m_state = FALSE;
        InvalidateControl();
        // Last on purpose in effect: the host's handler runs inside this call, and nothing here
        // uses the control afterwards.
        FireClick();
    }
    void OnKeyDown(UINT nChar, UINT, UINT)
    {
        // For a momentary button either key reports the click at key-down and leaves m_state
        // alone, so the face does not change.
        if (nChar != VK_RETURN && nChar != VK_SPACE) return;
        if (m_type == kPushPush) m_state = !m_state;
        else FireClick();
    }
    void OnSetFocus(CWnd*)
    {
        // Focus shows only in the outline, which turns from dark blue to the lit colour.
        m_focused = true;
        InvalidateControl();
    }
    void OnKillFocus(CWnd*)
    {
        m_focused = false;
        InvalidateControl();
    }

    DECLARE_MESSAGE_MAP()
    DECLARE_DISPATCH_MAP()
    DECLARE_EVENT_MAP()
    DECLARE_PROPPAGEIDS(CJessamelCtrl)

private:
    static constexpr const char* kFaceNames[2] = {"GRAY", "BLUE"};
    static constexpr const char* kTypeNames[2] = {"MOMENTARY", "PUSHPUSH"};
    CString m_name = "Jessamel";
    LONG m_faceColor = 1;
    LONG m_type = kMomentary;
    // Not part of DoPropExchange, so the pressed position is not stored with the control.
    BOOL m_state = FALSE;
    bool m_focused = false;
};

BEGIN_MESSAGE_MAP(CJessamelCtrl, COleControl)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_KEYDOWN()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

BEGIN_DISPATCH_MAP(CJessamelCtrl, COleControl)
    DISP_PROPERTY_EX(CJessamelCtrl, "Name", GetName, SetName, VT_BSTR)
    DISP_PROPERTY_EX(CJessamelCtrl, "FaceColor", GetFaceColor, SetFaceColor, VT_I4)
    DISP_PROPERTY_EX(CJessamelCtrl, "Type", GetType, SetType, VT_I4)
    DISP_PROPERTY_EX(CJessamelCtrl, "State", GetState, SetState, VT_BOOL)
    DISP_STOCKPROP_TEXT()
END_DISPATCH_MAP()

BEGIN_EVENT_MAP(CJessamelCtrl, COleControl)
    EVENT_STOCK_CLICK()
END_EVENT_MAP()

IMPLEMENT_DYNCREATE(CJessamelCtrl, COleControl)

const GUID kPageClass = {0x429BEF45, 0xC95F, 0x11D6, {0x8B, 0x16, 0x00, 0x00, 0x50, 0x04, 0x63, 0x6E}};

// The count has to match the number of PROPPAGEID lines that follow.
BEGIN_PROPPAGEIDS(CJessamelCtrl, 1)
    PROPPAGEID(kPageClass)
END_PROPPAGEIDS(CJessamelCtrl)

CWidgetControlFactory CJessamelCtrl::factory(CLSID_Jessamel, RUNTIME_CLASS(CJessamelCtrl), kRegistration);
// Uses the class id listed in the page table above, so that the id the control reports leads to
// this factory.
CWidgetPageFactory pageFactory(kPageClass, kRegistration);

CWidgetModule theModule(false);

}  // namespace

MVL_WIDGET_REGISTRATION_EXPORTS(kRegistration)
