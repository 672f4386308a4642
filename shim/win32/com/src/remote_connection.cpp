// A connection between two apartments of two processes: frames, the objects lent
// to the peer, the wait for a reply (which pumps the thread's messages and serves
// the peer's calls, to any depth) and the message filter of both ends.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "base/errors.h"
#include "com/dispatch.h"
#include "com/errorinfo.h"
#include "kernel/event.h"
#include "kernel/handle.h"
#include "kernel/thread.h"
#include "kernel/time.h"
#include "remote_internal.h"
#include "user/message.h"
#include "user/watch.h"

#define RPC_E_SERVERCALL_RETRYLATER static_cast<HRESULT>(0x8001010A)
#define RPC_E_CALL_CANCELED static_cast<HRESULT>(0x80010002)

namespace win32::com {

void comLog(const std::string& text)
{
    std::fprintf(stderr, "win32 com [%d]: %s\n", static_cast<int>(::getpid()), text.c_str());
}

namespace {

constexpr uint32_t kMaxFrame = 16u << 20;

// What the thread is doing about calls: its filter, the connections it waits on
// (innermost last) and the event its waits end on.
struct CallState {
    IMessageFilter* filter = nullptr;
    std::vector<Connection*> waitingOn;
    // The reply each of those waits for (innermost last).
    std::vector<const Reply*> waitingFor;
    HANDLE replied = nullptr;
    ~CallState()
    {
        if (filter) filter->Release();
        if (replied) CloseHandle(replied);
    }
};
thread_local CallState callState;
// Set when a frame just handled was the reply the thread's innermost call waits for.
thread_local bool innermostReplied = false;

HANDLE repliedEvent()
{
    if (!callState.replied) callState.replied = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    return callState.replied;
}

void putErrorInfo(Writer& w)
{
    IErrorInfo* ei = nullptr;
    if (GetErrorInfo(0, &ei) != S_OK || !ei) {
        w.u8(0);
        return;
    }
    w.u8(1);
    GUID g = GUID_NULL;
    BSTR source = nullptr, desc = nullptr, help = nullptr;
    DWORD ctx = 0;
    ei->GetGUID(&g);
    ei->GetSource(&source);
    ei->GetDescription(&desc);
    ei->GetHelpFile(&help);
    ei->GetHelpContext(&ctx);
    w.guid(g);
    w.bstr(source);
    w.bstr(desc);
    w.bstr(help);
    w.u32(ctx);
    SysFreeString(source);
    SysFreeString(desc);
    SysFreeString(help);
    ei->Release();
}

void takeErrorInfo(Reader& r)
{
    if (r.u8() == 0) return;
    GUID g = r.guid();
    BSTR source = r.bstr();
    BSTR desc = r.bstr();
    BSTR help = r.bstr();
    DWORD ctx = r.u32();
    ICreateErrorInfo* cei = nullptr;
    if (SUCCEEDED(CreateErrorInfo(&cei))) {
        cei->SetGUID(g);
        cei->SetSource(source);
        cei->SetDescription(desc);
        cei->SetHelpFile(help);
        cei->SetHelpContext(ctx);
        IErrorInfo* ei = nullptr;
        if (SUCCEEDED(cei->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&ei)))) {
            SetErrorInfo(0, ei);
            ei->Release();
        }
        cei->Release();
    }
    SysFreeString(source);
    SysFreeString(desc);
    SysFreeString(help);
}

// Runs the thread's messages while a call waits, as the filter allows: one a
// round, each the filter's to judge (a click run inside a call may close the
// window whose handler made it). False when the filter cancels the call.
bool pumpWhileWaiting(DWORD started, DWORD callType, Reply& reply, DWORD wait)
{
    HANDLE ev = repliedEvent();
    MSG msg;
    if (reply.done) return true;
    // A look at the queue reads the peer's frames: the reply may be in after it.
    const bool pending = PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
    if (reply.done) return true;
    if (!pending) {
        MsgWaitForMultipleObjects(1, &ev, FALSE, wait, QS_ALLINPUT);
        return true;
    }
    // The quit stays for the loop that waits for it, once the call is back.
    bool run = msg.message != WM_QUIT;
    if (IMessageFilter* f = callState.filter; f && run) {
        DWORD answer = f->MessagePending(0, GetTickCount() - started, callType);
        if (answer == PENDINGMSG_CANCELCALL) return false;
        run = answer != PENDINGMSG_WAITNOPROCESS;
    }
    if (!run) {
        // Left in the queue; the peer's frames and sent messages still run.
        if (!reply.done) MsgWaitForMultipleObjects(1, &ev, FALSE, std::min<DWORD>(50, wait), 0);
        return true;
    }
    if (reply.done) return true;
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return true;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return true;
}

}  // namespace

