// Message queues: posted messages, sends between threads, WM_QUIT, timers made
// when the queue is read, the thread keyboard hook, and the waits, which are one
// poll over the queue's epoll descriptor (its wake-up, timer and cross-process
// endpoint, and the sockets and other descriptors watched on the thread).
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/timerfd.h>
#include <sys/un.h>
#include <unistd.h>

#include "base/errors.h"
#include "base/last_error.h"
#include "base/settings.h"
#include "kernel/completion.h"
#include "kernel/thread.h"
#include "kernel/time.h"
#include "kernel/wait.h"
#include "user/display_sink.h"
#include "user/input.h"
#include "user/menu_host.h"
#include "user/paint.h"
#include "user/watch.h"
#include "user_internal.h"

namespace win32::user {

namespace {

std::mutex queuesMutex;
// Weak references: the thread's holder keeps its queue alive, and a lookup from another thread
// cannot prolong the entry beyond it.
std::map<DWORD, std::weak_ptr<ThreadQueue>> queues;

// Set while a keyboard hook runs on this thread; a key read by the hook itself then skips the
// hooks instead of entering them again.
thread_local bool inHookChain = false;
// Index of the hook now running, from which CallNextHookEx finds the next.
thread_local size_t hookPos = 0;

// Ties the queue to its thread: when the thread ends, the destructor runs end(), which answers
// waiting senders and destroys the thread's windows.
struct QueueHolder {
    std::shared_ptr<ThreadQueue> q;
    ~QueueHolder()
    {
        if (q)
            q->end();
    }
};
thread_local QueueHolder holder;

// Both limits 0 means no filter. Otherwise the range is inclusive, so min = max = WM_TIMER takes
// that message alone.
bool inRange(UINT m, UINT min, UINT max)
{
    return (min == 0 && max == 0) || (m >= min && m <= max);
}

// True for a descendant at any level up to 64 steps; the limit ends the walk even if parent links
// formed a loop.
bool isChildOf(HWND parent, HWND h)
{
    for (int depth = 0; h != nullptr && depth < 64; ++depth) {
        auto w = findLocal(h);
        if (!w)
            return false;
        if (w->parent == parent)
            return true;
        h = w->parent;
    }
    return false;
}

// A null filter takes everything, -1 only messages without a window, and a window takes its own
// messages and those of its descendants.
bool hwndMatches(HWND filter, HWND h)
{
    if (filter == nullptr)
        return true;
    if (filter == reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)))
        return h == nullptr;
    return h == filter || isChildOf(filter, h);
}

// Keys going down and up: what the keyboard hook sees and what QS_KEY stands for.
// The characters TranslateMessage makes of them are posted messages like any
// other (a typed "p" is 0x70, which is also VK_F1).
bool isKey(UINT m)
{
    return m == WM_KEYDOWN || m == WM_KEYUP || m == WM_SYSKEYDOWN || m == WM_SYSKEYUP;
}

// Calls only the first, newest hook; the others run if it calls CallNextHookEx. The list is copied
// so that m is free while the hook runs, which may itself add or remove hooks. 0 lets the key
// through.
LRESULT callHooks(ThreadQueue& q, int code, WPARAM w, LPARAM l)
{
    std::vector<HOOKPROC> hooks;
    {
        std::lock_guard lock(q.m);
        hooks = q.hooks;
    }
    if (hooks.empty() || inHookChain)
        return 0;
    inHookChain = true;
    hookPos = 0;
    LRESULT r = hooks.front()(code, w, l);
    inHookChain = false;
    return r;
}

}  // namespace

// The monotonic clock, the same one timerFd is made with, so a timer's due time can be handed to
// it as an absolute time.
long long nowMs()
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void logLine(const std::string& text)
{
    std::fprintf(stderr, "win32 user [%d]: %s\n", static_cast<int>(::getpid()), text.c_str());
}

// Puts the queue's own descriptors into one epoll set. A wait then needs only epFd, which becomes
// readable when one of them, or a watched descriptor, is ready.
ThreadQueue::ThreadQueue(DWORD id) : tid(id)
{
    wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    epFd = ::epoll_create1(EPOLL_CLOEXEC);
    timerFd = ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    frameFd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    for (int fd : {wakeFd, timerFd, frameFd}) {
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.fd = fd;
        ::epoll_ctl(epFd, EPOLL_CTL_ADD, fd, &ev);
    }
}

ThreadQueue::~ThreadQueue()
{
    for (int fd : {wakeFd, epFd, timerFd, frameFd}) {
        if (fd >= 0)
            ::close(fd);
    }
}

// May be called from any thread. The eventfd counts, so several wakes before the next pump make
// one; the result can be ignored because a full counter is already readable.
void ThreadQueue::wake()
{
    uint64_t one = 1;
    ssize_t n = ::write(wakeFd, &one, sizeof one);
    (void)n;
}

