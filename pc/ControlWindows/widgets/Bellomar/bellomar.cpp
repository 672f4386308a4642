// The enumeration button list: every offered enumerator of one enumeration
// list as a grid of self-painted push buttons (text, icon or both), column by
// column or row by row, framed or not, under an optional caption. The current
// value's button looks pressed; entries the instrument greys out are washed out
// and refuse single clicks.
#include <algorithm>
#include <cmath>

#include "bound_widget.h"
#include "com/comdef.h"
#include "bellomar.h"
#include "entry_points.h"
#include "kernel/resource.h"
#include "param_base.h"
#include "ui_style.h"
#include "widget_module.h"
#include "widget_paint.h"

namespace {

// Draws the entries of an instrument parameter's list as buttons and writes the picked position
// back to the instrument. ReadState copies texts, values, icons, grey mask and current position
// from the reader; OnDraw lays out and paints from those copies, and the mouse handlers test
// against the rectangles of the last layout. Select only writes through the writer: the pressed
// button moves when the change notification comes back and OnParamChanged reads the state again.
// One index i runs through all of it, linking m_strings, m_values, m_icons, the mask bit and
// m_buttons.
const WidgetRegistration kRegistration{"Bellomar", &LIBID_BELLOMARLib, 1, 4};
constexpr DWORD kVersion = 0x00010004;   // ShowCaption from 1.1, ManualIcon from 1.3, Name from 1.4

// The position in this table is the RenderStyle value, and the four predicates below take it apart
// by arithmetic, so the order must not change. Style 8 gives 8 % 6 = 2, bounded; 8 >= 6, left to
// right; 8 % 3 = 2, bitmap and text.
const char* const kRenderStyles[] = {"Top->Bottom/Bounded/Text",
                                     "Top->Bottom/Bounded/Bitmap",
                                     "Top->Bottom/Bounded/Bitmap & Text",
                                     "Top->Bottom/Not Bounded/Text",
                                     "Top->Bottom/Not Bounded/Bitmap",
                                     "Top->Bottom/Not Bounded/Bitmap & Text",
                                     "Left->Right/Bounded/Text",
                                     "Left->Right/Bounded/Bitmap",
                                     "Left->Right/Bounded/Bitmap & Text",
                                     "Left->Right/Not Bounded/Text",
                                     "Left->Right/Not Bounded/Bitmap",
                                     "Left->Right/Not Bounded/Bitmap & Text"};
// Bounds the RenderStyle setter and the design-time list, so it must equal the number of names
// above.
constexpr long kStyles = 12;

// A fixed set of icons that replaces the parameter's own by position. Each id is the raised
// picture, and the id plus one the pressed picture.
struct IconSet {
    int count;
    const char* text;
    long icons[6];
};
// The position is the ManualIcon value, and slots from count on are zero. Entry 3 of set 2 is icon
// 414, drawn as 415 while pressed.
const IconSet kIconSets[] = {{0, "None", {0, 0, 0, 0, 0, 0}},
                             {2, "Slop, Clock Edge", {400, 402, 0, 0, 0, 0}},
                             {4, "Pattern", {406, 408, 410, 414, 0, 0}},
                             {2, "Polarity", {418, 420, 0, 0, 0, 0}},
                             {3, "Trigger When", {422, 424, 426, 0, 0, 0}},
                             {2, "Record", {430, 432, 0, 0, 0, 0}}};
constexpr long kIconSetCount = 6;
const char* const kCaptionStyles[] = {"Short Label", "Long Label", "Manual/Developer", "No Caption"};
// Far above the table positions used as cookies, so "(null)" cannot be mistaken for one of them.
constexpr DWORD kNullCookie = 0xFFFFFFF0u;
// The six 32-bit words of m_mask.
constexpr int kMaskBits = 192;

// A set number outside the table stands for no set rather than reading past it.
const IconSet& iconSet(long m) { return kIconSets[m >= 0 && m < kIconSetCount ? m : 0]; }

// True for styles 0 to 2 and 6 to 8.
bool framed(long style) { return style % 6 < 3; }
bool byColumn(long style) { return style < 6; }
bool withIcon(long style) { return style % 3 != 0; }
// Styles 2, 5, 8 and 11: the icon fills the button and the text stands above it, which makes each
// row taller.
bool withTextAbove(long style) { return style % 3 == 2; }

// The geometry, in character units, read once.
struct Geometry {
    // In this order: button width, gap between columns, side margin, button height, gap between
    // rows, top margin, bottom margin, and the extra row height for a text above the button. The
    // initialiser in geometry() fills them by position.
    double wb, xs, xm, hb, ys, tm, bm, tl;
};
const Geometry& geometry()
{
    // The getters run on the first call only; values that change later are not picked up. The last
    // member is a difference, because the getter returns row gap and text together.
    static const Geometry g{GetCvxEnumListButtonWidth(),
                            GetCvxEnumListButtonXSeparation(),
                            GetCvxEnumListButtonXMargin(),
                            GetCvxEnumListButtonHeight(),
                            GetCvxEnumListButtonYSeparation(),
                            GetCvxEnumListButtonTopMargin(),
                            GetCvxEnumListButtonBottomMargin(),
                            GetCvxEnumListButtonYSeparationPlusText() - GetCvxEnumListButtonYSeparation()};
    return g;
}

HINSTANCE thisModule()
{
    // Its address lies in this module, which is how the icons are found here and not in the host's
    // executable.
    static const int anchor = 0;
    return win32::moduleOfAddress(&anchor);
}

struct Pt {
    long x, y;
};

// Draws a connected line through the points. LineTo leaves out the end pixel, so an outline has to
// return to its first point to close, while an open line stops one pixel short.
void line(CDC& dc, COLORREF c, std::initializer_list<Pt> points)
{
    CPen pen(PS_SOLID, 1, c);
    CPen* old = dc.SelectObject(&pen);
    bool first = true;
    for (Pt p : points) {
        if (first) dc.MoveTo(static_cast<int>(p.x), static_cast<int>(p.y));
        else dc.LineTo(static_cast<int>(p.x), static_cast<int>(p.y));
        first = false;
    }
    // The pen is destroyed on return and must not be selected any more by then.
    dc.SelectObject(old);
}

class CBellomarCtrl : public CBoundWidget {
    DECLARE_DYNCREATE(CBellomarCtrl)
public:
    CBellomarCtrl() : CBoundWidget("Bellomar", {28}, kVersion)
    {
        InitializeIIDs(&IID__DBellomar, &DIID__DBellomarEvents);
        SetInitialSize(120, 80);
        SetMiscStatus(kRegistration.miscStatus);
        // Name was added to the stream in 1.4, so older streams are read without it.
        SetNameSince(0x00010004);
    }