IMessageFilter* currentFilter()
{
    return callState.filter;
}

HRESULT exchangeFilter(IMessageFilter* f, IMessageFilter** previous)
{
    IMessageFilter* old = callState.filter;
    if (f) f->AddRef();
    callState.filter = f;
    if (previous)
        *previous = old;
    else if (old)
        old->Release();
    return S_OK;
}

Connection::Connection(int fd, DWORD thread, std::string peer) : fd_(fd), thread_(thread), peer_(std::move(peer)) {}

Connection::~Connection()
{
    if (fd_ >= 0) ::close(fd_);
}

void Connection::start()
{
    auto self = shared_from_this();
    watchFd(fd_, POLLIN, [self](short revents) { return self->readable(revents); });
}

void Connection::sendFrame(FrameKind kind, uint32_t id, const std::string& body)
{
    Writer w;
    w.u32(static_cast<uint32_t>(body.size() + 5));
    w.u8(kind);
    w.u32(id);
    w.out += body;
    std::lock_guard lk(writeLock_);
    size_t off = 0;
    while (off < w.out.size() && !dead_) {
        ssize_t n = ::send(fd_, w.out.data() + off, w.out.size() - off, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            pollfd p{fd_, POLLOUT, 0};
            ::poll(&p, 1, 1000);
            continue;
        }
        if (n <= 0) break;
        off += static_cast<size_t>(n);
    }
}

void Connection::close(const std::string& why)
{
    if (dead_.exchange(true)) return;
    if (!why.empty()) comLog("connection to " + peer_ + " closed: " + why);
    if (GetCurrentThreadId() == thread_) unwatchFd(fd_);
    ::shutdown(fd_, SHUT_RDWR);
    // Calls waiting for this peer end now.
    for (auto& [id, r] : pending_) {
        r->done = true;
        r->hr = RPC_E_DISCONNECTED;
    }
    pending_.clear();
    if (callState.replied) SetEvent(callState.replied);
    // What the peer held of ours is released, as its own releases would have.
    auto lent = std::move(lent_);
    lent_.clear();
    lentIds_.clear();
    for (auto& [id, l] : lent)
        for (uint32_t k = 0; k < l.refs; ++k) l.p->Release();
}

