// The simulated display controller ready for the driver, with dsyInit run once in a
// task (it waits on the hardware), for tests that read the controller's tables and
// palette RAM through its back door.
#pragma once
#include <chrono>
#include <cstdint>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "display/driver/dsy_crc.h"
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

// The CRC of a simulated plane's pixels.
inline uint16_t planeCrc(int plane = DSY_SIM_TEXT0)
{
    const std::vector<UINT8> pixels = dsySimPlanePixels(plane);
    return dsyCRCmem(pixels.data(), static_cast<uint32_t>(pixels.size()));
}

// The first pixel where text plane 0's values (low nibble) differ from model, or "".
inline std::string textPlaneDiffers(const std::vector<uint8_t>& model)
{
    const std::vector<UINT8> got = dsySimPlanePixels(DSY_SIM_TEXT0);
    for (size_t k = 0; k < model.size(); ++k)
        if ((got[k] & 0x0F) != model[k]) {
            std::ostringstream os;
            os << "pixel (" << k % 640 << ", " << k / 640 << ") is " << int(got[k] & 0x0F) << ", expected "
               << int(model[k]);
            return os.str();
        }
    return "";
}

}  // namespace dsytest
