#include "widget_paint.h"

bool WidgetIsPrinting(CDC* pdc) { return pdc && ::GetDeviceCaps(pdc->m_hDC, TECHNOLOGY) == DT_RASPRINTER; }

void WidgetPaint(CDC* pdc, const CRect& bounds, const std::function<void(CDC& dc, const CRect& bounds)>& draw)
{
    if (!pdc) return;
    if (WidgetIsPrinting(pdc) || bounds.Width() <= 0 || bounds.Height() <= 0) {
        draw(*pdc, bounds);
        return;
    }
    CDC memory;
    CBitmap bitmap;
    if (!memory.CreateCompatibleDC(pdc) || !bitmap.CreateCompatibleBitmap(pdc, bounds.Width(), bounds.Height())) {
        draw(*pdc, bounds);
        return;
    }
    CBitmap* old = memory.SelectObject(&bitmap);
    const CRect local(0, 0, bounds.Width(), bounds.Height());
    draw(memory, local);
    pdc->BitBlt(bounds.left, bounds.top, bounds.Width(), bounds.Height(), &memory, 0, 0, SRCCOPY);
    memory.SelectObject(old);
}
