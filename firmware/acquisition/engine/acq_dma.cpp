#include "acquisition/acq_dma.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "digitizer/demux_numbering.h"
#include "digitizer/dig_public_cmds.h"
#include "digitizer/raster_ops.h"
#include "platform/hw/device_table_demux.h"
#include "platform/hw/pai.h"
#include "platform/hw/rax_access.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "platform/time_tag.h"
#include "platform/wfm_mem.h"
#include "semLib.h"
#include "shellSym.h"

int32_t acqDmaMode = ACQDMA_INACTIVE;
int32_t pseudo_acq_dma = 0;
uint16_t* acqDmafPtr[2] = {nullptr, nullptr};
int32_t acqDmaIdlePolls = 250000;

namespace {

constexpr int32_t kBounceBytes = ACQDMA_CHUNK_WORDS * 2;
constexpr int kEmptyReads = 30;
constexpr UINT32 kIdlePollMicroseconds = 20;

SEM_ID acqDmaAccessSem = nullptr;
int32_t wordsToStart = 0;
int32_t wordsToDeliver = 0;
int32_t chunk = 0;
int32_t filled[2] = {0, 0};
int16_t readIndex = 0;
int16_t writeIndex = 0;
// The demultiplexers' DMA set-up found a data port with nothing to give.
bool setupEmpty = false;

// Waits, bounded, for the channel to go idle. The channel's own watchdog covers a
// started transfer; a channel that stays busy beyond it would otherwise hang the
// caller for good.
bool waitForIdleChannel()
{
    for (int32_t k = 0; k < acqDmaIdlePolls; ++k) {
        if (!paiDmaFromDemuxStatus())
            return true;
        wasteMicroseconds(kIdlePollMicroseconds);
    }
    return paiDmaFromDemuxStatus() == 0;
}

// A piece that cannot be delivered ends the transfer's deliveries; the caller sees
// a piece of 0 words and still owes the stop.
int32_t failPiece(const char* why)
{
    SYS_logMsg("acqWfmDmaGet: %s; transfer abandoned\n", reinterpret_cast<_Vx_usr_arg_t>(why));
    paiAbortDmaFromDemux();
    wordsToStart = 0;
    wordsToDeliver = 0;
    filled[0] = filled[1] = 0;
    acqDmaMode = ACQDMA_INACTIVE;
    return 0;
}

int32_t getDirect(uint16_t* buffer)
{
    int32_t piece = 0;
    if (pseudo_acq_dma) {
        piece = acqDmaXXX(buffer, wordsToStart);
    } else {
        const int status = wfmMemVirtualEnabled() ? paiDmaFromDemuxLinked(buffer, wordsToStart, 1)
                                                  : paiDmaFromDemuxLinear(buffer, wordsToStart, 1);
        if (status != 0)
            return failPiece("the DMA failed");
        piece = wordsToStart;
    }
    wordsToStart -= piece;
    return piece;
}

int32_t getBuffered(uint16_t** target)
{
    const bool last = wordsToStart <= chunk;
    if (wordsToStart == 0) {
        if (!pseudo_acq_dma && !waitForIdleChannel())
            return failPiece("the DMA channel stays busy");
    } else if (filled[writeIndex] == 0) {
        do {
            const int32_t n = std::min(wordsToStart, chunk);
            if (pseudo_acq_dma) {
                acqDmaXXX(acqDmafPtr[writeIndex], n);
            } else {
                if (!waitForIdleChannel())
                    return failPiece("the DMA channel stays busy");
                if (paiDmaFromDemuxLinear(acqDmafPtr[writeIndex], n, last ? 1 : 0) != 0)
                    return failPiece("the DMA failed");
            }
            filled[writeIndex] = n;
            writeIndex = static_cast<int16_t>(writeIndex ^ 1);
            wordsToStart -= n;
        } while (wordsToStart > 0 && filled[writeIndex] == 0);
    }
    *target = acqDmafPtr[readIndex];
    const int32_t piece = filled[readIndex];
    filled[readIndex] = 0;
    readIndex = static_cast<int16_t>(readIndex ^ 1);
    return piece;
}

}  // namespace

void acqWfmDmaInit()
{
    acqDmaAccessSem = semCCreate(SEM_Q_FIFO, 1);
    SYS_ASSERT(acqDmaAccessSem != nullptr);
    for (int buf = 0; buf < 2; ++buf) {
        SYS_ASSERT(acqDmafPtr[buf] == NULL);
        acqDmafPtr[buf] = static_cast<uint16_t*>(std::malloc(kBounceBytes));
        SYS_ASSERT(acqDmafPtr[buf] != NULL);
        filled[buf] = 0;
    }
    acqDmaMode = ACQDMA_INACTIVE;
}

