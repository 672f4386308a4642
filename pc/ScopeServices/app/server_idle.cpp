/*
 * Tells the caller whether to pass again at once or wait dueMs_, using unsigned tick differences
 * that survive a wrap of the tick count.
 */
#include "server_idle.h"

#include "kernel/time.h"
#include "link_proxy.h"

namespace osv {

BOOL ServerIdle::Pass()
{
    dueMs_ = INFINITE;
    if (!link_) return FALSE;
    const DWORD now = GetTickCount();
    if (link_->IsLinkUp()) {
        if (!link_->IdleStep()) {
            working_ = false;
            return FALSE;
        }
        if (!working_) {
            working_ = true;
            workingSince_ = now;
            pacedLeft_ = kPacedPasses;
        }
        if (now - workingSince_ < kFreeRunMs) return TRUE;
        // Fifteen paced passes answer TRUE; the sixteenth reloads the count and asks for the
        // pause.
        if (--pacedLeft_ > 0) return TRUE;
        pacedLeft_ = kPacedPasses;
        dueMs_ = kPaceMs;
        return FALSE;
    }
    working_ = false;
    if (now - lastAttempt_ > kRetryMs) {
        lastAttempt_ = now;
        Connect();
        // The attempt may have taken a while; the next one is 20 s after it began.
    }
    const DWORD since = GetTickCount() - lastAttempt_;
    // The added 1 matches the strict test above: 5000 ms after an attempt, 15001 remain.
    dueMs_ = since > kRetryMs ? 1 : kRetryMs - since + 1;
    return FALSE;
}

void ServerIdle::Connect()
{
    try {
        link_->Connect(LinkProxy::BasePort());
    } catch (...) {
    }
}

}  // namespace osv
