// Knob messages waiting in a window's queue: runs of one knob are summed, a
// change of knob hands on the run so far, and the order is the queue's.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "KnobCoalescing.h"
#include "user/message.h"
#include "user/window.h"

namespace {

class KnobQueue : public ::testing::Test {
protected:
    void SetUp() override
    {
        static bool registered = false;
        if (!registered) {
            WNDCLASSA wc{};
            wc.lpfnWndProc = DefWindowProcA;
            wc.lpszClassName = "KnobQueueWindow";
            ASSERT_NE(RegisterClassA(&wc), 0);
            registered = true;
        }
        window = CreateWindowExA(0, "KnobQueueWindow", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                 nullptr);
        ASSERT_NE(window, nullptr);
        knobMessage = RegisterWindowMessageA("MvlScopePFrontPanelKnob");
        other = RegisterWindowMessageA("KnobQueueOtherMessage");
    }
    void TearDown() override { DestroyWindow(window); }

    void post(int knob, int count) { PostMessageA(window, knobMessage, static_cast<WPARAM>(-knob), count); }
    // The first message is taken as the window procedure would get it; the rest wait.
    std::vector<std::pair<int, int>> run()
    {
        MSG first;
        EXPECT_TRUE(PeekMessageA(&first, window, knobMessage, knobMessage, PM_REMOVE));
        std::vector<std::pair<int, int>> calls;
        CoalesceKnobMessages(window, knobMessage, static_cast<int>(-static_cast<LPARAM>(first.wParam)),
                             static_cast<int>(first.lParam), [&](int k, int c) { calls.emplace_back(k, c); });
        return calls;
    }

    HWND window = nullptr;
    UINT knobMessage = 0, other = 0;
};

TEST_F(KnobQueue, OneKnobsRunBecomesOneStep)
{
    for (int c : {1, 1, 2, 1, 1})
        post(3, c);
    EXPECT_EQ(run(), (std::vector<std::pair<int, int>>{{3, 6}}));
}

TEST_F(KnobQueue, AnotherKnobEndsTheRunAndOrderIsKept)
{
    post(3, 1);
    post(4, -2);
    post(4, -1);
    post(3, 5);
    EXPECT_EQ(run(), (std::vector<std::pair<int, int>>{{3, 1}, {4, -3}, {3, 5}}));
}

TEST_F(KnobQueue, OtherMessagesStayQueued)
{
    post(1, 2);
    PostMessageA(window, other, 7, 8);
    post(1, -5);
    EXPECT_EQ(run(), (std::vector<std::pair<int, int>>{{1, -3}}));
    MSG left;
    ASSERT_TRUE(PeekMessageA(&left, window, 0, 0, PM_REMOVE));
    EXPECT_EQ(left.message, other);
    EXPECT_EQ(left.wParam, 7u);
    EXPECT_FALSE(PeekMessageA(&left, window, 0, 0, PM_REMOVE));
}

}  // namespace
