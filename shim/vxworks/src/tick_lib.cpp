// The system clock: ticks and the 16.5 MHz time base, both from CLOCK_MONOTONIC
// counted from kernel start. Inside a watchdog routine both run from the watchdog's
// expiry instead (beginRoutineAt): a routine the loaded host ran late or pre-empted acts at its tick. A test may take the tick count over (vxsimClockManual):
// it then stands still until vxsimClockAdvance moves it, and every kernel wait with a
// time-out and every watchdog follows it, so paths of thousands of ticks run in
// milliseconds. The time base always follows the host, so code spinning on it ends.
#include "tickLib.h"

#include <algorithm>
#include <ctime>
#include <thread>

#include "kernel_internal.h"
#include "vxsim.h"
#include "vxsimBoardTime.h"

namespace {

int64_t nanosSinceStart()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(vxk::Clock::now() -
                                                                vxk::kernel().start)
        .count();
}

// Kernel start is when the library is loaded.
[[maybe_unused]] const bool kernelStarted = (vxk::kernel(), true);

constexpr int64_t kUnitsPerNano = SYS_CLK_RATE;   // kTickUnits per 1e9 ns

vxk::KTime hostNow() { return nanosSinceStart() * kUnitsPerNano; }

// Kernel time by hand. Changed only with the kernel lock held too, so that a task that
// read it under the kernel lock is waiting before a change notifies it.
struct ManualClock {
    std::mutex m;
    bool manual = false;
    vxk::KTime frozen = 0;   // kernel time while manual
    vxk::KTime offset = 0;   // kernel time minus host time otherwise
};

ManualClock& manualClock()
{
    static auto* c = new ManualClock;
    return *c;
}

// False until a test first touches the clock: until then kernel time is host time.
std::atomic<bool> clockTouched{false};

// The watchdog routine the calling thread runs: how late (kernel units) it came and
// the host clock when it began. Inside it time runs on by a fixed step at every reading
// of the clock, not with the host: an interrupt routine on the board is never
// pre-empted and takes microseconds, while a loaded host can spend milliseconds of
// processor time on the same code (waits for the allocator's locks, page faults), and
// two readings a routine compares across ticks must not carry that. Code spinning on
// the time base inside a routine still sees it move. Outside routines `inRoutine` is
// false.
struct RoutineClock {
    bool inRoutine = false;
    vxk::KTime lag = 0;
    int64_t hostNanos = 0;
    int64_t readings = 0;
};
// Initial-exec: read on every clock reading (see tlsTask).
__attribute__((tls_model("initial-exec"))) thread_local RoutineClock routineClock;

constexpr int64_t kRoutineStepNanos = 1000;   // per reading of the clock in a routine

// Host nanoseconds since kernel start as the routine sees them (before its lag).
int64_t routineHostNanos()
{
    RoutineClock& r = routineClock;
    return r.inRoutine ? r.hostNanos + ++r.readings * kRoutineStepNanos : nanosSinceStart();
}

int64_t boardNanos() { return routineHostNanos() - routineClock.lag / kUnitsPerNano; }

struct ClockReading {
    bool manual;
    vxk::KTime now;
    vxk::KTime offset;
};

ClockReading readClock()
{
    if (!clockTouched.load(std::memory_order_acquire)) return {false, hostNow(), 0};
    ManualClock& c = manualClock();
    // Read outside the kernel lock too (tickGet, a deadline): held like it, so that a
    // task signal's jump never leaves the clock locked.
    vxk::SigHoldScope held;
    std::lock_guard<std::mutex> g(c.m);
    return {c.manual, c.manual ? c.frozen : hostNow() + c.offset, c.offset};
}

vxk::KTime addSaturated(vxk::KTime a, vxk::KTime b)
{
    vxk::KTime sum;
    return __builtin_add_overflow(a, b, &sum) || sum >= vxk::kForever ? vxk::kForever - 1 : sum;
}

// Kernel lock held: every waiter looks at its deadline again.
void notifyClockChange(vxk::Kernel& k)
{
    for (auto& entry : k.tasks) entry.second->cv.notify_all();
    vxk::kickInterruptThread();
}

}  // namespace

