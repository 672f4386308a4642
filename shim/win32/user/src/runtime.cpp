// What crosses processes: the runtime's entries of top-level windows (files under
// windows/, locked by their owner while it lives), the handle counter, registered
// messages, and frames between threads' endpoints (datagram sockets beside the
// entries). Frames carry integers only; a frame from another process is marked
// foreign. The end of the session on SIGTERM and WM_TIMECHANGE on a new runtime
// clock are watched here too.
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

#include "base/local_socket.h"
#include "base/errors.h"
#include "base/last_error.h"
#include "base/settings.h"
#include "kernel/completion.h"
#include "kernel/process.h"
#include "kernel/thread.h"
#include "kernel/time.h"
#include "user_internal.h"

namespace win32::user {

namespace {

constexpr std::uint32_t kFrameMagic = 0x4D564C57;

// Goes over the socket as raw bytes, so both ends need this exact layout. The fixed widths add up
// to 56 bytes with no padding, and readFrames() drops a datagram of another size. In a Reply,
// serial repeats the number of the send it answers and lParam carries the result.
struct Frame {
    std::uint32_t magic;
    std::uint32_t kind;
    std::uint64_t hwnd;
    std::uint32_t msg;
    std::uint32_t senderTid;
    std::uint64_t wParam;
    std::int64_t lParam;
    std::uint64_t serial;
    std::int64_t senderPid;
};

std::string windowsDir()
{
    // mkdir runs on each call; its failure is ignored because the folder normally exists already.
    std::string d = runtimeDir() + "/windows";
    ::mkdir(d.c_str(), 0700);
    return d;
}

std::string entryName(HWND h)
{
    // Handle 0x10004 gives "w10004". runtimeWindows() picks entries by the leading w and reads the
    // rest back as hexadecimal, so the two must change together.
    char buf[32];
    std::snprintf(buf, sizeof buf, "w%llx", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(h)));
    return buf;
}

std::string endpointName(long pid, DWORD tid)
{
    return "q" + std::to_string(pid) + "." + std::to_string(tid);
}

// The process of a thread that has an endpoint in the runtime, or 0.
long processOfThread(DWORD tid)
{
    // The dot belongs to the suffix: without it, thread 34 would also match "q9.134". The atol()
    // below starts after the q and stops at the dot, which leaves the pid.
    std::string suffix = "." + std::to_string(tid);
    long pid = 0;
    if (DIR* d = ::opendir(windowsDir().c_str())) {
        while (dirent* e = ::readdir(d)) {
            std::string n = e->d_name;
            if (n.size() > suffix.size() && n[0] == 'q'
                && n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0)
                pid = std::atol(n.c_str() + 1);
        }
        ::closedir(d);
    }
    return pid;
}

// Reads an entry; false (and the entry removed) when its owner has ended.
bool readEntry(const std::string& path, HWND h, RemoteWindow& out)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The owner holds an exclusive lock through its own open descriptor, so a shared lock can be
    // had here once that is closed, even by a crash. A flock belongs to the open file, not the
    // process, so this process's own live windows read as live too.
    if (::flock(fd, LOCK_SH | LOCK_NB) == 0) {
        // Nobody holds it: the owner has ended without removing it.
        ::unlink(path.c_str());
        ::close(fd);
        return false;
    }
    char buf[2048];
    // At most 2047 bytes are read, so a very long title comes back cut. An empty entry gives false
    // but stays in place, as its owner still holds it.
    ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
    ::close(fd);
    if (n <= 0)
        return false;
    std::istringstream in(std::string(buf, n));
    std::string line;
    std::getline(in, line);
    out.hwnd = h;
    out.tid = 0;
    if (std::sscanf(line.c_str(), "%ld %u", &out.pid, &out.tid) != 2)
        return false;
    std::getline(in, out.cls);
    std::getline(in, out.title);
    return true;
}