// Runs on the queue's own thread, as watches is used without a lock. Returns true if at least one
// watch routine said that it did something.
bool ThreadQueue::pump()
{
    uint64_t v;
    // Drained before the callers look at the queue: a wake that comes after this makes the
    // descriptor readable again and is not lost. Both descriptors are non-blocking, so with
    // nothing to read the calls return at once.
    ssize_t n = ::read(wakeFd, &v, sizeof v);
    n = ::read(timerFd, &v, sizeof v);
    (void)n;
    readFrames(*this);
    epoll_event evs[16];
    // Takes at most 16 events without waiting. Descriptors beyond that stay ready and come up at
    // the next pump.
    int k = ::epoll_wait(epFd, evs, 16, 0);
    bool ran = false;
    for (int i = 0; i < k; ++i) {
        int fd = evs[i].data.fd;
        // Looked up afresh for each event, because an earlier routine in this round may have
        // removed the watch. The queue's own descriptors normally have no entry and are passed
        // over.
        auto it = watches.find(fd);
        if (it == watches.end())
            continue;
        short re = 0;
        if (evs[i].events & EPOLLIN)
            re |= POLLIN;
        if (evs[i].events & EPOLLOUT)
            re |= POLLOUT;
        if (evs[i].events & EPOLLPRI)
            re |= POLLPRI;
        if (evs[i].events & EPOLLERR)
            re |= POLLERR;
        if (evs[i].events & EPOLLHUP)
            re |= POLLHUP;
        auto ready = it->second.ready;  // the routine may drop its own watch
        if (ready(re))
            ran = true;
    }
    return ran;
}

// Tells whether something in the mask waits, within the filter that waitQueue stored. Nothing is
// taken out.
bool ThreadQueue::hasInput(UINT mask)
{
    // Looked at before m is taken, so m is not held while paintWaiting takes windowsLock. A filter
    // of -1 wants thread messages only, and WM_PAINT always has a window.
    if ((mask & QS_PAINT) && inRange(WM_PAINT, waitMin, waitMax)
        && waitHwnd != reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)) && paintWaiting(tid, waitHwnd) != nullptr)
        return true;
    std::lock_guard lock(m);
    // Quit and sent messages ignore the window and range filters, just as peekImpl hands out or
    // serves them whatever the filter.
    if (quit)
        return true;
    if ((mask & QS_SENDMESSAGE) && !sent.empty())
        return true;
    if (mask & (QS_POSTMESSAGE | QS_KEY)) {
        for (auto& q : posted) {
            bool key = isKey(q.msg.message);
            if (((key && (mask & QS_KEY)) || (!key && (mask & QS_POSTMESSAGE)))
                && hwndMatches(waitHwnd, q.msg.hwnd) && inRange(q.msg.message, waitMin, waitMax))
                return true;
        }
    }
    if ((mask & QS_TIMER) && inRange(WM_TIMER, waitMin, waitMax)) {
        long long now = nowMs();
        for (auto& t : timers) {
            if (t.due <= now && hwndMatches(waitHwnd, t.hwnd))
                return true;
        }
    }
    return false;
}

// The test the wait code makes on the queue's handle. Taken only ends the wait; the message itself
// stays for peekImpl.
Acquire ThreadQueue::acquire()
{
    // A descriptor's routine may have done what the waiter waits for (a call's
    // reply read with the calls behind it): the wait ends, as for input.
    bool ran = pump();
    return ran || hasInput(waitMask) || sessionEndRequested() ? Acquire::Taken : Acquire::NotReady;
}

// False once the thread has ended its queue. The wake follows the push, so a thread that it wakes
// finds the message.
bool ThreadQueue::post(const MSG& msg, bool foreign)
{
    {
        std::lock_guard lock(m);
        if (!alive)
            return false;
        posted.push_back({msg, foreign});
    }
    wake();
    return true;
}

// As post, with the hit-test code and whether the mouse capture directed it, both of which
// peekImpl needs when the message is taken.
bool ThreadQueue::postInput(const MSG& msg, UINT hitTest, bool viaCapture)
{
    {
        std::lock_guard lock(m);
        if (!alive)
            return false;
        posted.push_back({msg, false, hitTest, viaCapture});
    }
    wake();
    return true;
}

// On false the message was not queued and nobody will answer it, so the sender must not wait.
bool ThreadQueue::pushSent(const std::shared_ptr<Sent>& s)
{
    {
        std::lock_guard lock(m);
        if (!alive)
            return false;
        sent.push_back(s);
    }
    wake();
    return true;
}

// Runs the messages sent by other threads and processes until none is left, and tells whether
// there were any. m is released around deliver, so a handler may post, send or read messages.
bool ThreadQueue::serveSent()
{
    for (bool served = false;; served = true) {
        std::shared_ptr<Sent> s;
        {
            std::lock_guard lock(m);
            if (sent.empty())
                return served;
            s = sent.front();
            sent.pop_front();
        }
        // Saved and put back, because a send can be served while another message is still being
        // handled, and that handler may yet ask whether its own is foreign.
        bool prevForeign = foreignCurrent;
        foreignCurrent = s->foreign;
        ++sendDepth;
        ++busy;
        LRESULT r = deliver(s->hwnd, s->msg, s->wParam, s->lParam);
        --busy;
        --sendDepth;
        foreignCurrent = prevForeign;
        if (s->sender) {
            // The result is stored before done, since the sender reads it as soon as it sees done;
            // the wake comes last to get the sender out of its poll.
            s->result = r;
            s->done = true;
            s->sender->wake();
        } else {
            // No sender object means that the message came from another process: the answer goes
            // back as a frame, and the serial lets it be matched to the call.
            sendFrame(s->replyPid, s->replyTid, Reply, nullptr, 0, 0, r, s->serial);
        }
    }
}

