// The graticule copy on a 1024 x 768 screen: still 525 pixels wide, from 26 scaled
// rows down the screen, as high as the scaled screen less those rows and two.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "../../ControlWindows/tests/docked_view.h"
#include "FrontPanelBindings.h"
#include "MarbleckView.h"
#include "fake_server.h"
#include "kernel/global_memory.h"
#include "ostrivel.h"
#include "registry/registry.h"
#include "user/clipboard.h"
#include "user/message.h"
#include "../copy_test_support.h"

namespace {

using namespace copytest;

void setValue(const char* name, const char* value) { copytest::setValue(kCopyKey, name, value); }
ClipImage clipboardImage() { return copytest::clipboardImage(true); }

class ScaledCopy : public DockedView {
protected:
    void BeforeTheView() override
    {
        bindings_ = std::make_unique<CFrontPanelBindings>();
        ASSERT_TRUE(bindings_->Bind());
        clipboardImage();
    }
    void TearDown() override
    {
        bindings_.reset();
        DockedView::TearDown();
    }
    ClipImage copy(const char* view)
    {
        setValue("ImageView", view);
        fakeisdb::Table::instance().setLong("hardcopyMgr_toggle", -1, ENUM_HARDCOPYready);
        ::SendMessageA(view_->m_hWnd, WM_COMMAND, 57634, 0);
        return clipboardImage();
    }

    CWinApp app_{"scaledcopy"};
    std::unique_ptr<CFrontPanelBindings> bindings_;
};

TEST_F(ScaledCopy, TheGraticuleCopyIsStill525Wide)
{
    ASSERT_EQ(::GetSystemMetrics(SM_CXSCREEN), 1024);
    ASSERT_EQ(::GetSystemMetrics(SM_CYSCREEN), 768);
    // A red block below the frame, inside what the graticule copy takes: its edges
    // tell the copy's rows apart.
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "ScaledCopyMarker";
    wc.hbrBackground = ::CreateSolidBrush(RGB(200, 30, 30));
    ::RegisterClassA(&wc);
    HWND marker = ::CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP | WS_VISIBLE, 100, 500, 60, 20, nullptr,
                                    nullptr, nullptr, nullptr);
    ASSERT_NE(marker, nullptr);
    ::UpdateWindow(marker);
    setValue("CopySource", "Image");
    const ClipImage full = copy("Full");
    EXPECT_EQ(full.width, 1024);
    ASSERT_EQ(full.height, 768);
    const ClipImage grat = copy("Grat");
    EXPECT_EQ(grat.width, 525);
    // 26 rows at the scale 1.6 are 41 (cut toward zero): 768 - 41 - 2.
    ASSERT_EQ(grat.height, 725);
    // Every pixel is the full copy's 41 rows further down; one row off is not.
    auto shiftedBy = [&](int dy) {
        for (int y = 0; y < grat.height; ++y)
            for (int x = 0; x < grat.width; ++x)
                if (grat.Pixel(x, y) != full.Pixel(x, y + dy)) return false;
        return true;
    };
    EXPECT_TRUE(shiftedBy(41));
    EXPECT_FALSE(shiftedBy(40));
    EXPECT_EQ(full.Pixel(120, 510), RGB(200, 30, 30));
    EXPECT_EQ(grat.Pixel(120, 510 - 41), RGB(200, 30, 30));
    ::DestroyWindow(marker);
    ::DeleteObject(wc.hbrBackground);
}

}  // namespace
