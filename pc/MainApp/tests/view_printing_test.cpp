// The view's printing on the fake instrument server and the platform's virtual
// printers: when the screen is captured, the refusals, the banner's pages read
// back from the PDF by poppler, the preview's first page and the placement.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "../ControlWindows/tests/docked_view.h"
#include "FrontPanelBindings.h"
#include "MarbleckView.h"
#include "controls/dialog.h"
#include "fake_server.h"
#include "files/directory.h"
#include "files/file.h"
#include "kernel/event.h"
#include "kernel/handle.h"
#include "kernel/wait.h"
#include "mfc/print.h"
#include "ostrivel.h"
#include "outside/core.h"
#include "print/print.h"
#include "registry/registry.h"
#include "outside/notify.h"
#include "user/message.h"

namespace {

// The same table is used from the tests, the timer callbacks and the thread that plays the
// instrument.
fakeisdb::Table& fake() { return fakeisdb::Table::instance(); }

void setPrint(const char* name, const char* value)
{
    HKEY key = nullptr;
    // Opens the key or creates it when it is not there yet. A failed assertion leaves only this
    // helper; the test itself goes on.
    ASSERT_EQ(::RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Morvantel\\MvlScope\\Print", 0, nullptr, 0,
                                KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ::RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), static_cast<DWORD>(std::strlen(value)));
    ::RegCloseKey(key);
}

// Returns what the command wrote to its standard output. A command that could not be started and
// one that printed nothing both give "", and the exit status is dropped, so callers judge by the
// text.
std::string run(const std::string& command)
{
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    ::pclose(p);
    return out;
}

// Presses OK in the print dialog once it is up.
void CALLBACK confirmPrintDialog(HWND, UINT, UINT_PTR id, DWORD)
{
    // The timer keeps firing until a window of this title exists. It is killed before OK is
    // pressed, so the callback is not entered again while the job runs inside SendMessageA.
    if (HWND dialog = ::FindWindowA(nullptr, "Print")) {
        ::KillTimer(nullptr, id);
        ::SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    }
}

// A page's raster as the printer DC drew it (the page's one image, its pixels
// unscaled from the drawing's top left): width, height, RGB bytes.
struct Raster {
    // Both stay 0 when no image could be read, which is how pageImage() reports a failure.
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    // Three bytes a pixel, row after row: with a width of 10, pixel (2, 1) starts at byte 36.
    // Coordinates are not checked, so callers keep them within width and height.
    const unsigned char* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
    bool white(int x, int y) const { return at(x, y)[0] == 255 && at(x, y)[1] == 255 && at(x, y)[2] == 255; }
};
// Takes a page's image out of the PDF with pdfimages and turns it into one binary PPM, so that a
// single reader serves all three kinds of image. The prefix has to differ from page to page, as
// the extracted files are named after it.
Raster pageImage(const std::string& pdf, int page, const std::string& prefix)
{
    const std::string p = std::to_string(page);
    // Stored as bitmap, gray or colour, whichever holds the pixels.
    run("pdfimages -f " + p + " -l " + p + " '" + pdf + "' '" + prefix + "' && cat '" + prefix +
        "'-000.p?m | ppmtoppm >'" + prefix + ".ppm'");
    Raster r;
    std::ifstream in(prefix + ".ppm", std::ios::binary);
    std::string magic;
    int maxval = 0;
    in >> magic >> r.width >> r.height >> maxval;
    // Drops the one whitespace byte that ends the header. Skipping whitespace in general could
    // swallow pixels whose value is that of a blank or newline.
    in.get();
    // Also catches the case where one of the tools failed and left nothing to read.
    if (magic != "P6" || maxval != 255 || r.width <= 0 || r.height <= 0) return Raster{};
    r.rgb.resize(static_cast<size_t>(r.width) * r.height * 3);
    in.read(reinterpret_cast<char*>(r.rgb.data()), static_cast<std::streamsize>(r.rgb.size()));
    return r;
}

