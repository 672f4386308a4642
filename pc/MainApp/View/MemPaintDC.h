// Drawing of one region off screen: the region is painted into a memory context
// and reaches the target in one block copy when the object goes, so that the
// graticule area never shows half drawn. A printing context is drawn on directly.
#pragma once

#include "mfc/gdi.h"

class CMemPaintDC : public CDC {
public:
    // region in the target's logical units.
    CMemPaintDC(CDC* target, const CRect& region);
    ~CMemPaintDC() override;
    CMemPaintDC(const CMemPaintDC&) = delete;
    CMemPaintDC& operator=(const CMemPaintDC&) = delete;

    // False when drawing goes to the target itself (printing, or no bitmap).
    bool IsMemory() const { return m_memory; }

private:
    CDC* m_target;
    CRect m_rect;
    CBitmap m_bitmap;
    CBitmap* m_oldBitmap = nullptr;
    bool m_memory = false;
};
