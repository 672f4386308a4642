#include "acq_trigger_sim.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "acqboard.h"
#include "acqboard_internal.h"
#include "boardsim.h"
#include "pai_sim.h"

namespace {

constexpr uint32_t kAcqInitWord = ACQBOARD_GTL_BASE + 4 * 0x45;
constexpr UINT8 kAcqDoneBits = 0xF0;   // active low
constexpr int kStatusWord = 240;

struct Sequencer {
    std::mutex m;   // never held while calling the PAI
    std::condition_variable cv;
    uint32_t latch = 1;   // the init line is high at power-up
    bool armed = false;
    bool done = false;
    bool autoFrames = true;
    std::chrono::microseconds frameTime{2000};
    std::chrono::steady_clock::time_point armedAt;
    unsigned generation = 0;   // each arming its own, so a stale timer completes nothing
    int framesDone = 0;
    int framesArmed = 0;
    bool threadStarted = false;
};

Sequencer& seq()
{
    static Sequencer* s = new Sequencer();   // outlives the board thread
    return *s;
}

UINT8 paiStatus() { return static_cast<UINT8>(paiSimRegister(kStatusWord) & 0xFF); }

void reportDone()
{
    paiSimSetAcqBoardStatus(static_cast<UINT8>(paiStatus() & ~kAcqDoneBits));
    paiSimSetAcqBoardInterrupt(true);
}

void clearDone()
{
    paiSimSetAcqBoardInterrupt(false);
    paiSimSetAcqBoardStatus(static_cast<UINT8>(paiStatus() | kAcqDoneBits));
}

// Completes the armed frame of that generation (any when generation is 0).
bool complete(unsigned generation)
{
    Sequencer& s = seq();
    {
        std::lock_guard<std::mutex> hold(s.m);
        if (!s.armed || (generation != 0 && generation != s.generation))
            return false;
        s.armed = false;
        s.done = true;
        ++s.framesDone;
    }
    reportDone();
    return true;
}

void frameClock()
{
    Sequencer& s = seq();
    std::unique_lock<std::mutex> lock(s.m);
    for (;;) {
        s.cv.wait(lock, [&] { return s.armed && s.autoFrames; });
        const unsigned generation = s.generation;
        const auto due = s.armedAt + s.frameTime;
        if (s.cv.wait_until(lock, due, [&] { return !s.armed || !s.autoFrames || s.generation != generation; }))
            continue;
        lock.unlock();
        complete(generation);
        lock.lock();
    }
}

void store(uint32_t value)
{
    Sequencer& s = seq();
    bool wasDone = false;
    {
        std::lock_guard<std::mutex> hold(s.m);
        const uint32_t old = s.latch;
        s.latch = value;
        if (value & 1) {
            s.armed = false;
            wasDone = s.done;
            s.done = false;
        } else if (old & 1) {
            s.armed = true;
            s.armedAt = std::chrono::steady_clock::now();
            ++s.generation;
            ++s.framesArmed;
            if (s.autoFrames && !s.threadStarted) {
                s.threadStarted = true;
                std::thread(frameClock).detach();
            }
        }
    }
    s.cv.notify_all();
    if (wasDone)
        clearDone();
}

}  // namespace

void acqTriggerSimInstall()
{
    static std::once_flag once;
    std::call_once(once, [] {
        boardsimAttachDevice(kAcqInitWord, 4,
                             {[](uint32_t offset, int size) {
                                  Sequencer& s = seq();
                                  std::lock_guard<std::mutex> hold(s.m);
                                  return acqboard::laneRead(s.latch, offset, size);
                              },
                              [](uint32_t offset, int size, uint32_t value) {
                                  uint32_t latch;
                                  {
                                      std::lock_guard<std::mutex> hold(seq().m);
                                      latch = acqboard::laneWrite(seq().latch, offset, size, value);
                                  }
                                  store(latch);
                              }});
    });
}

void acqTriggerSimReset()
{
    acqTriggerSimInstall();
    Sequencer& s = seq();
    bool wasDone;
    {
        std::lock_guard<std::mutex> hold(s.m);
        wasDone = s.done;
        s.latch = 1;
        s.armed = false;
        s.done = false;
        s.autoFrames = true;
        s.frameTime = std::chrono::microseconds(2000);
        ++s.generation;
        s.framesDone = 0;
        s.framesArmed = 0;
    }
    s.cv.notify_all();
    if (wasDone)
        clearDone();
}

void acqTriggerSimSetAutoFrames(bool on, int frameMicroseconds)
{
    acqTriggerSimInstall();
    Sequencer& s = seq();
    {
        std::lock_guard<std::mutex> hold(s.m);
        s.autoFrames = on;
        s.frameTime = std::chrono::microseconds(frameMicroseconds);
        if (on && s.armed && !s.threadStarted) {
            s.threadStarted = true;
            std::thread(frameClock).detach();
        }
    }
    s.cv.notify_all();
}

bool acqTriggerSimArmed()
{
    std::lock_guard<std::mutex> hold(seq().m);
    return seq().armed;
}

bool acqTriggerSimTrigger() { return complete(0); }

int acqTriggerSimFramesDone()
{
    std::lock_guard<std::mutex> hold(seq().m);
    return seq().framesDone;
}

int acqTriggerSimFramesArmed()
{
    std::lock_guard<std::mutex> hold(seq().m);
    return seq().framesArmed;
}
