// The stand-in controls in a container of the test's process: the web browser
// shows a navigated local file's text and only the address of anything else; the
// placeholder takes its persisted signature from a dialog template and draws a frame.
#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

#include "activex/afxocc.h"
#include "controls/controls.h"
#include "controls/dialog.h"
#include "com/objbase.h"
#include "outside/core.h"
#include "user/paint.h"

namespace {

const CLSID kBrowser = {0x8856F961, 0x340A, 0x11D0, {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}};

struct Controls : ::testing::Test {
    std::string folder;
    CWnd* host = nullptr;
    void SetUp() override
    {
        const char* base = std::getenv("MVL_TEST_TMP");
        std::filesystem::path root = base ? base : "/tmp";
        std::filesystem::create_directories(root);
        std::string pattern = (root / "standin_XXXXXX").string();
        folder = mkdtemp(pattern.data());
        std::filesystem::create_directories(folder + "/registry");
        for (const auto& f : std::filesystem::directory_iterator(BUILD_REGISTRY))
            if (f.path().extension() == ".txt")
                std::filesystem::copy(f.path(), folder + "/registry");
        setenv("MVL_REGISTRY_DIR", (folder + "/registry").c_str(), 1);
        setenv("MVL_DATA_ROOT", (folder + "/data").c_str(), 1);
        std::filesystem::create_directories(folder + "/data/web");
        ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
        AfxEnableControlContainer();
        win32::activex::setAmbientUserMode(TRUE);
        host = new CWnd;
        host->CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr);
    }
    void TearDown() override
    {
        host->DestroyWindow();
        delete host;
        OleUninitialize();
        std::filesystem::remove_all(folder);
    }
    static void pump()
    {
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
    }
    // The browser told to go to url with every further argument empty.
    static CString navigate(CWnd& b, const char* url)
    {
        VARIANT empty[4];
        for (auto& v : empty)
            VariantInit(&v);
        static const BYTE params[] = VTS_BSTR VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT;
        b.InvokeHelper(104, DISPATCH_METHOD, VT_EMPTY, nullptr, params, url, &empty[0], &empty[1], &empty[2],
                       &empty[3]);
        CString shown;
        b.InvokeHelper(-517, DISPATCH_PROPERTYGET, VT_BSTR, &shown, nullptr);
        return shown;
    }
    // Text pixels in rows top..bottom (all rows by default).
    static int darkPixels(HWND h, int top = 0, int bottom = 1 << 20)
    {
        UpdateWindow(h);
        pump();
        RECT r;
        GetClientRect(h, &r);
        HDC dc = GetDC(h);
        int n = 0;
        for (int y = top; y < std::min<int>(bottom, r.bottom); ++y)
            for (int x = 0; x < r.right; ++x)
                n += GetPixel(dc, x, y) == RGB(0, 0, 0);
        ReleaseDC(h, dc);
        return n;
    }
};

TEST_F(Controls, BrowserShowsALocalFileAndNeverFetches)
{
    std::ofstream(folder + "/data/web/page.txt") << "Release notes\nsecond line\n";
    CWnd b;
    ASSERT_TRUE(b.CreateControl(kBrowser, "", WS_CHILD | WS_VISIBLE, CRect(0, 200, 640, 436), host, 7));
    EXPECT_EQ(std::string(navigate(b, "C:\\web\\page.txt")),
              "Address: C:\\web\\page.txt\nRelease notes\nsecond line\n");
    // The third line (the file's second) lies in rows 34 to 50 (16 pixels a line).
    int thirdLine = darkPixels(b.GetSafeHwnd(), 34, 50);
    EXPECT_GT(thirdLine, 0);
    EXPECT_EQ(std::string(navigate(b, "file:///C:/web/page.txt")).substr(0, 40),
              "Address: file:///C:/web/page.txt\nRelease");
    CString where;
    b.InvokeHelper(211, DISPATCH_PROPERTYGET, VT_BSTR, &where, nullptr);
    EXPECT_STREQ(LPCSTR(where), "file:///C:/web/page.txt");

    std::string shown = LPCSTR(navigate(b, "http://192.0.2.1/index.html"));
    EXPECT_EQ(shown, "Address: http://192.0.2.1/index.html\nThis page is not fetched.");
    EXPECT_EQ(darkPixels(b.GetSafeHwnd(), 34, 50), 0) << "two lines only: no page text";
    EXPECT_GT(darkPixels(b.GetSafeHwnd(), 0, 34), 0) << "the address is drawn";
    auto records = outside::recordedCalls();
    EXPECT_EQ(records.back(), "WebBrowser::Navigate(\"http://192.0.2.1/index.html\") -> shown");

    EXPECT_EQ(std::string(navigate(b, "C:\\web\\missing.txt")),
              "Address: C:\\web\\missing.txt\nThe file cannot be read.");
}

INT_PTR CALLBACK plainProc(HWND, UINT m, WPARAM, LPARAM)
{
    return m == WM_INITDIALOG;
}

TEST_F(Controls, PlaceholderTakesItsPersistedSignatureAndDrawsAFrame)
{
    HWND dlg = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(300), host->GetSafeHwnd(), &plainProc, 0);
    ASSERT_NE(dlg, nullptr);
    for (int id : {301, 302}) {
        HWND item = GetDlgItem(dlg, id);
        ASSERT_NE(item, nullptr) << id;
        COleControlSite* site = win32::activex::siteOfWindow(item);
        ASSERT_NE(site, nullptr);
        LONG signature = 0;
        site->GetProperty(site->GetDispID("Signature"), VT_I4, &signature);
        EXPECT_EQ(signature, id == 301 ? 0x12344321 : 7);
        UpdateWindow(item);
        pump();
        RECT r;
        GetClientRect(item, &r);
        HDC dc = GetDC(item);
        EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 0));
        EXPECT_EQ(GetPixel(dc, r.right - 1, r.bottom - 1), RGB(0, 0, 0));
        EXPECT_EQ(GetPixel(dc, r.right - 1, r.bottom / 2), RGB(0, 0, 0));
        // Inside: the face, or the cross of a signature that is not ours.
        EXPECT_EQ(GetPixel(dc, r.right / 2, r.bottom / 2), id == 301 ? RGB(192, 192, 192) : RGB(0, 0, 0));
        ReleaseDC(item, dc);
    }
    DestroyWindow(dlg);
}

}  // namespace