    static CWidgetControlFactory factory;

protected:
    // ---- properties --------------------------------------------------------------
    void SetOnWebPageRepaint(BOOL v)
    {
        SetOnWebPage(v);
        InvalidateControl();
    }
    BOOL GetShowCaption() { return m_showCaption; }
    void SetShowCaption(BOOL v)
    {
        m_showCaption = v;
        InvalidateControl();
        SetModifiedFlag();
    }
    LONG GetManualIcon() { return m_manualIcon; }
    void SetManualIcon(LONG v)
    {
        m_manualIcon = v;
        SetModifiedFlag();
        InvalidateControl();
    }
    LONG GetRenderStyle() { return m_renderStyle; }
    void SetRenderStyle(LONG v)
    {
        // Throws before the assignment, so a refused value leaves the style unchanged.
        if (v < 0 || v >= kStyles) ThrowInvalidRenderStyle();
        m_renderStyle = v;
        InvalidateControl();
    }
    LONG GetIndexValue() { return m_position; }
    void SetIndexValue(LONG) { ThrowSetNotPermitted(); }
    // No current entry reads as an empty text.
    CString GetTextValue()
    {
        // The position is -1 when there is no current entry, and it may also lie outside a list
        // that came back shorter.
        return m_position >= 0 && m_position < m_strings.GetSize() ? m_strings[m_position] : CString();
    }
    void SetTextValue(LPCSTR) { ThrowSetNotPermitted(); }
    // Shared by the two setters below, which the dispatch map needs as separate functions.
    void SetParamIDRepaint(LPCSTR v, bool set)
    {
        set ? SetSetParamID(v) : SetGetParamID(v);
        InvalidateControl();
    }
    void PutSetParamID(LPCSTR v) { SetParamIDRepaint(v, true); }
    void PutGetParamID(LPCSTR v) { SetParamIDRepaint(v, false); }

