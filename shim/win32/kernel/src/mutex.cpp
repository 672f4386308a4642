// Mutexes on a signal token: the token is there while nobody owns the mutex, and the
// owner took it. Ownership is recorded in the owner file beside the token ("<pid>
// <tid>", or "abandoned"), so that a waiter can tell when the owning process is gone
// and give the token back as abandoned; the waiter polls the owner's pidfd, so the
// end of the owner wakes it.
#include "kernel/mutex.h"

#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

#include "base/last_error.h"
#include "base/text.h"
#include "kernel/object.h"
#include "named_object.h"
#include "token.h"

namespace win32 {

namespace {

DWORD currentTid()
{
    return static_cast<DWORD>(::syscall(SYS_gettid));
}

class MutexObject;

// The mutexes the calling thread owns; they are abandoned when it ends.
struct OwnedList {
    std::vector<std::weak_ptr<MutexObject>> owned;
    ~OwnedList();
};
thread_local OwnedList ownedByThread;

class MutexObject : public KernelObject, public std::enable_shared_from_this<MutexObject> {
public:
    MutexObject() : token_(std::make_unique<Token>()) {}
    MutexObject(std::unique_ptr<NamedObject> named, std::unique_ptr<Token> token)
        : named_(std::move(named)), token_(std::move(token))
    {
    }
    ~MutexObject() override
    {
        if (ownerPidFd_ >= 0)
            ::close(ownerPidFd_);
    }

    bool valid() const { return token_->valid(); }
    int waitFd() const override { return token_->fd(); }
    const char* kind() const override { return "mutex"; }

    int extraWaitFd() override
    {
        if (!named_)
            return -1;
        long pid = ownerPid();
        if (pid <= 0 || pid == ::getpid())
            return -1;
        if (pid != ownerPidOpened_) {
            if (ownerPidFd_ >= 0)
                ::close(ownerPidFd_);
            ownerPidFd_ = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
            ownerPidOpened_ = pid;
        }
        return ownerPidFd_;
    }

    Acquire acquire() override
    {
        if (owner_ == currentTid() && depth_ > 0) {
            ++depth_;
            return Acquire::Taken;
        }
        if (!token_->take()) {
            if (!named_ || !recoverFromDeadOwner() || !token_->take())
                return Acquire::NotReady;
        }
        bool abandoned = takeOwnership();
        return abandoned ? Acquire::Abandoned : Acquire::Taken;
    }

    void unacquire() override { release(); }

    // Takes the mutex for the calling thread after its token was taken; true when
    // the previous owner had abandoned it.
    bool takeOwnership()
    {
        bool abandoned = false;
        if (named_) {
            NamedLock lk(named_->basePath);
            abandoned = readOwner() == "abandoned";
            writeOwner(std::to_string(::getpid()) + " " + std::to_string(currentTid()));
        } else {
            abandoned = abandonedLocal_;
            abandonedLocal_ = false;
        }
        owner_ = currentTid();
        depth_ = 1;
        ownedByThread.owned.push_back(weak_from_this());
        return abandoned;
    }

    bool release()
    {
        if (owner_ != currentTid() || depth_ == 0)
            return false;
        if (--depth_ == 0)
            giveUp(false);
        return true;
    }

    // The owning thread ends (abandoned) or released its last hold.
    void giveUp(bool abandoned)
    {
        owner_ = 0;
        depth_ = 0;
        auto& v = ownedByThread.owned;
        v.erase(std::remove_if(v.begin(), v.end(),
                               [this](const std::weak_ptr<MutexObject>& w) {
                                   auto p = w.lock();
                                   return !p || p.get() == this;
                               }),
                v.end());
        if (named_) {
            NamedLock lk(named_->basePath);
            writeOwner(abandoned ? "abandoned" : "");
        } else {
            abandonedLocal_ = abandoned;
        }
        token_->put();
    }

    void abandonAtThreadEnd()
    {
        owner_ = 0;
        depth_ = 0;
        if (named_) {
            NamedLock lk(named_->basePath);
            writeOwner("abandoned");
        } else {
            abandonedLocal_ = true;
        }
        token_->put();
    }

private:
    std::string ownerPath() const { return named_->basePath + ".owner"; }

