// The simple button: a text or one of 80 pictures on a blue or gray face,
// firing the stock Click when pressed and released. Its geometry, most of its
// colours and its font come from the style getters.
#include <algorithm>
#include <cmath>

#include "ivrandor.h"
#include "kernel/resource.h"
#include "ui_style.h"
#include "widget_module.h"
#include "widget_paint.h"

namespace {

const WidgetRegistration kRegistration{"Ivrandor", &LIBID_IVRANDORLib, 1, 3};
// Saves carry this number, 1.3, and DoPropExchange compares a stream's number with its steps to
// learn which properties it holds.
constexpr DWORD kVersion = 0x00010003;
// The map gives ids by position, so these must follow the order of the first three properties in
// the dispatch map below. Moving an entry there would attach the predefined lists to the wrong
// property.
constexpr DISPID kRenderImageId = 1, kRenderModeId = 2, kRenderColorId = 3;

// An entry's place in the table is the RenderImage value that hosts save, so entries can't be
// reordered without changing the pictures of existing screens. Value 1 is "Zoom", with icon 401
// released and 402 pressed.
struct Image {
    const char* name;
    UINT icon;   // released; pressed is icon + 1; 0: no picture
};
// clang-format off
const Image kImages[80] = {
    {"None", 0}, {"Zoom", 401}, {"Trevanish", 403}, {"SelectControl", 405}, {"Table", 407},
    {"Amplitude", 500}, {"Max", 502}, {"+Overshoot", 504}, {"High", 506}, {"Min", 508}, {"-Overshoot", 510},
    {"Low", 512}, {"Pk_Pk", 514}, {"Mean", 516}, {"RMS", 518}, {"Cycle_rms", 520}, {"Cycle_mean", 522},
    {"Rise_time", 524}, {"Pos_width", 526}, {"Period", 528}, {"Fall", 530}, {"Neg_width", 532}, {"Freq", 534},
    {"+Duty_cyc", 536}, {"-Duty_cyc", 538}, {"Delay", 540}, {"Hist_max", 542}, {"Hist_min", 544},
    {"Hist_1", 546}, {"Hist_2", 548}, {"Hist_3", 550}, {"Hist_pkpk", 552}, {"Hist_mean", 554},
    {"Median", 556}, {"Peak_hits", 558}, {"Stddev", 560}, {"Area", 562}, {"Cyc_area", 564}, {"Phase", 566},
    {"Burst_wid", 568}, {"Ref_lev", 570}, {"Gating", 572}, {"Snapshot", 574}, {"Statistics", 576},
    {"L_arrow", 578}, {"R_arrow", 580}, {"Y_bar", 582}, {"-y", 584}, {"Log_y", 586}, {"Integral", 588},
    {"Sqrt", 590}, {"Log_e", 592}, {"Derivative", 594}, {"Exp", 596}, {"Magnitude", 598}, {"Real", 600},
    {"Math_phase", 602}, {"Imag", 604}, {"Ch1xch2", 606}, {"Ch3xch4", 608}, {"Ch1-ch2", 610},
    {"Ch3-ch4", 612}, {"Math_control", 618}, {"Avg()", 622}, {"Hist_box", 626}, {"Wfm_Ct", 628},
    {"FABS", 630}, {"Ceil", 632}, {"Floor", 634}, {"Sine", 636}, {"Cosine", 638}, {"Math Min", 640},
    {"Math Max", 642}, {"Tan", 644}, {"ASin", 646}, {"ACos", 648}, {"ATan", 650}, {"Sinh", 652},
    {"Cosh", 654}, {"Tanh", 656},
};
// clang-format on
const char* const kModes[] = {"Text", "Bitmap&Text", "Bitmap", "Small Text"};
// As with the modes, the index is the stored value. The list lengths 4, 2 and 80 are repeated in
// the two predefined-value methods and must change with the tables.
const char* const kColors[] = {"Blue", "Gray"};

// The address of a static compiled here identifies this control's module, which holds the icons;
// the host program's handle would not find them.
HINSTANCE thisModule()
{
    static const int anchor = 0;
    return win32::moduleOfAddress(&anchor);
}

// Read once when the module loads.
struct Geometry {
    double base = GetBaseUnits();
    int charHeight = static_cast<int>(GetCharHeight());
    double xMargin = GetCvxEnumListButtonXMargin(), width = GetCvxEnumListButtonWidth(),
           height = GetCvxEnumListButtonHeight();
};
// The style getters run once, on the first call, and the result is shared by the module's
// controls.
const Geometry& geometry()
{
    static const Geometry g;
    return g;
}

using Colour = decltype(GetCvxBackgroundColor());
// Filled by position in coloursFor, so a member added or moved here needs the same change in both
// lists there.
struct Colours {
    Colour faceUp, faceDown, edgeUp, shadowLine, inset, textShadowUp, textShadowDown, text, tint;
    int divisor;
};

// 0 gives the blue set and any other value the gray one. The tint and divisor serve the disabled
// look: for gray, 255 / 255 leaves a brightness as it is; for blue, 102 / 204 halves its red part.
Colours coloursFor(LONG renderColor)
{
    if (renderColor == 0)
        return {GetCvxButtonFaceBlueUndepressedColor(), GetCvxButtonFaceBlueDepressedColor(), RGB(125, 162, 197),
                RGB(39, 78, 117), GetCvxButtonLeftTopInsetBlueDepressedColor(), RGB(39, 78, 117), RGB(39, 78, 117),
                RGB(228, 228, 228), RGB(102, 131, 159), 204};
    return {GetCvxButtonFaceUndepressedColor(), GetCvxButtonFaceDepressedColor(), RGB(228, 228, 228),
            RGB(154, 154, 154), GetCvxButtonLeftTopInsetDepressedColor(), GetCvxButtonTextShadowUndepressedColor(),
            GetCvxButtonTextShadowDepressedColor(), GetCvxButtonTextUndepressedColor(), RGB(255, 255, 255), 255};
}

int tinted(int t, int channel, int divisor)
{
    // Divides as doubles, since a whole-number quotient would drop the fraction and turn most
    // tints to 0. The clamp matters because RGB keeps just the low byte of a channel, so 256 would
    // wrap to 0.
    const long v = std::lround(t * (static_cast<double>(channel) / divisor));
    return static_cast<int>(std::clamp(v, 0L, 255L));
}

// Paint lays out the face and stores it in m_face; Press accepts a mouse press that falls inside
// it, and OnLButtonUp turns the release into the stock Click. The text and the enabled state are
// stock properties kept by the base class.
class CCvxSimpleButtonCtrl : public COleControl {
    DECLARE_DYNCREATE(CCvxSimpleButtonCtrl)
public:
    CCvxSimpleButtonCtrl()
    {
        InitializeIIDs(&IID__DIvrandor, &DIID__DIvrandorEvents);
        SetMiscStatus(kRegistration.miscStatus);
        geometry();
    }

