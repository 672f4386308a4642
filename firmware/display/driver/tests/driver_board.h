// The simulated display controller ready for the driver, with dsyInit run once in a
// task (it waits on the hardware), for tests that read the controller's tables and
// palette RAM through its back door.
#pragma once
#include <chrono>
#include <thread>

#include "display/driver/dsy_hw.h"
#include "display/driver/dsy_init.h"
#include "dsy_sim.h"
#include "pai_sim.h"
#include "platform/hw/pai.h"
#include "platform/hw/rax_init.h"
#include "platform/tests/run_in_task.h"
#include "serial_trace.h"

namespace dsytest {

template <typename F>
bool eventually(F cond, std::chrono::milliseconds patience = std::chrono::milliseconds(5000))
{
    const auto end = std::chrono::steady_clock::now() + patience;
    while (!cond()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Board, register layer and driver, once per test program; true when dsyInit ended.
inline bool startDriverOnBoard()
{
    static const bool started = [] {
        hwtest::prepareBoard();
        paiSimInstall();
        paiSimReset();
        dsySimInstall();
        dsySimReset();
        dsySimRunVerticalInterval(true);
        paiInit();
        raxInitDevice(&Dsy, true, false);
        // The power-on values start a clear and a plane swap; both end before dsyInit.
        eventually([] { return dsySimBusy() == 0 && (dsySimRegister(0x3B) & 0x0C) == 0; });
        return fwtest::runInTask([] { dsyInit(); }, 10000);
    }();
    return started;
}

}  // namespace dsytest