// Sets timerFd to the earliest due time still ahead. Timers already due are left out, as hasInput
// and peekImpl find them by the clock. With none ahead the zero value disarms it.
void ThreadQueue::armTimer()
{
    long long now = nowMs();
    long long next = 0;
    {
        std::lock_guard lock(m);
        for (auto& t : timers) {
            if (t.due > now && (next == 0 || t.due < next))
                next = t.due;
        }
    }
    itimerspec its{};
    if (next != 0) {
        // A due time of 12345 ms becomes 12 s and 345000000 ns.
        its.it_value.tv_sec = next / 1000;
        its.it_value.tv_nsec = (next % 1000) * 1000000;
    }
    ::timerfd_settime(timerFd, TFD_TIMER_ABSTIME, &its, nullptr);
}

namespace {

// A watch that wants nothing leaves the set: epoll reports a hang-up or an error
// whatever the events asked, so a closed peer would wake the pump for ever.
void setEpollEvents(int epFd, int fd, short events)
{
    if (events == 0) {
        ::epoll_ctl(epFd, EPOLL_CTL_DEL, fd, nullptr);
        return;
    }
    epoll_event ev{};
    // On Linux POLLIN, POLLPRI and POLLOUT have the same values as their epoll counterparts, so
    // the bits pass unchanged.
    ev.events = static_cast<uint32_t>(events);
    ev.data.fd = fd;
    // The change fails if the descriptor is not in the set, as on the first watch or after events
    // of 0; then it is added.
    if (::epoll_ctl(epFd, EPOLL_CTL_MOD, fd, &ev) != 0)
        ::epoll_ctl(epFd, EPOLL_CTL_ADD, fd, &ev);
}

}  // namespace

// Watching a descriptor again replaces its events and routine. The queue does not take over the
// descriptor and never closes it.
void ThreadQueue::addWatch(int fd, short events, std::function<bool(short)> ready)
{
    watches[fd] = {events, std::move(ready)};
    setEpollEvents(epFd, fd, events);
}

void ThreadQueue::modWatch(int fd, short events)
{
    auto it = watches.find(fd);
    if (it == watches.end())
        return;
    // Events of 0 only pause the watch: the routine stays here, and a later call with other events
    // starts it again.
    it->second.events = events;
    setEpollEvents(epFd, fd, events);
}

void ThreadQueue::delWatch(int fd)
{
    if (watches.erase(fd) != 0)
        ::epoll_ctl(epFd, EPOLL_CTL_DEL, fd, nullptr);
}

// Closes the queue when its thread ends. The senders still waiting get an answer of some kind, as
// they wait without a time limit.
void ThreadQueue::end()
{
    std::deque<std::shared_ptr<Sent>> pending;
    {
        std::lock_guard lock(m);
        // Cleared under the same lock that empties the lists: a message sent from another thread
        // is either in pending, and answered below, or refused by pushSent.
        alive = false;
        pending.swap(sent);
        posted.clear();
        timers.clear();
    }
    for (auto& s : pending) {
        if (s->sender) {
            s->done = true;
            s->sender->wake();
        } else {
            sendFrame(s->replyPid, s->replyTid, Reply, nullptr, 0, 0, 0, s->serial);
        }
    }
    // Comes before the queue leaves the map, so queueOf still finds it while the windows are being
    // destroyed.
    destroyThreadWindows(tid);
    {
        std::lock_guard lock(queuesMutex);
        queues.erase(tid);
    }
    ::unlink(framePath.c_str());
    handleRemove(handle);
}

// The calling thread's queue, made on first use. A thread that never calls a function needing one
// has none, and queueOf returns null for it.
std::shared_ptr<ThreadQueue> currentQueue()
{
    if (!holder.q) {
        auto q = std::make_shared<ThreadQueue>(GetCurrentThreadId());
        q->handle = handleInsert(q);
        {
            std::lock_guard lock(queuesMutex);
            queues[q->tid] = q;
        }
        // Set before watchProcessEvents, so a call to currentQueue from in there finds this queue
        // rather than making a second one.
        holder.q = q;
        watchProcessEvents(*q);
    }
    return holder.q;
}

std::shared_ptr<ThreadQueue> queueOf(DWORD tid)
{
    std::lock_guard lock(queuesMutex);
    auto it = queues.find(tid);
    return it == queues.end() ? nullptr : it->second.lock();
}

