// The print and page set-up dialogs on the library's templates, the preview and
// the banner printer.
#include "mirrowen.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "draveline.h"
#include "files/directory.h"
#include "kernel/global_memory.h"
#include "kernel/resource.h"
#include "kernel/time.h"
#include "kernel/wait.h"
#include "mfc/file.h"
#include "mfc/resource.h"
#include "ostrivel.h"
#include "param_base.h"
#include "entry_points.h"
#include "registry/registry.h"

namespace {

// Print and page set-up template numbers go to the common dialogs through MAKEINTRESOURCEA, so
// they have to match the resource ids in the library's own resources.
constexpr UINT kPrintTemplate = 1538;
constexpr UINT kPageSetupTemplate = 1546;
constexpr UINT kPreviewBar = 30723;
// Shared by two sides: the page set-up keeps margins and orientation here, and the banner reads
// its sample range from the same key.
constexpr char kPrintKey[] = "Software\\Morvantel\\MvlScope\\Print";
// Where the banner's record is saved for the job; the instrument writes it.
constexpr char kSampleFile[] = "C:\\MvlScope\\Waveforms\\BNRSMP1.WFM";

HINSTANCE thisModule()
{
    // The address of a static object identifies the module it was linked into. The object has to
    // stay in this library, or the lookup would return some other module.
    static const int anchor = 0;
    return win32::moduleOfAddress(&anchor);
}

// The library's templates join the resource chain for as long as it is loaded.
void joinResourceChain()
{
    static AFX_EXTENSION_MODULE module;
    static std::unique_ptr<CDynLinkLibrary> chain;
    // Every entry that needs a template or the tool bar calls this first. The chain is made once;
    // if the initialisation fails, the pointer stays null and the next call tries again.
    if (!chain && AfxInitExtensionModule(module, thisModule())) chain = std::make_unique<CDynLinkLibrary>(module);
}

// A margin that is missing, is not a DWORD or does not fit four bytes reads as 0, so the first run
// on a new key starts with zero margins.
DWORD readMargin(HKEY key, const char* name)
{
    DWORD value = 0, size = sizeof value, type = 0;
    if (::RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD)
        return 0;
    return value;
}

}  // namespace

CPrintDialog* CreateNewCvxPrintOCW(BOOL printSetupOnly, DWORD flags, UINT id, CWnd* parent)
{
    joinResourceChain();
    // The caller receives a heap object. The flag is needed along with the template name below,
    // because the common dialog ignores the name without it.
    auto* dialog = new CPrintDialog(printSetupOnly, flags | PD_ENABLEPRINTTEMPLATE, parent);
    dialog->m_pd.lpPrintTemplateName = MAKEINTRESOURCEA(kPrintTemplate);
    // The caller's id travels in the field that the common dialog passes on to a hook procedure.
    dialog->m_pd.lCustData = static_cast<LPARAM>(id);
    return dialog;
}

CPageSetupDialog* CreateNewPageSetupOCW()
{
    joinResourceChain();
    // PSD_MARGINS makes the dialog start from rtMargin instead of its own defaults, and the unit
    // flag fixes what the numbers mean: 250 is a quarter of an inch. DisplayPageSetupDlg stores
    // them unconverted, so a different unit here would change the meaning of the stored values.
    auto* dialog = new CPageSetupDialog(PSD_MARGINS | PSD_INTHOUSANDTHSOFINCHES | PSD_ENABLEPAGESETUPTEMPLATE);
    dialog->m_psd.lpPageSetupTemplateName = MAKEINTRESOURCEA(kPageSetupTemplate);
    return dialog;
}