    // ---- binding -------------------------------------------------------------------
    void OnIndexChanged() override
    {
        ConnectParams(false);
        InvalidateControl();
    }
    // Empties every copy before reading, so without a reader the control shows no buttons at all
    // and never entries of an earlier parameter.
    void ReadState() override
    {
        m_strings.RemoveAll();
        m_values.RemoveAll();
        m_icons.clear();
        // A cleared bit means greyed out, so entries count as unavailable until the mask has been
        // read.
        std::fill(std::begin(m_mask), std::end(m_mask), 0);
        m_position = -1;
        CParamBase* reader = Reader();
        if (!reader) return;
        const long index = ReaderIndex();
        CString text;
        // Zero means success here; on failure the text of the last good read stays in m_valueText.
        if (reader->GetValue(text, index, 25) == 0) m_valueText = text;
        reader->GetList(m_strings, index);
        reader->GetList(m_values, index);
        reader->GetListGrayMask(index, m_mask);
        // Each value adds exactly one icon id, 0 when the lookup fails or throws, so m_icons stays
        // in step with m_values and one bad entry does not cost the others their icons.
        for (int i = 0; i < m_values.GetSize(); ++i) {
            long id = 0;
            try {
                if (reader->GetEnumIconID(m_values[i], id) != 0) id = 0;
            } catch (...) {
                id = 0;
            }
            m_icons.push_back(id);
        }
        // Read last: if a call above throws, the position is still -1 and no button looks pressed.
        m_position = reader->GetListIndex(index);
    }
    void OnParamChanged(long, long, long index, CComPtr<IChgNotifyData> data, CParamBase*) override
    {
        // The parameter may change at other indexes as well; those do not concern what is shown.
        if (index != ReaderIndex()) return;
        // A failed read must not stop the repaint; the control then shows as much as was read.
        try {
            ReadState();
        } catch (...) {
        }
        InvalidateControl();
        // Raised into the library, which drops it (a value: nothing is left to free).
        if (!data) throw _com_error(E_POINTER);
        VARIANT current;
        VariantInit(&current);
        data->get_CurrentValue(&current);
        // The number goes out before the text, and both come after ReadState, so a handler that
        // asks the control for its value finds the new state.
        FireEvent(1, VTS_VARIANT, &current);
        VariantClear(&current);
        // The event passes the address of this string. A handler may put another one in its place,
        // so whatever text points to afterwards is what gets freed.
        BSTR text = win32::bstrFromAnsi(static_cast<LPCSTR>(m_valueText));
        FireEvent(2, VTS_PBSTR, &text);
        SysFreeString(text);
    }

    // Entry 37 is word 37 / 32 = 1, bit 37 % 32 = 5. Positions from 192 on have no bit and count
    // as unavailable.
    bool Available(int i) const
    {
        if (i < 0 || i >= kMaskBits) return false;
        // Shifted as unsigned, so the top bit of a word is not smeared over the others.
        return (static_cast<unsigned long>(m_mask[i / 32]) >> (i % 32) & 1u) != 0;
    }

    // ---- persistence -------------------------------------------------------------------
    void ExchangeWidgetProps(CPropExchange* pPX) override
    {
        // RenderStyle is in every version. Streams before 1.1 get a shown caption and those before
        // 1.3 no icon set, through the defaults given here.
        PX_Long(pPX, "RenderStyle", m_renderStyle, 0);
        PX_BoolSince(pPX, 0x00010001, "ShowCaption", m_showCaption, TRUE);
        PX_LongSince(pPX, 0x00010003, "ManualIcon", m_manualIcon, 0);
    }