namespace {

// Looks in a fixed order: sent messages are served, then come posted messages, WM_QUIT, WM_PAINT
// and timers. Without PM_REMOVE the message stays and the input side effects below are skipped,
// though the keyboard hook is still called.
bool peekImpl(ThreadQueue& q, LPMSG out, HWND h, UINT min, UINT max, UINT flags)
{
    const bool remove = (flags & PM_REMOVE) != 0;
    {
        std::lock_guard lock(q.m);
        q.holding = false;   // back at the queue: what it took before is done
    }
    q.pump();
    if (sessionEndRequested())
        endSession();
    // Sent messages are handled inside the call and never returned to the caller. They run on each
    // peek, whatever the filter.
    q.serveSent();
    // Goes round again when a message taken out turns out not to be for the caller, and looks for
    // the next one.
    for (;;) {
        Queued found{};
        bool ok = false;
        {
            std::lock_guard lock(q.m);
            for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
                if (hwndMatches(h, it->msg.hwnd) && inRange(it->msg.message, min, max)) {
                    found = *it;
                    if (remove) {
                        q.posted.erase(it);
                        // Set in the same locked step as the erase. Otherwise allQueuesIdle could
                        // see an empty queue while the message is still about to be handled.
                        q.holding = true;
                    }
                    ok = true;
                    break;
                }
            }
        }
        if (!ok)
            break;
        // A thread asking for that window's own mouse input gets it (a menu ends its
        // loop by taking the rest of a click from its grab).
        if (remove && found.viaCapture && h != found.msg.hwnd && rerouteIfCaptureGone(found.msg)) {
            std::lock_guard lock(q.m);
            q.holding = false;
            continue;  // not this window's any more
        }
        // A group box (any child answering HTTRANSPARENT) leaves the point to the
        // control below it.
        if (remove && h == nullptr && !found.viaCapture && found.hitTest != 0
            && !passOnIfTransparent(found.msg, found.hitTest)) {
            std::lock_guard lock(q.m);
            q.holding = false;
            continue;
        }
        // With HC_NOREMOVE the hook's answer is ignored and the key is returned. When the key is
        // being removed, a nonzero answer drops it.
        if (isKey(found.msg.message)
            && callHooks(q, remove ? HC_ACTION : HC_NOREMOVE, found.msg.wParam, found.msg.lParam) != 0
            && remove)
            continue;  // the hook keeps it from the window
        if (remove)
            noteInputTaken(found.msg);
        if (remove && found.hitTest != 0) {
            // Over the frame too, the mouse message named is the client area's one.
            UINT mouse = found.msg.message;
            // The ten frame messages follow the same order as the client ones: WM_NCLBUTTONDOWN,
            // 0xA1, becomes WM_LBUTTONDOWN, 0x201.
            if (mouse >= WM_NCMOUSEMOVE && mouse <= WM_NCMOUSEMOVE + 9)
                mouse = mouse - WM_NCMOUSEMOVE + WM_MOUSEMOVE;
            deliver(found.msg.hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(found.msg.hwnd),
                    MAKELONG(found.hitTest, mouse));
        }
        *out = found.msg;
        // Remembered for messageIsForeign and DispatchMessageA, which must not call a timer
        // procedure address from another process.
        q.foreignCurrent = found.foreign;
        return TRUE;
    }
    {
        std::lock_guard lock(q.m);
        // WM_QUIT is a flag, not a queued message, so posted messages matching the filter come out
        // first. It ignores the filter itself and is cleared only when removed.
        if (q.quit) {
            *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0, GetTickCount(), {0, 0}};
            if (remove)
                q.quit = false;
            q.foreignCurrent = false;
            return TRUE;
        }
    }
    // WM_PAINT stays until the window is validated.
    if (inRange(WM_PAINT, min, max)) {
        HWND filter = h == reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)) ? nullptr : h;
        if (h != reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1))) {
            if (HWND p = paintWaiting(q.tid, filter)) {
                *out = MSG{p, WM_PAINT, 0, 0, GetTickCount(), {0, 0}};
                q.foreignCurrent = false;
                return TRUE;
            }
        }
    }
    if (!inRange(WM_TIMER, min, max))
        return FALSE;
    bool fired = false;
    {
        std::lock_guard lock(q.m);
        long long now = nowMs();
        // WM_TIMER is made here from the clock and never stored, so a slow reader does not pile
        // them up.
        for (auto& t : q.timers) {
            if (t.due <= now && hwndMatches(h, t.hwnd)) {
                *out = MSG{t.hwnd, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc), GetTickCount(), {0, 0}};
                // One WM_TIMER however long it was not read; the next is a period
                // after this one.
                if (remove)
                    t.due = now + t.period;
                fired = true;
                break;
            }
        }
    }
    if (fired) {
        // After the locked block, as armTimer takes m itself.
        q.armTimer();
        q.foreignCurrent = false;
        return TRUE;
    }
    return FALSE;
}

