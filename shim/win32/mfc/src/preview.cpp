// The print preview: the page is drawn at the printer's resolution, then shown
// scaled in the preview view, which takes the view's place in the frame.
#include <algorithm>
#include <string>

#include "mfc/doc.h"
#include "mfc/print.h"
#include "user/message.h"
#include "user/paint.h"
#include "user/window.h"

namespace {

// The tool bar's command arrives through the bar itself, so the preview and its bar
// go once that has returned; wParam 1: print afterwards.
constexpr UINT kClosePreview = WM_USER + 0x0E30;

}  // namespace

IMPLEMENT_DYNAMIC(CPreviewDC, CObject)
IMPLEMENT_DYNCREATE(CPreviewView, CView)

BEGIN_MESSAGE_MAP(CPreviewView, CView)
ON_COMMAND(AFX_ID_PREVIEW_CLOSE, OnPreviewClose)
ON_COMMAND(AFX_ID_PREVIEW_NEXT, OnNextPage)
ON_COMMAND(AFX_ID_PREVIEW_PREV, OnPrevPage)
ON_COMMAND(AFX_ID_PREVIEW_ZOOMIN, OnZoomIn)
ON_COMMAND(AFX_ID_PREVIEW_ZOOMOUT, OnZoomOut)
ON_COMMAND(AFX_ID_PREVIEW_PRINT, OnPreviewPrint)
ON_UPDATE_COMMAND_UI(AFX_ID_PREVIEW_NEXT, OnUpdateNextPage)
ON_UPDATE_COMMAND_UI(AFX_ID_PREVIEW_PREV, OnUpdatePrevPage)
ON_MESSAGE(kClosePreview, OnClosePreview)
END_MESSAGE_MAP()

namespace {

constexpr int kMargin = 8;

// F1 while a preview is up: taken, so that no help is asked for.
LRESULT CALLBACK previewKeys(int code, WPARAM wp, LPARAM lp)
{
    if (code >= 0 && wp == VK_F1)
        return 1;
    return CallNextHookEx(nullptr, code, wp, lp);
}

}  // namespace

CPreviewView::CPreviewView() = default;

CPreviewView::~CPreviewView()
{
    // A frame closed with the preview up: its bar's window goes with the frame.
    delete m_pToolBar;
    delete m_pPreviewState;
    if (m_hook != nullptr)
        UnhookWindowsHookEx(m_hook);
    if (m_page != nullptr)
        ::DeleteObject(m_page);
    if (m_pPrinterDC != nullptr) {
        m_pPrinterDC->Detach();
        delete m_pPrinterDC;
    }
    delete m_pPreviewInfo;
}

void CPreviewView::showPage(UINT page)
{
    if (m_pPrintView == nullptr || m_pPrinterDC == nullptr)
        return;
    HDC printer = *m_pPrinterDC;
    m_pageSize = SIZE{::GetDeviceCaps(printer, HORZRES), ::GetDeviceCaps(printer, VERTRES)};
    if (m_page == nullptr)
        m_page = ::CreateCompatibleBitmap(printer, m_pageSize.cx, m_pageSize.cy);
    HDC mem = ::CreateCompatibleDC(printer);
    HGDIOBJ old = ::SelectObject(mem, m_page);
    RECT all{0, 0, m_pageSize.cx, m_pageSize.cy};
    ::FillRect(mem, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    CPreviewDC dc;
    dc.Attach(mem);
    dc.m_hAttribDC = printer;
    m_nCurrentPage = page;
    m_pPreviewInfo->m_nCurPage = page;
    m_pPreviewInfo->m_rectDraw.SetRect(0, 0, m_pageSize.cx, m_pageSize.cy);
    m_pPrintView->OnPrepareDC(&dc, m_pPreviewInfo);
    m_pPrintView->OnPrint(&dc, m_pPreviewInfo);
    dc.Detach();
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
    Invalidate();
    // The keys stay the preview's after a press on the tool bar.
    SetFocus();
}

void CPreviewView::OnDraw(CDC* pDC)
{
    RECT client;
    GetClientRect(&client);
    HBRUSH grey = ::CreateSolidBrush(RGB(128, 128, 128));
    ::FillRect(*pDC, &client, grey);
    ::DeleteObject(grey);
    if (m_page == nullptr || m_pageSize.cx <= 0 || m_pageSize.cy <= 0)
        return;
    // The page fitted into the window, then zoomed.
    double fit = std::min(static_cast<double>(client.right - 2 * kMargin) / m_pageSize.cx,
                          static_cast<double>(client.bottom - 2 * kMargin) / m_pageSize.cy);
    double scale = fit * (1 << m_nZoomState);
    int w = std::max(1, static_cast<int>(m_pageSize.cx * scale));
    int h = std::max(1, static_cast<int>(m_pageSize.cy * scale));
    HDC mem = ::CreateCompatibleDC(*pDC);
    HGDIOBJ old = ::SelectObject(mem, m_page);
    ::StretchBlt(*pDC, kMargin, kMargin, w, h, mem, 0, 0, m_pageSize.cx, m_pageSize.cy, SRCCOPY);
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
}

void CPreviewView::OnNextPage()
{
    if (m_nCurrentPage < m_pPreviewInfo->GetMaxPage())
        showPage(m_nCurrentPage + 1);
}

void CPreviewView::OnPrevPage()
{
    if (m_nCurrentPage > m_pPreviewInfo->GetMinPage())
        showPage(m_nCurrentPage - 1);
}

void CPreviewView::OnUpdateNextPage(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_nCurrentPage < m_pPreviewInfo->GetMaxPage());
}

