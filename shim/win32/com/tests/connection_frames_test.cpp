// A connection's frames on a socket pair, the test playing the peer by writing
// frames itself: a call the peer sends right after its answer to ours must wait
// until our call is back and then be taken as a call of its own. Served inside the
// wait that answer ended, a server still busy with what it was doing refused it
// (a client without a retrying filter then saw its call fail).
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "kernel/thread.h"
#include "remote_internal.h"
#include "user/message.h"

namespace {

using namespace win32::com;

std::string frame(FrameKind kind, uint32_t id, const std::string& body)
{
    Writer w;
    w.u32(static_cast<uint32_t>(body.size() + 5));
    w.u8(kind);
    w.u32(id);
    return w.out + body;
}

// Records each incoming call it is asked about and refuses it (nothing is dispatched).
struct RecordingFilter : IMessageFilter {
    std::vector<DWORD> types;
    std::vector<bool> whileCalling;
    const bool* calling = nullptr;

    HRESULT QueryInterface(REFIID, void** ppv) override
    {
        *ppv = this;
        return S_OK;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    DWORD HandleInComingCall(DWORD type, HTASK, DWORD, LPINTERFACEINFO) override
    {
        types.push_back(type);
        whileCalling.push_back(*calling);
        return SERVERCALL_RETRYLATER;
    }
    DWORD RetryRejectedCall(HTASK, DWORD, DWORD) override { return DWORD(-1); }
    DWORD MessagePending(HTASK, DWORD, DWORD) override { return PENDINGMSG_WAITDEFPROCESS; }
};

}  // namespace

TEST(ConnectionFrames, APeerCallSentWithItsAnswerIsTakenOnceOurCallIsBack)
{
    int sv[2];
    ASSERT_EQ(0, ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv));
    auto c = std::make_shared<Connection>(sv[0], GetCurrentThreadId(), "the test");
    c->start();

    // The answer to our first call (number 1: S_OK, no error information) and, in the
    // same write, the peer's own call of its object 1, both in the socket before our
    // call goes out.
    Writer answer;
    answer.u32(static_cast<uint32_t>(S_OK));
    answer.u8(0);
    Writer theirs;
    theirs.u32(1);
    theirs.u8(OpLockServer);
    theirs.u32(1);
    const std::string both = frame(FrameReply, 1, answer.out) + frame(FrameCall, 9, theirs.out);
    ASSERT_EQ(static_cast<ssize_t>(both.size()), ::write(sv[1], both.data(), both.size()));

    RecordingFilter filter;
    bool calling = true;
    filter.calling = &calling;
    IMessageFilter* previous = nullptr;
    ASSERT_EQ(S_OK, CoRegisterMessageFilter(&filter, &previous));

    Writer ours;
    ours.u32(1);
    std::string out;
    EXPECT_EQ(S_OK, c->call(2, OpLockServer, ours.out, out));
    calling = false;

    // Back in the thread's own loop, the peer's call comes in as a top-level one.
    for (int k = 0; k < 500 && filter.types.empty(); ++k) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        if (filter.types.empty()) MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    ASSERT_EQ(1u, filter.types.size());
    EXPECT_EQ(static_cast<DWORD>(CALLTYPE_TOPLEVEL), filter.types[0]);
    EXPECT_FALSE(filter.whileCalling[0]) << "taken inside the wait our answer had ended";

    CoRegisterMessageFilter(previous, nullptr);
    c->close("");
    ::close(sv[1]);
}
