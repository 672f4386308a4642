// Painting of the widgets: into an off-screen bitmap of the control's size,
// copied to the screen in one block; straight into a printer's context.
#pragma once

#include <functional>

#include "mfc/gdi.h"
#include "mfc/wnd.h"

// draw paints the control at bounds into the context it is given.
void WidgetPaint(CDC* pdc, const CRect& bounds, const std::function<void(CDC& dc, const CRect& bounds)>& draw);
bool WidgetIsPrinting(CDC* pdc);