// Message 230 is up: further requests arrive from inside its box.
CMarbleckView* g_nestedView = nullptr;
// Results of the timer callback, which gets no pointer of the test's own; the test clears them
// before it starts the timer and reads them after the box has closed.
bool g_nestedReleased = false, g_nestedDone = false, g_nestedSeen = false;
// Kept so that the test can stop this timer once the first box is gone.
UINT_PTR g_closer = 0;
void CALLBACK closeAllBoxes(HWND, UINT, UINT_PTR, DWORD) { outside::closeNotifications(IDOK); }
bool toggleSetToDone();
// Runs inside the message loop of the open box. It makes a front panel request and then a menu
// print, and notes in between whether the first released the front panel although no second box
// may appear.
void CALLBACK requestsWhileTheBoxIsOpen(HWND, UINT, UINT_PTR id, DWORD)
{
    // Until the box is up the timer is left running and simply tries again.
    if (outside::visibleNotificationId() != 230) return;
    ::KillTimer(nullptr, id);
    g_nestedSeen = true;
    // Closes whatever is open, a second box included, so a fault cannot hang the test.
    g_closer = ::SetTimer(nullptr, 0, 300, closeAllBoxes);
    HANDLE wait = ::OpenEventA(SYNCHRONIZE | EVENT_MODIFY_STATE, FALSE, "FPprintWait");
    ::ResetEvent(wait);
    // With the journal emptied and the event reset, whatever is found afterwards was done by the
    // nested request and not by the outer one.
    fake().clearJournal();
    g_nestedView->FrontPanelPrint();
    // A timeout of 0 only looks at the event. Waiting here would hold up the message loop that the
    // box itself depends on.
    g_nestedReleased = ::WaitForSingleObject(wait, 0) == WAIT_OBJECT_0;
    g_nestedDone = toggleSetToDone();
    ::CloseHandle(wait);
    ::SendMessageA(g_nestedView->m_hWnd, WM_COMMAND, 33395, 0);
}

// Searches the journal for a set call on the toggle's parameter with this value. Each line is put
// in lower case first, so the call's name and the hexadecimal number match however they were
// written.
bool toggleSetTo(long value)
{
    for (std::string l : fake().journal()) {
        // The cast is needed because std::tolower takes no negative values, which a plain char may
        // hold.
        for (char& c : l) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (l.find("set") == 0 && l.find("171c170") != std::string::npos &&
            l.find(" " + std::to_string(value)) != std::string::npos)
            return true;
    }
    return false;
}
bool toggleSetToDone() { return toggleSetTo(ENUM_DONE); }

// Fixture whose printers write PDF files into a folder of the test's own, so the number of files
// tells how many jobs were printed. The instrument starts with its display ready for a hardcopy; a
// test that prints twice calls ready() again in between.
class ViewPrinting : public DockedView {
protected:
    void BeforeTheView() override
    {
        printDir_ = folder_ + "/print";
        std::filesystem::create_directories(printDir_);
        // Set before the view exists, so that no job can go to another folder.
        setenv("MVL_PRINT_DIR", printDir_.c_str(), 1);
        bindings_ = std::make_unique<CFrontPanelBindings>();
        ASSERT_TRUE(bindings_->Bind());
        ready();
    }
    void TearDown() override
    {
        bindings_.reset();
        DockedView::TearDown();
        // Several tests replace the list of printers; left in place, it would be the next test's
        // list as well.
        unsetenv("MVL_PRINTERS");
    }
    // The instrument holds its hardcopy-ready display.
    void ready() { fake().setLong("hardcopyMgr_toggle", -1, ENUM_HARDCOPYready); }
    std::vector<std::string> pdfs() const
    {
        std::vector<std::string> out;
        for (const auto& f : std::filesystem::directory_iterator(printDir_))
            if (f.path().extension() == ".pdf") out.push_back(f.path().string());
        // The directory is listed in no particular order, so the paths are sorted to keep files[0]
        // the same from run to run.
        std::sort(out.begin(), out.end());
        return out;
    }
    // Searches the call log line by line, from its beginning and not from the latest command.
    static bool recorded(const std::string& text)
    {
        for (const std::string& l : outside::recordedCalls())
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    void printCommand()
    {
        // Set only around the command: with it the print goes ahead without the dialog, which
        // nobody would answer here. SendMessageA returns after the command has been handled, so
        // the files can be counted right away.
        view_->directPrint = true;
        ::SendMessageA(view_->m_hWnd, WM_COMMAND, ID_FILE_PRINT, 0);
        view_->directPrint = false;
    }

    CWinApp app_{"viewprinting"};
    std::unique_ptr<CFrontPanelBindings> bindings_;
    std::string printDir_;
};

TEST_F(ViewPrinting, MenuPrintCapturesAtTheJobsStartAndFrontPanelPrintBeforeTheCommand)
{
    // Started before the command, because the dialog runs its own message loop inside SendMessageA
    // and only a timer can reach it there.
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, confirmPrintDialog);
    ::SendMessageA(view_->m_hWnd, WM_COMMAND, 33395, 0);
    ::KillTimer(nullptr, timer);
    EXPECT_EQ(view_->CaptureCount(), 1);
    ASSERT_EQ(pdfs().size(), 1u);
    EXPECT_TRUE(toggleSetTo(ENUM_DONE));