std::string entryText(const Window& w)
{
    // Three lines: pid and thread, class name, title. readEntry() parses them in this order.
    return std::to_string(::getpid()) + " " + std::to_string(w.tid) + "\n" + w.cls->name + "\n" + w.text
           + "\n";
}

// Guards pending, which maps a serial to the send of this process still waiting for its Reply.
// sendRemote() adds and erases the entries; deliverReply() looks them up.
std::mutex pendingMutex;
std::map<std::uint64_t, std::shared_ptr<Sent>> pending;
std::atomic<std::uint64_t> nextSerial{1};

int sigPipe[2] = {-1, -1};
int clockWatch = -1;
std::atomic<bool> sessionEnd{false};

void onTerm(int)
{
    // A signal handler may use few calls, and write() is one of them. errno is put back because
    // the interrupted code may be about to read it. The pipe is non-blocking, so a full one cannot
    // hang the handler.
    int saved = errno;
    ssize_t n = ::write(sigPipe[1], "t", 1);
    (void)n;
    errno = saved;
}

}  // namespace

HWND allocateHandle()
{
    // The counter file is read and rewritten under an exclusive lock, so two processes cannot draw
    // the same number. Closing the descriptor releases the lock.
    std::string path = windowsDir() + "/next";
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    unsigned long n = 0;
    if (fd >= 0) {
        ::flock(fd, LOCK_EX);
        char buf[32] = {};
        if (::pread(fd, buf, sizeof buf - 1, 0) > 0)
            n = std::strtoul(buf, nullptr, 10);
        ++n;
        std::string text = std::to_string(n);
        ::ftruncate(fd, 0);
        ssize_t w = ::pwrite(fd, text.data(), text.size(), 0);
        (void)w;
        ::close(fd);
    } else {
        // Without the file, numbers come from a counter of this process, starting at 0x8001, which
        // makes the first handle 0x30004.
        static std::atomic<unsigned long> local{0x8000};
        n = ++local;
    }
    // Handles are multiples of four and grow with the counter: the first number, 1, gives 0x10004.
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x10000 + n * 4));
}

int publishWindow(const Window& w)
{
    std::string dir = windowsDir();
    // The leading dot hides the half-made file from runtimeWindows(), which takes names starting
    // with w.
    std::string tmp = dir + "/." + entryName(w.hwnd);
    int fd = ::open(tmp.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    ::flock(fd, LOCK_EX);
    std::string text = entryText(w);
    ssize_t n = ::pwrite(fd, text.data(), text.size(), 0);
    (void)n;
    // Locked before it shows, so that nobody takes it for the remains of an ended one.
    ::rename(tmp.c_str(), (dir + "/" + entryName(w.hwnd)).c_str());
    // The descriptor carries the lock. It must stay open as the window's fileFd, since closing it
    // makes the entry look abandoned to the next reader.
    return fd;
}

void updatePublished(const Window& w)
{
    // Rewritten in place through the locked descriptor; a replacement file would not carry the
    // lock.
    std::string text = entryText(w);
    ::ftruncate(w.fileFd, 0);
    ssize_t n = ::pwrite(w.fileFd, text.data(), text.size(), 0);
    (void)n;
}

void unpublishWindow(Window& w)
{
    // Also makes a second call harmless, since fileFd is set to -1 at the end.
    if (w.fileFd < 0)
        return;
    // A window taken down when its thread ends, as the program exits, may find the
    // runtime folder gone already.
    ::unlink((runtimeDirName() + "/windows/" + entryName(w.hwnd)).c_str());
    ::close(w.fileFd);
    w.fileFd = -1;
}

std::vector<RemoteWindow> runtimeWindows()
{
    std::string dir = windowsDir();
    // The names are collected before any entry is read, because readEntry() may delete files from
    // the folder being listed.
    std::vector<std::uintptr_t> hs;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            if (e->d_name[0] == 'w')
                hs.push_back(std::strtoull(e->d_name + 1, nullptr, 16));
        }
        ::closedir(d);
    }
    // Newest first, as the top of the window order.
    std::sort(hs.rbegin(), hs.rend());
    std::vector<RemoteWindow> out;
    for (auto v : hs) {
        RemoteWindow rw;
        HWND h = reinterpret_cast<HWND>(v);
        if (readEntry(dir + "/" + entryName(h), h, rw))
            out.push_back(rw);
    }
    return out;
}