namespace vxk {

KTime kernelNow()
{
    const ClockReading r = readClock();
    if (r.manual || !routineClock.inRoutine) return r.now;
    return routineHostNanos() * kUnitsPerNano + r.offset - routineClock.lag;
}

void beginRoutineAt(KTime deadline)
{
    const ClockReading r = readClock();
    RoutineClock& c = routineClock;
    c.readings = 0;
    c.hostNanos = (r.now - r.offset) / kUnitsPerNano;
    c.lag = !r.manual && r.now > deadline ? r.now - deadline : 0;
    c.inRoutine = !r.manual;
}

void endRoutine() { routineClock = RoutineClock{}; }

KTime deadlineAfterTicks(int ticks)
{
    if (ticks < 0) return kForever;
    return addSaturated(kernelNow(), static_cast<KTime>(ticks) * kTickUnits);
}

bool waitKernelTime(std::condition_variable& cv, KLock& lk, KTime deadline)
{
    if (deadline == kForever) {
        cv.wait(lk);
        return false;
    }
    ClockReading r = readClock();
    if (r.now >= deadline) return true;
    if (r.manual) {
        cv.wait(lk);   // a manual advance notifies
    } else {
        // The host time at which the deadline falls due, rounded up to a nanosecond.
        KTime hostDue = deadline - r.offset;
        int64_t ns = hostDue / kUnitsPerNano + (hostDue % kUnitsPerNano > 0 ? 1 : 0);
        cv.wait_until(lk, kernel().start + std::chrono::nanoseconds(ns));
    }
    return kernelNow() >= deadline;
}

}  // namespace vxk

ULONG tickGet()
{
    vxk::checkpoint();
    return static_cast<ULONG>(vxk::kernelNow() / vxk::kTickUnits);
}

int sysClkRateGet() { return SYS_CLK_RATE; }

int64_t vxsimBoardNanos() { return boardNanos(); }

UINT64 vxTimeBase64()
{
    vxk::checkpoint();   // tasks spin on it: a suspension or deletion takes effect here
    unsigned __int128 ns = static_cast<unsigned __int128>(boardNanos());
    return static_cast<UINT64>(ns * TIME_BASE_HZ / 1000000000u);
}

void vxTimeBaseWaitUntil(UINT64 target)
{
    constexpr int64_t kSpunNanos = 100000;    // the host's sleeps overshoot by about this
    constexpr int64_t kSliceNanos = 1000000;  // between suspension and deletion points
    for (;;) {
        const UINT64 now = vxTimeBase64();   // a suspension or deletion point
        if (now >= target) return;
        // In a routine every reading moves the time base: spinning is no host time there.
        if (routineClock.inRoutine) continue;
        const auto left = static_cast<int64_t>(static_cast<unsigned __int128>(target - now) * 1000000000u /
                                               TIME_BASE_HZ);
        if (left > kSpunNanos)
            std::this_thread::sleep_for(std::chrono::nanoseconds(std::min(left - kSpunNanos, kSliceNanos)));
    }
}

void vxTimeBaseGet(UINT32* upper, UINT32* lower)
{
    UINT64 tb = vxTimeBase64();
    if (upper) *upper = static_cast<UINT32>(tb >> 32);
    if (lower) *lower = static_cast<UINT32>(tb);
}

bool vxsimTickHostTime(unsigned long tick, std::chrono::steady_clock::time_point* at)
{
    const ClockReading r = readClock();
    if (r.manual) return false;
    // As waitKernelTime reckons a deadline's host time, rounded up to a nanosecond.
    vxk::KTime due;
    if (__builtin_mul_overflow(static_cast<vxk::KTime>(tick), vxk::kTickUnits, &due)) due = vxk::kForever - 1;
    const vxk::KTime hostDue = due - r.offset;
    const int64_t ns = hostDue / kUnitsPerNano + (hostDue % kUnitsPerNano > 0 ? 1 : 0);
    *at = vxk::kernel().start + std::chrono::nanoseconds(ns);
    return true;
}

void vxsimClockManual(bool on)
{
    vxk::Kernel& k = vxk::kernel();
    vxk::KLock lk(k.m);
    {
        ManualClock& c = manualClock();
        std::lock_guard<std::mutex> g(c.m);
        if (on && !c.manual) {
            c.frozen = hostNow() + c.offset;
            c.manual = true;
        } else if (!on && c.manual) {
            c.offset = c.frozen - hostNow();   // goes on from where it stands
            c.manual = false;
        }
        clockTouched.store(true, std::memory_order_release);
    }
    notifyClockChange(k);
}

void vxsimClockAdvance(ULONG ticks)
{
    vxk::Kernel& k = vxk::kernel();
    vxk::KLock lk(k.m);
    {
        ManualClock& c = manualClock();
        std::lock_guard<std::mutex> g(c.m);
        vxk::KTime step = static_cast<vxk::KTime>(ticks) * vxk::kTickUnits;
        if (c.manual) c.frozen = addSaturated(c.frozen, step);
        else c.offset = addSaturated(c.offset, step);
        clockTouched.store(true, std::memory_order_release);
    }
    notifyClockChange(k);
}