// Waits for queue input of mask (matching the filter) or one of the handles.
DWORD waitQueue(ThreadQueue& q, DWORD n, const HANDLE* hs, BOOL all, DWORD ms, UINT mask, HWND h,
                UINT min, UINT max)
{
    {
        std::lock_guard lock(q.m);
        q.holding = false;
    }
    // hasInput reads these four through acquire while the wait runs. They are set back afterwards,
    // so GetQueueStatus and others see no leftover filter.
    q.waitMask = mask;
    q.waitHwnd = h;
    q.waitMin = min;
    q.waitMax = max;
    std::vector<HANDLE> v(hs, hs + n);
    // The queue goes last: a result of WAIT_OBJECT_0 + n means input, a smaller one the caller's
    // own handle. With n of 0 and no handles the queue is all there is.
    v.push_back(q.handle);
    static const bool logLong = setting("MVL_LONG_WAIT_LOG", "0") != "0";
    long long start = logLong ? nowMs() : 0;
    // A loop waiting for nothing but its messages is idle, even inside a message
    // it dispatched (a menu or dialog loop run from a handler).
    if (n == 0)
        ++q.waiting;
    DWORD r = WaitForMultipleObjectsEx(static_cast<DWORD>(v.size()), v.data(), all, ms, FALSE);
    if (n == 0)
        --q.waiting;
    if (logLong && q.ownsWindows) {
        long long took = nowMs() - start;
        if (took > 5000)
            logLine("thread " + std::to_string(q.tid) + " with windows waited " + std::to_string(took)
                    + " ms");
    }
    q.waitMask = QS_ALLINPUT;
    q.waitHwnd = nullptr;
    q.waitMin = q.waitMax = 0;
    return r;
}

}  // namespace

}  // namespace win32::user

using namespace win32;
using namespace win32::user;

namespace win32 {

// Tells whether the message now being handled on this thread came from another process.
bool messageIsForeign()
{
    return currentQueue()->foreignCurrent;
}

// The routine runs inside pump on the calling thread, so it is called only while that thread reads
// or waits on its queue.
void watchFd(int fd, short events, std::function<bool(short)> ready)
{
    currentQueue()->addWatch(fd, events, std::move(ready));
}

void setWatchEvents(int fd, short events)
{
    currentQueue()->modWatch(fd, events);
}

void unwatchFd(int fd)
{
    currentQueue()->delWatch(fd);
}

// True if no queue of the process has anything posted, sent, taken but unfinished, or waiting to
// be painted. It is a snapshot: another thread may post right after.
bool allQueuesIdle()
{
    // Strong references are collected first, so queuesMutex is free again before the queue and
    // window locks are taken.
    std::vector<std::shared_ptr<ThreadQueue>> all;
    {
        std::lock_guard lock(queuesMutex);
        for (auto& [tid, wq] : queues) {
            if (auto q = wq.lock())
                all.push_back(q);
        }
    }
    for (auto& q : all) {
        {
            std::lock_guard lock(q->m);
            // busy counts handlers running, waiting the message waits. A dialog loop inside a
            // handler has both above 0 and counts as idle; a handler at work has busy alone.
            if (!q->posted.empty() || !q->sent.empty() || (q->busy.load() != 0 && q->waiting.load() == 0)
                || q->holding)
                return false;
        }
        if (paintWaiting(q->tid, nullptr) != nullptr)
            return false;
    }
    return true;
}

void wakeQueueOfThread(DWORD threadId)
{
    if (auto q = queueOf(threadId))
        q->wake();
}

}  // namespace win32

BOOL PostThreadMessageA(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    // A thread with a queue here is posted to directly; otherwise the message goes out as a frame
    // addressed by thread id alone. If neither takes it, the call fails.
    if (auto q = queueOf(idThread)) {
        if (q->post(MSG{nullptr, Msg, wParam, lParam, GetTickCount(), {0, 0}}, false))
            return TRUE;
    } else if (sendFrame(0, idThread, PostToThread, nullptr, Msg, wParam, lParam, 0)) {
        return TRUE;
    }
    SetLastError(ERROR_INVALID_THREAD_ID);
    return FALSE;
}

BOOL PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    // Without a window it becomes a message to the calling thread itself.
    if (hWnd == nullptr)
        return PostThreadMessageA(GetCurrentThreadId(), Msg, wParam, lParam);
    if (hWnd == HWND_BROADCAST) {
        // One post for each window; TRUE is returned whether or not they all arrived.
        for (auto& rw : runtimeWindows())
            PostMessageA(rw.hwnd, Msg, wParam, lParam);
        return TRUE;
    }
    if (auto w = findLocal(hWnd)) {
        auto q = queueOf(w->tid);
        if (q && q->post(MSG{hWnd, Msg, wParam, lParam, GetTickCount(), {0, 0}}, false))
            return TRUE;
    } else {
        RemoteWindow rw;
        if (remoteWindow(hWnd, rw)
            && sendFrame(rw.pid, rw.tid, PostToWindow, hWnd, Msg, wParam, lParam, 0))
            return TRUE;
    }
    logLine("post of message " + std::to_string(Msg) + " to a handle that names no window dropped");
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
}