bool Connection::readable(short)
{
    bool handled = false;
    auto self = shared_from_this();  // a nested close must not end us here
    // Read frame by frame, no further than the frame at hand: once the reply the
    // thread's innermost call waits for is in, what the peer sent after it stays in
    // the socket until the call is back. A call the peer made after answering is
    // then served where the thread's loop takes new calls, not inside a wait that
    // has ended (where a server still busy with its delivery would refuse it).
    while (!dead_) {
        size_t want = 4;
        if (in_.size() >= 4) {
            uint32_t len = static_cast<uint32_t>(static_cast<uint8_t>(in_[0])) << 24
                           | static_cast<uint32_t>(static_cast<uint8_t>(in_[1])) << 16
                           | static_cast<uint32_t>(static_cast<uint8_t>(in_[2])) << 8
                           | static_cast<uint32_t>(static_cast<uint8_t>(in_[3]));
            if (len < 5 || len > kMaxFrame) {
                close("bad frame length " + std::to_string(len));
                return true;
            }
            want = 4 + static_cast<size_t>(len);
        }
        if (in_.size() < want) {
            char buf[65536];
            ssize_t n = ::recv(fd_, buf, std::min(sizeof buf, want - in_.size()), MSG_DONTWAIT);
            if (n > 0) {
                in_.append(buf, static_cast<size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
            close("");  // the peer is gone
            return true;
        }
        std::string frame = in_.substr(4);
        in_.clear();
        handled = true;
        innermostReplied = false;
        try {
            handle(frame);
        } catch (const BadFrame& e) {
            close(std::string("bad frame: ") + e.what());
            return true;
        }
        const bool waitEnded = innermostReplied;
        innermostReplied = false;
        if (waitEnded) break;
    }
    return handled;
}

void Connection::handle(const std::string& frame)
{
    Reader r(frame.data(), frame.size());
    uint8_t kind = r.u8();
    uint32_t id = r.u32();
    switch (kind) {
    case FrameReply: {
        auto it = pending_.find(id);
        if (it == pending_.end()) {
            // The late answer of a call given up on: the peer answers again. What the
            // reply lends is not taken (nobody reads it), so those references stay the peer's.
            if (overdue_.erase(id) != 0) {
                if (overdue_.empty()) comLog(peer_ + " answers again");
                return;
            }
            throw BadFrame("reply to no call");
        }
        Reply* rep = it->second;
        pending_.erase(it);
        rep->hr = static_cast<HRESULT>(r.u32());
        rep->payload.assign(frame, 9, std::string::npos);
        rep->done = true;
        if (!callState.waitingFor.empty() && callState.waitingFor.back() == rep) innermostReplied = true;
        SetEvent(repliedEvent());
        return;
    }
    case FrameRelease: {
        uint32_t count = r.u32();
        auto it = lent_.find(id);
        if (it == lent_.end() || count == 0 || count > it->second.refs) throw BadFrame("release of no object");
        if (replyScopes_ > 0)
            heldReleases_.emplace_back(id, count);
        else
            release(id, count);
        return;
    }
    case FrameCall:
        serve(id, r);
        return;
    default:
        throw BadFrame("frame kind " + std::to_string(kind));
    }
}

void Connection::serve(uint32_t callId, Reader& r)
{
    uint32_t object = r.u32();
    Op op = static_cast<Op>(r.u8());
    Writer w;
    HRESULT hr;
    if (IMessageFilter* f = callState.filter) {
        DWORD type = CALLTYPE_TOPLEVEL;
        if (!callState.waitingOn.empty())
            // Nested only while the peer still owes the reply: a call it makes once
            // it has answered (read with the answer) is a call of its own.
            type = callState.waitingOn.back() == this && !callState.waitingFor.back()->done
                       ? CALLTYPE_NESTED
                       : CALLTYPE_TOPLEVEL_CALLPENDING;
        INTERFACEINFO info{nullptr, IID_NULL, static_cast<WORD>(op)};
        DWORD answer = f->HandleInComingCall(type, 0, GetTickCount(), &info);
        if (answer == SERVERCALL_RETRYLATER || answer == SERVERCALL_REJECTED) {
            Writer reply;
            reply.u32(static_cast<uint32_t>(answer == SERVERCALL_RETRYLATER ? RPC_E_SERVERCALL_RETRYLATER
                                                                            : RPC_E_CALL_REJECTED));
            reply.u8(0);
            sendFrame(FrameReply, callId, reply.out);
            return;
        }
    }
    SetErrorInfo(0, nullptr);
    // Releases made while serving go out after the reply, which may name the objects.
    deferred_.emplace_back();
    struct Flush {
        Connection* c;
        ~Flush()
        {
            auto list = std::move(c->deferred_.back());
            c->deferred_.pop_back();
            for (auto& [id, n] : list) c->sendReleaseNow(id, n);
        }
    } flush{this};
    hr = dispatch(object, op, r, w);
    if (dead_) return;
    Writer reply;
    reply.u32(static_cast<uint32_t>(hr));
    if (FAILED(hr))
        putErrorInfo(reply);
    else
        reply.u8(0);
    reply.out += w.out;
    sendFrame(FrameReply, callId, reply.out);
}

HRESULT Connection::call(uint32_t object, Op op, const std::string& args, std::string& out)
{
    if (GetCurrentThreadId() != thread_) return RPC_E_WRONG_THREAD;
    DWORD started = GetTickCount();
    auto self = shared_from_this();
    for (;;) {
        if (dead_) return RPC_E_DISCONNECTED;
        // A peer still busy with a call given up on would keep this one waiting too.
        if (!overdue_.empty()) return RPC_E_TIMEOUT;
        Reply reply;
        uint32_t id = nextCall_++;
        pending_[id] = &reply;
        Writer body;
        body.u32(object);
        body.u8(op);
        body.out += args;
        sendFrame(FrameCall, id, body.out);
        const DWORD sent = GetTickCount();
        DWORD callType = callState.waitingOn.empty() ? CALLTYPE_TOPLEVEL : CALLTYPE_NESTED;
        callState.waitingOn.push_back(this);
        callState.waitingFor.push_back(&reply);
        bool cancelled = false;
        bool late = false;
        while (!reply.done && !cancelled && !late) {
            DWORD wait = INFINITE;
            if (replyLimit_ != 0) {
                const DWORD waited = GetTickCount() - sent;
                late = waited >= replyLimit_;
                wait = late ? 0 : replyLimit_ - waited;
            }
            if (!late) cancelled = !pumpWhileWaiting(started, callType, reply, wait);
        }
        callState.waitingOn.pop_back();
        callState.waitingFor.pop_back();
        if (late && !reply.done) {
            // The thread goes on; the reply, when it comes, is dropped.
            pending_.erase(id);
            overdue_.insert(id);
            comLog("no answer from " + peer_ + " in " + std::to_string(replyLimit_ / 1000.0).substr(0, 4) +
                   " s: its calls fail until it answers");
            return RPC_E_TIMEOUT;
        }
        if (cancelled) {
            // The reply, when it comes, finds no call.
            pending_.erase(id);
            close("a call was cancelled");
            return RPC_E_CALL_CANCELED;
        }
        if (reply.hr == RPC_E_SERVERCALL_RETRYLATER) {
            IMessageFilter* f = callState.filter;
            DWORD wait = f ? f->RetryRejectedCall(0, GetTickCount() - started, SERVERCALL_RETRYLATER) : DWORD(-1);
            if (wait == DWORD(-1)) return RPC_E_CALL_REJECTED;
            if (wait >= 100) {
                DWORD until = GetTickCount() + wait;
                Reply never;
                while (static_cast<LONG>(until - GetTickCount()) > 0 && !dead_) {
                    HANDLE ev = repliedEvent();
                    MsgWaitForMultipleObjects(1, &ev, FALSE, until - GetTickCount(), QS_ALLINPUT);
                    MSG msg;
                    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                        if (msg.message == WM_QUIT) {
                            PostQuitMessage(static_cast<int>(msg.wParam));
                            break;
                        }
                        TranslateMessage(&msg);
                        DispatchMessageA(&msg);
                    }
                }
            }
            continue;
        }
        // The callee's error information comes first, then the call's results.
        Reader r(reply.payload.data(), reply.payload.size());
        try {
            takeErrorInfo(r);
        } catch (const BadFrame& e) {
            close(std::string("bad reply: ") + e.what());
            return RPC_E_DISCONNECTED;
        }
        out.assign(reply.payload, reply.payload.size() - r.remaining(), std::string::npos);
        return reply.hr;
    }
}

void Connection::sendRelease(uint32_t object, uint32_t count)
{
    if (dead_ || count == 0) return;
    if (GetCurrentThreadId() == thread_ && !deferred_.empty()) {
        deferred_.back().emplace_back(object, count);
        return;
    }
    sendReleaseNow(object, count);
}

void Connection::sendReleaseNow(uint32_t object, uint32_t count)
{
    if (dead_) return;
    Writer w;
    w.u32(count);
    sendFrame(FrameRelease, object, w.out);
}

void Connection::release(uint32_t object, uint32_t count)
{
    auto it = lent_.find(object);
    if (it == lent_.end() || count > it->second.refs) return;
    it->second.refs -= count;
    IUnknown* p = it->second.p;
    if (it->second.refs == 0) {
        lentIds_.erase(p);
        lent_.erase(it);
    }
    for (uint32_t k = 0; k < count; ++k) p->Release();
}

void Connection::applyHeldReleases()
{
    auto held = std::move(heldReleases_);
    heldReleases_.clear();
    for (auto& [id, n] : held) release(id, n);
}

uint32_t Connection::lend(IUnknown* p, const IID& iid)
{
    if (dead_) return 0;  // nobody will release it
    auto it = lentIds_.find(p);
    if (it != lentIds_.end()) {
        ++lent_[it->second].refs;
        p->AddRef();
        return it->second;
    }
    uint32_t id = nextLent_++;
    p->AddRef();
    lent_[id] = {p, 1, iid};
    lentIds_[p] = id;
    return id;
}

void Connection::forget(uint32_t object, Proxy* proxy)
{
    std::lock_guard lk(importLock_);
    auto it = imports_.find(object);
    if (it != imports_.end() && it->second == proxy) imports_.erase(it);
}

}  // namespace win32::com
