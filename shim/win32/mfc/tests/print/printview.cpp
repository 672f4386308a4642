// A single-document program that prints through the framework's standard print
// command: three pages, landscape by the device settings, each with "Page N" at
// (300, 100), page 1 with a 640 x 480 picture (quadrants red, green, blue, yellow)
// stretched to (300, 300) - (2220, 1740). Standard input: "print" runs the command;
// "print wait" runs it and, on page 2, waits until the printing-status window's
// Cancel was pressed ("page 2 waiting"). It writes "ready", "printed <pages>" when
// the job ends, and "defaults <0|1>" for "defaults" (GetPrinterDeviceDefaults).
// "pagesetup" shows the page set-up dialog on template 1546 (margins kept from one
// showing to the next, 1000 at first, minimum 250) and writes "pagesetup <result>
// orientation <o> paper <p> margins <l> <t> <r> <b> thousandths <0|1>"; "printdlg"
// the print dialog on template 1538, writing "printdlg <result> offsets <driver>
// <device> <port> names <driver>|<device>|<port> devmode <name>|<extra>|<orientation>".
// "preview" starts the print preview with tool bar 30723 ("preview <0|1>"); the
// preview writes "preview key <vk>" for each key it takes, the frame "help" for
// each help request, and "preview closed" when the view is back. Page 3 clips to
// (0, 20, right, 700), converted as the preview DC asks, and fills (0, 0, right,
// 1000) blue.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>

#include "kernel/global_memory.h"
#include "mfc/doc.h"
#include "mfc/print.h"

namespace {

// Posted by the input thread and handled in CPrintFrame, so dialogs and preview run on the thread
// that owns the windows.
constexpr UINT kDefaults = WM_APP + 1;
constexpr UINT kPageSetup = WM_APP + 2;
constexpr UINT kPrintDlg = WM_APP + 3;
constexpr UINT kPreview = WM_APP + 4;
// In thousandths of an inch. Written back only after IDOK, so a cancelled dialog leaves the
// earlier margins for the next showing.
RECT gMargins{1000, 1000, 1000, 1000};
// Set by the input thread before it posts the print command, read by OnPrint on page 2.
bool gWait = false;

void say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    // Flushed per line, since a reader on a pipe would otherwise wait for a full buffer.
    std::fflush(stdout);
}

class CPrintDoc : public CDocument {
    DECLARE_DYNCREATE(CPrintDoc)
};
IMPLEMENT_DYNCREATE(CPrintDoc, CDocument)

class CFixPreview : public CPreviewView {
    DECLARE_DYNCREATE(CFixPreview)
protected:
    // The base class is not called, so a key is reported and goes no further.
    void OnKeyDown(UINT nChar, UINT, UINT) { say("preview key " + std::to_string(nChar)); }
    void PostNcDestroy() override
    {
        // Reported before the base call, because that call can delete this object.
        say("preview closed");
        CPreviewView::PostNcDestroy();
    }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CFixPreview, CPreviewView)
BEGIN_MESSAGE_MAP(CFixPreview, CPreviewView)
ON_WM_KEYDOWN()
END_MESSAGE_MAP()

class CPrintFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CPrintFrame)
protected:
    // The whole screen, so that the preview's tool bar fits.
    BOOL PreCreateWindow(CREATESTRUCT& cs) override
    {
        cs.x = 0;
        cs.y = 0;
        cs.cx = 640;
        cs.cy = 480;
        return CFrameWnd::PreCreateWindow(cs);
    }
    LRESULT OnDefaults(WPARAM, LPARAM)
    {
        PRINTDLGA pd{};
        say(std::string("defaults ") + (AfxGetApp()->GetPrinterDeviceDefaults(&pd) ? "1" : "0"));
        return 0;
    }
    LRESULT OnPageSetup(WPARAM, LPARAM)
    {
        CPageSetupDialog dlg(PSD_MARGINS | PSD_MINMARGINS | PSD_ENABLEPAGESETUPTEMPLATE, this);
        dlg.m_psd.lpPageSetupTemplateName = MAKEINTRESOURCEA(1546);
        dlg.m_psd.rtMargin = gMargins;
        dlg.m_psd.rtMinMargin = RECT{250, 250, 250, 250};
        // Zeroed so both handles start out null. If there is a default printer, its two blocks go
        // to the dialog; otherwise the dialog starts without settings.
        PRINTDLGA pd{};
        if (AfxGetApp()->GetPrinterDeviceDefaults(&pd)) {
            dlg.m_psd.hDevMode = pd.hDevMode;
            dlg.m_psd.hDevNames = pd.hDevNames;
        }
        INT_PTR r = dlg.DoModal();
        if (r == IDOK)
            dlg.GetMargins(&gMargins, nullptr);
        // Can be null when the dialog holds no settings; the line then shows orientation 0 and
        // paper 0.
        const DEVMODEA* dm = dlg.GetDevMode();
        char line[200];
        std::snprintf(line, sizeof line, "pagesetup %d orientation %d paper %d margins %d %d %d %d thousandths %d",
                      static_cast<int>(r), dm ? dm->dmOrientation : 0, dm ? dm->dmPaperSize : 0,
                      static_cast<int>(gMargins.left), static_cast<int>(gMargins.top),
                      static_cast<int>(gMargins.right), static_cast<int>(gMargins.bottom),
                      (dlg.m_psd.Flags & PSD_INTHOUSANDTHSOFINCHES) ? 1 : 0);
        say(line);
        return 0;
    }
    LRESULT OnHelpRequest(WPARAM, LPARAM)
    {
        say("help");
        return TRUE;
    }
    LRESULT OnPreview(WPARAM, LPARAM)
    {
        CView* view = GetActiveView();
        // Without an active view the && stops early and no state is allocated. The state lives on
        // the heap because the preview goes on after this handler has returned.
        BOOL ok = view != nullptr
            && view->DoPrintPreview(30723, view, RUNTIME_CLASS(CFixPreview), new CPrintPreviewState);
        say(std::string("preview ") + (ok ? "1" : "0"));
        return 0;
    }
    LRESULT OnPrintDlg(WPARAM, LPARAM)
    {
        // FALSE asks for the print dialog rather than the printer set-up one.
        CPrintDialog dlg(FALSE, PD_NOSELECTION | PD_NOPAGENUMS | PD_ENABLEPRINTTEMPLATE, this);
        dlg.m_pd.lpPrintTemplateName = MAKEINTRESOURCEA(1538);
        INT_PTR r = dlg.DoModal();
        std::string line = "printdlg " + std::to_string(r);
        if (r == IDOK && dlg.m_pd.hDevNames != nullptr) {
            auto* b = static_cast<const BYTE*>(GlobalLock(dlg.m_pd.hDevNames));
            // The offsets count bytes from the start of the block, so each name is read at b plus
            // its offset. The four WORDs take 8 bytes, so a driver name directly behind them has
            // offset 8.
            DEVNAMES dn;
            std::memcpy(&dn, b, sizeof dn);
            line += " offsets " + std::to_string(dn.wDriverOffset) + " " + std::to_string(dn.wDeviceOffset) + " "
                + std::to_string(dn.wOutputOffset) + " names " + reinterpret_cast<const char*>(b + dn.wDriverOffset)
                + "|" + reinterpret_cast<const char*>(b + dn.wDeviceOffset) + "|"
                + reinterpret_cast<const char*>(b + dn.wOutputOffset);
            // By now the names have been copied into line; b must not be used after the unlock.
            GlobalUnlock(dlg.m_pd.hDevNames);
            const DEVMODEA* dm = dlg.GetDevMode();
            line += std::string(" devmode ") + reinterpret_cast<const char*>(dm->dmDeviceName) + "|"
                + std::to_string(dm->dmDriverExtra) + "|" + std::to_string(dm->dmOrientation);
        }
        say(line);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CPrintFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(CPrintFrame, CFrameWnd)
ON_MESSAGE(kDefaults, OnDefaults)
ON_MESSAGE(kPageSetup, OnPageSetup)
ON_MESSAGE(kPrintDlg, OnPrintDlg)
ON_MESSAGE(kPreview, OnPreview)
ON_MESSAGE(WM_HELP, OnHelpRequest)
END_MESSAGE_MAP()



class CPrintView : public CView {
    DECLARE_DYNCREATE(CPrintView)
public:
    // CView leaves OnDraw pure virtual, so it needs a body. The pages are drawn in OnPrint
    // instead, and the window stays empty.
    void OnDraw(CDC*) override {}

    // Sets the orientation in the application's own settings block before DoPreparePrinting, which
    // creates the printer DC from it; a later change would miss this job. Returning FALSE ends the
    // command before any page is printed.
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override
    {
        CWinApp* app = AfxGetApp();
        PRINTDLGA pd{};
        if (!app->GetPrinterDeviceDefaults(&pd)) {
            say("no printer");
            return FALSE;
        }
        auto* dm = static_cast<DEVMODEA*>(GlobalLock(app->m_hDevMode));
        dm->dmOrientation = DMORIENT_LANDSCAPE;
        // A DEVMODE field counts only when its bit is set in dmFields, so the orientation needs
        // both lines.
        dm->dmFields |= DM_ORIENTATION;
        GlobalUnlock(app->m_hDevMode);
        // Goes straight to the printer without showing the print dialog.
        pInfo->m_bDirect = TRUE;
        pInfo->SetMinPage(1);
        pInfo->SetMaxPage(3);
        return DoPreparePrinting(pInfo);
    }

    // Builds the picture once per job, compatible with the job's DC. It is kept until
    // OnEndPrinting, as page 1 is drawn between the two calls.
    void OnBeginPrinting(CDC* pDC, CPrintInfo*) override
    {
        HDC mem = ::CreateCompatibleDC(*pDC);
        picture_ = ::CreateCompatibleBitmap(*pDC, 640, 480);
        HGDIOBJ old = ::SelectObject(mem, picture_);
        const COLORREF colours[4] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 0)};
        for (int q = 0; q < 4; ++q) {
            // q % 2 gives the column and q / 2 the row: q = 2 is column 0, row 1, so (0, 240) -
            // (320, 480) becomes blue.
            RECT r{(q % 2) * 320, (q / 2) * 240, (q % 2) * 320 + 320, (q / 2) * 240 + 240};
            HBRUSH b = ::CreateSolidBrush(colours[q]);
            ::FillRect(mem, &r, b);
            ::DeleteObject(b);
        }
        ::SelectObject(mem, old);
        ::DeleteDC(mem);
        pages_ = 0;
    }

    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override
    {
        // Counts calls, not distinct pages: a page that the preview draws twice adds two.
        ++pages_;
        // The negative height asks for characters 100 units high, not a line cell of 100.
        HFONT font = ::CreateFontA(-100, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
        HGDIOBJ oldFont = ::SelectObject(*pDC, font);
        std::string text = "Page " + std::to_string(pInfo->m_nCurPage);
        pDC->TextOut(300, 100, text.c_str(), static_cast<int>(text.size()));
        ::SelectObject(*pDC, oldFont);
        ::DeleteObject(font);
        if (pInfo->m_nCurPage == 1) {
            // StretchBlt needs a DC as its source, so the bitmap is selected into a memory DC. It
            // is deselected again before that DC goes, because a selected bitmap cannot be deleted
            // in OnEndPrinting.
            HDC mem = ::CreateCompatibleDC(*pDC);
            HGDIOBJ old = ::SelectObject(mem, picture_);
            ::StretchBlt(*pDC, 300, 300, 1920, 1440, mem, 0, 0, 640, 480, SRCCOPY);
            ::SelectObject(mem, old);
            ::DeleteDC(mem);
        }
        if (pInfo->m_nCurPage == 3) {
            // The band a trigger bar or cursor clips to, as those drawings convert it.
            int right = ::GetDeviceCaps(*pDC, HORZRES);
            POINT corners[2] = {{0, 20}, {right, 700}};
            // Clip regions are in device units and bypass the DC's mapping. In the preview the
            // corners are therefore converted from printer to screen units and then moved by the
            // viewport origin: a converted point (50, 30) with origin (10, 5) becomes (60, 35). On
            // a real printer DC they stay as they are.
            if (pDC->IsKindOf(RUNTIME_CLASS(CPreviewDC))) {
                POINT org{};
                ::GetViewportOrgEx(*pDC, &org);
                for (POINT& p : corners) {
                    static_cast<CPreviewDC*>(pDC)->PrinterDPtoScreenDP(&p);
                    p.x += org.x;
                    p.y += org.y;
                }
            }
            // Saved before the clip is set, so that RestoreDC lifts it again and later drawing on
            // this DC is not cut off.
            int saved = pDC->SaveDC();
            // SelectClipRgn works with a copy, so the region can be deleted at once.
            HRGN band = ::CreateRectRgn(corners[0].x, corners[0].y, corners[1].x, corners[1].y);
            ::SelectClipRgn(*pDC, band);
            ::DeleteObject(band);
            // Deliberately larger than the band: on a printed page the fill covers rows 0 to 999,
            // but only 20 to 699 come out blue, which makes the clip visible.
            RECT fill{0, 0, right, 1000};
            HBRUSH blue = ::CreateSolidBrush(RGB(0, 0, 255));
            ::FillRect(*pDC, &fill, blue);
            ::DeleteObject(blue);
            pDC->RestoreDC(saved);
        }
        if (pInfo->m_nCurPage == 2 && gWait) {
            // Looked up by class and title. If no such window exists, the loop below is skipped
            // and the job goes on.
            HWND status = ::FindWindowA("AfxPrintStatus", "Printing");
            say("page 2 waiting");
            MSG m;
            // The job holds this thread inside OnPrint, so a press of Cancel can only be delivered
            // by a message loop here. The loop ends when the status window is disabled, or when
            // GetMessage returns 0 for WM_QUIT or -1 for an error.
            while (status != nullptr && ::IsWindowEnabled(status) && ::GetMessageA(&m, nullptr, 0, 0) > 0) {
                // Gives the status window its dialog keys, such as Tab and Enter; whatever it does
                // not take is dispatched as usual.
                if (!::IsDialogMessageA(status, &m)) {
                    ::TranslateMessage(&m);
                    ::DispatchMessageA(&m);
                }
            }
        }
    }

    void OnEndPrinting(CDC*, CPrintInfo*) override
    {
        ::DeleteObject(picture_);
        // Cleared so that no stale handle remains between jobs; OnBeginPrinting makes a new bitmap
        // for the next one.
        picture_ = nullptr;
        say("printed " + std::to_string(pages_));
    }

protected:
    DECLARE_MESSAGE_MAP()

private:
    HBITMAP picture_ = nullptr;
    int pages_ = 0;
};
IMPLEMENT_DYNCREATE(CPrintView, CView)
BEGIN_MESSAGE_MAP(CPrintView, CView)
ON_COMMAND(ID_FILE_PRINT, CView::OnFilePrint)
END_MESSAGE_MAP()

