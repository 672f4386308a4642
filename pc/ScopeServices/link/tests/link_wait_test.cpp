// Long waits for a reply: the busy box after 10 s of a read, which the reply or
// the keyboard closes, and the requests that wait longer without it.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

#include "busy_dialog.h"
#include "com/oleauto.h"
#include "controls/commctrl.h"
#include "controls/dialog.h"
#include "gdi/gdi.h"
#include "kernel/handle.h"
#include "kernel/wait.h"
#include "link_proxy_fixture.h"
#include "user/input.h"
#include "user/window.h"

using namespace linktest;
using linkpeer::Bytes;
using linkpeer::Piece;
using linkpeer::Script;

namespace {

using Clock = std::chrono::steady_clock;

// The busy box, once some dialog of this program is shown.
HWND waitForBox(Clock::time_point until)
{
    while (Clock::now() < until) {
        HWND box = FindWindowA(WC_DIALOG, nullptr);
        if (box != nullptr && IsWindowVisible(box)) return box;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return nullptr;
}

// What the box shows, read from another thread while it runs.
struct BoxFacts {
    bool size129x90 = false;   // in the dialog units of its own font
    std::string face;
    LONG fontHeight = 0;
    bool topMost = false;
    std::string text;
    bool animationPlaying = false;
    std::string animationClass;
};

BoxFacts factsOf(HWND box)
{
    BoxFacts f;
    RECT du{0, 0, 129, 90};
    MapDialogRect(box, &du);
    RECT client;
    GetClientRect(box, &client);
    f.size129x90 = client.right == du.right && client.bottom == du.bottom && du.right > 0;
    auto font = reinterpret_cast<HFONT>(SendMessageA(box, WM_GETFONT, 0, 0));
    LOGFONTA lf{};
    if (font != nullptr && GetObjectA(font, sizeof lf, &lf) != 0) {
        f.face = lf.lfFaceName;
        f.fontHeight = lf.lfHeight;
    }
    f.topMost = (GetWindowLongA(box, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    for (HWND c = GetWindow(box, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
        char text[128] = {};
        GetWindowTextA(c, text, sizeof text);
        if (GetDlgCtrlID(c) == 202) {
            char cls[64] = {};
            GetClassNameA(c, cls, sizeof cls);
            f.animationClass = cls;
            f.animationPlaying = SendMessageA(c, ACM_ISPLAYING, 0, 0) != 0;
        } else if (text[0] != '\0') {
            f.text = text;
        }
    }
    return f;
}

}  // namespace

TEST_F(LinkProxyTest, ALongReadShowsTheBusyBoxWhichItsReplyOrTheKeyboardCloses)
{
    linkpeer::ScriptedPeer peer(linkpeer::Transport::Tcp);
    ASSERT_TRUE(peer.start());
    LinkProxy link;
    RecordingListener listener;
    link.AddListener(&listener);
    ASSERT_TRUE(bringUp(link, peer));

    // A second program's top-level window, for the box's message to all.
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    char command[] = "osvlink_window_peer.exe";
    ASSERT_TRUE(CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    auto until = Clock::now() + std::chrono::seconds(30);
    while (FindWindowA(nullptr, "osvlink window peer") == nullptr && Clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_NE(FindWindowA(nullptr, "osvlink window peer"), nullptr);

    // The reply comes after 12 s, an event after 11 s, while the box is up.
    peer.answer(kGall, Channel::Replies, Script{Piece{retv(0x158054, -1, lifo(7, 0, 30, 1, "")), 12000}}, true);
    peer.play(Channel::Events, Script{Piece{linkpeer::message(kSync, {}), 11000}});
    listener.calls.clear();
    std::atomic<long long> boxAfterMs{-1};
    std::atomic<bool> syncWhileWaiting{false};
    BoxFacts facts;
    auto start = Clock::now();
    std::thread watcher([&] {
        HWND box = waitForBox(start + std::chrono::seconds(30));
        if (box == nullptr) return;
        boxAfterMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        facts = factsOf(box);
    });
    ParamInfoRecord record;
    HRESULT hr = link.GetAll(0x158054, -1, record);
    auto took = Clock::now() - start;
    syncWhileWaiting = std::find(listener.calls.begin(), listener.calls.end(), "SyncRequested") != listener.calls.end();
    watcher.join();
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(record.type, PARAM_RECORD_LONG);
    EXPECT_EQ(record.longInfo.value, 7);
    EXPECT_GE(boxAfterMs.load(), 10000);
    EXPECT_LT(boxAfterMs.load(), 12000);
    // The box reads on its 750 ms timer.
    EXPECT_GE(took, std::chrono::milliseconds(12000));
    EXPECT_LT(took, std::chrono::milliseconds(12000 + 2 * 750 + 500));
    EXPECT_TRUE(syncWhileWaiting.load());
    EXPECT_TRUE(facts.size129x90);
    EXPECT_EQ(facts.face, "Mvl");
    EXPECT_EQ(facts.fontHeight, -12);   // 9 points at 96 dpi
    EXPECT_TRUE(facts.topMost);
    EXPECT_EQ(facts.text, "Performing a long operation. Please wait for completion.");
    EXPECT_EQ(facts.animationClass, "SysAnimate32");
    EXPECT_TRUE(facts.animationPlaying);
    EXPECT_EQ(FindWindowA(WC_DIALOG, nullptr), nullptr);
    // "MvlScopeDifferentThread" (6, 0) reached the other program.
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(pi.hProcess, 30000));
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    EXPECT_EQ(code, 106u);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);

    // No reply at all: Escape closes the box, the read fails and the link is down,
    // so that a late reply cannot pass for a later request's.
    start = Clock::now();
    std::atomic<bool> escaped{false};
    std::thread presser([&] {
        HWND box = waitForBox(start + std::chrono::seconds(30));
        if (box == nullptr) return;
        SetForegroundWindow(box);
        win32::injectKey(VK_ESCAPE, true);
        win32::injectKey(VK_ESCAPE, false);
        escaped = true;
    });
    hr = link.GetAll(0x158054, -1, record);
    presser.join();
    EXPECT_TRUE(escaped.load());
    EXPECT_EQ(hr, E_FAIL);
    EXPECT_GE(Clock::now() - start, std::chrono::seconds(10));
    EXPECT_FALSE(link.IsLinkUp());
    EXPECT_EQ(link.ReplyChannel(), nullptr);
    link.RemoveListener(&listener);
}

TEST_F(LinkProxyTest, SaveRecallSetsObjectRequestsAndShutdownWaitWithoutTheBox)
{
    // Each request on a link of its own, in a thread of its own: the replies come
    // after 10.8 s, when a set or read would have shown the box.
    struct Case {
        const char* what;
        uint32_t kind;
        std::function<bool(LinkProxy&)> call;
    } cases[] = {
        {"a set of PARAM_saveRecallWfm_filename", kSetKind,
         [](LinkProxy& l) {
             VARIANT v;
             VariantInit(&v);
             v.vt = VT_BSTR;
             v.bstrVal = SysAllocString(u"C:\\ref1.wfm");
             bool ok = l.SendSet(1, 0, 0xE64068, -1, v) == S_OK;
             VariantClear(&v);
             return ok;
         }},
        {"gobj", tag('g', 'o', 'b', 'j'),
         [](LinkProxy& l) {
             LinkObjectInfo info;
             CArray<CPoint> points;
             return l.GetObject(1, POINT{5, 5}, info, points) == 0;   // refused, but answered
         }},
        {"stdn", tag('s', 't', 'd', 'n'), [](LinkProxy& l) { return l.SendShutdown() == 1; }},
    };
    std::atomic<bool> sawBox{false};
    std::atomic<int> running{3};
    std::vector<std::thread> threads;
    std::vector<int> results(3, -1);
    std::vector<long long> tookMs(3, 0);
    for (int k = 0; k < 3; ++k) {
        threads.emplace_back([&, k] {
            linkpeer::ScriptedPeer peer(linkpeer::Transport::Tcp);
            LinkProxy link;
            if (peer.start() && bringUp(link, peer)) {
                peer.answer(cases[k].kind, Channel::Replies, Script{Piece{ret(1), 10800}}, true);
                auto start = Clock::now();
                results[k] = cases[k].call(link) ? 1 : 0;
                tookMs[k] = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
            }
            --running;
        });
    }
    while (running.load() > 0) {
        if (FindWindowA(WC_DIALOG, nullptr) != nullptr) sawBox = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    for (auto& t : threads) t.join();
    EXPECT_FALSE(sawBox.load());
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(results[k], 1) << cases[k].what;
        EXPECT_GE(tookMs[k], 10800) << cases[k].what;
    }
}