    // ---- design time ---------------------------------------------------------------------
    BOOL OnGetPredefinedStrings(DISPID dispid, std::vector<CString>* strings, std::vector<DWORD>* cookies) override
    {
        // The lists are for the design-time property grid; in a running host the base class
        // answers alone.
        if (AmbientUserMode()) return CBoundWidget::OnGetPredefinedStrings(dispid, strings, cookies);
        // The cookie is the position in the table, which is also the property's value, so
        // OnGetPredefinedValue can hand it back as it is.
        auto list = [&](auto text, DWORD n) {
            for (DWORD i = 0; i < n; ++i) {
                strings->push_back(text(i));
                cookies->push_back(i);
            }
            return TRUE;
        };
        // For SetParamID and GetParamID "(null)" is put first and the base class adds its own
        // entries behind it.
        if (dispid == 11 || dispid == 12) {
            strings->push_back("(null)");
            cookies->push_back(kNullCookie);
            return CBoundWidget::OnGetPredefinedStrings(dispid, strings, cookies);
        }
        // These numbers are the dispatch ids from the map below: 13 RenderStyle, 3 ManualIcon, 5
        // CaptionStyle.
        if (dispid == 13) return list([](DWORD i) { return kRenderStyles[i]; }, kStyles);
        if (dispid == 3) return list([](DWORD i) { return kIconSets[i].text; }, kIconSetCount);
        if (dispid == 5) return list([](DWORD i) { return kCaptionStyles[i]; }, 4);
        return CBoundWidget::OnGetPredefinedStrings(dispid, strings, cookies);
    }
    BOOL OnGetPredefinedValue(DISPID dispid, DWORD cookie, VARIANT* out) override
    {
        // Must come before the range check, which would refuse this large cookie.
        if (cookie == kNullCookie) {
            VariantInit(out);
            out->vt = VT_BSTR;
            out->bstrVal = win32::bstrFromAnsi("(null)");
            return TRUE;
        }
        // The counts repeat those of the lists above and have to change with them; 0 stands for a
        // property the base class handles.
        const DWORD n = dispid == 13 ? kStyles : dispid == 3 ? kIconSetCount : dispid == 5 ? 4 : 0;
        if (n == 0) return CBoundWidget::OnGetPredefinedValue(dispid, cookie, out);
        if (cookie >= n) return FALSE;
        VariantInit(out);
        out->vt = VT_I4;
        out->lVal = static_cast<LONG>(cookie);
        return TRUE;
    }

    // ---- layout ----------------------------------------------------------------------------
    // The buttons' rectangles in a control of w by h pixels.
    void Layout(long w, long h)
    {
        // Before the early return, so an empty list leaves no old rectangles to click on.
        m_buttons.clear();
        const Geometry& g = geometry();
        // Pixels per character unit; dividing by it brings the control's size into the units of
        // the geometry.
        const double B = static_cast<double>(GetBaseUnits());
        const long CH = GetCharHeight();
        const double T = withTextAbove(m_renderStyle) ? g.tl : 0.0;
        const long n = static_cast<long>(m_strings.GetSize());
        if (n == 0) return;
        // N rows have only N - 1 gaps, so one gap is added to the free height before dividing.
        // With 9 units free, a gap of 0.5 and 2 units per row, (9 + 0.5) / 2.5 = 3.8 gives 3 rows;
        // a fourth would need 9.5.
        long R = static_cast<long>((h / B - (0.5 * CH / B + g.bm + g.tm) + g.ys) / (T + g.hb + g.ys));
        long C = static_cast<long>((w / B - 2 * g.xm + g.xs) / (g.wb + g.xs));
        // A control too small for one button still gets one row and one column; otherwise the
        // divisions below would be by zero.
        R = std::max(R, 1L);
        C = std::max(C, 1L);
        long Cu = 0, Ru = 0;
        if (byColumn(m_renderStyle)) {
            // Rounded up: 7 entries in rows of 3 need (7 + 3 - 1) / 3 = 3 columns.
            Cu = (n + R - 1) / R;
            Ru = std::min(R, n);
        } else {
            // Ru stays 0 here, as filling row by row needs only the column count.
            Cu = std::min(C, n);
        }
        const long P = static_cast<long>(B * (2 * g.xm + Cu * g.wb + (std::max(C, Cu) - 1) * g.xs));
        // Negative when the grid is wider than the control, which then cuts it off on both sides.
        const long X0 = (w - P) / 2;
        const CString caption = InternalGetText();
        long Yc = 0;
        double m = 0;
        if (m_showCaption) {
            // Room for the caption: with a character height of 15, two lines push the buttons down
            // by 20 pixels and one line by 7, level with the frame's top line.
            Yc = caption.Find('\n') >= 0 ? (4 * CH) / 3 : CH / 2;
            m = g.tm;
        }
        // A text above the button is drawn upwards from its top edge, so nearly a full character
        // height is kept free there; without it a third is enough.
        const long d = withTextAbove(m_renderStyle) ? CH - 1 : CH / 3 - 1;
        for (long i = 0; i < n; ++i) {
            // With three rows filled by column, entry 5 lands in row 2, column 1; with three
            // columns filled by row, in row 1, column 2.
            const long r = byColumn(m_renderStyle) ? i % Ru : i / Cu;
            const long c = byColumn(m_renderStyle) ? i / Ru : i % Cu;
            const long y1 = Yc + static_cast<long>(B * (r * (T + g.hb + g.ys) + m));
            const long y2 = Yc + static_cast<long>(B * (r * (T + g.hb + g.ys) + g.hb + m));
            const long x1 = X0 + static_cast<long>(B * (g.xm + c * (g.wb + g.xs)));
            const long x2 = X0 + static_cast<long>(B * (g.xm + g.wb + c * (g.wb + g.xs)));
            // Relative to the control's corner, as mouse points are; OnDraw adds the drawing
            // origin itself.
            m_buttons.emplace_back(x1, y1 + d, x2, y2 + d);
        }
    }