INT_PTR DisplayPageSetupDlg(PRINTDLGA defaults, CPageSetupDialog* dialog)
{
    // Without a dialog the answer is the same as for a cancelled one, and the registry is not
    // touched.
    if (!dialog) return IDCANCEL;
    joinResourceChain();
    // The dialog starts on the printer handles of the caller. The structure came by value, so
    // handles that the dialog exchanges do not reach the caller through it.
    dialog->m_psd.hDevMode = defaults.hDevMode;
    dialog->m_psd.hDevNames = defaults.hDevNames;
    HKEY key = nullptr;
    DWORD disposition = 0;
    // Creating rather than opening lets the first use succeed. If the key cannot be had, the
    // dialog still shows with the margins it already holds, and nothing is stored afterwards.
    if (::RegCreateKeyExA(HKEY_LOCAL_MACHINE, kPrintKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                          nullptr, &key, &disposition) == ERROR_SUCCESS) {
        dialog->m_psd.rtMargin = RECT{static_cast<LONG>(readMargin(key, "Left Margin")),
                                      static_cast<LONG>(readMargin(key, "Top Margin")),
                                      static_cast<LONG>(readMargin(key, "Right Margin")),
                                      static_cast<LONG>(readMargin(key, "Bottom Margin"))};
    }
    const INT_PTR answer = dialog->DoModal();
    // Cancelling leaves the stored margins and orientation as they were; the key was opened before
    // the dialog, so it still has to be closed below.
    if (answer == IDOK && key) {
        const RECT m = dialog->m_psd.rtMargin;
        const std::pair<const char*, LONG> margins[] = {
            {"Top Margin", m.top}, {"Bottom Margin", m.bottom}, {"Left Margin", m.left}, {"Right Margin", m.right}};
        for (const auto& [name, value] : margins) {
            // A negative margin is raised to 0 before the cast, since -1 would otherwise be stored
            // as 4294967295.
            const DWORD v = static_cast<DWORD>(std::max<LONG>(0, value));
            ::RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
        }
        // GetDevMode locks the global block, which is why an unlock follows. The orientation is
        // taken as a string literal first, so it stays valid once the block is unlocked.
        if (LPDEVMODEA dm = dialog->GetDevMode()) {
            const char* orientation = dm->dmOrientation == DMORIENT_LANDSCAPE ? "Landscape" : "Portrait";
            ::GlobalUnlock(dialog->m_psd.hDevMode);
            ::RegSetValueExA(key, "Orientation", 0, REG_SZ, reinterpret_cast<const BYTE*>(orientation),
                             static_cast<DWORD>(std::strlen(orientation)));
        }
    }
    if (key) ::RegCloseKey(key);
    return answer;
}

BOOL DoPrintPreVu(CView* view, CPrintPreviewState* state, UINT)
{
    if (!view || !state) return FALSE;
    joinResourceChain();
    // The preview is modeless: this call returns while the preview is still showing, so state must
    // outlive it and cannot be a local variable of the caller. The third parameter is ignored; the
    // tool bar is a fixed one.
    return view->DoPrintPreview(kPreviewBar, view, RUNTIME_CLASS(CPreviewView), state);
}

CBannerPrinterCode::CBannerPrinterCode() = default;

CBannerPrinterCode::~CBannerPrinterCode() = default;

// Asks the spooler about one printer and keeps its driver, port and roll width. When it returns 0,
// m_device already holds the new name while the other three fields keep their earlier values.
int CBannerPrinterCode::GetPrinterDevice(CWnd*, LPCSTR deviceName, BOOL)
{
    m_device = deviceName ? deviceName : "";
    HANDLE printer = nullptr;
    // OpenPrinterA takes a writable string, hence the copy.
    std::string name(m_device);
    if (name.empty() || !::OpenPrinterA(name.data(), &printer, nullptr)) return 0;
    // The first GetPrinterA call has no buffer and serves to learn the size; the second fills a
    // buffer of that size. The strings of PRINTER_INFO_2A lie inside the buffer, so they are
    // copied into members before it goes.
    DWORD need = 0;
    ::GetPrinterA(printer, 2, nullptr, 0, &need);
    std::vector<BYTE> info(need);
    int found = 0;
    if (need > 0 && ::GetPrinterA(printer, 2, info.data(), need, &need)) {
        const auto* pi = reinterpret_cast<const PRINTER_INFO_2A*>(info.data());
        m_driver = pi->pDriverName ? pi->pDriverName : "";
        m_port = pi->pPortName ? pi->pPortName : "";
        // dmPaperWidth counts tenths of a millimetre: 1040 becomes 104.0 mm. A printer without a
        // DEVMODE gives 0.
        m_rollWidth = pi->pDevMode ? pi->pDevMode->dmPaperWidth / 10.0 : 0;
        found = 1;
    }
    ::ClosePrinter(printer);
    return found;
}