LRESULT SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    if (hWnd == HWND_BROADCAST) {
        for (auto& rw : runtimeWindows())
            SendMessageA(rw.hwnd, Msg, wParam, lParam);
        return 0;
    }
    auto w = findLocal(hWnd);
    if (!w) {
        RemoteWindow rw;
        if (remoteWindow(hWnd, rw))
            return sendRemote(rw, Msg, wParam, lParam);
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    DWORD self = GetCurrentThreadId();
    // On the window's own thread it is a plain call, without the queue. The foreign mark is
    // cleared meanwhile, because this message comes from the process itself, and then goes back to
    // the outer message.
    if (w->tid == self) {
        auto q = currentQueue();
        bool prev = q->foreignCurrent;
        q->foreignCurrent = false;
        LRESULT r = deliver(hWnd, Msg, wParam, lParam);
        q->foreignCurrent = prev;
        return r;
    }
    auto target = queueOf(w->tid);
    auto q = currentQueue();
    auto s = std::make_shared<Sent>();
    s->hwnd = hWnd;
    s->msg = Msg;
    s->wParam = wParam;
    s->lParam = lParam;
    s->sender = q;
    // The window's thread has no queue or has just ended; waiting would never finish, so the
    // answer is 0.
    if (!target || !target->pushSent(s))
        return 0;
    // Serve the sends to this thread meanwhile: two threads sending to each other
    // from their handlers both get through.
    while (!s->done) {
        q->pump();
        q->serveSent();
        // pump may have swallowed the wake that came with the answer. done is set before that
        // wake, so this check catches it before the thread goes to sleep.
        if (s->done)
            break;
        // An epoll descriptor can itself be polled, so one wait covers wakes, timers, frames and
        // watched descriptors.
        win32::waitForFd(q->epFd, POLLIN, INFINITE, false);
    }
    return s->result;
}

BOOL PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg)
{
    return peekImpl(*currentQueue(), lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, wRemoveMsg);
}

// FALSE for WM_QUIT, -1 if the wait fails, otherwise TRUE. A wait can end with nothing for the
// caller, for example after a watch routine ran, so it peeks again each time.
BOOL GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax)
{
    auto q = currentQueue();
    for (;;) {
        if (peekImpl(*q, lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, PM_REMOVE))
            return lpMsg->message == WM_QUIT ? FALSE : TRUE;
        if (waitQueue(*q, 0, nullptr, FALSE, INFINITE, QS_ALLINPUT, hWnd, wMsgFilterMin, wMsgFilterMax)
            == WAIT_FAILED)
            return -1;
    }
}

BOOL WaitMessage()
{
    auto q = currentQueue();
    return waitQueue(*q, 0, nullptr, FALSE, INFINITE, QS_ALLINPUT, nullptr, 0, 0) != WAIT_FAILED;
}

// Tests each requested kind on its own and takes no message. pump runs first so that frames
// already received from other processes count.
DWORD GetQueueStatus(UINT flags)
{
    auto q = currentQueue();
    q->pump();
    DWORD r = 0;
    for (UINT bit : {QS_POSTMESSAGE, QS_KEY, QS_TIMER, QS_SENDMESSAGE, QS_PAINT}) {
        if ((flags & bit) && q->hasInput(bit))
            r |= bit;
    }
    return r;
}