    // ---- paint -----------------------------------------------------------------------------
    void OnDraw(CDC* pdc, const CRect& rcBounds, const CRect&) override
    {
        WidgetPaint(pdc, rcBounds, [&](CDC& dc, const CRect& r) {
            const long w = r.Width(), h = r.Height();
            const long CH = GetCharHeight();
            // Done on every paint, so the rectangles for clicks always match the size, style and
            // list last drawn.
            Layout(w, h);
            dc.FillSolidRect(&r, GetCvxBackgroundColor());
            // An unbounded style gets the frame too while it has the focus, since that is how the
            // focus shows.
            if (framed(m_renderStyle) || m_focus) {
                // The top line runs through the middle of the caption's first line, which is
                // painted over it afterwards.
                const long ft = r.top + (m_showCaption ? CH / 2 : 0);
                line(dc, m_focus ? GetCvxFocusColor() : GetCvxUnfocusColor(),
                     {{r.left, ft}, {r.left + w - 1, ft}, {r.left + w - 1, r.top + h - 1}, {r.left, r.top + h - 1},
                      {r.left, ft}});
            }
            CFont bold;
            GetBoldCFont(&bold, &dc);
            CFont* oldFont = dc.SelectObject(&bold);
            const CString caption = InternalGetText();
            if (m_showCaption && !caption.IsEmpty()) {
                dc.SetTextAlign(TA_TOP | TA_CENTER);
                // The opaque background, with a blank on each side of the text, breaks the frame
                // line around the caption.
                dc.SetBkMode(OPAQUE);
                dc.SetBkColor(GetCvxBackgroundColor());
                dc.SetTextColor(GetCvxLabelColor());
                const int cx = static_cast<int>(r.left + w / 2);
                const int lf = caption.Find('\n');
                if (lf < 0) {
                    dc.TextOut(cx, r.top, " " + caption + " ");
                } else {
                    dc.TextOut(cx, r.top, " " + caption.Left(lf) + " ");
                    dc.TextOut(cx, static_cast<int>(r.top + CH), caption.Mid(lf + 1));
                }
            }
            CFont narrow;
            GetNarrowCFont(&narrow, &dc);
            dc.SelectObject(&narrow);
            dc.SetBkMode(TRANSPARENT);
            for (size_t i = 0; i < m_buttons.size(); ++i) {
                CRect b = m_buttons[i];
                // Moves a copy, so m_buttons keeps the control's own coordinates.
                b.OffsetRect(r.left, r.top);
                DrawButton(dc, b, static_cast<int>(i));
            }
            // Both fonts go out of scope here, so neither may still be selected.
            dc.SelectObject(oldFont);
        });
    }