    static CWidgetControlFactory factory;

    void DoPropExchange(CPropExchange* pPX) override
    {
        // The version goes first because the checks below depend on it. A 1.1 stream holds
        // RenderMode and RenderImage but neither RenderColor nor Name, and those two keep their
        // initial values. Binary streams are read in sequence, so the order of the exchanges is
        // part of the format.
        ExchangeVersion(pPX, kVersion);
        COleControl::DoPropExchange(pPX);
        const DWORD v = pPX->GetVersion();
        if (v >= 0x00010003) PX_String(pPX, "Name", m_name, "QA Simple Button");
        if (v >= 0x00010002) PX_Long(pPX, "RenderColor", m_color, 0);
        if (v >= 0x00010001) {
            PX_Long(pPX, "RenderMode", m_mode, 0);
            PX_Long(pPX, "RenderImage", m_image, 0);
        }
    }

    BOOL OnGetPredefinedStrings(DISPID dispid, std::vector<CString>* strings, std::vector<DWORD>* cookies) override
    {
        // Each string's cookie is its index, which OnGetPredefinedValue hands back unchanged as
        // the property's value.
        auto list = [&](const char* const* names, DWORD n) {
            for (DWORD i = 0; i < n; ++i) {
                strings->push_back(names[i]);
                cookies->push_back(i);
            }
            return TRUE;
        };
        if (dispid == kRenderModeId) return list(kModes, 4);
        if (dispid == kRenderColorId) return list(kColors, 2);
        if (dispid == kRenderImageId) {
            for (DWORD i = 0; i < 80; ++i) {
                strings->push_back(kImages[i].name);
                cookies->push_back(i);
            }
            return TRUE;
        }
        return COleControl::OnGetPredefinedStrings(dispid, strings, cookies);
    }
    BOOL OnGetPredefinedValue(DISPID dispid, DWORD cookie, VARIANT* out) override
    {
        // For other properties the count is 0, so any cookie fails the test below and goes to the
        // base class.
        const DWORD count = dispid == kRenderImageId ? 80 : dispid == kRenderModeId ? 4 : dispid == kRenderColorId ? 2 : 0;
        if (cookie >= count) return COleControl::OnGetPredefinedValue(dispid, cookie, out);
        VariantInit(out);
        out->vt = VT_I4;
        out->lVal = static_cast<LONG>(cookie);
        return TRUE;
    }

