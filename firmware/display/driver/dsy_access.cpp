/*
 * Drives the controller's pixel-access engine: a rectangle of one display space is programmed
 * first, then pixels pass through a single data port, by processor copy or by bridge DMA. The
 * transfer calls carry no area, so dsyPASetCustomAccess has to come before them, and they go on
 * from wherever the engine's row and column counters stand. The file-level cache mirrors the
 * set-up registers; it holds good only while nothing else writes those registers, and
 * dsyPAForgetSetup empties it.
 */
#include "display/driver/dsy_access.h"

#include "display/driver/dsy_hw.h"
#include "display/driver/dsy_port_copy.h"
#include "display/driver/dsy_sems.h"
#include "platform/hw/pai.h"
#include "platform/sys_assert.h"
#include "platform/time_tag.h"
#include "shellSym.h"

const DsyArea DsyTextArea = {{0, 0}, {DSY_TEXT_COLS, DSY_TEXT_ROWS}, DSYPI_T0};
// The space is resolved to a plane at each set-up, so this constant follows the planes when the
// displayed one changes.
const DsyArea DsyWfmArea = {{0, 0}, {DSY_WFM_COLS, DSY_WFM_ROWS}, DSYPI_WU};

int32_t dsyPAPause = 50;

namespace {

// Plane selects of PXAPlaneSel and PXARTSel.
constexpr uint16_t kPlaneRefTmpl = 4;
// Indexed by DsySpace. Entries 2 and 3 are not used, since getPAHWSelPlane works those spaces out
// from the active plane; 9 and 10 belong to no space. Spaces 4 to 6 share plane 4 and are told
// apart by PXARTSel.
constexpr uint16_t kPlaneOfSpace[12] = {0, 1, 0, 0, 4, 4, 4, 5, 6, 0xFFFF, 0xFFFF, 7};
constexpr uint32_t kDmaNone = 0, kDmaPixAccWrite = 1, kDmaTraceWrite = 5;
constexpr uint32_t kDisable = 0, kEnable = 1, kWrite = 1, kDmaCounter = 0;
constexpr uint32_t kBurst = 32;

// The last values written (0xFFFF: none yet); changed only under semWfm.
uint16_t usSetPlnSel = 0xFFFF;
uint16_t usSetREFT = 0xFFFF;
uint16_t usSetOri = 0xFFFF;
uint16_t usSetColCnt = 0xFFFF;
uint16_t usSetRowCnt = 0xFFFF;

// A null position leaves the counters alone, which lets successive writes continue one rectangle.
void setPosition(const DsyPosition* position)
{
    if (position == nullptr)
        return;
    dsyRegWrite(DSY_PXARowCur, position->row);
    dsyRegWrite(DSY_PXAColCur, position->col);
}

void getPosition(DsyPosition* position)
{
    if (position == nullptr)
        return;
    position->row = static_cast<uint16_t>(dsyRegRead(DSY_PXARowCur));
    position->col = static_cast<uint16_t>(dsyRegRead(DSY_PXAColCur));
}

}  // namespace

// Keeps the space within kPlaneOfSpace: 0 to 8 and 11 pass. The rectangle and the mode are not
// examined.
void assertDsyRegion(const DsyArea* pdrArea, uint16_t)
{
    SYS_ASSERT((DSYPI_T1 >= pdrArea->usSpace) || (DSYPI_TS == pdrArea->usSpace));
}

uint16_t getPAHWSelPlane(uint16_t space)
{
    // The active plane is read from the controller every time and never cached. With plane 1
    // displayed, DSYPI_WA gives 1 and DSYPI_WU gives 0.
    if (space == DSYPI_WA || space == DSYPI_WU) {
        const uint16_t active = static_cast<uint16_t>(dsyRegRead(DSY_PTASTActiveWfmPl) & 1);
        return space == DSYPI_WA ? active : static_cast<uint16_t>(active ^ 1);
    }
    return kPlaneOfSpace[space];
}

void dsyPAForgetSetup()
{
    vx_sem_wait(semWfm);
    usSetPlnSel = usSetREFT = usSetOri = usSetColCnt = usSetRowCnt = 0xFFFF;
    vx_sem_post(semWfm);
}