    // Draws face and borders first, then icon or text, then the wash-out over the finished button,
    // and last the text above it, which the wash-out must not touch.
    void DrawButton(CDC& dc, const CRect& b, int i)
    {
        const bool selected = i == m_position;
        const long x1 = b.left, y1 = b.top, x2 = b.right, y2 = b.bottom;
        if (selected) {
            dc.FillSolidRect(&b, GetCvxButtonFaceDepressedColor());
            line(dc, GetCvxButtonLeftTopInsetDepressedColor(), {{x1 + 1, y1 + 1}, {x2, y1 + 1}});
            line(dc, GetCvxButtonLeftTopInsetDepressedColor(), {{x1 + 1, y1 + 1}, {x1 + 1, y2}});
            dc.Draw3dRect(x1, y1, b.Width(), b.Height(), GetCvxButtonLeftTopDepressedColor(),
                          GetCvxButtonRightBottomDepressedColor());
        } else {
            dc.FillSolidRect(&b, GetCvxButtonFaceUndepressedColor());
            line(dc, RGB(154, 154, 154), {{x1, y2 - 2}, {x2 - 2, y2 - 2}, {x2 - 2, y1 + 2}});
            dc.Draw3dRect(x1, y1, b.Width(), b.Height(), GetCvxButtonLeftTopUndepressedColor(),
                          GetCvxButtonRightBottomUndepressedColor());
        }
        const CString text = i < m_strings.GetSize() ? m_strings[i] : CString();
        if (withIcon(m_renderStyle)) {
            long n = static_cast<size_t>(i) < m_icons.size() ? m_icons[static_cast<size_t>(i)] : 0;
            const IconSet& set = iconSet(m_manualIcon);
            // The set wins only where it has an icon: with set 1, which holds two, entries 0 and 1
            // use 400 and 402 and entry 2 keeps the parameter's own.
            if (set.count != 0 && i < set.count && set.icons[i] > 0) n = set.icons[i];
            if (n != 0) {
                HICON h = ::LoadIconA(thisModule(), MAKEINTRESOURCEA(n + (selected ? 1 : 0)));
                if (h) {
                    // The icon is 32 pixels square and centred, so on a smaller button it would
                    // cover the borders. The clip prevents that and is undone by RestoreDC.
                    const int saved = dc.SaveDC();
                    ::IntersectClipRect(dc.m_hDC, x1 + 1, y1 + 2, x2 - 1, y2 - 4);
                    ::DrawIcon(dc.m_hDC, x1 + (x2 - x1 - 32) / 2, y1 + (y2 - y1 - 32) / 2, h);
                    dc.RestoreDC(saved);
                    ::DestroyIcon(h);
                }
            }
        } else {
            const int saved = dc.SaveDC();
            ::IntersectClipRect(dc.m_hDC, x1 + 2, y1 + 2, x2 - 2, y2 - 2);
            dc.SetTextAlign(TA_BOTTOM | TA_CENTER);
            // A pressed button's text moves one pixel right and down with the face.
            const long s = selected ? 1 : 0;
            const long x = x1 + (x2 - x1) / 2 + s;
            // The text is aligned by its bottom, so half the spare height is taken off: a button
            // 24 high with characters of 14 puts the bottom 5 pixels above the lower edge.
            const long y = y2 - (y2 - y1 - GetCharHeight()) / 2 + s;
            dc.SetTextColor(selected ? GetCvxButtonTextShadowDepressedColor() : GetCvxButtonTextShadowUndepressedColor());
            // The shadow goes first, one pixel off, so the text lies over it.
            dc.TextOut(static_cast<int>(x + 1), static_cast<int>(y + 1), text);
            dc.SetTextColor(GetCvxButtonTextUndepressedColor());
            dc.TextOut(static_cast<int>(x), static_cast<int>(y), text);
            dc.RestoreDC(saved);
        }
        if (!Available(i)) {
            for (long y = y1; y < y2; ++y)
                for (long x = x1; x < x2; ++x) {
                    const COLORREF p = dc.GetPixel(static_cast<int>(x), static_cast<int>(y));
                    // The weights add up to 1000, so L stays between 0 and 255. The next line maps
                    // that to 154 to 255: black becomes 154, a grey of 128 becomes 154 + 50 = 204,
                    // and white stays 255.
                    const long L = (299 * GetRValue(p) + 587 * GetGValue(p) + 114 * GetBValue(p)) / 1000;
                    const int v = static_cast<int>(154 + (101 * L) / 255);
                    dc.SetPixel(static_cast<int>(x), static_cast<int>(y), RGB(v, v, v));
                }
        }
        if (withTextAbove(m_renderStyle)) {
            dc.SetTextAlign(TA_BOTTOM | TA_CENTER);
            dc.SetTextColor(GetCvxLabelColor());
            dc.TextOut(static_cast<int>(x1 + (x2 - x1) / 2), static_cast<int>(y1), text);
        }
    }