bool remoteWindow(HWND h, RemoteWindow& out)
{
    if (h == nullptr)
        return false;
    // A window of this process lives in its own table; an entry of ours found here is
    // one being taken down, and a send to it would wait for a thread that has ended.
    return readEntry(windowsDir() + "/" + entryName(h), h, out) && out.pid != static_cast<long>(::getpid());
}

std::string framePathOf(long pid, DWORD tid)
{
    return endpointName(pid, tid);
}

void bindEndpoint(ThreadQueue& q)
{
    // A socket file left under the same pid and thread number would make bind() fail, so it is
    // removed first. If binding still fails, that is logged and the thread runs on without an
    // endpoint.
    q.framePath = windowsDir() + "/" + endpointName(::getpid(), q.tid);
    ::unlink(q.framePath.c_str());
    LocalSocketAddress a(q.framePath);
    if (!a.ok() || ::bind(q.frameFd, a.get(), a.size()) != 0)
        logLine("no cross-process endpoint for thread " + std::to_string(q.tid));
}

bool sendFrame(long pid, DWORD tid, FrameKind kind, HWND h, UINT msg, WPARAM w, LPARAM l,
               std::uint64_t serial)
{
    // Zero means the caller knows just the thread; its process is then looked up by endpoint name.
    if (pid == 0)
        pid = processOfThread(tid);
    if (pid == 0)
        return false;
    Frame f{kFrameMagic, kind, reinterpret_cast<std::uintptr_t>(h), msg, GetCurrentThreadId(), w, l,
            serial, ::getpid()};
    LocalSocketAddress a(windowsDir() + "/" + endpointName(pid, tid));
    if (!a.ok())
        return false;
    // This socket is never bound, so the receiver answers by the senderPid and senderTid in the
    // frame. If socket() fails, sendto() fails on -1 and the result is false. True means the
    // datagram was handed over, not that it was handled.
    int s = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ssize_t n = ::sendto(s, &f, sizeof f, 0, a.get(), a.size());
    ::close(s);
    return n == static_cast<ssize_t>(sizeof f);
}

void readFrames(ThreadQueue& q)
{
    for (;;) {
        Frame f;
        // MSG_TRUNC makes recv() return the datagram's real length, so an oversized one fails the
        // size check instead of passing as a cut-off frame. The loop ends when nothing is left to
        // read.
        ssize_t n = ::recv(q.frameFd, &f, sizeof f, MSG_DONTWAIT | MSG_TRUNC);
        if (n < 0)
            return;
        if (n != static_cast<ssize_t>(sizeof f) || f.magic != kFrameMagic || f.kind < PostToWindow
            || f.kind > Reply) {
            logLine("malformed frame of " + std::to_string(n) + " bytes for thread " + std::to_string(q.tid)
                    + " dropped");
            continue;
        }
        HWND h = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(f.hwnd));
        MSG m{h, f.msg, static_cast<WPARAM>(f.wParam), static_cast<LPARAM>(f.lParam), GetTickCount(), {0, 0}};
        // Handled before the window check, because a Reply carries a null handle and is matched by
        // serial.
        if (f.kind == Reply) {
            deliverReply(f.serial, static_cast<LRESULT>(f.lParam));
            continue;
        }
        if (f.kind != PostToThread) {
            auto w = findLocal(h);
            if (!w || w->tid != q.tid) {
                logLine("message " + std::to_string(f.msg) + " from process " + std::to_string(f.senderPid)
                        + " to a handle that names no window dropped");
                // The sender sits in sendRemote() until an answer comes, so a send that cannot be
                // delivered is answered with 0.
                if (f.kind == SendToWindow)
                    sendFrame(f.senderPid, f.senderTid, Reply, nullptr, 0, 0, 0, f.serial);
                continue;
            }
        }
        std::lock_guard lock(q.m);
        if (f.kind == SendToWindow) {
            // No sender queue is set: the answer has to travel back as a frame, using replyPid,
            // replyTid and serial.
            auto s = std::make_shared<Sent>();
            s->hwnd = h;
            s->msg = f.msg;
            s->wParam = m.wParam;
            s->lParam = m.lParam;
            s->foreign = true;
            s->replyPid = static_cast<long>(f.senderPid);
            s->replyTid = f.senderTid;
            s->serial = f.serial;
            q.sent.push_back(s);
        } else {
            if (f.kind == PostToThread)
                m.hwnd = nullptr;
            q.posted.push_back({m, true});
        }
    }
}