int CBannerPrinterCode::BannerPrepareForPrinting(CView*, LPCSTR, PRINTDLGA defaults, LPCSTR)
{
    // No device names means that there is no printer to judge.
    if (!defaults.hDevNames) return 0;
    auto* b = static_cast<const BYTE*>(::GlobalLock(defaults.hDevNames));
    DEVNAMES dn;
    std::memcpy(&dn, b, sizeof dn);
    // The offsets in DEVNAMES count from the start of the block, in characters, which are bytes
    // here. Both strings are copied before the block is unlocked.
    const CString driver(reinterpret_cast<const char*>(b + dn.wDriverOffset));
    const CString device(reinterpret_cast<const char*>(b + dn.wDeviceOffset));
    ::GlobalUnlock(defaults.hDevNames);
    // A banner needs a roll printer.
    CString upperDevice = device;
    upperDevice.MakeUpper();
    // The driver must match as a whole, while the device name may contain either word anywhere.
    // Find is case-sensitive, so it searches the upper-case copy: "Thermal Roll" is accepted that
    // way.
    const bool thermal = driver.CompareNoCase("FTP644") == 0 || upperDevice.Find("FTP") >= 0 ||
                         upperDevice.Find("THERMAL") >= 0;
    if (!thermal) return 0;
    GetPrinterDevice(nullptr, device, TRUE);
    return 1;
}

int CBannerPrinterCode::DivisionsForScaleLength(long scaleLength)
{
    // Lengths go in pairs to the same number of divisions; a length outside the list, including
    // the 0 that a missing text becomes, gives 1.
    switch (scaleLength) {
    case 24:
    case 50:
        return 2;
    case 48:
    case 100:
        return 5;
    case 96:
    case 200:
        return 10;
    default:
        return 1;
    }
}

int CBannerPrinterCode::BannerPages(long samples, long recordLength, int divisions)
{
    if (samples <= 0) return 0;
    // Both lower bounds keep the divisor at 1 or more. A record of 500 with 2 divisions gives 50 x
    // 2 = 100 samples a page, and the division below rounds up: 301 samples make (301 + 99) / 100
    // = 4 pages.
    const long perPage = std::max<long>(1, recordLength / 10) * std::max(1, divisions);
    return static_cast<int>((samples + perPage - 1) / perPage);
}

bool CBannerPrinterCode::saveThroughInstrument(const CString& file)
{
    // The unique_ptr frees each parameter on every way out of the method.
    auto bind = [](const char* name) { return std::unique_ptr<CParamBase>(CreateParam(name, "", 3)); };
    auto state = bind("wfmMgr_state");
    auto source = bind("saveRecallWfm_source");
    auto destination = bind("saveRecallWfm_saveDestination");
    auto filename = bind("saveRecallWfm_filename");
    auto mode = bind("saveRecallWfm_mode");
    // state may be missing, as it merely chooses the channel; without it channel 1 is saved. The
    // other four are indispensable.
    if (!source || !destination || !filename || !mode) return false;
    // The first channel shown, channel 1 when none is.
    long channel = 0;
    for (long k = 0; k < 4 && state; ++k) {
        long on = ENUM_OFF;
        if (state->SyncGetValue(on, k) == 0 && on == ENUM_ON) {
            channel = k;
            break;
        }
    }
    // Indexed by the channel found above, so the order must stay that of the channels. An earlier
    // file is deleted next because the wait below takes the file's existence as a sign of success.
    const long sources[] = {ENUM_WFMch1, ENUM_WFMch2, ENUM_WFMch3, ENUM_WFMch4};
    ::DeleteFileA(file);
    // The mode is written last: it sets the save going, and by then source, destination and file
    // name must be in place. The first write that fails stops the sequence.
    if (source->SyncSetValue(sources[channel], -1) != 0 ||
        destination->SyncSetValue(static_cast<long>(ENUM_WFMfile), -1) != 0 || filename->SetValue(file, -1) != 0 ||
        mode->SyncSetValue(static_cast<long>(ENUM_WFMsave), -1) != 0)
        return false;
    // The instrument puts the mode back to OFF once the file is written.
    const DWORD start = ::GetTickCount();
    for (;;) {
        long now = ENUM_WFMsave;
        // Both signs are required, the mode back at OFF and the file present.
        if (mode->SyncGetValue(now, -1) == 0 && now == ENUM_OFF &&
            ::GetFileAttributesA(file) != INVALID_FILE_ATTRIBUTES)
            return true;
        // The unsigned subtraction stays right when the tick count wraps. The wait ends after
        // about ten seconds, polling every 50 ms.
        if (::GetTickCount() - start > 10000) return false;
        ::Sleep(50);
    }
}