    // ---- input ---------------------------------------------------------------------------------
    void OnLButtonDown(UINT, CPoint point)
    {
        if (!m_focus) SetFocus();
        for (size_t i = 0; i < m_buttons.size(); ++i) {
            const int k = static_cast<int>(i);
            // A greyed entry takes the focus like any other place but fires no event and writes
            // nothing.
            if (!m_buttons[i].PtInRect(point) || !Available(k)) continue;
            // ButtonClick goes out before the write, so its handler still sees the old value.
            FireEvent(3, VTS_I2, static_cast<short>(k));
            Select(k);
        }
    }
    // Without the focus a double click only takes it. With it, the entry is written even if greyed
    // out, and no ButtonClick is fired.
    void OnLButtonDblClk(UINT, CPoint point)
    {
        if (!m_focus) {
            SetFocus();
            return;
        }
        for (size_t i = 0; i < m_buttons.size(); ++i)
            if (m_buttons[i].PtInRect(point)) Select(static_cast<int>(i));
    }
    // Leaves m_position alone: the display follows what the instrument reports, so a write that is
    // refused does not leave a wrong button pressed.
    void Select(int i)
    {
        CParamBase* writer = Writer();
        if (!writer) return;
        // A failed write must not throw through the window's message handling.
        try {
            writer->SetListIndex(WriterIndex(), i);
        } catch (...) {
        }
    }
    BOOL OnMouseWheel(UINT flags, short delta, CPoint)
    {
        // TRUE marks the message as handled, so without the focus the wheel does nothing here.
        if (!m_focus) return TRUE;
        // One notch is 120, and the division drops smaller movements: -240 gives -2 and so an
        // increment by 2. Turning forward is positive and decrements.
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
        // Changes the frame's colour, makes it appear in unbounded styles, and lets wheel and
        // double click through.
        m_focus = true;
        InvalidateControl();
    }
    void OnKillFocus(CWnd*)
    {
        m_focus = false;
        InvalidateControl();
    }

    void AboutBox() {}

    LONG m_renderStyle = 0;
    LONG m_manualIcon = 0;
    BOOL m_showCaption = TRUE;
    // This and the next two lists are filled together by ReadState and share one index.
    CStringArray m_strings;
    CArray<long, long> m_values;
    std::vector<long> m_icons;
    long m_mask[6] = {0, 0, 0, 0, 0, 0};
    // The current entry, or -1 for none. Only ReadState changes it.
    long m_position = -1;
    bool m_focus = false;
    // Rebuilt by each paint and empty before the first, so until then clicks hit nothing.
    std::vector<CRect> m_buttons;

