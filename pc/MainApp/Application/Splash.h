// The splash screen: a user-interface thread of its own whose window shows the
// splash library's picture, centred, until start-up closes it.
#pragma once

#include <atomic>

#include "mfc/gdi.h"
#include "mfc/wnd.h"

class CSplashWnd : public CWnd {
public:
    CSplashWnd();
    ~CSplashWnd() override;
    BOOL CreateSplash();
    std::atomic<bool> allowClose{false};

protected:
    void OnPaint();
    void OnClose();
    void OnLButtonDown(UINT, CPoint) {}
    DECLARE_MESSAGE_MAP()

private:
    void loadPicture();
    HMODULE m_library = nullptr;
    HBITMAP m_bitmap = nullptr;
    HPALETTE m_palette = nullptr;
    CWnd m_owner;
    int m_width = 0;
    int m_height = 0;
};

class CSplashThread : public CWinThread {
    DECLARE_DYNCREATE(CSplashThread)
public:
    BOOL InitInstance() override;
    int ExitInstance() override;
    // Waits until the window exists, lets it close and closes it.
    void Close();

    static DWORD s_mainThread;

private:
    CSplashWnd* m_wnd = nullptr;
    std::atomic<HWND> m_hwnd{nullptr};
    std::atomic<bool> m_failed{false};
};
