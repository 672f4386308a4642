// Printing in the framework: the print job's record, the print dialog's object and
// the standard print command's parts (CView in mfc/frame.h).
#pragma once

#include "mfc/controlbar.h"
#include "mfc/dialog.h"
#include "mfc/frame.h"
#include "mfc/gdi.h"
#include "print/commdlg.h"

#define ID_FILE_PRINT 0xE107
#define ID_FILE_PRINT_DIRECT 0xE108
#define ID_FILE_PRINT_PREVIEW 0xE109

// The standard controls of the print dialog's and page set-up dialog's templates.
#define AFX_IDC_PRINTER_LIST 1139
#define AFX_IDC_PRINTER_PROPERTIES 1025
#define AFX_IDC_PRINTER_STATUS 1099
#define AFX_IDC_PRINTER_TYPE 1098
#define AFX_IDC_PRINTER_WHERE 1101
#define AFX_IDC_PRINTER_COMMENT 1100
#define AFX_IDC_COPIES 1154
#define AFX_IDC_PAPER_LIST 1137
#define AFX_IDC_SOURCE_LIST 1138
#define AFX_IDC_PORTRAIT 1056
#define AFX_IDC_LANDSCAPE 1057
#define AFX_IDC_MARGIN_LEFT 1155
#define AFX_IDC_MARGIN_TOP 1156
#define AFX_IDC_MARGIN_RIGHT 1157
#define AFX_IDC_MARGIN_BOTTOM 1158

class CPrintDialog : public CDialog {
    DECLARE_DYNAMIC(CPrintDialog)
public:
    explicit CPrintDialog(BOOL bPrintSetupOnly,
                          DWORD dwFlags = PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_NOSELECTION,
                          CWnd* pParentWnd = nullptr);
    // On the custom template (PD_ENABLEPRINTTEMPLATE, lpPrintTemplateName a number,
    // found along the resource chain): the printer list, its type, place and comment,
    // the copies. OK makes the chosen printer's names and settings the dialog's
    // blocks (new ones for another printer). Without a custom template: IDCANCEL.
    INT_PTR DoModal() override;
    // The default printer's blocks (PD_RETURNDEFAULT) into m_pd.
    BOOL GetDefaults();
    HDC CreatePrinterDC();
    LPDEVMODEA GetDevMode() const;
    CString GetDeviceName() const;
    CString GetDriverName() const;
    CString GetPortName() const;
    HDC GetPrinterDC() const { return m_pd.hDC; }

    PRINTDLGA m_pd{};

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnPrinterChange();
    DECLARE_MESSAGE_MAP()

private:
    CString name(int which) const;
    void showPrinter();
};

class CPageSetupDialog : public CDialog {
    DECLARE_DYNAMIC(CPageSetupDialog)
public:
    explicit CPageSetupDialog(DWORD dwFlags = PSD_MARGINS, CWnd* pParentWnd = nullptr);
    // On the custom template (PSD_ENABLEPAGESETUPTEMPLATE): paper and source lists,
    // orientation, the four margins in thousandths of an inch (never below the
    // minimum margins with PSD_MINMARGINS). OK writes them into the settings block
    // (the default printer's when none was given) and m_psd; Cancel changes nothing.
    // Without a custom template: IDCANCEL.
    INT_PTR DoModal() override;
    void GetMargins(LPRECT lpRectMargins, LPRECT lpRectMinMargins) const;
    LPDEVMODEA GetDevMode() const;
    CString GetDeviceName() const;

    PAGESETUPDLGA m_psd{};

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
};

class CPrintInfo {
public:
    CPrintInfo();
    ~CPrintInfo();
    CPrintInfo(const CPrintInfo&) = delete;
    CPrintInfo& operator=(const CPrintInfo&) = delete;

    void SetMinPage(UINT nMinPage) { m_pPD->m_pd.nMinPage = static_cast<WORD>(nMinPage); }
    void SetMaxPage(UINT nMaxPage) { m_pPD->m_pd.nMaxPage = static_cast<WORD>(nMaxPage); }
    UINT GetMinPage() const { return m_pPD->m_pd.nMinPage; }
    UINT GetMaxPage() const { return m_pPD->m_pd.nMaxPage; }
    UINT GetFromPage() const { return m_pPD->m_pd.nFromPage; }
    UINT GetToPage() const { return m_pPD->m_pd.nToPage; }