uint32_t dsyPASetCustomAccess(const DsyArea* area, uint16_t mode)
{
    assertDsyRegion(area, mode);
    vx_sem_wait(semWfm);
    const uint16_t plane = getPAHWSelPlane(area->usSpace);
    if (plane != usSetPlnSel) {
        usSetPlnSel = plane;
        dsyRegWrite(DSY_PXAPlaneSel, plane);
    }
    // Going from DSYPI_REF to DSYPI_TMPL0 leaves the plane at 4, so the plane comparison alone
    // would miss it; the second select changes from 0 to 1.
    if (plane == kPlaneRefTmpl) {
        const uint16_t reft = static_cast<uint16_t>(area->usSpace - DSYPI_REF);
        if (reft != usSetREFT) {
            dsyRegWrite(DSY_PXARTSel, reft);
            usSetREFT = reft;
        }
    }
    if (mode != usSetOri) {
        usSetOri = mode;
        // DSY_SCAN_NORMAL, 6 or binary 110, sets both directions to 1 and the sequence to 0.
        dsyRegWrite(DSY_PXAVDir, (mode >> 2) & 1);
        dsyRegWrite(DSY_PXAHDir, (mode >> 1) & 1);
        dsyRegWrite(DSY_PXASeq, mode & 1);
    }
    dsyRegWrite(DSY_PXAColStrt, static_cast<uint32_t>(area->origin.x));
    const int32_t width = area->corner.x - area->origin.x;
    // The register and the cache hold the size less one: 499 for a width of 500. The sum is done
    // in int, so the empty mark 0xFFFF becomes 65536 and does not wrap to 0.
    if (width != usSetColCnt + 1) {
        usSetColCnt = static_cast<uint16_t>(width - 1);
        dsyRegWrite(DSY_PXAColCnt, usSetColCnt);
    }
    dsyRegWrite(DSY_PXARowStrt, static_cast<uint32_t>(area->origin.y));
    const int32_t height = area->corner.y - area->origin.y;
    if (height != usSetRowCnt + 1) {
        usSetRowCnt = static_cast<uint16_t>(height - 1);
        dsyRegWrite(DSY_PXARowCnt, usSetRowCnt);
    }
    vx_sem_post(semWfm);
    // The number of pixels to transfer, 500 * 405 = 202500 for the whole waveform area.
    return static_cast<uint32_t>(width) * static_cast<uint32_t>(height);
}

uint32_t dsyPARead(uint8_t* bytes, uint32_t count, DsyPosition* position)
{
    getPosition(position);
    return dsyCopyByteFromPortLo(dsyPortAddress(DSY_PXAData), bytes, count);
}

uint32_t dsyPAWrite(const uint8_t* bytes, uint32_t count, const DsyPosition* position)
{
    vx_sem_wait(semWfm);
    setPosition(position);
    const uint32_t written = dsyCopyByteToPortLo(dsyPortAddress(DSY_PXAData), bytes, count);
    vx_sem_post(semWfm);
    return written;
}

uint32_t dsyPAReadDMA(uint16_t* words, uint32_t count, DsyPosition* position)
{
    getPosition(position);
    return dsyCopyFromPort(dsyPortAddress(DSY_PXAData), words, count);
}

uint32_t dsyPAWriteDMA(void* buffer, uint32_t count, const DsyPosition* position)
{
    vx_sem_wait(semWfm);
    setPosition(position);
    dsyRegWrite(DSY_PXATxDir, kWrite);
    dsyRegWrite(DSY_PTADMAEnable, kDisable);
    dsyRegWrite(DSY_DMASel, kDmaNone);
    // The count goes in as two 16-bit halves: 202500 is 0x31704, so 3 and then 0x1704. It is the
    // full count, including any tail bytes sent by hand.
    dsyRegWrite(DSY_DMAXfrCntHi, count >> 16);
    dsyRegWrite(DSY_DMAXfrCntLo, count & 0xFFFF);
    // The count is latched before the pixel-access channel is selected.
    dsyRegWrite(DSY_DMASel, kDmaTraceWrite);
    (void)dsyRegRead(DSY_DMASel);
    dsyRegWrite(DSY_DMASel, kDmaPixAccWrite);
    dsyRegWrite(DSY_PTASelCnt, kDmaCounter);
    dsyRegWrite(DSY_PTADMAEnable, kEnable);
    // The bridge counts 16-bit points and moves whole 32-bit words: the bytes past
    // the last whole word go through the port by hand.
    const uint32_t viaDma = count & ~3u;
    // For a count of 10, 8 bytes go by DMA as 4 points and 2 through the port; below 4 bytes no
    // DMA is started.
    if (viaDma > 0)
        paiDmaToDsyLinear(buffer, static_cast<int>(viaDma / 2), 1);
    if (count > viaDma)
        dsyCopyByteToPortLo(dsyPortAddress(DSY_PXAData), static_cast<const uint8_t*>(buffer) + viaDma,
                            count - viaDma);
    // The pause comes before the DMA is disabled and with semWfm still held, so no other write
    // gets in while the engine settles.
    wasteMicroseconds(static_cast<UINT32>(dsyPAPause));
    dsyRegWrite(DSY_PTADMAEnable, kDisable);
    vx_sem_post(semWfm);
    return count;
}

uint32_t dsyPAFillRect(const DsyArea* area, uint8_t value)
{
    uint8_t burst[kBurst];
    for (uint8_t& b : burst)
        b = value;
    uint32_t left = dsyPASetCustomAccess(area, DSY_SCAN_NORMAL);
    uint32_t last = 0;
    while (left > 0) {
        const uint32_t n = left < kBurst ? left : kBurst;
        // With no position given, each burst starts where the last one stopped. An area of 70
        // pixels goes out as 32, 32 and 6.
        last = dsyPAWrite(burst, n, nullptr);
        left -= n;
    }
    return last;
}

SHELL_VAR(dsyPAPause);
SHELL_FUNC(dsyPASetCustomAccess);
SHELL_FUNC(dsyPAFillRect);
SHELL_FUNC(dsyPARead);
SHELL_FUNC(dsyPAWrite);