void CPreviewView::OnUpdatePrevPage(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_nCurrentPage > m_pPreviewInfo->GetMinPage());
}

void CPreviewView::OnZoomIn()
{
    m_nZoomState = std::min(m_nZoomState + 1, 2);
    Invalidate();
    SetFocus();
}

void CPreviewView::OnZoomOut()
{
    m_nZoomState = std::max(m_nZoomState - 1, 0);
    Invalidate();
    SetFocus();
}

void CPreviewView::OnPreviewPrint()
{
    PostMessage(kClosePreview, 1, 0);
}

void CPreviewView::OnPreviewClose()
{
    PostMessage(kClosePreview, 0, 0);
}

LRESULT CPreviewView::OnClosePreview(WPARAM print, LPARAM)
{
    CView* printView = m_pPrintView;
    CFrameWnd* frame = GetParentFrame();
    if (m_pPrintView != nullptr && m_pPrinterDC != nullptr)
        m_pPrintView->OnEndPrinting(m_pPrinterDC, m_pPreviewInfo);
    if (m_pToolBar != nullptr) {
        m_pToolBar->DestroyWindow();
        delete m_pToolBar;
        m_pToolBar = nullptr;
    }
    CView* orig = m_pOrigView;
    CPrintPreviewState* state = m_pPreviewState;
    ::SetWindowLongPtrA(m_hWnd, GWLP_ID, AFX_IDW_PANE_SAVE);
    if (orig != nullptr) {
        ::SetWindowLongPtrA(orig->m_hWnd, GWLP_ID, state ? state->nIDMainPane : AFX_IDW_PANE_FIRST);
        orig->ShowWindow(SW_SHOW);
    }
    if (frame != nullptr) {
        frame->SetActiveView(state && state->pViewActiveOld ? state->pViewActiveOld : orig);
        frame->RecalcLayout();
    }
    delete state;
    m_pPreviewState = nullptr;
    DestroyWindow();  // the view deletes itself with its window
    if (print && printView != nullptr)
        printView->OnFilePrint();
    return 0;
}

BOOL AfxStartPreview(CView* pView, UINT nIDResource, CView* pPrintView, CRuntimeClass* pPreviewViewClass,
                     CPrintPreviewState* pState)
{
    CFrameWnd* frame = pView->GetParentFrame();
    if (frame == nullptr || pPreviewViewClass == nullptr || pState == nullptr)
        return FALSE;
    auto* preview = dynamic_cast<CPreviewView*>(pPreviewViewClass->CreateObject());
    if (preview == nullptr)
        return FALSE;
    preview->m_pPreviewInfo = new CPrintInfo;
    preview->m_pPreviewInfo->m_bPreview = TRUE;
    if (!pPrintView->OnPreparePrinting(preview->m_pPreviewInfo) || preview->m_pPreviewInfo->m_pPD->m_pd.hDC == nullptr) {
        delete preview;
        return FALSE;
    }
    preview->m_pPrinterDC = new CDC;
    preview->m_pPrinterDC->Attach(preview->m_pPreviewInfo->m_pPD->m_pd.hDC);
    auto* bar = new CDialogBar;
    if (!bar->Create(frame, nIDResource, CBRS_TOP, AFX_IDW_PREVIEW_BAR)) {
        delete bar;
        delete preview;
        return FALSE;
    }
    preview->m_pToolBar = bar;
    preview->m_pOrigView = pView;
    preview->m_pPrintView = pPrintView;
    preview->m_pPreviewState = pState;
    pState->pViewActiveOld = frame->GetActiveView();
    pState->nIDMainPane = static_cast<UINT>(pView->GetDlgCtrlID());
    CRect rect;
    pView->GetWindowRect(&rect);
    frame->ScreenToClient(&rect);
    if (!preview->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, rect, frame, AFX_IDW_PANE_FIRST, nullptr)) {
        bar->DestroyWindow();
        delete bar;
        delete preview;
        return FALSE;
    }
    ::SetWindowLongPtrA(pView->m_hWnd, GWLP_ID, AFX_IDW_PANE_SAVE);
    pView->ShowWindow(SW_HIDE);
    pPrintView->OnBeginPrinting(preview->m_pPrinterDC, preview->m_pPreviewInfo);
    frame->SetActiveView(preview);
    frame->RecalcLayout();
    preview->m_hook = SetWindowsHookExA(WH_KEYBOARD, previewKeys, nullptr, GetCurrentThreadId());
    preview->showPage(preview->m_pPreviewInfo->GetMinPage());
    return TRUE;
}

BOOL CView::DoPrintPreview(UINT nIDResource, CView* pPrintView, CRuntimeClass* pPreviewViewClass,
                           CPrintPreviewState* pState)
{
    return AfxStartPreview(this, nIDResource, pPrintView, pPreviewViewClass, pState);
}