void deliverReply(std::uint64_t serial, LRESULT result)
{
    std::shared_ptr<Sent> s;
    {
        std::lock_guard lock(pendingMutex);
        auto it = pending.find(serial);
        // The send is no longer waiting, so a late answer is dropped.
        if (it == pending.end())
            return;
        s = it->second;
    }
    // The result is stored before done, which is atomic, so a thread that sees done set also sees
    // the result.
    s->result = result;
    s->done = true;
    s->sender->wake();
}

LRESULT sendRemote(const RemoteWindow& rw, UINT msg, WPARAM w, LPARAM l)
{
    auto q = currentQueue();
    auto s = std::make_shared<Sent>();
    s->sender = q;
    std::uint64_t serial = nextSerial++;
    {
        std::lock_guard lock(pendingMutex);
        // Registered before the frame goes out, so that the answer finds its entry.
        pending[serial] = s;
    }
    bool dead = false;
    // A pidfd becomes readable when the process ends, which frees this wait if the receiver dies.
    // If none can be opened, the loop below is skipped and the call returns 0 unless done is set.
    int pidFd = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(rw.pid), 0));
    if (pidFd >= 0)
        q->addWatch(pidFd, POLLIN, [&dead](short) { return dead = true; });
    if (sendFrame(rw.pid, rw.tid, SendToWindow, rw.hwnd, msg, w, l, serial)) {
        while (!s->done && !dead && pidFd >= 0) {
            q->pump();
            // The receiver may send to this thread while handling our message; unless such sends
            // were served here, both sides would wait for each other.
            q->serveSent();
            // Serving a send can run a nested sendRemote(), whose pump may already have taken our
            // answer. Without this second look the endless wait could begin with nothing left to
            // wake it.
            if (s->done || dead)
                break;
            waitForFd(q->epFd, POLLIN, INFINITE, false);
        }
    }
    if (pidFd >= 0) {
        // The watch refers to the local variable dead, so it must be gone before this function
        // returns.
        q->delWatch(pidFd);
        ::close(pidFd);
    }
    std::lock_guard lock(pendingMutex);
    pending.erase(serial);
    return s->done ? s->result : 0;
}