    std::string readOwner() const
    {
        int fd = ::open(ownerPath().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return {};
        char buf[64];
        ssize_t n = ::read(fd, buf, sizeof buf);
        ::close(fd);
        return n > 0 ? std::string(buf, n) : std::string();
    }

    void writeOwner(const std::string& s)
    {
        int fd = ::open(ownerPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return;
        ssize_t n = ::write(fd, s.data(), s.size());
        (void)n;
        ::close(fd);
    }

    long ownerPid() const
    {
        std::string s = readOwner();
        return s.empty() || s == "abandoned" ? 0 : std::atol(s.c_str());
    }

    // The owning process ended without releasing: marks the mutex abandoned and puts
    // its token back. True when it did.
    bool recoverFromDeadOwner()
    {
        NamedLock lk(named_->basePath);
        long pid = ownerPid();
        if (pid <= 0 || pid == ::getpid())
            return false;
        int pfd = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
        bool dead = pfd < 0;  // no such process any more
        if (pfd >= 0) {
            pollfd p{pfd, POLLIN, 0};
            dead = ::poll(&p, 1, 0) > 0;  // ended (perhaps not yet reaped)
            ::close(pfd);
        }
        if (!dead)
            return false;
        writeOwner("abandoned");
        token_->putHoldingLock();
        return true;
    }

    std::unique_ptr<NamedObject> named_;  // before the token: its lock ends last
    std::unique_ptr<Token> token_;
    std::atomic<DWORD> owner_{0};  // owning thread of this process, 0: none here
    int depth_ = 0;                // holds of the owner (only the owner changes it)
    bool abandonedLocal_ = false;  // unnamed: the last owner ended without release
    int ownerPidFd_ = -1;          // pidfd of the owning process while we wait
    long ownerPidOpened_ = 0;
};

OwnedList::~OwnedList()
{
    auto list = std::move(owned);
    for (auto& w : list) {
        if (auto m = w.lock())
            m->abandonAtThreadEnd();
    }
}

HANDLE createOrOpen(LPCSTR name, bool create, bool initialOwner)
{
    if (name == nullptr || *name == 0) {
        auto m = std::make_shared<MutexObject>();
        if (!m->valid()) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        if (initialOwner)
            m->takeOwnership();
        else
            m->giveUp(false);
        SetLastError(ERROR_SUCCESS);
        return handleInsert(m);
    }
    auto named = std::make_unique<NamedObject>();
    std::unique_ptr<Token> token;
    NamedResult r = namedAttach(name, "mutex", "mutex v1", create, *named, [&](NamedObject& o, bool created) {
        token = std::make_unique<Token>(o.basePath);
        if (!token->valid())
            return false;
        if (created) {
            ::unlink((o.basePath + ".owner").c_str());
            if (!initialOwner)
                token->put();
        }
        return true;
    });
    if (r != NamedResult::Created && r != NamedResult::Opened) {
        SetLastError(namedError(r));
        return nullptr;
    }
    auto m = std::make_shared<MutexObject>(std::move(named), std::move(token));
    if (r == NamedResult::Created && initialOwner)
        m->takeOwnership();
    SetLastError(r == NamedResult::Opened ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handleInsert(m);
}

}  // namespace

}  // namespace win32

using namespace win32;

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL bInitialOwner, LPCSTR lpName)
{
    return createOrOpen(lpName, true, bInitialOwner != 0);
}

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL bInitialOwner, LPCWSTR lpName)
{
    std::string n = lpName ? narrow(lpName) : std::string();
    return createOrOpen(lpName ? n.c_str() : nullptr, true, bInitialOwner != 0);
}

HANDLE OpenMutexA(DWORD, BOOL, LPCSTR lpName)
{
    if (lpName == nullptr || *lpName == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return createOrOpen(lpName, false, false);
}

HANDLE OpenMutexW(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCWSTR lpName)
{
    std::string n = lpName ? narrow(lpName) : std::string();
    return OpenMutexA(dwDesiredAccess, bInheritHandle, n.c_str());
}

BOOL ReleaseMutex(HANDLE hMutex)
{
    auto m = handleObjectAs<MutexObject>(hMutex);
    if (!m)
        return FALSE;
    if (!m->release()) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    return TRUE;
}
