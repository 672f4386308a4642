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
#include <string>
#include <vector>

#include "../ControlWindows/tests/docked_view.h"
#include "FrontPanelBindings.h"
#include "MarbleckView.h"
#include "controls/dialog.h"
#include "fake_server.h"
#include "kernel/event.h"
#include "kernel/handle.h"
#include "kernel/wait.h"
#include "mfc/print.h"
#include "ostrivel.h"
#include "outside/core.h"
#include "print/print.h"
#include "registry/registry.h"
#include "user/message.h"

namespace {

fakeisdb::Table& fake() { return fakeisdb::Table::instance(); }

void setPrint(const char* name, const char* value)
{
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Morvantel\\MvlScope\\Print", 0, nullptr, 0,
                                KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ::RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), static_cast<DWORD>(std::strlen(value)));
    ::RegCloseKey(key);
}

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
    if (HWND dialog = ::FindWindowA(nullptr, "Print")) {
        ::KillTimer(nullptr, id);
        ::SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    }
}

class ViewPrinting : public DockedView {
protected:
    void BeforeTheView() override
    {
        printDir_ = folder_ + "/print";
        std::filesystem::create_directories(printDir_);
        setenv("MVL_PRINT_DIR", printDir_.c_str(), 1);
        bindings_ = std::make_unique<CFrontPanelBindings>();
        ASSERT_TRUE(bindings_->Bind());
        ready();
    }
    void TearDown() override
    {
        bindings_.reset();
        DockedView::TearDown();
        unsetenv("MVL_PRINTERS");
    }
    // The instrument holds its hardcopy-ready display.
    void ready() { fake().setLong("hardcopyMgr_toggle", -1, ENUM_HARDCOPYready); }
    std::vector<std::string> pdfs() const
    {
        std::vector<std::string> out;
        for (const auto& f : std::filesystem::directory_iterator(printDir_))
            if (f.path().extension() == ".pdf") out.push_back(f.path().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    static bool toggleSetTo(long value)
    {
        for (std::string l : fake().journal()) {
            for (char& c : l) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (l.find("set") == 0 && l.find("171c170") != std::string::npos &&
                l.find(" " + std::to_string(value)) != std::string::npos)
                return true;
        }
        return false;
    }
    static bool recorded(const std::string& text)
    {
        for (const std::string& l : outside::recordedCalls())
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    void printCommand()
    {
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
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, confirmPrintDialog);
    ::SendMessageA(view_->m_hWnd, WM_COMMAND, 33395, 0);
    ::KillTimer(nullptr, timer);
    EXPECT_EQ(view_->CaptureCount(), 1);
    ASSERT_EQ(pdfs().size(), 1u);
    EXPECT_TRUE(toggleSetTo(ENUM_DONE));

    ready();
    fake().clearJournal();
    HANDLE wait = ::OpenEventA(SYNCHRONIZE | EVENT_MODIFY_STATE, FALSE, "FPprintWait");
    ASSERT_NE(wait, nullptr);
    ::ResetEvent(wait);
    view_->directPrint = true;
    view_->FrontPanelPrint();
    view_->directPrint = false;
    EXPECT_EQ(view_->CaptureCount(), 2);  // once, before the print command
    EXPECT_EQ(pdfs().size(), 2u);
    EXPECT_TRUE(toggleSetTo(ENUM_DONE));
    EXPECT_EQ(::WaitForSingleObject(wait, 0), WAIT_OBJECT_0);
    ::CloseHandle(wait);
}

TEST_F(ViewPrinting, WithoutAPrinterMessage230AndTheFrontPanelIsReleased)
{
    setenv("MVL_PRINTERS", "", 1);
    AfxGetApp()->SelectPrinter(nullptr, nullptr, FALSE);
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
    EXPECT_EQ(view_->CaptureCount(), 0);
    EXPECT_TRUE(pdfs().empty());
    ::CloseHandle(wait);
}

TEST_F(ViewPrinting, BannerOnAPrinterThatIsNotThermalShows241AndPrintsNothing)
{
    setPrint("PrintType", "Banner");
    outside::addScriptLine("NotifyMessage 1");
    printCommand();
    EXPECT_TRUE(recorded(", 2, 241, 1)"));
    EXPECT_TRUE(pdfs().empty());
}

TEST_F(ViewPrinting, BannerFramedByScreenPagesOnTheThermalPrinter)
{
    setenv("MVL_PRINTERS", "FTP644 Thermal=FTP644,COM1:,104.1", 1);
    AfxGetApp()->SelectPrinter(nullptr, nullptr, FALSE);
    setPrint("PrintType", "Banner");
    setPrint("PrintSummary", "Both");
    setPrint("PrintScaleLengthValue", "24");
    setPrint("PrintScale", "1 ms/div");
    setPrint("PrintSample", "From2");
    setPrint("PrintSampleStart", "0");
    setPrint("PrintSampleStop", "299");
    // 500 samples: 50 a division, 2 divisions a page, so 300 samples make 3 banner pages.
    std::vector<double> samples(500);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<double>(i % 50);
    view_->SetBannerSamplesForTests(samples);
    printCommand();
    const auto files = pdfs();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_NE(run("pdfinfo '" + files[0] + "'").find("Pages:           5"), std::string::npos);
    auto pageText = [&](int page) {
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
    ASSERT_EQ(slots_->AnyFloatingBarOnScreen(), 1);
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
    EXPECT_EQ(view_->CaptureCount(), 1);
    EXPECT_TRUE(view_->LastPlacement().IsRectEmpty());
    EXPECT_TRUE(pdfs().empty());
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
        const LONG size = ::DocumentPropertiesA(nullptr, h, const_cast<char*>(printer), nullptr, nullptr, 0);
        ASSERT_GE(size, static_cast<LONG>(sizeof(DEVMODEA)));
        std::vector<BYTE> settings(static_cast<size_t>(size));
        auto* dm = reinterpret_cast<DEVMODEA*>(settings.data());
        ASSERT_GE(::DocumentPropertiesA(nullptr, h, const_cast<char*>(printer), dm, nullptr, DM_OUT_BUFFER), 0);
        ::ClosePrinter(h);
        dm->dmOrientation = DMORIENT_LANDSCAPE;
        dm->dmFields |= DM_ORIENTATION;
        HDC hdc = ::CreateDCA(nullptr, printer, nullptr, dm);
        ASSERT_NE(hdc, nullptr);
        CDC dc;
        dc.Attach(hdc);
        const double W = ::GetDeviceCaps(hdc, HORZSIZE) * 0.03937007874015748 * ::GetDeviceCaps(hdc, LOGPIXELSX);
        const double H = ::GetDeviceCaps(hdc, VERTSIZE) * 0.03937007874015748 * ::GetDeviceCaps(hdc, LOGPIXELSY);
        EXPECT_GT(W, H);
        const int right = view_->PlaceCaptureOnPage(&dc, true, 0, 0, 0, 0);
        const CRect r = view_->LastPlacement();
        EXPECT_EQ(r.left, 0);
        EXPECT_EQ(r.top, 0);
        EXPECT_EQ(right, r.right);
        EXPECT_NEAR(r.Width() * 3.0, r.Height() * 4.0, 4.0);
        // Whichever edge is reached first: the width, or the height.
        EXPECT_TRUE(r.Width() == static_cast<int>(W) || r.Height() == static_cast<int>(H));
        EXPECT_LE(r.Width(), static_cast<int>(W));
        EXPECT_LE(r.Height(), static_cast<int>(H));
        dc.Detach();
        ::DeleteDC(hdc);
    }
}

}  // namespace