    DECLARE_MESSAGE_MAP()
    DECLARE_DISPATCH_MAP()
    DECLARE_EVENT_MAP()
};

BEGIN_MESSAGE_MAP(CBellomarCtrl, CBoundWidget)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_MOUSEWHEEL()
    ON_WM_KEYDOWN()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

BEGIN_DISPATCH_MAP(CBellomarCtrl, CBoundWidget)
    DISP_PROPERTY_EX_ID(CBellomarCtrl, "OnWebPage", 1, GetOnWebPage, SetOnWebPageRepaint, VT_BOOL)
    DISP_PROPERTY_EX_ID(CBellomarCtrl, "ShowCaption", 2, GetShowCaption, SetShowCaption, VT_BOOL)
    DISP_PROPERTY_EX_ID(CBellomarCtrl, "ManualIcon", 3, GetManualIcon, SetManualIcon, VT_I4)
    DISP_PROPERTY_EX_ID(CBellomarCtrl, "Name", 4, GetName, SetName, VT_BSTR)
    DISP_PROPERTY_EX_ID(CBellomarCtrl, "CaptionStyle", 5, GetCaptionStyle, SetCaptionStyle, VT_I4)
    DISP_PROPERTY_EX_ID(CBellomarCtrl, "HostConnection", 6, GetHostConnection, SetHostConnection, VT_I4)
    DISP_PROPERTY_EX_ID(CBellomarCtrl, "HostName", 7, GetHostName, SetHostName, VT_BSTR)
    DISP_PROPERTY_EX_ID(CBellomarCtrl, "SetParamIndex", 8, GetSetParamIndex, SetSetParamIndex, VT_I4)
    DISP_PROPERTY_EX_ID(CBellomarCtrl, "GetParamIndex", 9, GetGetParamIndex, SetGetParamIndex, VT_I4)
    DISP_PROPERTY_EX_ID(CBellomarCtrl, "Value", 10, GetValue, SetValue, VT_VARIANT)
    DISP_PROPERTY_EX_ID(CBellomarCtrl, "SetParamID", 11, GetSetParamID, PutSetParamID, VT_BSTR)
    DISP_PROPERTY_EX_ID(CBellomarCtrl, "GetParamID", 12, GetGetParamID, PutGetParamID, VT_BSTR)
    DISP_PROPERTY_EX_ID(CBellomarCtrl, "RenderStyle", 13, GetRenderStyle, SetRenderStyle, VT_I4)
    DISP_PROPERTY_EX_ID(CBellomarCtrl, "IndexValue", 14, GetIndexValue, SetIndexValue, VT_I4)
    DISP_PROPERTY_EX_ID(CBellomarCtrl, "TextValue", 15, GetTextValue, SetTextValue, VT_BSTR)
    DISP_FUNCTION_ID(CBellomarCtrl, "CourseDecrement", 16, CourseDecrement, VT_EMPTY, VTS_I4)
    DISP_FUNCTION_ID(CBellomarCtrl, "CourseIncrement", 17, CourseIncrement, VT_EMPTY, VTS_I4)
    DISP_FUNCTION_ID(CBellomarCtrl, "FineDecrement", 18, FineDecrement, VT_EMPTY, VTS_I4)
    DISP_FUNCTION_ID(CBellomarCtrl, "FineIncrement", 19, FineIncrement, VT_EMPTY, VTS_I4)
    DISP_STOCKPROP_CAPTION()
END_DISPATCH_MAP()

BEGIN_EVENT_MAP(CBellomarCtrl, CBoundWidget)
    EVENT_CUSTOM_ID("ChangeValue", 1, FireChangeValue, VTS_VARIANT)
    EVENT_CUSTOM_ID("ChangeStringValue", 2, FireChangeStringValue, VTS_PBSTR)
    EVENT_CUSTOM_ID("ButtonClick", 3, FireButtonClick, VTS_I2)
END_EVENT_MAP()

IMPLEMENT_DYNCREATE(CBellomarCtrl, CBoundWidget)

const GUID kPageClass = {0x9439433C, 0x100E, 0x4481, {0x84, 0xE9, 0x64, 0xB6, 0x05, 0x4F, 0xA3, 0xDE}};

CWidgetControlFactory CBellomarCtrl::factory(CLSID_Bellomar, RUNTIME_CLASS(CBellomarCtrl), kRegistration);
CWidgetPageFactory pageFactory(kPageClass, kRegistration);

// Ardenvale, which is bound to nothing, passes false here; this control reads and writes
// instrument parameters and passes true.
CWidgetModule theModule(true);

}  // namespace

MVL_WIDGET_REGISTRATION_EXPORTS(kRegistration)