    CPrintDialog* m_pPD;
    BOOL m_bDirect = FALSE;
    BOOL m_bPreview = FALSE;
    BOOL m_bContinuePrinting = TRUE;
    UINT m_nCurPage = 1;
    UINT m_nNumPreviewPages = 1;
    LPVOID m_lpUserData = nullptr;
    CRect m_rectDraw;
    CString m_strPageDesc;
};

// The preview's tool bar commands (its template's buttons) and windows.
#define AFX_ID_PREVIEW_CLOSE 0xE300
#define AFX_ID_PREVIEW_NUMPAGE 0xE301
#define AFX_ID_PREVIEW_NEXT 0xE302
#define AFX_ID_PREVIEW_PREV 0xE303
#define AFX_ID_PREVIEW_PRINT 0xE304
#define AFX_ID_PREVIEW_ZOOMIN 0xE305
#define AFX_ID_PREVIEW_ZOOMOUT 0xE306
#define AFX_IDW_PREVIEW_BAR 0xE805
#define AFX_IDW_PANE_SAVE 0xEA21

struct CPrintPreviewState {
    UINT nIDMainPane = AFX_IDW_PANE_FIRST;
    CView* pViewActiveOld = nullptr;
    HACCEL hAccelTable = nullptr;
};

// What the preview draws through: the page at the printer's resolution (m_hDC, a
// picture the preview view shows scaled), the printer's DC for its attributes
// (m_hAttribDC). A printer point is a point of that picture, so the conversion to
// the output's device points keeps it.
class CPreviewDC : public CDC {
    DECLARE_DYNAMIC(CPreviewDC)
public:
    void PrinterDPtoScreenDP(LPPOINT lpPoint) const { (void)lpPoint; }
    HDC m_hAttribDC = nullptr;
};

// The preview in the frame in the view's place, with its tool bar: the current
// page drawn by the printing view's OnPrepareDC and OnPrint through a CPreviewDC,
// fitted to the window (zoom state 0) or at twice (1) or four times (2) that size.
// Close gives the view back. While it is up, F1 goes nowhere (a thread keyboard
// hook takes it); other keys reach the preview.
class CPreviewView : public CView {
    DECLARE_DYNCREATE(CPreviewView)
public:
    CPreviewView();
    ~CPreviewView() override;
    void OnDraw(CDC* pDC) override;
    UINT GetCurrentPage() const { return m_nCurrentPage; }

    CView* m_pPrintView = nullptr;
    CView* m_pOrigView = nullptr;
    CPrintInfo* m_pPreviewInfo = nullptr;
    CPrintPreviewState* m_pPreviewState = nullptr;
    CDialogBar* m_pToolBar = nullptr;
    CDC* m_pPrinterDC = nullptr;
    int m_nZoomState = 0;
    UINT m_nCurrentPage = 1;

protected:
    void OnPreviewClose();
    void OnNextPage();
    void OnPrevPage();
    void OnZoomIn();
    void OnZoomOut();
    void OnPreviewPrint();
    void OnUpdateNextPage(CCmdUI* pCmdUI);
    void OnUpdatePrevPage(CCmdUI* pCmdUI);
    LRESULT OnClosePreview(WPARAM print, LPARAM);
    DECLARE_MESSAGE_MAP()

    friend BOOL AfxStartPreview(CView*, UINT, CView*, CRuntimeClass*, CPrintPreviewState*);

private:
    void showPage(UINT page);
    HBITMAP m_page = nullptr;  // the current page at the printer's resolution
    SIZE m_pageSize{0, 0};
    HHOOK m_hook = nullptr;
};

// The view's print preview: nIDResource the tool bar's template, the preview view
// of pPreviewViewClass (a CPreviewView) in pPrintView's frame. FALSE when it
// cannot be made (no printer, a view that refuses, a missing template).
BOOL AfxStartPreview(CView* pView, UINT nIDResource, CView* pPrintView, CRuntimeClass* pPreviewViewClass,
                     CPrintPreviewState* pState);

