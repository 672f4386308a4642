#include "display/driver/dsy_screen_copy.h"

#include <cstdlib>

#include "display/driver/dsy_hw.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "shellSym.h"

const DsyArea DsyEntireText0 = {{0, 0}, {DSY_TEXT_COLS, DSY_TEXT_ROWS}, 0x0080};
uint32_t dsy_ulPixelsTransmitted = 0;

namespace {

constexpr uint32_t kReportEvery = 100000;

void log1(const char* format, uint32_t value) { SYS_logMsg(format, static_cast<_Vx_usr_arg_t>(value)); }

uint32_t textSelection(uint16_t w)
{
    if ((w & 7) == 7) {
        SYS_logMsg("Showing no text.\n");
        return 7;
    }
    if (w & 4) {
        SYS_logMsg("Showing Supertext.\n");
        return 4;
    }
    if ((w & 3) == 3) {
        SYS_logMsg("Showing text 1 over text 0.\n");
        return 3;
    }
    if (w & 2) {
        SYS_logMsg("Showing text 0 over text 1.\n");
        return 2;
    }
    if (w & 1) {
        SYS_logMsg("Showing text 1.\n");
        return 1;
    }
    SYS_logMsg("Showing text 0.\n");
    return 0;
}

}  // namespace

uint32_t dsyHCCustomSetArea(const DsyArea* area, uint16_t mode)
{
    SYS_ASSERT(area->corner.x != area->origin.x);
    SYS_ASSERT(area->corner.y != area->origin.y);
    SYS_ASSERT(area->origin.x >= 0 && area->origin.y >= 0);

    dsyRegWrite(DSY_SCRowStrt, static_cast<uint32_t>(area->origin.y));
    log1("Starting at y = %lu\n", static_cast<uint32_t>(area->origin.y));
    if (mode & 4) {
        dsyRegWrite(DSY_SCVDir, 1);
        SYS_logMsg("Rows are increasing\n");
    } else {
        dsyRegWrite(DSY_SCVDir, 0);
        SYS_logMsg("Rows are decreasing\n");
    }
    dsyRegWrite(DSY_SCColStrt, static_cast<uint32_t>(area->origin.x));
    log1("Starting at x = %lu\n", static_cast<uint32_t>(area->origin.x));
    if (mode & 2) {
        dsyRegWrite(DSY_SCHDir, 1);
    } else {
        dsyRegWrite(DSY_SCHDir, 0);
        SYS_logMsg("Columns are decreasing\n");
    }
    if (mode & 1) {
        dsyRegWrite(DSY_SCSeq, 1);
        SYS_logMsg("Going rows, then columns.\n");
    } else {
        dsyRegWrite(DSY_SCSeq, 0);
        SYS_logMsg("Going columns, then rows.\n");
    }
    const uint32_t xExtent = static_cast<uint32_t>(std::abs(area->corner.x - area->origin.x)) + 1;
    log1("xExtent = %lu\n", xExtent);
    dsyRegWrite(DSY_SCColCnt, xExtent);
    const uint32_t yExtent = static_cast<uint32_t>(std::abs(area->corner.y - area->origin.y)) + 1;
    log1("yExtent = %lu\n", yExtent);
    dsyRegWrite(DSY_SCRowCnt, yExtent);

    dsyRegWrite(DSY_SCTextSel, textSelection(area->usSpace));
    log1("The text sel register is %x\n", dsyRegRead(DSY_SCTextSel));
    if (area->usSpace & 0x10) {
        dsyRegWrite(DSY_SCActWfm, 1);
        SYS_logMsg("Including the active waveform.\n");
    } else {
        dsyRegWrite(DSY_SCActWfm, 0);
        SYS_logMsg("Not including the active waveform.\n");
    }

    log1("The row start register is %x\n", dsyRegRead(DSY_SCRowStrt));
    log1("The vert direction register is %x\n", dsyRegRead(DSY_SCVDir));
    log1("The col start register is %x\n", dsyRegRead(DSY_SCColStrt));
    log1("The horiz direction register is %x\n", dsyRegRead(DSY_SCHDir));
    log1("The sequence register is %x\n", dsyRegRead(DSY_SCSeq));
    log1("The x extent is %d\n", dsyRegRead(DSY_SCColCnt));
    log1("The y extent is %d\n", dsyRegRead(DSY_SCRowCnt));
    log1("The text sel register is %x\n", dsyRegRead(DSY_SCTextSel));
    log1("The active waveform register is %x\n", dsyRegRead(DSY_SCActWfm));
    log1("The screen copy control register = 0x%x\n", dsyRegRead(DSY_PHYScreenCopy) & 0xFFFF);

    dsy_ulPixelsTransmitted = 0;
    return xExtent * yExtent;
}

uint32_t dsyHCSetArea(uint16_t mode) { return dsyHCCustomSetArea(&DsyEntireText0, mode); }

uint32_t dsyHCRead(uint8_t* bytes, uint32_t count)
{
    for (uint32_t k = 0; k < count; ++k) {
        if ((dsy_ulPixelsTransmitted + k) % kReportEvery == 0)
            SYS_logMsg("Position is (%hu, %hu)\n", static_cast<_Vx_usr_arg_t>(dsyRegRead(DSY_SCColCur)),
                       static_cast<_Vx_usr_arg_t>(dsyRegRead(DSY_SCRowCur)));
        bytes[k] = static_cast<uint8_t>(dsyRegRead(DSY_SCData) & 0xFF);
    }
    dsy_ulPixelsTransmitted += count;
    return count;
}

void dsyHCProgress(DsyPosition* position)
{
    position->row = static_cast<uint16_t>(dsyRegRead(DSY_SCRowCur));
    position->col = static_cast<uint16_t>(dsyRegRead(DSY_SCColCur));
}

SHELL_FUNC(dsyHCCustomSetArea);
SHELL_FUNC(dsyHCSetArea);
SHELL_FUNC(dsyHCRead);
