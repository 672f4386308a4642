/*
 * Stores the two routines in atomic pointers; each call loads its pointer once, so the one tested
 * is the one called.
 */
#include "server_busy.h"

#include <atomic>

namespace osv {
namespace {

std::atomic<void (*)()> enterHandler{nullptr};
std::atomic<void (*)()> leaveHandler{nullptr};

}  // namespace

void SetServerBusyHandlers(void (*enter)(), void (*leave)())
{
    enterHandler = enter;
    leaveHandler = leave;
}

void EnterServerBusy()
{
    if (auto f = enterHandler.load()) f();
}

void LeaveServerBusy()
{
    if (auto f = leaveHandler.load()) f();
}

}  // namespace osv
