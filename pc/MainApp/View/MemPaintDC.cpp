/*
 * Chooses between a bitmap-backed context and the target's own handle at construction; the
 * destructor either copies the bitmap back or lets go of the borrowed handle.
 */
#include "MemPaintDC.h"

CMemPaintDC::CMemPaintDC(CDC* target, const CRect& region) : m_target(target), m_rect(region)
{
    if (!target->IsPrinting() && CreateCompatibleDC(target)) {
        // The bitmap's size is in device pixels.
        POINT corners[2] = {{region.left, region.top}, {region.right, region.bottom}};
        ::LPtoDP(target->m_hDC, corners, 2);
        if (m_bitmap.CreateCompatibleBitmap(target, corners[1].x - corners[0].x, corners[1].y - corners[0].y)) {
            m_oldBitmap = SelectObject(&m_bitmap);
            ::SetMapMode(m_hDC, ::GetMapMode(target->m_hDC));
            ::SetWindowOrgEx(m_hDC, region.left, region.top, nullptr);
            m_memory = true;
            return;
        }
        DeleteDC();
    }
    m_hDC = target->m_hDC;
}

CMemPaintDC::~CMemPaintDC()
{
    if (!m_memory) {
        // The handle belongs to the target, so it is cleared before the CDC base destructor could
        // delete it.
        m_hDC = nullptr;
        return;
    }
    m_target->BitBlt(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), this, m_rect.left, m_rect.top,
                     SRCCOPY);
    // A bitmap still selected into a context cannot be deleted, so m_bitmap is freed of it first.
    SelectObject(m_oldBitmap);
}