void readInput(HWND frame)
{
    // Runs on its own thread and touches the windows only by posting, so commands queue up in the
    // order read. End of input ends the thread but leaves the program open; "close" is what shuts
    // it.
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line == "print" || line == "print wait") {
            // Assigned before the post, so the print command finds the flag already set. A plain
            // "print" clears it again.
            gWait = line == "print wait";
            ::PostMessageA(frame, WM_COMMAND, ID_FILE_PRINT, 0);
        } else if (line == "pagesetup") {
            ::PostMessageA(frame, kPageSetup, 0, 0);
        } else if (line == "preview") {
            ::PostMessageA(frame, kPreview, 0, 0);
        } else if (line == "printdlg") {
            ::PostMessageA(frame, kPrintDlg, 0, 0);
        } else if (line == "defaults") {
            ::PostMessageA(frame, kDefaults, 0, 0);
        } else if (line == "close") {
            ::PostMessageA(frame, WM_CLOSE, 0, 0);
        }
    }
}

class CPrintApp : public CWinApp {
public:
    BOOL InitInstance() override
    {
        // The application takes over the template and deletes it on exit.
        AddDocTemplate(new CSingleDocTemplate(128, RUNTIME_CLASS(CPrintDoc), RUNTIME_CLASS(CPrintFrame),
                                              RUNTIME_CLASS(CPrintView)));
        CCommandLineInfo cmdInfo;
        ParseCommandLine(cmdInfo);
        // With no file on the command line this opens a new document, which creates the frame;
        // m_pMainWnd is usable only after it has succeeded.
        if (!ProcessShellCommand(cmdInfo))
            return FALSE;
        m_pMainWnd->ShowWindow(SW_SHOW);
        m_pMainWnd->UpdateWindow();
        // Written before the reader thread starts, so it comes ahead of every answer to a command.
        say("ready");
        // Detached because the thread may sit in getline when the program ends, and a join would
        // then hang.
        std::thread(readInput, m_pMainWnd->m_hWnd).detach();
        return TRUE;
    }
};

// Has to be a global: its constructor registers it as the object AfxGetApp returns, before the
// framework calls InitInstance.
CPrintApp theApp;

}  // namespace