void watchProcessEvents(ThreadQueue& q)
{
    bindEndpoint(q);
    static std::once_flag once;
    // The pipe, the signal handler and the folder watch are shared by the process and set up once;
    // each queue then adds its own watches on them.
    std::call_once(once, [] {
        if (::pipe2(sigPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
            struct sigaction sa{};
            sa.sa_handler = onTerm;
            sa.sa_flags = SA_RESTART;
            ::sigaction(SIGTERM, &sa, nullptr);
        }
        clockWatch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (clockWatch >= 0)
            ::inotify_add_watch(clockWatch, runtimeDir().c_str(), IN_MOVED_TO | IN_CLOSE_WRITE);
    });
    if (sigPipe[0] >= 0) {
        q.addWatch(sigPipe[0], POLLIN, [](short) {
            char c;
            // One thread gets the byte, but sessionEnd stays set, so another queue woken for the
            // same signal also returns true.
            if (::read(sigPipe[0], &c, 1) == 1)
                sessionEnd = true;
            return sessionEnd.load();
        });
    }
    if (clockWatch >= 0) {
        q.addWatch(clockWatch, POLLIN, [](short) {
            alignas(inotify_event) char buf[4096];
            // Several notices read together lead to one round of WM_TIMECHANGE. The thread that
            // reads them takes them from every queue, so it posts to the windows of all threads.
            bool changed = false;
            ssize_t n;
            while ((n = ::read(clockWatch, buf, sizeof buf)) > 0) {
                for (ssize_t off = 0; off < n;) {
                    auto* e = reinterpret_cast<inotify_event*>(buf + off);
                    if (e->len > 0 && std::strcmp(e->name, "clock_offset") == 0)
                        changed = true;
                    // Records vary in length: a header of 16 bytes with a name field of 16 puts
                    // the next one 32 bytes further on.
                    off += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
                }
            }
            if (changed) {
                for (auto& w : localWindows())
                    PostMessageA(w->hwnd, WM_TIMECHANGE, 0, 0);
            }
            return false;  // its notices are messages
        });
    }
}

bool sessionEndRequested()
{
    return sessionEnd;
}

void endSession()
{
    static std::atomic<bool> running{false};
    // The messages below can lead back here; the first caller carries on and later ones return at
    // once.
    if (running.exchange(true))
        return;
    // The list holds shared pointers, so a window destroyed by one of these messages stays valid
    // memory for both loops. All windows get WM_QUERYENDSESSION before the first WM_ENDSESSION,
    // and the answers are not used.
    auto wins = localWindows();
    for (auto& w : wins)
        SendMessageA(w->hwnd, WM_QUERYENDSESSION, 0, 0);
    for (auto& w : wins)
        SendMessageA(w->hwnd, WM_ENDSESSION, TRUE, 0);
    ExitProcess(0);
}

}  // namespace win32::user

using namespace win32;
using namespace win32::user;

UINT RegisterWindowMessageA(LPCSTR lpString)
{
    if (lpString == nullptr || *lpString == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string path = runtimeDir() + "/messages";
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    ::flock(fd, LOCK_EX);
    // The table is read whole under the lock, which is kept until after the append, so two
    // processes cannot add the same name twice or give one number to two names.
    std::string all;
    char buf[4096];
    ssize_t n;
    off_t off = 0;
    while ((n = ::pread(fd, buf, sizeof buf, off)) > 0) {
        all.append(buf, n);
        off += n;
    }
    // Line breaks become blanks here just as in the stored entry; otherwise a name containing one
    // would never match its own line.
    std::string want = foldCase(lpString);
    for (auto& c : want) {
        if (c == '\n' || c == '\r')
            c = ' ';
    }
    UINT index = 0;
    std::istringstream in(all);
    std::string line;
    UINT found = 0;
    while (std::getline(in, line)) {
        if (foldCase(line.c_str()) == want) {
            // The line's position is the message number: a name on the third line has index 2 and
            // gives 0xC002. Lines must therefore never be removed or reordered.
            found = 0xC000 + index;
            break;
        }
        ++index;
    }
    // After a failed search index equals the number of lines. The limit keeps the highest number
    // at 0xC000 + 0x3FFF = 0xFFFF; with a full table a new name gets 0.
    if (found == 0 && index < 0x4000) {
        std::string entry = std::string(lpString) + "\n";
        // A line break would split the table: a blank stands for it.
        for (size_t i = 0; i + 1 < entry.size(); ++i) {
            if (entry[i] == '\n' || entry[i] == '\r')
                entry[i] = ' ';
        }
        ssize_t w = ::write(fd, entry.data(), entry.size());
        (void)w;
        found = 0xC000 + index;
    }
    ::close(fd);
    return found;
}