    // The first job has set the toggle to ENUM_DONE, so the display is made ready again, and the
    // journal is cleared so that the next ENUM_DONE found is the second job's.
    ready();
    fake().clearJournal();
    HANDLE wait = ::OpenEventA(SYNCHRONIZE | EVENT_MODIFY_STATE, FALSE, "FPprintWait");
    // The event is opened and not created, so it must already exist in the program by now.
    ASSERT_NE(wait, nullptr);
    ::ResetEvent(wait);
    view_->directPrint = true;
    view_->FrontPanelPrint();
    view_->directPrint = false;
    EXPECT_EQ(view_->CaptureCount(), 2);  // once, before the print command
    EXPECT_EQ(pdfs().size(), 2u);
    EXPECT_TRUE(toggleSetTo(ENUM_DONE));
    // With a timeout of 0 the event has to be set by the time FrontPanelPrint() has returned.
    EXPECT_EQ(::WaitForSingleObject(wait, 0), WAIT_OBJECT_0);
    ::CloseHandle(wait);
}

TEST_F(ViewPrinting, WithoutAPrinterMessage230AndTheFrontPanelIsReleased)
{
    setenv("MVL_PRINTERS", "", 1);
    // Makes the application forget the printer it had selected; changing the list alone would not
    // take that selection away.
    AfxGetApp()->SelectPrinter(nullptr, nullptr, FALSE);
    // One answer for the front panel's request and one for the menu command further down.
    outside::addScriptLine("NotifyMessage 1");
    outside::addScriptLine("NotifyMessage 1");
    HANDLE wait = ::OpenEventA(SYNCHRONIZE | EVENT_MODIFY_STATE, FALSE, "FPprintWait");
    ASSERT_NE(wait, nullptr);
    ::ResetEvent(wait);
    view_->FrontPanelPrint();
    EXPECT_TRUE(toggleSetTo(ENUM_DONE));
    EXPECT_EQ(::WaitForSingleObject(wait, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(recorded("NotifyMessage(") && recorded(", 2, 230, 1)"));
    ::SendMessageA(view_->m_hWnd, WM_COMMAND, 33395, 0);
    // The refusal comes before the screen is captured, for both requests.
    EXPECT_EQ(view_->CaptureCount(), 0);
    EXPECT_TRUE(pdfs().empty());
    ::CloseHandle(wait);
}

TEST_F(ViewPrinting, BannerOnAPrinterThatIsNotThermalShows241AndPrintsNothing)
{
    // The list of printers is left as it is in this test, and the printer it yields is not a
    // thermal one.
    setPrint("PrintType", "Banner");
    outside::addScriptLine("NotifyMessage 1");
    printCommand();
    EXPECT_TRUE(recorded(", 2, 241, 1)"));
    EXPECT_TRUE(pdfs().empty());
}

TEST_F(ViewPrinting, BannerFramedByScreenPagesOnTheThermalPrinter)
{
    // The printer is recognised as thermal by its name, so "Thermal" has to stay in it.
    setenv("MVL_PRINTERS", "FTP644 Thermal=FTP644,COM1:,104.1", 1);
    AfxGetApp()->SelectPrinter(nullptr, nullptr, FALSE);
    setPrint("PrintType", "Banner");
    // "Both" puts a summary page before and one after the banner: 1 + 3 + 1 makes the five pages
    // expected below.
    setPrint("PrintSummary", "Both");
    setPrint("PrintScaleLengthValue", "24");
    setPrint("PrintScale", "1 ms/div");
    setPrint("PrintSample", "From2");
    setPrint("PrintSampleStart", "0");
    // The stop is included: 0 to 299 are 300 samples, three full pages of 100.
    setPrint("PrintSampleStop", "299");
    // 500 samples: 50 a division, 2 divisions a page, so 300 samples make 3 banner pages.
    std::vector<double> samples(500);
    // A ramp from 0 to 49 that starts again with each division.
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<double>(i % 50);
    // Hands the samples over directly, so that this job needs no waveform saved by the instrument.
    view_->SetBannerSamplesForTests(samples);
    printCommand();
    const auto files = pdfs();
    ASSERT_EQ(files.size(), 1u);
    // The blanks are the padding pdfinfo puts before the number and belong to the text searched
    // for.
    EXPECT_NE(run("pdfinfo '" + files[0] + "'").find("Pages:           5"), std::string::npos);
    auto pageText = [&](int page) {
        // The final "-" sends the text to standard output, where run() collects it.
        return run("pdftotext -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" + files[0] + "' -");
    };
    EXPECT_NE(pageText(2).find("page 1 of 3"), std::string::npos) << pageText(2);
    EXPECT_NE(pageText(3).find("page 2 of 3"), std::string::npos) << pageText(3);
    EXPECT_NE(pageText(4).find("page 3 of 3"), std::string::npos) << pageText(4);
    // The summary pages hold the screen, not a banner page.
    EXPECT_EQ(pageText(1).find("page "), std::string::npos);
    EXPECT_EQ(pageText(5).find("page "), std::string::npos);
    EXPECT_EQ(view_->CaptureCount(), 0);  // a direct print captures before its command
}

TEST_F(ViewPrinting, AFloatingControlWindowOverTheScreenRefusesPrintAndPreview)
{
    // The first window floats off the screen, the second one on it.
    slots_->floatPos[0] = {700, 100};
    ASSERT_EQ(view_->actionList.OpenByCommand(32817), 1);
    ASSERT_EQ(view_->actionList.OpenByCommand(33301), 1);
    // Two windows float but only one lies over the screen, so the count must be 1; without it the
    // refusals below would not be put to the test.
    ASSERT_EQ(slots_->AnyFloatingBarOnScreen(), 1);
    // One answer for the print and one for the preview.
    outside::addScriptLine("Informer 1");
    outside::addScriptLine("Informer 1");
    printCommand();
    EXPECT_TRUE(recorded("\"Can't print while HSCW is docked within graticule area\""));
    ::SendMessageA(view_->m_hWnd, WM_COMMAND, ID_FILE_PRINT_PREVIEW, 0);
    pumpMessages();
    EXPECT_TRUE(recorded("\"Can't preview while HSCW is docked within graticule area\""));
    EXPECT_TRUE(::IsWindowVisible(view_->m_hWnd));  // no preview took the view's place
    EXPECT_TRUE(pdfs().empty());
}

TEST_F(ViewPrinting, PreviewDrawsNothingForItsFirstPage)
{
    ::SendMessageA(view_->m_hWnd, WM_COMMAND, ID_FILE_PRINT_PREVIEW, 0);
    pumpMessages();
    // The screen is captured for the preview although its first page draws nothing, which is why
    // the placement below is still empty.
    EXPECT_EQ(view_->CaptureCount(), 1);
    EXPECT_TRUE(view_->LastPlacement().IsRectEmpty());
    EXPECT_TRUE(pdfs().empty());
    // If the preview has taken the place of the active view it is closed here, so that the
    // teardown finds the frame with its own view again.
    if (CWnd* preview = frame_->GetActiveView(); preview && preview != view_)
        ::SendMessageA(preview->m_hWnd, WM_COMMAND, AFX_ID_PREVIEW_CLOSE, 0);
    pumpMessages();
}

TEST_F(ViewPrinting, ZeroMarginsOnALandscapePageGiveAFourToThreePicture)
{
    view_->CaptureScreen();
    for (const char* printer : {"MvlScope PDF", "FTP644 Thermal"}) {
        SCOPED_TRACE(printer);
        HANDLE h = nullptr;
        ASSERT_TRUE(::OpenPrinterA(const_cast<char*>(printer), &h, nullptr));
        // Called with mode 0 it returns the number of bytes needed. A driver may keep data of its
        // own behind the DEVMODEA, so the buffer takes this size and not that of the structure.
        const LONG size = ::DocumentPropertiesA(nullptr, h, const_cast<char*>(printer), nullptr, nullptr, 0);
        ASSERT_GE(size, static_cast<LONG>(sizeof(DEVMODEA)));
        std::vector<BYTE> settings(static_cast<size_t>(size));
        auto* dm = reinterpret_cast<DEVMODEA*>(settings.data());
        ASSERT_GE(::DocumentPropertiesA(nullptr, h, const_cast<char*>(printer), dm, nullptr, DM_OUT_BUFFER), 0);
        ::ClosePrinter(h);
        dm->dmOrientation = DMORIENT_LANDSCAPE;
        // A driver heeds a field only when its bit is set here; without this line the page would
        // keep its former orientation.
        dm->dmFields |= DM_ORIENTATION;
        HDC hdc = ::CreateDCA(nullptr, printer, nullptr, dm);
        ASSERT_NE(hdc, nullptr);
        CDC dc;
        dc.Attach(hdc);
        // Millimetres to inches to pixels: 254 mm at 300 dots an inch are 10 inches, 3000 pixels.
        const double W = ::GetDeviceCaps(hdc, HORZSIZE) * 0.03937007874015748 * ::GetDeviceCaps(hdc, LOGPIXELSX);
        const double H = ::GetDeviceCaps(hdc, VERTSIZE) * 0.03937007874015748 * ::GetDeviceCaps(hdc, LOGPIXELSY);
        // Shows that the landscape setting has really reached the device context.
        EXPECT_GT(W, H);
        const int right = view_->PlaceCaptureOnPage(&dc, true, 0, 0, 0, 0);
        const CRect r = view_->LastPlacement();
        EXPECT_EQ(r.left, 0);
        EXPECT_EQ(r.top, 0);
        EXPECT_EQ(right, r.right);
        // One pixel of rounding in the height shifts the comparison by 4, one in the width by 3:
        // 1000 by 750 matches exactly, and 1000 by 749 is still accepted.
        EXPECT_NEAR(r.Width() * 3.0, r.Height() * 4.0, 4.0);
        // Whichever edge is reached first: the width, or the height.
        EXPECT_TRUE(r.Width() == static_cast<int>(W) || r.Height() == static_cast<int>(H));
        EXPECT_LE(r.Width(), static_cast<int>(W));
        EXPECT_LE(r.Height(), static_cast<int>(H));
        // The CDC would delete the handle it holds when it is destroyed; detached, the handle is
        // deleted once, by the call below.
        dc.Detach();
        ::DeleteDC(hdc);
    }
}

TEST_F(ViewPrinting, WithoutAPrinterRequestsWhileMessage230IsUpShowNoSecondBox)
{
    setenv("MVL_PRINTERS", "", 1);
    AfxGetApp()->SelectPrinter(nullptr, nullptr, FALSE);
    // Set before the timer starts, since the callback uses the pointer as soon as it sees the box.
    g_nestedView = view_;
    g_nestedSeen = g_nestedReleased = g_nestedDone = false;
    // No answer is scripted in this test, so the box stays open and FrontPanelPrint() does not
    // return until the callback's second timer closes it.
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, requestsWhileTheBoxIsOpen);
    view_->FrontPanelPrint();
    ::KillTimer(nullptr, timer);
    ::KillTimer(nullptr, g_closer);
    ASSERT_TRUE(g_nestedSeen);
    // The request made while the box was up still releases the front panel.
    EXPECT_TRUE(g_nestedReleased);
    EXPECT_TRUE(g_nestedDone);
    int boxes = 0;
    for (const std::string& l : outside::recordedCalls())
        if (l.find("NotifyMessage(") != std::string::npos && l.find(", 2, 230, 1)") != std::string::npos) ++boxes;
    // Three requests were made, the outer one and two from inside the box, yet the message was
    // shown once.
    EXPECT_EQ(boxes, 1);
    EXPECT_TRUE(pdfs().empty());
}

TEST_F(ViewPrinting, AFrontPanelPrintReleasesTheKeyOnlyOnceItsPageIsPrinted)
{
    // The front panel's parser holds the next print key until the event is set.
    HANDLE wait = ::OpenEventA(SYNCHRONIZE | EVENT_MODIFY_STATE, FALSE, "FPprintWait");
    ASSERT_NE(wait, nullptr);
    ::ResetEvent(wait);
    // -1 remains when the event was not set within the thread's 20 seconds; otherwise it is the
    // number of PDF files at the moment of release.
    std::atomic<int> pdfsAtRelease{-1};
    // Started after the reset and before the print, so it cannot take an older signal for this
    // job's. The time limit makes sure that join() returns even if the event is never set.
    std::thread parser([&] {
        if (::WaitForSingleObject(wait, 20000) == WAIT_OBJECT_0) pdfsAtRelease = static_cast<int>(pdfs().size());
    });
    view_->directPrint = true;
    view_->FrontPanelPrint();
    view_->directPrint = false;
    parser.join();
    // 0 would mean that the key was released before the page was written.
    EXPECT_EQ(pdfsAtRelease.load(), 1);
    EXPECT_EQ(::FindWindowA(nullptr, "Print"), nullptr);  // direct: no dialog
    ::CloseHandle(wait);
}

TEST_F(ViewPrinting, TheLastBannerPageIsMarkedWhereTheRollIsCut)
{
    // Thermal by name, yet a colour PDF: the mark's grey stays readable.
    setenv("MVL_PRINTERS", "Thermal PDF=MvlPdf,LPT1:", 1);
    AfxGetApp()->SelectPrinter(nullptr, nullptr, FALSE);
    setPrint("PrintType", "Banner");
    setPrint("PrintSummary", "Both");
    setPrint("PrintScaleLengthValue", "24");
    setPrint("PrintScale", "1 ms/div");
    setPrint("PrintSample", "From2");
    setPrint("PrintSampleStart", "0");
    // 250 samples at 100 a page fill two pages and half of the third.
    setPrint("PrintSampleStop", "249");
    // 100 samples a page: the third banner page holds 50 and ends halfway.
    std::vector<double> samples(500);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<double>(i % 50);
    view_->SetBannerSamplesForTests(samples);
    printCommand();
    const auto files = pdfs();
    ASSERT_EQ(files.size(), 1u);
    ASSERT_NE(run("pdfinfo '" + files[0] + "'").find("Pages:           5"), std::string::npos);
    // Pages 1 and 5 are the summaries, so the banner is on 2 to 4.
    for (int page = 2; page <= 4; ++page) {
        SCOPED_TRACE(page);
        const Raster r = pageImage(files[0], page, folder_ + "/page" + std::to_string(page));
        // An empty Raster has a width of 0 and stops the test here, before any pixel is looked up.
        ASSERT_GT(r.width, 1000);
        std::vector<int> marks;
        std::string firstRow;
        int greys = 0;
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x) {
                const unsigned char* p = r.at(x, y);
                if (p[0] == 125 && p[1] == 125 && p[2] == 125) ++greys;
                // Greys are counted over the whole page, while only the pixels of row 0 that are
                // not white go into the list of marks.
                if (y > 0 || r.white(x, 0)) continue;
                marks.push_back(x);
                firstRow += " " + std::to_string(x) + ":" + std::to_string(p[0]) + "/" + std::to_string(p[1]) + "/" +
                            std::to_string(p[2]);
            }
        SCOPED_TRACE("first row:" + firstRow);
        // The pages before the last must not hold a single pixel of the mark's grey.
        if (page < 4) {
            EXPECT_EQ(greys, 0);
            continue;
        }
        // The drawing's top left is the page's: the scale starts at x 0 and the mark
        // is alone on row 0. The trace lies below the scale's line across the page.
        int scaleLine = -1;
        // Finds the first row without any white pixel, the scale's line across the page.
        for (int y = 0; y < r.height && scaleLine < 0; ++y) {
            bool full = true;
            for (int x = 0; x < r.width && full; ++x) full = !r.white(x, y);
            if (full) scaleLine = y;
        }
        ASSERT_GT(scaleLine, 0);
        int traceEnd = -1;
        // Starts two rows further down, clear of the line itself, and keeps the rightmost pixel
        // that is not white.
        for (int y = scaleLine + 2; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x)
                if (!r.white(x, y)) traceEnd = std::max(traceEnd, x);
        ASSERT_GT(traceEnd, 0);
        // The trace should end about halfway; three fifths leaves room for the drawing's own
        // rounding.
        EXPECT_LT(traceEnd, r.width * 3 / 5);
        // Something must touch column 0. If the image were shifted from the page's left edge, the
        // test for a multiple of 128 below would mean nothing.
        bool leftEdge = false;
        for (int y = 0; y < r.height && !leftEdge; ++y) leftEdge = !r.white(0, y);
        ASSERT_TRUE(leftEdge);
        ASSERT_EQ(marks.size(), 1u);
        const unsigned char* mark = r.at(marks[0], 0);
        EXPECT_TRUE(mark[0] == 125 && mark[1] == 125 && mark[2] == 125);
        // The first multiple of 128 beyond the trace's end.
        EXPECT_EQ(marks[0] % 128, 0);
        EXPECT_GT(marks[0], traceEnd);
        // Together with the line above this leaves one place: a trace ending at 1000 is marked at
        // 1024, and one ending at 1024 is marked at 1152.
        EXPECT_LE(marks[0] - 128, traceEnd);
    }
}

