// The service thread sleeps in poll on the wake-up descriptor and the pending
// reads' descriptors. Completions run under the service lock, so a read that was
// dropped or aborted can never complete afterwards.
#include "io_service.h"

#include <cerrno>
#include <list>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

namespace mvlfiles {
namespace {

constexpr uint32_t kBrokenPipe = 109;        // ERROR_BROKEN_PIPE
constexpr uint32_t kOperationAborted = 995;  // ERROR_OPERATION_ABORTED
constexpr uint32_t kReadFault = 30;          // ERROR_READ_FAULT

struct Pending {
    uint64_t id;
    int fd;
    size_t size;
    ReadDone done;
};

struct Service {
    std::mutex lock;
    std::list<Pending> pending;   // oldest first
    uint64_t nextId = 1;
    int wake = -1;
    bool started = false;
};

Service& service()
{
    static auto* s = new Service;   // lives as long as the process, as its thread does
    return *s;
}

// One read now. pending stays true when the pipe has no bytes yet.
ReadResult readNow(int fd, size_t size)
{
    ReadResult r;
    r.data.resize(size);
    for (;;) {
        ssize_t n = read(fd, r.data.data(), size);
        if (n > 0) {
            r.data.resize(static_cast<size_t>(n));
            return r;
        }
        if (n < 0 && errno == EINTR)
            continue;
        r.data.clear();
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            r.pending = true;
        else
            r.error = n == 0 ? kBrokenPipe : kReadFault;
        return r;
    }
}

void serviceLoop()
{
    Service& s = service();
    std::vector<pollfd> fds;
    for (;;) {
        {
            std::lock_guard<std::mutex> hold(s.lock);
            fds.assign(1, pollfd{s.wake, POLLIN, 0});
            for (const Pending& p : s.pending) {
                bool first = true;   // only the oldest read of a descriptor is served
                for (const pollfd& f : fds)
                    first = first && f.fd != p.fd;
                if (first)
                    fds.push_back(pollfd{p.fd, POLLIN, 0});
            }
        }
        if (poll(fds.data(), fds.size(), -1) < 0)
            continue;
        if (fds[0].revents & POLLIN) {
            uint64_t count;
            [[maybe_unused]] ssize_t n = read(s.wake, &count, sizeof count);
        }
        std::lock_guard<std::mutex> hold(s.lock);
        for (size_t k = 1; k < fds.size(); ++k) {
            if (fds[k].revents == 0)
                continue;
            for (auto it = s.pending.begin(); it != s.pending.end(); ++it) {
                if (it->fd != fds[k].fd)
                    continue;
                ReadResult r = readNow(it->fd, it->size);
                if (!r.pending) {
                    it->done(r.error, r.data);
                    s.pending.erase(it);
                }
                break;
            }
        }
    }
}

void wakeService(Service& s)
{
    uint64_t one = 1;
    [[maybe_unused]] ssize_t n = write(s.wake, &one, sizeof one);
}

// Drops the calling thread's pending reads when the thread ends.
struct ThreadReads {
    std::vector<uint64_t> ids;
    ~ThreadReads()
    {
        if (ids.empty())
            return;
        Service& s = service();
        std::lock_guard<std::mutex> hold(s.lock);
        s.pending.remove_if([&](const Pending& p) {
            for (uint64_t id : ids)
                if (id == p.id)
                    return true;
            return false;
        });
        wakeService(s);
    }
};

thread_local ThreadReads threadReads;

}  // namespace

ReadResult submitRead(int fd, size_t size, ReadDone done)
{
    Service& s = service();
    std::lock_guard<std::mutex> hold(s.lock);
    bool queued = false;
    for (const Pending& p : s.pending)
        queued = queued || p.fd == fd;
    if (!queued) {
        ReadResult r = readNow(fd, size);
        if (!r.pending)
            return r;
    }
    if (!s.started) {
        s.wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        std::thread(serviceLoop).detach();
        s.started = true;
    }
    uint64_t id = s.nextId++;
    s.pending.push_back(Pending{id, fd, size, std::move(done)});
    // Forget ids of reads that ended, so a long-lived thread's list stays short.
    auto& ids = threadReads.ids;
    std::erase_if(ids, [&](uint64_t old) {
        for (const Pending& p : s.pending)
            if (p.id == old)
                return false;
        return true;
    });
    ids.push_back(id);
    wakeService(s);
    ReadResult r;
    r.pending = true;
    return r;
}

void abortReads(int fd)
{
    Service& s = service();
    std::lock_guard<std::mutex> hold(s.lock);
    for (auto it = s.pending.begin(); it != s.pending.end();) {
        if (it->fd == fd) {
            std::vector<char> none;
            it->done(kOperationAborted, none);
            it = s.pending.erase(it);
        } else {
            ++it;
        }
    }
    if (s.started)
        wakeService(s);
}

}  // namespace mvlfiles