void acqWfmDmaSetup(int32_t mode, int32_t, int32_t, int32_t start, int32_t count, const int32_t* digIdMap)
{
    semTake(acqDmaAccessSem, WAIT_FOREVER);
    SYS_ASSERT(acqDmaMode == ACQDMA_INACTIVE);
    SYS_ASSERT(*digIdMap != 0);
    acqDmaMode = mode;
    wordsToStart = wordsToDeliver = count;
    chunk = mode == ACQDMA_DIRECT ? count : ACQDMA_CHUNK_WORDS;
    if (mode != ACQDMA_DIRECT) {
        filled[0] = filled[1] = 0;
        readIndex = writeIndex = 0;
    }
    setupEmpty = digDmaSetup(digIdMap, count, start) != OK;
}

int32_t acqWfmDmaGet(void* target)
{
    if (setupEmpty && acqDmaMode != ACQDMA_INACTIVE) {
        setupEmpty = false;
        return failPiece("the DMA stays empty");
    }
    int32_t piece = 0;
    switch (acqDmaMode) {
    case ACQDMA_DIRECT:
        piece = getDirect(static_cast<uint16_t*>(target));
        break;
    case ACQDMA_DOUBLE_BUFFERED:
        piece = getBuffered(static_cast<uint16_t**>(target));
        break;
    default:
        SYS_logMsg("!! STRAY acqWfmDmaGet !!\n");
        SYS_ASSERT(0);
        return 0;
    }
    if (acqDmaMode == ACQDMA_INACTIVE)
        return piece;   // the piece failed
    wordsToDeliver -= piece;
    if (wordsToDeliver <= 0)
        acqDmaMode = ACQDMA_INACTIVE;
    return piece;
}

void acqWfmDmaStop()
{
    rastKill(15);
    acqDmaMode = ACQDMA_INACTIVE;
    semGive(acqDmaAccessSem);
}

void acqDmaABlock(uint16_t* buffer, int32_t id, int32_t address, int32_t count, int32_t wordMode,
                  int32_t convert, int32_t programmed)
{
    const int index = xlateDigIdToIndex(id);
    semTake(acqDmaAccessSem, WAIT_FOREVER);
    SYS_ASSERT(acqDmaMode == ACQDMA_INACTIVE);
    acqDmaMode = ACQDMA_DIRECT;
    auto reg = [](DemuxRegisterIndex r) { return demuxRegister(r); };
    raxWrite(reg(DEMUX_DMACOUNTMSBS), index, 0, count >> 16, nullptr);
    raxWrite(reg(DEMUX_DMACOUNT), index, 0, count & 0xFFFF, nullptr);
    raxWrite(reg(DEMUX_DMASTARTMSBS), index, 0, address >> 16, nullptr);
    raxWrite(reg(DEMUX_DMASTART), index, 0, address & 0xFFFF, nullptr);

    const int32_t worden = raxRead(reg(DEMUX_WORDEN), index, 0);
    const int32_t conven = raxRead(reg(DEMUX_CONVEN), index, 0);
    const int32_t smpinvst = raxRead(reg(DEMUX_SMPINVST), index, 0);
    const int32_t decireg = raxRead(reg(DEMUX_DECIREG), index, 0);
    raxWrite(reg(DEMUX_WORDEN), index, 0, (wordMode & 0xFF) != 0, nullptr);
    raxWrite(reg(DEMUX_CONVEN), index, 0, (convert & 0xFF) != 0, nullptr);
    raxWrite(reg(DEMUX_SMPINVST), index, 0, 0, nullptr);
    raxWrite(reg(DEMUX_DNTRLV_POS), index, 0, 0, nullptr);
    raxWrite(reg(DEMUX_DNTRLV), index, 0, 0, nullptr);

    startDma(id);
    // A FIFO that never reports data does not stop the read: it proceeds after 30.
    for (int k = 0; k < kEmptyReads && raxRead(reg(DEMUX_DMAEMPTY), index, 0) != 0; ++k) {
    }
    if (programmed & 0xFF) {
        for (int32_t k = 0; k < count; ++k)
            buffer[k] = static_cast<uint16_t>(raxRead(reg(DEMUX_DMADATA), index, 0));
    } else {
        if (paiDmaFromDemuxLinear(buffer, count, 1) != 0)
            SYS_logMsg("acqDmaABlock: the DMA of %d words failed\n", count);
        paiAbortDmaFromDemux();
    }

    rastKill(15);
    raxWrite(reg(DEMUX_WORDEN), index, 0, worden, nullptr);
    raxWrite(reg(DEMUX_CONVEN), index, 0, conven, nullptr);
    raxWrite(reg(DEMUX_SMPINVST), index, 0, smpinvst, nullptr);
    raxWrite(reg(DEMUX_DECIREG), index, 0, decireg, nullptr);
    acqDmaMode = ACQDMA_INACTIVE;
    semGive(acqDmaAccessSem);
}

void dumpAcqWfm(const int16_t* samples, int32_t count)
{
    for (int32_t k = 0; k < count; ++k)
        std::printf("%d\n", samples[k]);
}

SHELL_VAR(pseudo_acq_dma);
SHELL_VAR(acqDmaMode);
SHELL_VAR(acqDmaIdlePolls);
SHELL_FUNC(dumpAcqWfm);