    LONG GetRenderImage() { return m_image; }
    void SetRenderImage(LONG v) { changed(m_image, v); }
    LONG GetRenderMode() { return m_mode; }
    void SetRenderMode(LONG v) { changed(m_mode, v); }
    LONG GetRenderColor() { return m_color; }
    void SetRenderColor(LONG v) { changed(m_color, v); }
    CString GetName() { return m_name; }
    // Asks for no repaint, because the name is not drawn.
    void SetName(LPCSTR v)
    {
        m_name = v;
        SetModifiedFlag();
    }

protected:
    // Takes a value without a range check, so Paint copes with odd ones: an image outside 0 to 79
    // draws no picture, a mode other than 1 to 3 draws as full-size text, and a colour other than
    // 0 is gray.
    void changed(LONG& field, LONG v)
    {
        field = v;
        InvalidateControl();
        SetModifiedFlag();
    }

    void OnDraw(CDC* pdc, const CRect& rcBounds, const CRect&) override
    {
        if (!pdc) return;
        WidgetPaint(pdc, rcBounds, [this](CDC& dc, const CRect& b) { Paint(dc, b); });
    }

    void Paint(CDC& dc, const CRect& b)
    {
        const Geometry& g = geometry();
        // Small text narrows the face and its margins to 0.6 and lowers the face to 0.9 of the
        // full size.
        const double S = m_mode == 3 ? 0.6 : 1.0, V = m_mode == 3 ? 0.9 : 1.0;
        // Mode 1 keeps one text line free above the face for its label.
        const int C = m_mode == 1 ? g.charHeight : 0;
        const int W = b.Width();
        // Centres the face together with its two margins. With a base of 10, margins of 0.5 and a
        // width of 8, the whole takes 90 pixels; in a control 100 wide x0 is 5, and the face runs
        // from 10 to 90.
        const int x0 = b.left + static_cast<int>(0.5 * (W - g.base * S * (2 * g.xMargin + g.width)));
        CRect f;
        f.left = x0 + static_cast<int>(g.base * S * g.xMargin);
        f.right = x0 + static_cast<int>(g.base * S * (g.xMargin + g.width));
        // The 2 pixels leave room for the focus frame, whose top line lies at f.top - 2.
        f.top = b.top + C + 2;
        f.bottom = f.top + static_cast<int>(g.base * g.height * V);
        // Hit-testing is in window coordinates: the face relative to the bounds.
        m_face = f;
        m_face.OffsetRect(-b.left, -b.top);

        const Colours k = coloursFor(m_color);
        dc.FillSolidRect(&b, GetCvxBackgroundColor());
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextAlign(TA_CENTER | TA_BOTTOM);
        CFont font;
        GetNarrowCFont(&font, &dc);
        CFont* oldFont = dc.SelectObject(&font);
        dc.FillSolidRect(&f, m_pressed ? k.faceDown : k.faceUp);
        // A raised button has its shadow inside the bottom and right edges, a pressed one its
        // inset line inside the top and left, which makes the face look sunken.
        if (!m_pressed) {
            line(dc, k.shadowLine, f.left, f.bottom - 2, f.right - 2, f.bottom - 2);
            line(dc, k.shadowLine, f.right - 2, f.bottom - 2, f.right - 2, f.top);
            dc.Draw3dRect(f.left, f.top, f.Width(), f.Height(), k.edgeUp, GetCvxButtonRightBottomUndepressedColor());
        } else {
            line(dc, k.inset, f.left + 1, f.top + 1, f.right, f.top + 1);
            line(dc, k.inset, f.left + 1, f.top + 1, f.left + 1, f.bottom);
            dc.Draw3dRect(f.left, f.top, f.Width(), f.Height(), GetCvxButtonLeftTopDepressedColor(),
                          GetCvxButtonRightBottomDepressedColor());
        }
        // The clip that follows keeps the picture and text off the border lines. It must be undone
        // before the label and the focus frame, which lie outside the face.
        const int saved = dc.SaveDC();
        ::IntersectClipRect(dc.m_hDC, f.left + 1, f.top + 2, f.right - 1, f.bottom - 4);
        const CString& text = InternalGetText();
        if (m_mode == 1 || m_mode == 2) {
            const UINT n = (m_image >= 0 && m_image < 80) ? kImages[m_image].icon : 0;
            m_icon = static_cast<WORD>(n);
            if (n != 0) {
                if (HICON h = ::LoadIconA(thisModule(), MAKEINTRESOURCEA(n + (m_pressed ? 1 : 0)))) {
                    ::DrawIcon(dc.m_hDC, f.left + (f.Width() - 32) / 2, f.top + (f.Height() - 32) / 2 - 1, h);
                    ::DestroyIcon(h);
                }
            }
        } else {
            // The text is aligned by its bottom, so y lies half the spare height above the face's
            // foot: a face 30 high with 16-pixel text leaves 7 pixels above and below.
            const int cx = b.left + W / 2, y = f.bottom - (f.Height() - g.charHeight) / 2;
            // The shadow is drawn first; the text then goes over it, one pixel up and to the left.
            dc.SetTextColor(m_pressed ? k.textShadowDown : k.textShadowUp);
            dc.TextOut(cx, y, text);
            dc.SetTextColor(k.text);
            dc.TextOut(cx - 1, y - 1, text);
        }
        dc.RestoreDC(saved);
        if (m_mode == 1) {
            dc.SetTextColor(GetCvxLabelColor());
            // Bottom alignment puts the label just above the face, in the line set aside by C.
            dc.TextOut(f.left + f.Width() / 2, f.top, text);
        }
        if (m_focused) {
            CPen pen(PS_SOLID, 1, GetCvxFocusColor());
            CPen* old = dc.SelectObject(&pen);
            dc.MoveTo(f.left - 2, f.top - 2);
            dc.LineTo(f.right, f.top - 2);
            dc.LineTo(f.right, f.bottom);
            dc.LineTo(f.left - 2, f.bottom);
            // LineTo leaves out its end point, so the last stroke aims one pixel past the corner
            // to close the frame.
            dc.LineTo(f.left - 2, f.top - 3);
            dc.SelectObject(old);
        }
        // Runs last, so the picture and text already on the face are dimmed too; the label above
        // it keeps its colour. Each pixel becomes a brightness from 154 to 255 and is then tinted:
        // on the blue button black ends as RGB(77, 99, 120), on the gray one as RGB(154, 154,
        // 154).
        if (!GetEnabled()) {
            for (int y = f.top; y < f.bottom; ++y)
                for (int x = f.left; x < f.right; ++x) {
                    const COLORREF p = dc.GetPixel(x, y);
                    const int Y = (299 * GetRValue(p) + 587 * GetGValue(p) + 114 * GetBValue(p)) / 1000;
                    const int t = 154 + (101 * Y) / 255;
                    dc.SetPixel(x, y, RGB(tinted(t, GetRValue(k.tint), k.divisor), tinted(t, GetGValue(k.tint), k.divisor),
                                          tinted(t, GetBValue(k.tint), k.divisor)));
                }
        }
        dc.SelectObject(oldFont);
    }

