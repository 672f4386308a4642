// Mirrowen, the print-dialog library: the program's print and page set-up dialogs
// (their templates in the library's resources), the print preview, and the banner
// printer that plots a long record across many pages of a thermal roll printer.
#pragma once

#include <vector>

#include "mfc/print.h"
#include "mfc/string.h"

struct SharedData;
class CCvxRefMem;

// The print dialog on the library's template; the framework's print information
// deletes it at the end of the job.
CPrintDialog* CreateNewCvxPrintOCW(BOOL printSetupOnly, DWORD flags, UINT id, CWnd* parent);
CPageSetupDialog* CreateNewPageSetupOCW();
// Shows the page set-up dialog on the printer defaults and, when it is confirmed,
// stores the margins (DWORD, thousandths of an inch) and the orientation under
// HKLM "Software\Morvantel\MvlScope\Print". Returns the dialog's answer.
INT_PTR DisplayPageSetupDlg(PRINTDLGA defaults, CPageSetupDialog* dialog);
// The print preview of view with the library's tool bar; non-zero when it shows.
BOOL DoPrintPreVu(CView* view, CPrintPreviewState* state, UINT id);

class CBannerPrinterCode {
public:
    CBannerPrinterCode();
    ~CBannerPrinterCode();
    CBannerPrinterCode(const CBannerPrinterCode&) = delete;
    CBannerPrinterCode& operator=(const CBannerPrinterCode&) = delete;

    // Written by the program.
    CView* m_pView = nullptr;
    SharedData* m_pSharedData = nullptr;
    int m_bNoSummary = 0;       // 1 when no summary page frames the banner
    int m_nPrinterColors = 0;   // NUMCOLORS of the printing context

    // The named printer's driver, port and roll width; 1 when it is a printer of the spooler.
    int GetPrinterDevice(CWnd* window, LPCSTR deviceName, BOOL banner);
    // 0 when no banner can be printed on the defaults' printer (none, or not a roll printer).
    int BannerPrepareForPrinting(CView* view, LPCSTR printType, PRINTDLGA defaults, LPCSTR orientation);
    // Saves the displayed channel's record through the instrument into the job's
    // sample file and sets the job's pages: the banner pages of the chosen range and
    // the summary pages ("Begin", "End", "Both").
    void BeginBannerPrinting(CView* view, LPCSTR printType, CPrintInfo* info, UINT paintMessage,
                             void* graticuleManager, void* readoutManager, LPCSTR scaleLength, LPCSTR sample,
                             LPCSTR summary);
    // Plots banner page pageNumber of pageCount: its part of the sample range as a
    // trace under a scale of divisions divisions. The x where drawing ended.
    int GetSamplesForBannerprint(CDC* dc, int reserved, LPCSTR scaleLength, LPCSTR scale, long firstSample,
                                 long lastSample, int sampleChoice, int divisions, int pageNumber, int pageCount);
    void DeleteBannerSampleFiles();
    void DisConnectFromGratAndPandrel();

    // The samples the banner plots (the job's sample file, or given by a test).
    void SetSamples(std::vector<double> samples) { m_samples = std::move(samples); }
    const std::vector<double>& Samples() const { return m_samples; }
    const std::vector<CString>& SampleFiles() const { return m_files; }
    // The banner pages of a range: samples per page = divisions x a tenth of the record.
    static int BannerPages(long samples, long recordLength, int divisions);
    static int DivisionsForScaleLength(long scaleLength);

private:
    bool saveThroughInstrument(const CString& file);
    std::vector<double> m_samples;
    std::vector<CString> m_files;
    CString m_device, m_driver, m_port;
    double m_rollWidth = 0;
    void* m_readouts = nullptr;
};
