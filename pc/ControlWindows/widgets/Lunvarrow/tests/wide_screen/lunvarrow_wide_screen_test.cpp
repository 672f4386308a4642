// The bar button on an 800 pixel screen: the caption in the 16-pixel Arial
// whatever Font says.
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "lunvarrow_host.h"

using namespace lunvarrowhost;

namespace {

// The platform reads the screen size once, while the program's libraries
// start: the program runs itself again with the wide screen set.
__attribute__((constructor)) void wideScreen(int, char** argv, char**)
{
    const char* v = std::getenv("MVL_SCREEN_SIZE");
    if (v && std::strcmp(v, "800x600") == 0) return;
    setenv("MVL_SCREEN_SIZE", "800x600", 1);
    execv("/proc/self/exe", argv);
}

auto* const environment = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment("lunvarrow_wide"));

using LunvarrowWideTest = Fixture;

}  // namespace

TEST_F(LunvarrowWideTest, TheCaptionIsArial16WhateverTheFont)
{
    ASSERT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
    create();
    putText(DISPID_CAPTION, "Menu");
    Capture holder(4, 4);
    CDC dc;
    dc.Attach(holder.dc);
    CFont arial, stock;
    arial.CreateFont(-16, 0, 0, 0, 600, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                     DEFAULT_QUALITY, DEFAULT_PITCH, "Arial");
    for (LONG points : {8L, 14L}) {
        SCOPED_TRACE(points);
        IDispatch* font = nullptr;
        site()->GetProperty(DISPID_FONT, VT_DISPATCH, &font);
        ASSERT_NE(font, nullptr);
        COleDispatchDriver(font, FALSE).SetProperty(2, VT_I4, points);
        CString face;
        COleDispatchDriver(font, FALSE).GetProperty(0, VT_BSTR, &face);
        font->Release();
        stock.DeleteObject();
        stock.CreatePointFont(points * 10, face, &dc);
        auto c = draw();
        const auto ink = textInk(*c, kW, kH);
        ASSERT_GT(ink.size(), 20u);
        EXPECT_TRUE(sameInk(ink, referenceInk(arial, "Menu", kW, kH)));
        EXPECT_FALSE(sameInk(ink, referenceInk(stock, "Menu", kW, kH)));
    }
    dc.Detach();
}
