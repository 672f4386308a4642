#include "platform/hw/zvh_hw.h"

#include <atomic>

#include "shellSym.h"

int32_t zvhSimNoRequest = 0;

namespace {

// Read by the display's task and written by the acquisition executor's.
std::atomic<bool> rastersRunning{false};
ZvhHwHooks hooks{};

}  // namespace

void zvhHwStartRasters() { rastersRunning = true; }
void zvhHwKillRasters() { rastersRunning = false; }
bool zvhHwRastersRunning() { return rastersRunning.load(); }
bool zvhHwServiceRequested() { return rastersRunning.load() && zvhSimNoRequest == 0; }

// Registered once at load, before any task runs.
void zvhHwRegister(const ZvhHwHooks& h) { hooks = h; }
int32_t zvhHwRasterCount() { return hooks.rasterCount ? hooks.rasterCount() : 0; }
int32_t zvhHwMapWords() { return hooks.mapWords ? hooks.mapWords() : 0; }
void* zvhHwBitmapBuffer() { return hooks.bitmapBuffer ? hooks.bitmapBuffer() : nullptr; }
int32_t zvhHwBitmapBytes() { return hooks.bitmapBytes; }
int32_t zvhHwChanCount() { return hooks.chanCount ? hooks.chanCount() : 0; }
int32_t zvhHwProbe(const void* firstRow, int32_t streams)
{
    return hooks.probe ? hooks.probe(firstRow, streams) : -1;
}

SHELL_VAR(zvhSimNoRequest);
