// Printing in the framework: the print job's record, the print dialog's object and
// the standard print command's parts (CView in mfc/frame.h).
#pragma once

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
