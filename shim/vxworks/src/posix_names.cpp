// Named POSIX semaphores and message queues, kept in this process's own name
// tables (host-wide ones would collide between parallel boards and tests and meet
// the host's per-user queue limits). The objects are the kernel's semaphores and
// message queues.
#include "posixLib.h"

#include <fcntl.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <string>

#include "kernel_internal.h"
#include "msgQLib.h"

// A queue lives while its name is linked or an open is outstanding, whichever lasts longer. refs
// and linked change under namesLock; the other fields are fixed once the queue is made.
struct vx_mq {
    MSG_Q_ID q = nullptr;
    long maxmsg = 0;
    long msgsize = 0;
    int refs = 0;          // opens not yet closed
    bool linked = true;    // still in the name table
};

namespace {

constexpr long kDefaultMaxMsg = 10;
constexpr long kDefaultMsgSize = 8192;

// The same bookkeeping for a semaphore, kept beside the handle instead of in it. Having an entry
// is also what tells a named semaphore from an unnamed one.
struct NamedSem {
    int refs = 0;
    bool linked = true;
};

// Guards the three tables and the refs and linked fields. Like the tables, it is never destroyed,
// so it outlasts static destruction.
std::mutex& namesLock()
{
    static auto* m = new std::mutex;
    return *m;
}

std::map<std::string, vx_sem_t>& semNames()   // namesLock
{
    static auto* t = new std::map<std::string, vx_sem_t>;
    return *t;
}

// An entry can outlive its name: unlinking removes the one in semNames at once, while this one
// stays until the last close.
std::map<vx_sem_t, NamedSem>& namedSems()   // namesLock
{
    static auto* t = new std::map<vx_sem_t, NamedSem>;
    return *t;
}

std::map<std::string, vx_mqd_t>& mqNames()   // namesLock
{
    static auto* t = new std::map<std::string, vx_mqd_t>;
    return *t;
}

bool badName(const char* name)
{
    return name == nullptr || name[0] == '\0';
}

}  // namespace

vx_sem_t vx_sem_open(const char* name, int oflag, int, unsigned value)
{
    if (badName(name)) {
        errno = EINVAL;
        return nullptr;
    }
    std::lock_guard<std::mutex> lk(namesLock());
    auto found = semNames().find(name);
    if (found != semNames().end()) {
        // O_EXCL counts only together with O_CREAT. Otherwise an existing name gives back the same
        // handle with one more reference, and value is ignored.
        if ((oflag & O_CREAT) && (oflag & O_EXCL)) {
            errno = EEXIST;
            return nullptr;
        }
        namedSems()[found->second].refs++;
        return found->second;
    }
    if (!(oflag & O_CREAT)) {
        errno = ENOENT;
        return nullptr;
    }
    // This is the unnamed overload, which sets errno itself on failure. namesLock is held from
    // lookup to insertion, so two tasks opening a new name cannot both create it.
    vx_sem_t s = vx_sem_open(value);
    if (s == nullptr)
        return nullptr;
    semNames()[name] = s;
    namedSems()[s] = NamedSem{1, true};
    return s;
}

bool vxNamedSemClose(vx_sem_t s, bool* destroy)
{
    std::lock_guard<std::mutex> lk(namesLock());
    // False means s is not a named semaphore, and *destroy is left as the caller set it. With two
    // opens and the name unlinked, the first close takes refs from 2 to 1 and keeps the semaphore;
    // the second reaches 0 and asks for its destruction.
    auto it = namedSems().find(s);
    if (it == namedSems().end())
        return false;
    *destroy = --it->second.refs <= 0 && !it->second.linked;
    if (*destroy)
        namedSems().erase(it);
    return true;
}

int vx_sem_unlink(const char* name)
{
    vx_sem_t s = nullptr;
    {
        std::lock_guard<std::mutex> lk(namesLock());
        auto found = semNames().find(name ? name : "");
        if (found == semNames().end()) {
            errno = ENOENT;
            return -1;
        }
        // The lookup cannot miss: both entries are added together, and vxNamedSemClose erases this
        // one only after the name has been unlinked.
        auto it = namedSems().find(found->second);
        it->second.linked = false;
        // With opens outstanding the semaphore stays usable, and the last close destroys it. A new
        // vx_sem_open of the name then makes a separate one.
        if (it->second.refs <= 0) {
            s = it->first;
            namedSems().erase(it);
        }
        semNames().erase(found);
    }
    if (s != nullptr)
        vxSemDestroy(s);
    return 0;
}