    // Doesn't paint the pixel at (x1, y1). The old pen goes back before the new one is destroyed,
    // since GDI can't delete a selected pen.
    static void line(CDC& dc, COLORREF c, int x0, int y0, int x1, int y1)
    {
        CPen pen(PS_SOLID, 1, c);
        CPen* old = dc.SelectObject(&pen);
        dc.MoveTo(x0, y0);
        dc.LineTo(x1, y1);
        dc.SelectObject(old);
    }

    void Press(CPoint point)
    {
        if (!GetEnabled() || !m_face.PtInRect(point)) return;
        // With the capture held, the button-up arrives here even if the pointer has left the
        // control.
        SetCapture();
        // Pressed before the focus moves: the former holder's work (a value it
        // writes) may run the queued button-up, which must find the press.
        m_pressed = true;
        // A copy, because the object may be gone after SetFocus and its member could no longer be
        // read.
        const HWND self = m_hWnd;
        SetFocus();
        // The click may have closed the window holding the button meanwhile.
        if (!::IsWindow(self)) return;
        InvalidateControl();
    }
    void OnLButtonDown(UINT, CPoint point) { Press(point); }
    // The second press of a quick pair arrives as a double click; without this handler it would
    // not press the button.
    void OnLButtonDblClk(UINT, CPoint point) { Press(point); }
    // The release point is not tested, so a press begun on the face clicks wherever the pointer is
    // let go. If the control was disabled in between, the press and the capture are dropped and no
    // Click fires.
    void OnLButtonUp(UINT, CPoint)
    {
        if (!GetEnabled()) {
            ::ReleaseCapture();
            m_pressed = false;
            return;
        }
        if (!m_pressed) return;
        // Cleared before the capture goes and the event fires, so code run by either finds no
        // press left, and one press gives at most one Click.
        m_pressed = false;
        ::ReleaseCapture();
        InvalidateControl();
        // Last: the click may close the window holding the button, and the button with it.
        FireClick();
    }
    void OnKeyDown(UINT nChar, UINT, UINT)
    {
        if (!GetEnabled()) return;
        if (nChar == VK_RETURN || nChar == VK_SPACE) FireClick();
    }
    void OnChar(UINT nChar, UINT, UINT)
    {
        if (!GetEnabled()) return;
        if (nChar == 13 || nChar == ' ') FireClick();
    }
    // The repaint draws the focus frame; OnKillFocus repaints to remove it.
    void OnSetFocus(CWnd*)
    {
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

private:
    LONG m_image = 0;
    LONG m_mode = 0;
    LONG m_color = 0;
    // The same default as in DoPropExchange, kept by streams older than 1.3.
    CString m_name = "QA Simple Button";
    bool m_pressed = false;
    bool m_focused = false;
    // Empty until the first paint, and an empty rectangle contains no point, so presses before
    // then are ignored.
    CRect m_face{0, 0, 0, 0};
    WORD m_icon = 0;
};

BEGIN_MESSAGE_MAP(CCvxSimpleButtonCtrl, COleControl)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_LBUTTONUP()
    ON_WM_KEYDOWN()
    ON_WM_CHAR()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

BEGIN_DISPATCH_MAP(CCvxSimpleButtonCtrl, COleControl)
    DISP_PROPERTY_EX(CCvxSimpleButtonCtrl, "RenderImage", GetRenderImage, SetRenderImage, VT_I4)
    DISP_PROPERTY_EX(CCvxSimpleButtonCtrl, "RenderMode", GetRenderMode, SetRenderMode, VT_I4)
    DISP_PROPERTY_EX(CCvxSimpleButtonCtrl, "RenderColor", GetRenderColor, SetRenderColor, VT_I4)
    DISP_PROPERTY_EX(CCvxSimpleButtonCtrl, "Name", GetName, SetName, VT_BSTR)
    DISP_STOCKPROP_TEXT()
    DISP_STOCKPROP_ENABLED()
END_DISPATCH_MAP()

BEGIN_EVENT_MAP(CCvxSimpleButtonCtrl, COleControl)
    EVENT_STOCK_CLICK()
END_EVENT_MAP()

IMPLEMENT_DYNCREATE(CCvxSimpleButtonCtrl, COleControl)

const GUID kPageClass = {0xFF103AC7, 0x384C, 0x11D3, {0x82, 0x71, 0x00, 0x90, 0x27, 0x07, 0x06, 0xD7}};

// Both factories take kRegistration, which is defined earlier in the file and therefore
// constructed before them.
CWidgetControlFactory CCvxSimpleButtonCtrl::factory(CLSID_Ivrandor, RUNTIME_CLASS(CCvxSimpleButtonCtrl),
                                                    kRegistration);
CWidgetPageFactory pageFactory(kPageClass, kRegistration);

CWidgetModule theModule(false);

}  // namespace

MVL_WIDGET_REGISTRATION_EXPORTS(kRegistration)