TEST_F(ViewPrinting, TheBannersSampleFileIsDeletedWhenTheJobEnds)
{
    setenv("MVL_PRINTERS", "FTP644 Thermal=FTP644,COM1:,104.1", 1);
    AfxGetApp()->SelectPrinter(nullptr, nullptr, FALSE);
    setPrint("PrintType", "Banner");
    // Without summary pages the job consists of the banner alone, and as no samples are handed
    // over here they have to come from the instrument's file.
    setPrint("PrintSummary", "None");
    setPrint("PrintScaleLengthValue", "24");
    setPrint("PrintSample", "All");
    const char* file = "C:\\MvlScope\\Waveforms\\BNRSMP1.WFM";
    ::CreateDirectoryA("C:\\MvlScope", nullptr);
    ::CreateDirectoryA("C:\\MvlScope\\Waveforms", nullptr);
    fake().setLong("saveRecallWfm_mode", -1, ENUM_OFF);
    // The instrument: writes the file asked for and puts the mode back to OFF.
    std::atomic<bool> stop{false}, written{false};
    std::thread instrument([&] {
        // Looks every 25 ms, up to 400 times, so the thread ends after about 10 seconds even if no
        // save is ever asked for.
        for (int i = 0; i < 400 && !stop; ++i, ::Sleep(25)) {
            if (fake().longValue("saveRecallWfm_mode", -1) != ENUM_WFMsave) continue;
            HANDLE h = ::CreateFileA(file, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
            // Leaves with "written" still false, which the assertion after the job reports.
            if (h == INVALID_HANDLE_VALUE) return;
            DWORD n = 0;
            ::WriteFile(h, "WFM", 3, &n, nullptr);
            ::CloseHandle(h);
            // Noted before the mode goes back to OFF, as that is the sign on which the printing
            // side may go on.
            written = true;
            fake().setLong("saveRecallWfm_mode", -1, ENUM_OFF);
            return;
        }
    });
    printCommand();
    // Spares the rest of the 10 seconds when no save was asked for. The thread uses this test's
    // local variables, so it must be joined before they go.
    stop = true;
    instrument.join();
    // Without this check the last line would also pass for a file that had never been there.
    ASSERT_TRUE(written);
    EXPECT_EQ(pdfs().size(), 1u);
    EXPECT_EQ(::GetFileAttributesA(file), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
