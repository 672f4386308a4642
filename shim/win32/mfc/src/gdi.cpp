// The framework's drawing classes over the platform's GDI calls.
#include "mfc/gdi.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "mfc/wnd.h"

void CRect::NormalizeRect()
{
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
}

BOOL CGdiObject::DeleteObject()
{
    if (m_hObject == nullptr)
        return FALSE;
    BOOL ok = ::DeleteObject(m_hObject);
    m_hObject = nullptr;
    return ok;
}

HGDIOBJ CGdiObject::Detach()
{
    return std::exchange(m_hObject, nullptr);
}

BOOL CGdiObject::Attach(HGDIOBJ h)
{
    if (h == nullptr)
        return FALSE;
    DeleteObject();
    m_hObject = h;
    return TRUE;
}

BOOL CFont::CreatePointFont(int nPointSize, LPCSTR lpszFaceName, CDC*)
{
    LOGFONTA lf{};
    // Tenths of a point at 96 dots an inch: height = -(points * 96 / 72), rounded.
    lf.lfHeight = -static_cast<LONG>(std::lround(nPointSize * 96.0 / 720.0));
    lf.lfWeight = FW_NORMAL;
    if (lpszFaceName != nullptr)
        std::snprintf(lf.lfFaceName, LF_FACESIZE, "%s", lpszFaceName);
    return CreateFontIndirect(&lf);
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight)
{
    return Attach(::CreateCompatibleBitmap(pDC ? pDC->m_hDC : nullptr, nWidth, nHeight));
}

CDC::~CDC()
{
    if (m_owned)
        DeleteDC();
}

BOOL CDC::CreateCompatibleDC(CDC* pDC)
{
    HDC h = ::CreateCompatibleDC(pDC ? pDC->m_hDC : nullptr);
    if (h == nullptr)
        return FALSE;
    m_hDC = h;
    m_owned = true;
    return TRUE;
}

BOOL CDC::DeleteDC()
{
    if (m_hDC == nullptr)
        return FALSE;
    BOOL ok = ::DeleteDC(m_hDC);
    m_hDC = nullptr;
    m_owned = false;
    return ok;
}

BOOL CDC::Attach(HDC hDC)
{
    if (hDC == nullptr)
        return FALSE;
    m_hDC = hDC;
    return TRUE;
}

HDC CDC::Detach()
{
    m_owned = false;
    return std::exchange(m_hDC, nullptr);
}

namespace {

// The previous object as the framework object of the new one's class: these
// temporary wrappers live for the thread, as MFC's temporary map does.
template <class T>
T* wrapped(HGDIOBJ h)
{
    if (h == nullptr)
        return nullptr;
    thread_local T temp;
    temp.m_hObject = h;
    static thread_local struct Release {
        ~Release() { temp.m_hObject = nullptr; }
    } release;
    return &temp;
}

}  // namespace

CPen* CDC::SelectObject(CPen* pPen)
{
    return wrapped<CPen>(::SelectObject(m_hDC, pPen ? pPen->m_hObject : nullptr));
}

CBrush* CDC::SelectObject(CBrush* pBrush)
{
    return wrapped<CBrush>(::SelectObject(m_hDC, pBrush ? pBrush->m_hObject : nullptr));
}

CFont* CDC::SelectObject(CFont* pFont)
{
    return wrapped<CFont>(::SelectObject(m_hDC, pFont ? pFont->m_hObject : nullptr));
}

CBitmap* CDC::SelectObject(CBitmap* pBitmap)
{
    return wrapped<CBitmap>(::SelectObject(m_hDC, pBitmap ? pBitmap->m_hObject : nullptr));
}

CPoint CDC::MoveTo(int x, int y)
{
    POINT old{0, 0};
    ::MoveToEx(m_hDC, x, y, &old);
    return CPoint(old);
}

void CDC::FillSolidRect(LPCRECT lpRect, COLORREF clr)
{
    COLORREF old = ::SetBkColor(m_hDC, clr);
    ::ExtTextOutA(m_hDC, 0, 0, ETO_OPAQUE, lpRect, nullptr, 0, nullptr);
    ::SetBkColor(m_hDC, old);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight)
{
    RECT top{x, y, x + cx - 1, y + 1};
    RECT left{x, y, x + 1, y + cy - 1};
    RECT right{x + cx - 1, y, x + cx, y + cy};
    RECT bottom{x, y + cy - 1, x + cx, y + cy};
    FillSolidRect(&top, clrTopLeft);
    FillSolidRect(&left, clrTopLeft);
    FillSolidRect(&right, clrBottomRight);
    FillSolidRect(&bottom, clrBottomRight);
}

BOOL CDC::TextOut(int x, int y, const CString& str)
{
    return ::TextOutA(m_hDC, x, y, static_cast<LPCSTR>(str), str.GetLength());
}

CSize CDC::GetTextExtent(LPCSTR lpszString, int nCount) const
{
    SIZE s{0, 0};
    ::GetTextExtentPoint32A(m_hDC, lpszString, nCount, &s);
    return CSize(s);
}

CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd->GetSafeHwnd())
{
    Attach(::BeginPaint(m_hWnd, &m_ps));
}

CPaintDC::~CPaintDC()
{
    ::EndPaint(m_hWnd, &m_ps);
    Detach();
}

CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->GetSafeHwnd() : nullptr)
{
    Attach(::GetDC(m_hWnd));
}

CClientDC::~CClientDC()
{
    ::ReleaseDC(m_hWnd, Detach());
}
