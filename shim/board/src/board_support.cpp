// Identity and small devices of the simulated processor board: board and option
// ids, board-support and boot ROM versions, DIP switches, LEDs, the ambient
// temperature sensor and the Ethernet address.
#include "sysLib.h"
#include "boardsim.h"
#include "board_regions.h"
#include "shellSym.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <mutex>

namespace {

// Board 7 is an acquisition board the firmware accepts; the processor board id is
// anything but 0x55 (that board has its co-processor UART elsewhere), so it
// reports the same number.
std::atomic<int> boardId{7};
std::atomic<int> boardOptionId{0};
std::atomic<int> acqBoardId{7};
std::atomic<int> dipSwitches{0};
std::atomic<double> ambientTemp{25.0};   // degrees C, fractions for the sensor
std::atomic<UINT8> leds{0};

// The newest board-support generation the firmware knows; the boot ROM matches it.
constexpr const char* kDefaultRevision = "1.0.7.0";
constexpr size_t kVersionMax = 32;
char bspRev[kVersionMax] = "1.0.7.0";
std::mutex monitorLock;
std::function<void(int)> monitorHandler;

// Locally administered, so it can never clash with a real interface.
constexpr UINT8 kEthernetAddress[6] = {0x02, 0x00, 0x4D, 0x56, 0x4C, 0x01};

void copyVersion(char* to, const char* from)
{
    std::strncpy(to, from ? from : "", kVersionMax - 1);
    to[kVersionMax - 1] = '\0';
}

}  // namespace

uint8_t* boardsim::bootRomImage()
{
    static uint8_t* rom = [] {
        static uint8_t bytes[kBootRomSize];
        std::strcpy(reinterpret_cast<char*>(bytes + (BOOT_ROM_VERSION_ADDR - kBootRomBase)),
                    kDefaultRevision);
        return bytes;
    }();
    return rom;
}

void boardsimSetBoardId(int id) { boardId = id; }
void boardsimSetBoardOptionId(int id) { boardOptionId = id; }
void boardsimSetDipSwitches(int bits) { dipSwitches = bits; }
void boardsimSetAmbientTemp(int celsius) { ambientTemp = celsius; }
void boardsimSetAmbientTempExact(double celsius) { ambientTemp = celsius; }
void boardsimSetAcqBoardId(int id) { acqBoardId = id; }
int boardsimAcqBoardId() { return acqBoardId; }

void boardsimSetBspRev(const char* revision)
{
    copyVersion(bspRev, revision);
}

void boardsimSetBootRomVersion(const char* version)
{
    copyVersion(reinterpret_cast<char*>(boardsim::bootRomImage() + (BOOT_ROM_VERSION_ADDR - boardsim::kBootRomBase)),
                version);
}

void boardsimSetMonitorHandler(std::function<void(int)> handler)
{
    std::lock_guard<std::mutex> hold(monitorLock);
    monitorHandler = std::move(handler);
}

const char* sysModel()
{
    return "rtboard simulated processor board";
}

const char* sysBspRev()
{
    return bspRev;
}

int sysBoardIdGet() { return boardId; }
int sysBoardOptionIdGet() { return boardOptionId; }
int sysCtrlDipSwitchGet() { return dipSwitches; }
UINT8 getLED() { return leds; }
void setLED(UINT8 value) { leds = value; }
int sysAmbientTempGet() { return static_cast<int>(std::lround(ambientTemp.load())); }

float tcsGetLastInputTemperature(const char* device)
{
    // One sensor on this board: the acquisition board's ambient.
    if (device == nullptr || std::strcmp(device, "/dev/tsAmbAcq") != 0)
        return std::nanf("");
    return static_cast<float>(ambientTemp.load());
}

STATUS sysEnetAddrGet(int unit, UINT8* address)
{
    if (unit != 0 || !address)
        return ERROR;
    std::memcpy(address, kEthernetAddress, sizeof kEthernetAddress);
    return OK;
}

// The board leaves the kernel for its boot monitor: here rtboard ends, with the
// NVRAM safely in its file.
void sysToMonitor(int startType)
{
    std::function<void(int)> handler;
    {
        std::lock_guard<std::mutex> hold(monitorLock);
        handler = monitorHandler;
    }
    if (handler) {
        handler(startType);
        return;
    }
    boardsimFlushNvram();
    std::printf("\nsysToMonitor(%d): board reset\n", startType);
    std::fflush(stdout);
    _exit(0);
}

// The board calls a kernel shell reaches by name.
SHELL_FUNC(sysModel);
SHELL_FUNC(sysBspRev);
SHELL_FUNC(sysBoardIdGet);
SHELL_FUNC(sysBoardOptionIdGet);
SHELL_FUNC(sysCtrlDipSwitchGet);
SHELL_FUNC(getLED);
SHELL_FUNC(setLED);
SHELL_FUNC(sysAmbientTempGet);
SHELL_FUNC(tcsGetLastInputTemperature);
SHELL_FUNC(boardsimSetAmbientTempExact);
SHELL_FUNC(sysEnetAddrGet);
SHELL_FUNC(sysToMonitor);
