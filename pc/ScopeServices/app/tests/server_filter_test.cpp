// The server's message filter: its start values, the busy state that deliveries
// enter, and its answers to the three filter calls.
#include <gtest/gtest.h>

#include <vector>

#include "mfc/wnd.h"
#include "server_busy.h"
#include "server_filter.h"
#include "user/message.h"

namespace {

// The standard boxes replaced by records.
class RecordingFilter : public CServerMessageFilter {
public:
    int busyBoxes = 0, notResponding = 0;
    DWORD busyAnswer = DWORD(-1);

protected:
    DWORD BusyDialog() override
    {
        ++busyBoxes;
        return busyAnswer;
    }
    void NotRespondingDialog() override { ++notResponding; }
};

int queued(UINT message)
{
    std::vector<MSG> taken;
    MSG m;
    while (PeekMessageA(&m, nullptr, message, message, PM_REMOVE)) taken.push_back(m);
    for (const MSG& t : taken) PostThreadMessageA(GetCurrentThreadId(), t.message, t.wParam, t.lParam);
    return static_cast<int>(taken.size());
}

void drain()
{
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
}

TEST(ServerMessageFilter, StartsWithItsNineFieldsInPlace)
{
    CServerMessageFilter f;
    EXPECT_FALSE(f.m_bRegistered);
    EXPECT_EQ(f.m_nBusyCount, 0);
    EXPECT_TRUE(f.m_bEnableBusy);
    EXPECT_TRUE(f.m_bEnableNotResponding);
    EXPECT_FALSE(f.m_bUnblocking);
    EXPECT_EQ(f.m_nRetryReply, 12000u);
    EXPECT_EQ(f.m_nBusyReply, 2u);
    EXPECT_EQ(f.m_nTimeout, 6000u);
    EXPECT_TRUE(f.m_bCancelOnTimeout);

    EXPECT_TRUE(f.Register());
    EXPECT_FALSE(f.Register());
    IMessageFilter* current = nullptr;
    CoRegisterMessageFilter(nullptr, &current);
    EXPECT_EQ(current, static_cast<IMessageFilter*>(&f));
    CoRegisterMessageFilter(current, nullptr);
    f.Revoke();
    CoRegisterMessageFilter(nullptr, &current);
    EXPECT_EQ(current, nullptr);
}

TEST(ServerMessageFilter, TopLevelCallsRetryLaterWhileBusyAndKickIdleOtherwise)
{
    drain();
    CServerMessageFilter f;
    f.InstallBusyHandlers();
    struct Case {
        DWORD type;
        int busy;
        DWORD answer;
        int kicks;   // WM_KICKIDLE waiting afterwards
    } cases[] = {
        {CALLTYPE_TOPLEVEL, 0, SERVERCALL_ISHANDLED, 1},
        {CALLTYPE_TOPLEVEL_CALLPENDING, 0, SERVERCALL_ISHANDLED, 1},
        {CALLTYPE_NESTED, 0, SERVERCALL_ISHANDLED, 0},
        {CALLTYPE_TOPLEVEL, 1, SERVERCALL_RETRYLATER, 0},
        {CALLTYPE_TOPLEVEL_CALLPENDING, 2, SERVERCALL_RETRYLATER, 0},
        {CALLTYPE_NESTED, 1, SERVERCALL_ISHANDLED, 0},
    };
    for (const Case& c : cases) {
        drain();
        for (int k = 0; k < c.busy; ++k) osv::EnterServerBusy();
        EXPECT_EQ(f.m_nBusyCount, c.busy);
        EXPECT_EQ(f.HandleInComingCall(c.type, 0, 0, nullptr), c.answer) << c.type << " busy " << c.busy;
        // A second call finds the kick waiting and posts no other.
        EXPECT_EQ(f.HandleInComingCall(c.type, 0, 0, nullptr), c.answer);
        EXPECT_EQ(queued(WM_KICKIDLE), c.kicks) << c.type << " busy " << c.busy;
        for (int k = 0; k < c.busy; ++k) osv::LeaveServerBusy();
        EXPECT_EQ(f.m_nBusyCount, 0);
    }
    // Scoped, nested, and never below 0.
    {
        osv::ServerBusyScope outer;
        osv::ServerBusyScope inner;
        EXPECT_EQ(f.m_nBusyCount, 2);
    }
    f.EndBusyState();
    EXPECT_EQ(f.m_nBusyCount, 0);
    f.m_nBusyReply = SERVERCALL_REJECTED;
    osv::ServerBusyScope busy;
    EXPECT_EQ(f.HandleInComingCall(CALLTYPE_TOPLEVEL, 0, 0, nullptr), DWORD(SERVERCALL_REJECTED));
    osv::SetServerBusyHandlers(nullptr, nullptr);
    drain();
}

TEST(ServerMessageFilter, RejectedOutgoingCallsAreRetriedAtOnceThenAfterTwelveSeconds)
{
    RecordingFilter f;
    struct Case {
        DWORD rejectType, elapsed;
        BOOL busyBox;
        DWORD answer;
        int boxes;
    } cases[] = {
        {SERVERCALL_REJECTED, 0, FALSE, DWORD(-1), 0},
        {SERVERCALL_REJECTED, 20000, TRUE, DWORD(-1), 0},
        {SERVERCALL_RETRYLATER, 0, TRUE, 0, 0},
        {SERVERCALL_RETRYLATER, 11999, TRUE, 0, 0},
        {SERVERCALL_RETRYLATER, 12000, FALSE, 12000, 0},
        {SERVERCALL_RETRYLATER, 12000, TRUE, DWORD(-1), 1},   // the box's answer
    };
    for (const Case& c : cases) {
        f.m_bEnableBusy = c.busyBox;
        f.busyBoxes = 0;
        EXPECT_EQ(f.RetryRejectedCall(0, c.elapsed, c.rejectType), c.answer) << c.rejectType << " " << c.elapsed;
        EXPECT_EQ(f.busyBoxes, c.boxes);
    }
}

TEST(ServerMessageFilter, PendingMessagesWaitUnlessTheCallTimesOutOrTheFilterUnblocks)
{
    RecordingFilter f;
    drain();
    EXPECT_EQ(f.MessagePending(0, 6001, 0), DWORD(PENDINGMSG_CANCELCALL));
    EXPECT_EQ(f.MessagePending(0, 6000, 0), DWORD(PENDINGMSG_WAITNOPROCESS));
    f.m_bCancelOnTimeout = FALSE;
    EXPECT_EQ(f.MessagePending(0, 60000, 0), DWORD(PENDINGMSG_WAITNOPROCESS));
    f.m_bUnblocking = TRUE;
    EXPECT_EQ(f.MessagePending(0, 10, 0), DWORD(PENDINGMSG_WAITDEFPROCESS));
    f.m_bUnblocking = FALSE;

    // Significant input after the time-out: the keyboard and mouse messages go
    // and the not-responding box shows; other messages stay queued.
    struct Case {
        UINT message;
        LPARAM lParam;
        DWORD elapsed;
        BOOL flag;
        int shown;
    } cases[] = {
        {WM_KEYDOWN, 0, 7000, TRUE, 1},
        {WM_KEYDOWN, 1L << 30, 7000, TRUE, 0},   // an auto-repeat
        {WM_SYSKEYDOWN, 0, 7000, TRUE, 1},
        {WM_TIMER, 0, 7000, TRUE, 1},
        {0x0204, 0, 7000, TRUE, 1},   // right button
        {0x00A7, 0, 7000, TRUE, 1},   // middle button, non-client
        {WM_KEYDOWN, 0, 5000, TRUE, 0},
        {WM_KEYDOWN, 0, 7000, FALSE, 0},
        {WM_APP, 0, 7000, TRUE, 0},
    };
    for (const Case& c : cases) {
        drain();
        f.notResponding = 0;
        f.m_bEnableNotResponding = c.flag;
        PostThreadMessageA(GetCurrentThreadId(), WM_APP + 1, 0, 0);
        PostThreadMessageA(GetCurrentThreadId(), c.message, 0, c.lParam);
        EXPECT_EQ(f.MessagePending(0, c.elapsed, 0), DWORD(PENDINGMSG_WAITNOPROCESS)) << c.message;
        EXPECT_EQ(f.notResponding, c.shown) << std::hex << c.message;
        EXPECT_EQ(queued(WM_APP + 1), 1);
        const bool input = c.message != WM_APP && c.message != WM_TIMER;
        EXPECT_EQ(queued(c.message), c.shown && input ? 0 : 1) << std::hex << c.message;
    }
    drain();
}

}  // namespace
