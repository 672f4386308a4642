#include "display/driver/dsy_init.h"

#include "display/driver/dsy_hw.h"
#include "display/driver/dsy_intr.h"
#include "display/driver/dsy_palette.h"
#include "display/driver/dsy_plane_ops.h"
#include "display/driver/dsy_sems.h"
#include "display/driver/dsy_sornel_tables.h"
#include "display/driver/dsy_wait_hw.h"
#include "display/driver/dsy_wp_regs.h"
#include "diagnostics/cal_manager_steps.h"
#include "platform/hw/pai.h"
#include "shellSym.h"
#include "taskLib.h"

namespace {

constexpr const char* kPaletteTask = "dsySyncPaletteLoad";
constexpr uint8_t kUpdateClear = 100, kActiveClear = 116, kStaticClear = 0, kTextClear = 0;
constexpr int kTiles = 4;
constexpr uint32_t kCcdBusy = 0x38;          // PTASTWfmActive: copy, clear, decay
constexpr int kPowerOnClearTicks = 120;
constexpr uint16_t kTilePattern[16] = {0, 1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// The clear value is a register the running clear may still use, so each clear
// waits for the one before it to finish.
void clearPlanes(uint16_t selection, uint8_t value)
{
    dsyWaitForHW();
    dsyDisSetClearPixValue(value);
    dsyDisStartClear(DSYCP_ST_CLEAR, selection);
}

// The device initialisation's power-on values start a clear of the update plane,
// which semWfm does not know of: a clear started while it runs would be dropped and
// the plane shown after the power-on swap would stay 0. Waits (bounded) for it.
void waitForPowerOnClear()
{
    for (int tick = 0; tick < kPowerOnClearTicks && (dsyRegRead(DSY_PTASTWfmActive) & kCcdBusy) != 0; ++tick)
        taskDelay(1);
}

void loadTiles()
{
    dsyRegWrite(DSY_TLUPAcc, 1);
    dsyRegWrite(DSY_TLIndex, 0);
    for (int tile = 0; tile < kTiles; ++tile) {
        dsyRegWrite(DSY_TLUpdSel, static_cast<uint32_t>(tile));
        for (uint16_t word : kTilePattern)
            dsyRegWrite(DSY_TLData, word);
    }
    dsyRegWrite(DSY_TLUPAcc, 0);
}

void paletteTaskEntry() { dsySyncPaletteLoad(); }

}  // namespace

void dsyVIDTFTSetTiming() {}
void dsyVIDVGASetTiming() {}
void dsyVIDTFTSetCustomTiming() {}

void dsyInitVars() { dsyTextWfmInten = {75, 80}; }

// The registers keep the power-on values the device initialisation wrote.
void dsyInitRegs() {}

void dsyInitTiming()
{
    dsyVIDTFTSetTiming();
    dsyVIDVGASetTiming();
}

int32_t dsyInitSpaces()
{
    waitForPowerOnClear();
    clearPlanes(DSYCL_UPDATE, kUpdateClear);
    clearPlanes(DSYCL_ACTIVE, kActiveClear);
    clearPlanes(DSYCL_REFTMPLS01, kStaticClear);
    clearPlanes(DSYCL_TEXTS01, kTextClear);
    loadTiles();
    dsySornelSetMapTbl();
    dsySornelSetWeightTbl();
    return 0;
}

void dsySyncPaletteLoad()
{
    for (;;) {
        vx_sem_wait(semPalUpdt);
        dsyLoadPaletteTFT(allRgbValues, 0, DSY_PALETTE_ENTRIES);
        dsyPaletteLoaded();
    }
}

intptr_t dsyInit()
{
    dsyInitISRs();
    paiEnableInterrupt(PAI_INT_DISPLAY);
    dsyInitVars();
    dsyInitRegs();
    dsyInitTiming();
    dsyInitPalette();
    const int32_t spaces = dsyInitSpaces();
    if (taskNameToId(kPaletteTask) != ERROR)
        return spaces;
    return static_cast<intptr_t>(taskSpawn(kPaletteTask, DSY_PALETTE_TASK_PRIORITY, VX_FP_TASK,
                                           DSY_PALETTE_TASK_STACK, paletteTaskEntry));
}

namespace {
// Leaving diagnostic mode re-initialises the driver through these.
const bool cleanupRegistered = (calSetDisplayCleanupSteps([] { dsyInit(); }, &dsyWPApplyNextRegs), true);
}  // namespace

SHELL_FUNC(dsyInit);
SHELL_FUNC(dsyInitSpaces);
