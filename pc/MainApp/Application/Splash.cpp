/*
 * Shows the start-up picture on a user-interface thread of its own, so it can repaint while the
 * main thread is busy. CSplashThread creates the window, publishes its handle in an atomic and
 * deletes the window on that same thread in ExitInstance. CSplashWnd holds the picture library,
 * bitmap, palette and hidden owner window until its destructor. Close runs on another thread: it
 * waits for the handle, sets allowClose and sends WM_CLOSE, which OnClose ignores until that flag
 * is set.
 */
#include "Splash.h"

#include <vector>

#include "kernel/module.h"
#include "kernel/thread.h"
#include "kernel/wait.h"
#include "resources/image.h"
#include "user/input.h"
#include "user/paint.h"

DWORD CSplashThread::s_mainThread = 0;

IMPLEMENT_DYNCREATE(CSplashThread, CWinThread)

BOOL CSplashThread::InitInstance()
{
    // Shares input state such as focus and activation with the main thread; skipped while
    // s_mainThread is still zero.
    if (s_mainThread)
        AttachThreadInput(GetCurrentThreadId(), s_mainThread, TRUE);
    m_wnd = new CSplashWnd;
    if (!m_wnd->CreateSplash()) {
        delete m_wnd;
        m_wnd = nullptr;
        m_failed = true;
        return FALSE;
    }
    m_pMainWnd = m_wnd;
    // Stored last, because Close takes a non-null handle as its sign that m_wnd can be used.
    m_hwnd = m_wnd->m_hWnd;
    return TRUE;
}

int CSplashThread::ExitInstance()
{
    // Null after a failed start. Deleting here matters because DestroyWindow works only on the
    // thread that created the window.
    if (m_wnd) {
        delete m_wnd;
        m_wnd = nullptr;
    }
    return CWinThread::ExitInstance();
}

void CSplashThread::Close()
{
    while (m_hwnd.load() == nullptr) {
        // A failed start leaves the handle null, so without this test the wait would never end.
        if (m_failed)
            return;
        Sleep(10);
    }
    m_wnd->allowClose = true;
    ::SendMessageA(m_hwnd.load(), WM_CLOSE, 0, 0);
}

BEGIN_MESSAGE_MAP(CSplashWnd, CWnd)
ON_WM_PAINT()
ON_WM_CLOSE()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CSplashWnd::CSplashWnd() = default;

CSplashWnd::~CSplashWnd()
{
    if (m_hWnd)
        DestroyWindow();
    // The owner goes after the splash, since destroying an owner also destroys the windows it
    // owns.
    if (m_owner.m_hWnd)
        m_owner.DestroyWindow();
    if (m_bitmap)
        DeleteObject(m_bitmap);
    if (m_palette)
        DeleteObject(m_palette);
    if (m_library)
        FreeLibrary(m_library);
}

void CSplashWnd::loadPicture()
{
    m_library = LoadLibraryA("SplashDLL.dll");
    if (!m_library)
        return;
    using GetSplash = int (*)();
    auto get = reinterpret_cast<GetSplash>(GetProcAddress(m_library, "GetSplashBMP"));
    if (!get)
        return;
    m_bitmap = static_cast<HBITMAP>(
        LoadImageA(m_library, MAKEINTRESOURCEA(get()), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (!m_bitmap)
        return;
    BITMAP bm{};
    GetObjectA(m_bitmap, sizeof bm, &bm);
    m_width = bm.bmWidth;
    m_height = bm.bmHeight;
    HDC screen = ::GetDC(nullptr);
    if (bm.bmBitsPixel > 8) {
        m_palette = CreateHalftonePalette(screen);
    } else {
        // The picture's own colour table.
        std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
        auto* bi = reinterpret_cast<BITMAPINFO*>(info.data());
        bi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        GetDIBits(screen, m_bitmap, 0, 0, nullptr, bi, DIB_RGB_COLORS);
        // LOGPALETTE declares a single entry, so the buffer adds room for the 256 filled below.
        std::vector<BYTE> pal(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
        auto* lp = reinterpret_cast<LOGPALETTE*>(pal.data());
        lp->palVersion = 0x300;
        lp->palNumEntries = 256;
        for (int k = 0; k < 256; ++k) {
            lp->palPalEntry[k].peRed = bi->bmiColors[k].rgbRed;
            lp->palPalEntry[k].peGreen = bi->bmiColors[k].rgbGreen;
            lp->palPalEntry[k].peBlue = bi->bmiColors[k].rgbBlue;
            lp->palPalEntry[k].peFlags = 0;
        }
        m_palette = CreatePalette(lp);
    }
    ::ReleaseDC(nullptr, screen);
}

BOOL CSplashWnd::CreateSplash()
{
    // Must come first, as it sets the size used for centring: a 400-pixel picture on a 1024-pixel
    // screen starts at x = 312. Without a picture the size stays 0 by 0 and creation still goes
    // ahead.
    loadPicture();
    // An invisible owner keeps the splash off the task bar.
    LPCSTR cls = AfxRegisterWndClass(0);
    if (!m_owner.CreateEx(0, cls, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr))
        return FALSE;
    const int x = (GetSystemMetrics(SM_CXSCREEN) - m_width) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - m_height) / 2;
    return CreateEx(0, cls, "", WS_POPUP | WS_VISIBLE, x, y, m_width, m_height, m_owner.m_hWnd, nullptr);
}

void CSplashWnd::OnPaint()
{
    CPaintDC dc(this);
    if (!m_bitmap)
        return;
    HPALETTE oldPalette = nullptr;
    if (m_palette) {
        oldPalette = SelectPalette(dc.GetSafeHdc(), m_palette, FALSE);
        RealizePalette(dc.GetSafeHdc());
    }
    HDC memory = CreateCompatibleDC(dc.GetSafeHdc());
    HGDIOBJ old = SelectObject(memory, m_bitmap);
    BitBlt(dc.GetSafeHdc(), 0, 0, m_width, m_height, memory, 0, 0, SRCCOPY);
    // The bitmap must leave the memory context before that is deleted; the next paint and the
    // destructor use it again.
    SelectObject(memory, old);
    DeleteDC(memory);
    if (oldPalette)
        SelectPalette(dc.GetSafeHdc(), oldPalette, FALSE);
}

void CSplashWnd::OnClose()
{
    if (!allowClose)
        return;
    // The thread ends with its main window.
    DestroyWindow();
    PostQuitMessage(0);
}