vx_mqd_t vx_mq_open(const char* name, int oflag, int, const vx_mq_attr* attr)
{
    if (badName(name)) {
        errno = EINVAL;
        return nullptr;
    }
    std::lock_guard<std::mutex> lk(namesLock());
    auto found = mqNames().find(name);
    if (found != mqNames().end()) {
        if ((oflag & O_CREAT) && (oflag & O_EXCL)) {
            errno = EEXIST;
            return nullptr;
        }
        // An existing queue keeps the sizes it was made with; attr is not looked at.
        found->second->refs++;
        return found->second;
    }
    if (!(oflag & O_CREAT)) {
        errno = ENOENT;
        return nullptr;
    }
    long maxmsg = attr ? attr->mq_maxmsg : kDefaultMaxMsg;
    long msgsize = attr ? attr->mq_msgsize : kDefaultMsgSize;
    // The upper bounds make the casts to int below exact.
    if (maxmsg <= 0 || msgsize <= 0 || maxmsg > 0x7fffffff || msgsize > 0x7fffffff) {
        errno = EINVAL;
        return nullptr;
    }
    MSG_Q_ID q = msgQCreate(static_cast<int>(maxmsg), static_cast<int>(msgsize), MSG_Q_FIFO);
    if (q == nullptr) {
        errno = ENOMEM;
        return nullptr;
    }
    auto* mq = new vx_mq{q, maxmsg, msgsize, 1, true};
    mqNames()[name] = mq;
    return mq;
}

int vx_mq_send(vx_mqd_t q, const char* msg, size_t length, unsigned priority)
{
    // Only priority 0 is accepted, so messages leave in the order they were queued.
    if (q == nullptr || priority != 0) {
        errno = q == nullptr ? EBADF : EINVAL;
        return -1;
    }
    if (length > static_cast<size_t>(q->msgsize)) {
        errno = EMSGSIZE;
        return -1;
    }
    if (msgQSend(q->q, msg, static_cast<UINT>(length), WAIT_FOREVER, MSG_PRI_NORMAL) != OK) {
        errno = EBADF;
        return -1;
    }
    return 0;
}

long vx_mq_receive(vx_mqd_t q, char* msg, size_t length, unsigned* priority)
{
    if (q == nullptr) {
        errno = EBADF;
        return -1;
    }
    // The buffer must hold the largest possible message, not just the next one, so nothing is ever
    // cut. With the default size of 8192, a 4096-byte buffer fails with EMSGSIZE and the message
    // stays queued.
    if (length < static_cast<size_t>(q->msgsize)) {
        errno = EMSGSIZE;
        return -1;
    }
    int n = msgQReceive(q->q, msg, static_cast<UINT>(q->msgsize), WAIT_FOREVER);
    if (n < 0) {
        errno = EBADF;
        return -1;
    }
    if (priority)
        *priority = 0;
    return n;
}

int vx_mq_getattr(vx_mqd_t q, vx_mq_attr* attr)
{
    if (q == nullptr || attr == nullptr) {
        errno = q == nullptr ? EBADF : EINVAL;
        return -1;
    }
    // The count is a snapshot and may change before the caller reads it.
    int n = msgQNumMsgs(q->q);
    if (n < 0) {
        errno = EBADF;
        return -1;
    }
    *attr = vx_mq_attr{0, q->maxmsg, q->msgsize, n};
    return 0;
}

namespace {

// Called after namesLock is released, because msgQDelete runs checkpoint(), which can end the task
// and would leave the lock held.
void destroyQueue(vx_mqd_t q)
{
    msgQDelete(q->q);
    delete q;
}

}  // namespace

int vx_mq_close(vx_mqd_t q)
{
    if (q == nullptr) {
        errno = EBADF;
        return -1;
    }
    bool destroy;
    {
        std::lock_guard<std::mutex> lk(namesLock());
        // Closing the last handle of a queue that is still linked keeps it and its messages for
        // the next open.
        destroy = --q->refs <= 0 && !q->linked;
    }
    if (destroy)
        destroyQueue(q);
    return 0;
}

int vx_mq_unlink(const char* name)
{
    vx_mqd_t q;
    bool destroy;
    {
        std::lock_guard<std::mutex> lk(namesLock());
        auto found = mqNames().find(name ? name : "");
        if (found == mqNames().end()) {
            errno = ENOENT;
            return -1;
        }
        q = found->second;
        q->linked = false;
        // If handles remain open, the queue works on without a name and the last vx_mq_close
        // destroys it.
        destroy = q->refs <= 0;
        mqNames().erase(found);
    }
    if (destroy)
        destroyQueue(q);
    return 0;
}
