// What the per-type pages of the A event share: the Close button tied to the
// web-page flag, bindings made on the frame's host, leader lines and segment
// figures in the highlight colour, and the unbinding of widgets whose
// parameters the instrument does not define.
#pragma once

#include <initializer_list>
#include <memory>

#include "quilmet_pages.h"

constexpr COLORREF kLeaderColor = RGB(85, 255, 24);

class CTypePage : public CTriggerPageDlg {
public:
    CTypePage(CQuilmetDlg& frame, UINT dialog, const RECT& place, UINT close = 324)
        : CTriggerPageDlg(frame, dialog, place), m_close(close)
    {
    }

    UINT CloseButtonTiedToWebPage() const override { return m_close; }

protected:
    // A binding on the frame's host name (the page's own is not known yet).
    std::unique_ptr<CParamBinding> Bind(const char* name) const;
    // True when the instrument's dictionary has the parameter.
    bool Defined(const char* name) const;
    // The widgets stay on the page, disabled and unbound: their parameter is
    // one the instrument lacks. Said once per process per tag.
    void Unbind(std::initializer_list<UINT> ids, const char* what, bool& said);

    // The standard leader line: from the anchor's top-left corner to the
    // target's left edge, 65 % down it.
    void Leader(CDC& dc, UINT anchor, UINT target);
    // A static drawn as a line segment (horizontal when wider than tall).
    void Segment(CDC& dc, UINT id);
    // The rectangle spanned by the anchors and targets (for redrawing lines).
    void InvalidateSpan(std::initializer_list<UINT> ids);

    static long LongOf(const VARIANT& value);

    UINT m_close;
};
