// Events on a signal token: a manual-reset event is signalled while its token is
// there (waits only look), an automatic-reset event hands its token to one waiter.
#include "kernel/event.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "base/last_error.h"
#include "base/text.h"
#include "kernel/object.h"
#include "named_object.h"
#include "token.h"

namespace win32 {

namespace {

// Implements events as a token whose descriptor a wait can poll, with the taking rules applied
// afterwards in acquire(). Setting puts the token up and resetting removes it, while a pulse also
// lists the threads allowed to take it. That list depends on waitBegin() and waitEnd() bracketing
// each wait. createOrOpen() builds both unnamed and named events, and the exported calls reach
// them again through their handles.
class EventObject : public KernelObject {
public:
    EventObject(bool manual) : manual_(manual), token_(std::make_unique<Token>()) {}
    EventObject(bool manual, std::unique_ptr<NamedObject> named, std::unique_ptr<Token> token)
        : manual_(manual), named_(std::move(named)), token_(std::move(token))
    {
    }

    bool valid() const { return token_->valid(); }
    int waitFd() const override { return token_->fd(); }
    Acquire acquire() override
    {
        std::lock_guard<std::mutex> hold(m_);
        if (!pulsed_.empty()) {
            // A pulse's token is only for the threads that were waiting.
            auto me = std::find(pulsed_.begin(), pulsed_.end(), std::this_thread::get_id());
            if (me == pulsed_.end())
                return Acquire::NotReady;
            // A manual-reset pulse frees each listed thread, so only the caller's entry goes; an
            // automatic-reset pulse frees one, so the whole list goes. With three waiters, the
            // manual token stays until the third has left the list, the automatic one is cleared
            // at the first take.
            if (manual_)
                pulsed_.erase(me);
            else
                pulsed_.clear();
            if (pulsed_.empty())
                token_->clear();
            return Acquire::Taken;
        }
        // Outside a pulse, a manual-reset event leaves its token up for the next waiter, while
        // take() below removes it, so a second automatic-reset waiter gets NotReady.
        if (manual_)
            return token_->present() ? Acquire::Taken : Acquire::NotReady;
        return token_->take() ? Acquire::Taken : Acquire::NotReady;
    }
    void unacquire() override
    {
        // Outside a pulse a manual-reset acquire() only looked at the token, so there is nothing
        // to put back.
        if (!manual_)
            token_->put();
    }
    void waitBegin() override
    {
        std::lock_guard<std::mutex> hold(m_);
        waiting_.push_back(std::this_thread::get_id());
    }
    void waitEnd() override
    {
        std::lock_guard<std::mutex> hold(m_);
        auto id = std::this_thread::get_id();
        if (auto w = std::find(waiting_.begin(), waiting_.end(), id); w != waiting_.end())
            waiting_.erase(w);
        // A pulsed thread whose wait ended otherwise leaves the pulse to the others.
        if (auto p = std::find(pulsed_.begin(), pulsed_.end(), id); p != pulsed_.end()) {
            pulsed_.erase(p);
            if (pulsed_.empty())
                token_->clear();
        }
    }
    const char* kind() const override { return "event"; }

    void set()
    {
        std::lock_guard<std::mutex> hold(m_);
        // Ends a pulse still under way: while pulsed_ has entries, acquire() turns away threads
        // that are not in it, and a set event must be open to later waiters too.
        pulsed_.clear();
        token_->put();
    }
    void reset()
    {
        std::lock_guard<std::mutex> hold(m_);
        pulsed_.clear();
        token_->clear();
    }
    void pulse()
    {
        std::lock_guard<std::mutex> hold(m_);
        // The list is filled before the token goes up, under the lock acquire() takes, so a woken
        // thread cannot mistake the pulse for a lasting signal. With no waiters the token stays
        // down and the pulse is not remembered.
        pulsed_ = waiting_;
        token_->clear();
        if (!pulsed_.empty())
            token_->put();
    }

private:
    bool manual_;
    std::unique_ptr<NamedObject> named_;  // before the token: its lock ends last
    std::unique_ptr<Token> token_;
    // Keeps the two lists in step with the token: while pulsed_ is not empty, a token that is up
    // belongs to the threads in it.
    std::mutex m_;
    std::vector<std::thread::id> waiting_;   // threads of this process in a wait on it
    std::vector<std::thread::id> pulsed_;    // those a pulse frees, until they take it
};

HANDLE createOrOpen(LPCSTR name, bool create, bool manual, bool initial)
{
    if (name == nullptr || *name == 0) {
        auto ev = std::make_shared<EventObject>(manual);
        if (!ev->valid()) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        if (initial)
            ev->set();
        SetLastError(ERROR_SUCCESS);
        return handleInsert(ev);
    }
    auto named = std::make_unique<NamedObject>();
    std::string meta = std::string("event ") + (manual ? "manual" : "auto");
    // Declared after named so that on an early return the token is destroyed first, the same order
    // as in EventObject.
    std::unique_ptr<Token> token;
    NamedResult r = namedAttach(name, "event", meta, create, *named, [&](NamedObject& o, bool created) {
        token = std::make_unique<Token>(o.basePath);
        if (!token->valid())
            return false;
        // The initial state applies only to a new event; opening an existing name must not signal
        // it.
        if (created && initial)
            token->put();
        return true;
    });
    if (r != NamedResult::Created && r != NamedResult::Opened) {
        SetLastError(namedError(r));
        return nullptr;
    }
    // The mode is read from the attached object's meta, not from the argument, because OpenEventA
    // passes false for manual without knowing the event's kind.
    bool isManual = named->meta == "event manual";
    auto ev = std::make_shared<EventObject>(isManual, std::move(named), std::move(token));
    if (!ev->valid()) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    SetLastError(r == NamedResult::Opened ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handleInsert(ev);
}

}  // namespace

}  // namespace win32

using namespace win32;

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState, LPCSTR lpName)
{
    return createOrOpen(lpName, true, bManualReset != 0, bInitialState != 0);
}

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState, LPCWSTR lpName)
{
    if (lpName == nullptr)
        return createOrOpen(nullptr, true, bManualReset != 0, bInitialState != 0);
    std::string n = narrow(lpName);
    return createOrOpen(n.c_str(), true, bManualReset != 0, bInitialState != 0);
}

HANDLE OpenEventA(DWORD, BOOL, LPCSTR lpName)
{
    if (lpName == nullptr || *lpName == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return createOrOpen(lpName, false, false, false);
}

HANDLE OpenEventW(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCWSTR lpName)
{
    // A null name becomes an empty one, which OpenEventA refuses with ERROR_INVALID_PARAMETER.
    std::string n = lpName ? narrow(lpName) : std::string();
    return OpenEventA(dwDesiredAccess, bInheritHandle, n.c_str());
}

BOOL SetEvent(HANDLE hEvent)
{
    // The shared pointer keeps the event alive through the call even if its handle is removed
    // meanwhile; a failed lookup has already set the last error.
    auto ev = handleObjectAs<EventObject>(hEvent);
    if (!ev)
        return FALSE;
    ev->set();
    return TRUE;
}

BOOL ResetEvent(HANDLE hEvent)
{
    auto ev = handleObjectAs<EventObject>(hEvent);
    if (!ev)
        return FALSE;
    ev->reset();
    return TRUE;
}

BOOL PulseEvent(HANDLE hEvent)
{
    auto ev = handleObjectAs<EventObject>(hEvent);
    if (!ev)
        return FALSE;
    ev->pulse();
    return TRUE;
}
