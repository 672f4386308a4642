#include "platform/hw/zvh_hw.h"

#include <atomic>

#include "shellSym.h"

int32_t zvhSimNoRequest = 0;

namespace {

// Read by the display's task and written by the acquisition executor's.
std::atomic<bool> rastersRunning{false};

}  // namespace

void zvhHwStartRasters() { rastersRunning = true; }
void zvhHwKillRasters() { rastersRunning = false; }
bool zvhHwRastersRunning() { return rastersRunning.load(); }
bool zvhHwServiceRequested() { return rastersRunning.load() && zvhSimNoRequest == 0; }

SHELL_VAR(zvhSimNoRequest);