DWORD MsgWaitForMultipleObjects(DWORD nCount, const HANDLE* pHandles, BOOL fWaitAll,
                                DWORD dwMilliseconds, DWORD dwWakeMask)
{
    // waitQueue adds the queue's handle to the list, so the caller may pass at most
    // MAXIMUM_WAIT_OBJECTS - 1.
    if (nCount >= MAXIMUM_WAIT_OBJECTS || (nCount > 0 && pHandles == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    auto q = currentQueue();
    bool ran = q->pump();
    ran = q->serveSent() || ran;
    // What ran (a descriptor's routine that said so, a sent message) may be what
    // the caller waits for, and may have taken the caller's event in a nested
    // wait of its own: that counts as input, so the caller looks again instead of
    // sleeping on.
    if (ran && dwWakeMask != 0) {
        // The handles are tried once without waiting, and a signalled one wins. With two handles,
        // the second gives WAIT_OBJECT_0 + 1 and none gives WAIT_OBJECT_0 + 2, the value for
        // input.
        DWORD r = nCount > 0 ? WaitForMultipleObjectsEx(nCount, pHandles, fWaitAll, 0, FALSE) : WAIT_TIMEOUT;
        return r < WAIT_OBJECT_0 + nCount ? r : WAIT_OBJECT_0 + nCount;
    }
    return waitQueue(*q, nCount, pHandles, fWaitAll, dwMilliseconds, dwWakeMask, nullptr, 0, 0);
}

namespace {

// A US keyboard layout: the character of a key with the shift and control state
// at the time, or 0.
char charOf(UINT vk)
{
    bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    if (vk >= 'A' && vk <= 'Z') {
        if (ctrl)
            return static_cast<char>(vk - 'A' + 1);
        // Key codes of letters are the capitals; lower case is 32 higher, so 65 becomes 97.
        return static_cast<char>(shift ? vk : vk + 32);
    }
    if (ctrl)
        return 0;
    if (vk >= '0' && vk <= '9')
        return shift ? ")!@#$%^&*("[vk - '0'] : static_cast<char>(vk);
    switch (vk) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_TAB: return '\t';
    case VK_BACK: return '\b';
    case VK_ESCAPE: return 0x1B;
    case VK_OEM_PERIOD: return shift ? '>' : '.';
    case VK_OEM_COMMA: return shift ? '<' : ',';
    case VK_OEM_MINUS: return shift ? '_' : '-';
    case VK_OEM_PLUS: return shift ? '+' : '=';
    default: return 0;
    }
}

}  // namespace

// Makes a character message from a key going down. The key message stays as it is, and TRUE is
// returned even for a key without a character, such as an arrow.
BOOL TranslateMessage(const MSG* lpMsg)
{
    if (lpMsg == nullptr || (lpMsg->message != WM_KEYDOWN && lpMsg->message != WM_SYSKEYDOWN))
        return FALSE;
    char c = charOf(static_cast<UINT>(lpMsg->wParam));
    auto w = findLocal(lpMsg->hwnd);
    if (c != 0 && w) {
        // The character is the next message taken, before keys typed after it.
        UINT msg = lpMsg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
        if (auto q = queueOf(w->tid)) {
            {
                std::lock_guard lock(q->m);
                q->posted.push_front({MSG{lpMsg->hwnd, msg, static_cast<unsigned char>(c), lpMsg->lParam,
                                          lpMsg->time, lpMsg->pt},
                                      false});
            }
            q->wake();
        }
    }
    return TRUE;
}

// Hands a message to its window on this thread; one for a window of another thread gives 0. A
// WM_TIMER with a procedure goes to that procedure and not to the window.
LRESULT DispatchMessageA(const MSG* lpMsg)
{
    if (lpMsg == nullptr)
        return 0;
    if (lpMsg->message == WM_TIMER && lpMsg->lParam != 0) {
        auto proc = reinterpret_cast<TIMERPROC>(lpMsg->lParam);
        // A foreign WM_TIMER's lParam is no procedure of ours.
        if (!currentQueue()->foreignCurrent)
            proc(lpMsg->hwnd, WM_TIMER, lpMsg->wParam, GetTickCount());
        return 0;
    }
    if (lpMsg->hwnd == nullptr)
        return 0;
    auto w = findLocal(lpMsg->hwnd);
    if (!w) {
        logLine("message " + std::to_string(lpMsg->message) + " for a window that no longer exists dropped");
        return 0;
    }
    if (w->tid != GetCurrentThreadId())
        return 0;
    auto q = currentQueue();
    // Counted until the help step is done too, so allQueuesIdle does not report idle while a
    // handler is at work.
    ++q->busy;
    LRESULT r = deliver(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
    // F1 that reached its window (no accelerator or hook took it) asks the focus for help.
    if (lpMsg->message == WM_KEYDOWN && lpMsg->wParam == VK_F1) {
        HWND focus = GetFocus();
        if (focus == nullptr)
            focus = lpMsg->hwnd;
        HELPINFO hi{sizeof(HELPINFO), HELPINFO_WINDOW, GetDlgCtrlID(focus), focus, 0, lpMsg->pt};
        GetCursorPos(&hi.MousePos);
        SendMessageA(focus, WM_HELP, 0, reinterpret_cast<LPARAM>(&hi));
    }
    --q->busy;
    return r;
}

// Raises the flag that peekImpl turns into WM_QUIT. A second call before it is read replaces the
// exit code.
VOID PostQuitMessage(int nExitCode)
{
    auto q = currentQueue();
    {
        std::lock_guard lock(q->m);
        q->quit = true;
        q->quitCode = nExitCode;
    }
    q->wake();
}

BOOL InSendMessage()
{
    // Only serveSent raises sendDepth, so a message that the thread sends to its own window does
    // not count.
    return currentQueue()->sendDepth > 0;
}

LONG GetMessageTime()
{
    return static_cast<LONG>(GetTickCount());
}

// The timer goes to the queue of the window's thread, which may not be the caller's; without a
// window, to the caller's own.
UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc)
{
    std::shared_ptr<ThreadQueue> q;
    if (hWnd != nullptr) {
        auto w = findLocal(hWnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        q = queueOf(w->tid);
    } else {
        q = currentQueue();
    }
    if (!q)
        return 0;
    // An elapse of 0 or 1 ms becomes 10 ms.
    if (uElapse < 10)
        uElapse = 10;
    static std::atomic<UINT_PTR> nextId{0x7FF0};
    UINT_PTR id = nIDEvent;
    {
        std::lock_guard lock(q->m);
        bool replaced = false;
        // A timer with neither a window nor an id gets a fresh id from the counter; a given id is
        // used as it stands.
        if (hWnd == nullptr && nIDEvent == 0)
            id = ++nextId;
        for (auto& t : q->timers) {
            if (t.hwnd == hWnd && t.id == id) {
                // The same window and id restart the existing timer with the new period and
                // procedure, counting from now.
                t = Timer{hWnd, id, uElapse, lpTimerFunc, nowMs() + uElapse};
                replaced = true;
            }
        }
        if (!replaced)
            q->timers.push_back(Timer{hWnd, id, uElapse, lpTimerFunc, nowMs() + uElapse});
    }
    if (q->tid == GetCurrentThreadId())
        q->armTimer();
    else
        q->wake();
    return hWnd == nullptr ? id : (nIDEvent == 0 ? 1 : nIDEvent);
}

// Taking the timer off the list is enough: no WM_TIMER of it can be queued, as they are made when
// read. timerFd may still fire for it, which costs one wake that finds nothing due.
BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent)
{
    std::shared_ptr<ThreadQueue> q;
    if (hWnd != nullptr) {
        auto w = findLocal(hWnd);
        q = w ? queueOf(w->tid) : nullptr;
    } else {
        q = currentQueue();
    }
    if (!q)
        return FALSE;
    std::lock_guard lock(q->m);
    for (auto it = q->timers.begin(); it != q->timers.end(); ++it) {
        if (it->hwnd == hWnd && it->id == uIDEvent) {
            q->timers.erase(it);
            return TRUE;
        }
    }
    return FALSE;
}

namespace {

// Guards the table and the handle counter for all threads. The chains that are actually called lie
// in each queue, under its own m.
std::mutex hooksMutex;
struct HookEntry {
    DWORD tid;
    HOOKPROC proc;
    int kind;
};
std::map<HHOOK, HookEntry> hookTable;
std::uintptr_t nextHook = 0x100;

}  // namespace

namespace win32::user {

// Calls the thread's CBT hooks one by one, newest first, and stops at the first nonzero answer,
// which is returned. It works on a copy, so a hook may remove itself.
LRESULT callCreateHooks(HWND h, CBT_CREATEWNDA* create)
{
    auto q = currentQueue();
    std::vector<HOOKPROC> hooks;
    {
        std::lock_guard lock(q->m);
        hooks = q->cbtHooks;
    }
    for (HOOKPROC p : hooks) {
        if (LRESULT r = p(HCBT_CREATEWND, reinterpret_cast<WPARAM>(h), reinterpret_cast<LPARAM>(create)))
            return r;
    }
    return 0;
}

}  // namespace win32::user

HHOOK SetWindowsHookExA(int idHook, HOOKPROC lpfn, HINSTANCE, DWORD dwThreadId)
{
    // Only the thread's own keyboard and CBT hooks: system-wide hooks are not part of this platform.
    if ((idHook != WH_KEYBOARD && idHook != WH_CBT) || lpfn == nullptr
        || (dwThreadId != 0 && dwThreadId != GetCurrentThreadId())) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto q = currentQueue();
    HHOOK h;
    {
        std::lock_guard lock(hooksMutex);
        // Handles are counter values and are not reused, so an old handle does not reach a later
        // hook.
        h = reinterpret_cast<HHOOK>(nextHook++);
        hookTable[h] = {q->tid, lpfn, idHook};
    }
    // hooksMutex has been released by now; the two locks are taken one after the other, never
    // nested.
    std::lock_guard lock(q->m);
    auto& chain = idHook == WH_CBT ? q->cbtHooks : q->hooks;
    // The newest hook goes to the front and is therefore the first to run.
    chain.insert(chain.begin(), lpfn);
    return h;
}

// May be called from another thread, as the entry names the thread that set the hook. FALSE for an
// unknown handle or one already removed; if the thread's queue is gone, only the table entry goes.
BOOL UnhookWindowsHookEx(HHOOK hhk)
{
    HookEntry entry{};
    {
        std::lock_guard lock(hooksMutex);
        auto it = hookTable.find(hhk);
        if (it == hookTable.end())
            return FALSE;
        entry = it->second;
        hookTable.erase(it);
    }
    if (auto q = queueOf(entry.tid)) {
        std::lock_guard lock(q->m);
        auto& chain = entry.kind == WH_CBT ? q->cbtHooks : q->hooks;
        for (auto it = chain.begin(); it != chain.end(); ++it) {
            // The chain holds procedures, not handles: if the same one was set twice, one entry
            // goes and the other still runs.
            if (*it == entry.proc) {
                chain.erase(it);
                break;
            }
        }
    }
    return TRUE;
}

LRESULT CallNextHookEx(HHOOK hhk, int nCode, WPARAM wParam, LPARAM lParam)
{
    {
        std::lock_guard lock(hooksMutex);
        auto it = hookTable.find(hhk);
        // callCreateHooks goes through the CBT hooks itself, so passing on here would run the next
        // one twice.
        if (it != hookTable.end() && it->second.kind == WH_CBT)
            return 0;
    }
    auto q = currentQueue();
    HOOKPROC next = nullptr;
    {
        std::lock_guard lock(q->m);
        // The place in the chain comes from hookPos, not from the handle. With hooks C, B, A, C
        // runs at 0, its call here runs B at 1, and B's runs A at 2; a call from A gets 0.
        if (hookPos + 1 < q->hooks.size())
            next = q->hooks[hookPos + 1];
    }
    if (next == nullptr)
        return 0;
    // Raised only during the call, so a hook that calls this twice reaches the same next hook both
    // times.
    ++hookPos;
    LRESULT r = next(nCode, wParam, lParam);
    --hookPos;
    return r;
}