void CBannerPrinterCode::BeginBannerPrinting(CView* view, LPCSTR, CPrintInfo* info, UINT, void*, void* readouts,
                                             LPCSTR scaleLength, LPCSTR sample, LPCSTR summary)
{
    if (view) m_pView = view;
    m_readouts = readouts;
    // Samples already held, such as those given through SetSamples, are used as they are and the
    // instrument is not asked.
    if (m_samples.empty() && saveThroughInstrument(kSampleFile)) {
        // Listed before it is opened, so DeleteBannerSampleFiles removes the file even if it
        // cannot be read.
        m_files.push_back(kSampleFile);
        CFile file;
        if (file.Open(kSampleFile, CFile::modeRead | CFile::typeBinary)) {
            CCvxRefMem reader(&file);
            for (long i = 0; reader.IsValid() && i < reader.GetHorzSize(); ++i) {
                double v = 0;
                if (reader.GetSample(1, i, v)) m_samples.push_back(v);
            }
            file.Close();
        }
    }
    if (!info) return;
    const CString text = summary ? summary : "";
    // Upper and lower case are alike; a missing or different word adds no summary page.
    const int summaries = (text.CompareNoCase("Begin") == 0 || text.CompareNoCase("End") == 0) ? 1
                          : text.CompareNoCase("Both") == 0                                 ? 2
                                                                                            : 0;
    const int divisions = DivisionsForScaleLength(std::atol(scaleLength ? scaleLength : "0"));
    const long record = static_cast<long>(m_samples.size());
    long count = record;
    const CString choice = sample ? sample : "";
    if (choice.CompareNoCase("From2") == 0) {
        // The range is the user's; what lies outside the record prints nothing.
        HKEY key = nullptr;
        long from = 0, to = record - 1;
        if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kPrintKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
            char buffer[100] = {};
            // One byte is held back because a registry string may be stored without its closing
            // zero; the cleared buffer then supplies it.
            DWORD size = sizeof buffer - 1, type = 0;
            if (::RegQueryValueExA(key, "PrintSampleStart", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) ==
                ERROR_SUCCESS)
                from = std::atol(buffer);
            // Clearing matters: "20" stored without a zero over an earlier "1500" would read as
            // 2000. The size is reset too, since the query replaced it with the length it read.
            std::memset(buffer, 0, sizeof buffer);
            size = sizeof buffer - 1;
            if (::RegQueryValueExA(key, "PrintSampleStop", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) ==
                ERROR_SUCCESS)
                to = std::atol(buffer);
            ::RegCloseKey(key);
        }
        // The stored range is fitted to the record. With an empty record the upper bound is held
        // at 0, as clamp needs its bounds in order; a stop before the start becomes the start,
        // leaving one sample.
        from = std::clamp<long>(from, 0, std::max<long>(0, record - 1));
        to = std::clamp<long>(to, from, std::max<long>(0, record - 1));
        // An empty record ends with from and to both 0, which would count as one sample without
        // this test.
        count = record > 0 ? to - from + 1 : 0;
    }
    // At least one banner page is kept even for no samples. For example, samples 100 to 399 of a
    // 500-sample record at "24" are 300 samples, 100 a page, so 3 pages, and "Both" makes it 5.
    const int pages = std::max(1, BannerPages(count, record, divisions)) + summaries;
    info->SetMinPage(1);
    info->SetMaxPage(static_cast<UINT>(pages));
    info->m_pPD->m_pd.nFromPage = 1;
    info->m_pPD->m_pd.nToPage = static_cast<WORD>(pages);
}

