// The server's idle processing: while the link is up, the listeners' idle steps
// (deferred changes and errors); while it is down, a link-open attempt every
// 20 s on the 32-bit tick count. Passes are paced so an idle server does not
// spin: work that is still reported after a while of back-to-back passes gets a
// few passes per pause, and a down link waits on a timer for its next attempt.
#pragma once

#include "base/types.h"
#include "kernel/time.h"

class LinkProxy;

namespace osv {

class ServerIdle {
public:
    static constexpr DWORD kRetryMs = 20000;
    // Back-to-back passes with work left run this long...
    static constexpr DWORD kFreeRunMs = 250;
    // ...then kPacedPasses passes every kPaceMs.
    static constexpr DWORD kPaceMs = 50;
    static constexpr int kPacedPasses = 16;

    explicit ServerIdle(LinkProxy* link) : link_(link) {}
    virtual ~ServerIdle() = default;

    // One pass; TRUE when the loop should call again before it waits for messages.
    BOOL Pass();
    // After a pass that answered FALSE: ms until the next pass is due without a
    // message, or INFINITE.
    DWORD DueInMs() const { return dueMs_; }
    DWORD LastAttempt() const { return lastAttempt_; }
    // The link was closed on purpose: the next attempt waits the whole period.
    void Postpone() { lastAttempt_ = GetTickCount(); }

protected:
    // LinkProxy::Connect on the link's base port; errors are dropped.
    virtual void Connect();

private:
    LinkProxy* link_;
    DWORD lastAttempt_ = 0;
    DWORD dueMs_ = INFINITE;
    bool working_ = false;
    DWORD workingSince_ = 0;
    int pacedLeft_ = 0;
};

}  // namespace osv