int CBannerPrinterCode::GetSamplesForBannerprint(CDC* dc, int, LPCSTR scaleLength, LPCSTR scale, long firstSample,
                                                 long lastSample, int sampleChoice, int divisions, int pageNumber,
                                                 int pageCount)
{
    if (!dc || !dc->m_hDC) return 0;
    const long record = static_cast<long>(m_samples.size());
    long from = 0, to = record - 1;
    // Choice 3 limits the plot to the given samples; any other value plots the whole record.
    if (sampleChoice == 3) {
        from = std::clamp<long>(firstSample, 0, std::max<long>(0, record - 1));
        to = std::clamp<long>(lastSample, from, std::max<long>(0, record - 1));
    }
    (void)scaleLength;
    divisions = std::max(1, divisions);
    const long perDivision = std::max<long>(1, record / 10);
    // The page size follows from the record, not from the chosen range, and must agree with
    // BannerPages, or the page count and the plotted pages would part.
    const long perPage = perDivision * divisions;
    // Pages count from 1. With 100 samples a page and a range of 0 to 249, page 3 runs from 200 to
    // 249.
    const long pageFrom = from + static_cast<long>(std::max(0, pageNumber - 1)) * perPage;
    const long pageTo = std::min(to, pageFrom + perPage - 1);
    const int width = ::GetDeviceCaps(dc->m_hDC, HORZRES);
    const int height = ::GetDeviceCaps(dc->m_hDC, VERTRES);
    // Spread over a full page even when this one is short, so a sample has the same width on every
    // page of the banner.
    const double xPerSample = static_cast<double>(width) / static_cast<double>(perPage);
    const int top = height / 10, bottom = height - height / 10;
    // The scale: a line along the top with a tick at every division and its text.
    ::MoveToEx(dc->m_hDC, 0, top, nullptr);
    ::LineTo(dc->m_hDC, width, top);
    for (int d = 0; d <= divisions; ++d) {
        // The last tick would fall at x = width, just outside the page, so it is pulled in by one
        // pixel.
        const int x = std::min(width - 1, static_cast<int>(d * perDivision * xPerSample));
        ::MoveToEx(dc->m_hDC, x, top - height / 40, nullptr);
        ::LineTo(dc->m_hDC, x, top);
    }
    std::string label = std::string(scale ? scale : "") + "  page " + std::to_string(pageNumber) + " of " +
                        std::to_string(pageCount);
    ::TextOutA(dc->m_hDC, 4, 4, label.c_str(), static_cast<int>(label.size()));
    // The scale and label are drawn by now; a page past the range keeps them but has no trace. The
    // record needs its own test, because choice 3 turns an empty one into the range 0 to 0.
    if (record == 0 || pageFrom > pageTo) return 0;
    // The trace over the whole range's span of values.
    const auto [low, high] = std::minmax_element(m_samples.begin() + from, m_samples.begin() + to + 1);
    // A flat record has no span, and 1.0 stands in to avoid dividing by zero. Because the extremes
    // come from the range rather than the page, the trace joins up from one page to the next.
    const double span = *high - *low > 0 ? *high - *low : 1.0;
    std::vector<POINT> points;
    for (long i = pageFrom; i <= pageTo; ++i) {
        const double v = m_samples[static_cast<size_t>(i)];
        // The lowest value lands at bottom - 1 and the highest at top + 1, so the trace stays
        // between the two edges.
        points.push_back(POINT{static_cast<LONG>((i - pageFrom) * xPerSample),
                               static_cast<LONG>(bottom - (v - *low) / span * (bottom - top - 2) - 1)});
    }
    ::Polyline(dc->m_hDC, points.data(), static_cast<int>(points.size()));
    return static_cast<int>(std::lround((pageTo - pageFrom + 1) * xPerSample));
}

// Emptying the list makes a second call harmless. The destructor does not delete the files, so
// this has to be called after the job; the samples in memory stay.
void CBannerPrinterCode::DeleteBannerSampleFiles()
{
    for (const CString& f : m_files) ::DeleteFileA(f);
    m_files.clear();
}

// Forgets the pointer without freeing it, as this class does not own it.
void CBannerPrinterCode::DisConnectFromGratAndPandrel() { m_readouts = nullptr; }
