// The waveform DMA of the demultiplexers: start address and count corrected for the
// interleave, the circular acquisition queue, and the programmed reads of its data
// port.
#include "digitizer/demux_numbering.h"
#include "digitizer/dig_public_cmds.h"
#include "digitizer/raster_ops.h"
#include "platform/hw/device_table_demux.h"
#include "platform/hw/rax_access.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "shellSym.h"

namespace {

// Starts the waveform DMA on a list of demuxes so that each delivers its own share of an
// interleaved record, then lets a caller read words from the data port. The interleave, decimation
// mode and queue bounds are read from the first demux in the list and applied to all of them,
// while the position within the interleave is read per demux. That position decides whether a
// demux starts in the group holding the requested address or in the next one.
constexpr int kEmptyReads = 30;
constexpr uint32_t kDeciHiRes = 2;

// Address interleave, by SMPINVST.
struct AddrIlv {
    // The mask takes the start's place within a group, add leads to the next group, and ratio is
    // the number of ways the record is divided.
    uint16_t mask, add, ratio;
};
constexpr AddrIlv addrIlvTbl[4] = {{0, 0, 1}, {1, 2, 2}, {3, 4, 4}, {7, 8, 8}};

// Demux interleave, by DNTRLV; hi-res samples are words, so the position bits lie
// one lower.
struct DemuxIlv {
    uint16_t mask, shift, add, ratio;
};
constexpr DemuxIlv demuxIlvTbl[2][4] = {
    {{0, 0, 0, 1}, {0x20, 5, 0x40, 2}, {0x60, 5, 0x80, 4}, {0xE0, 5, 0x100, 8}},
    {{0, 0, 0, 1}, {0x10, 4, 0x20, 2}, {0x30, 4, 0x40, 4}, {0x70, 4, 0x80, 8}},
};

// Both interleaves, by DNTRLV and SMPINVST.
struct BothIlv {
    // The bits in low are cleared from the start address, and as many words are read off after the
    // DMA has started.
    uint16_t mask, shift, add, low, ratio;
};
constexpr BothIlv bothIlvTbl[3][3] = {
    {{0, 0, 0, 0, 1}, {0, 0, 0, 0, 1}, {0, 0, 0, 0, 1}},
    {{0, 0, 0, 0, 2}, {0x40, 6, 0x80, 1, 4}, {0x80, 7, 0x100, 3, 8}},
    {{0, 0, 0, 0, 4}, {0xC0, 6, 0x100, 1, 8}, {0, 0, 0, 0, 8}},
};

// XORed into the position read from DNTRLV_POS, by DNTRLV.
constexpr uint32_t positionNegation[4] = {0, 1, 3, 7};

uint32_t readDemux(DemuxRegisterIndex reg, int instance)
{
    // Cut to 16 bits so that register halves can be joined without stray upper bits.
    return static_cast<uint32_t>(raxRead(demuxRegister(reg), instance, 0)) & 0xFFFF;
}

void writeDemux(DemuxRegisterIndex reg, int instance, uint32_t value)
{
    raxWrite(demuxRegister(reg), instance, 0, static_cast<int32_t>(value), nullptr);
}

}  // namespace

STATUS digDmaSetup(const int32_t* digIdMap, int32_t count, int32_t start)
{
    // The first entry is used before the loop looks for the terminating 0, so the list must hold
    // at least one id; fewer than four ids need the 0.
    const int first = xlateDigIdToIndex(digIdMap[0]);
    const uint32_t d = readDemux(DEMUX_DNTRLV, first) & 3;
    const uint32_t a = readDemux(DEMUX_SMPINVST, first) & 3;
    // Bit 0 stands for address interleave, bit 1 for demux interleave.
    int kind = (a != 0 ? 1 : 0) | (d != 0 ? 2 : 0);
    if (kind == 3 && (d > 2 || a > 2)) {
        SYS_ASSERT(0);   // no combined correction for an interleave by 8
        kind = 0;
    }
    const bool hiRes = readDemux(DEMUX_DECIMODE, first) == kDeciHiRes;
    uint32_t t = 1;
    switch (kind) {
    case 0:
        break;
    case 1:
        t = addrIlvTbl[a].ratio;
        break;
    case 2:
        t = demuxIlvTbl[hiRes ? 1 : 0][d].ratio;
        break;
    case 3:
        t = bothIlvTbl[d][a].ratio;
        break;
    }
    // The registers count blocks of 32 per demux, and t scales them to addresses of the whole
    // record. The end is exclusive: a stop value of 0xFF with t = 2 gives 16384.
    const uint32_t qs = (readDemux(DEMUX_AGSTARTMSB, first) << 16 | readDemux(DEMUX_AGSTARTLSB, first)) * 32 * t;
    const uint32_t qe = ((readDemux(DEMUX_AGSTOPMSB, first) << 16 | readDemux(DEMUX_AGSTOPLSB, first)) * 32 + 32) * t;
    const uint32_t from = static_cast<uint32_t>(start);

    STATUS status = OK;
    for (int i = 0; i < 4 && digIdMap[i] != 0; ++i) {
        const int32_t id = digIdMap[i];
        const int k = xlateDigIdToIndex(id);
        // A count of 1000 over four ways gives 250 + 64 = 314 words.
        const uint32_t words = static_cast<uint32_t>(count) / t + 64;
        uint32_t s = from;
        uint32_t discard = 0;
        if (kind == 1) {
            const AddrIlv& c = addrIlvTbl[a];
            // With SMPINVST 2 and start 0x102, the place in the group is 2: position 1 has already
            // passed and starts at 0x106, while positions 2 and 3 keep 0x102.
            if (readDemux(DEMUX_NTRLV_POS, k) < (from & c.mask))
                s = from + c.add;
        } else if (kind == 2) {
            const DemuxIlv& c = demuxIlvTbl[hiRes ? 1 : 0][d];
            // For DNTRLV 1 outside hi-res, start 0x30 lies in the second half of its group; a
            // demux whose reversed position is 0 therefore starts at 0x70.
            if ((readDemux(DEMUX_DNTRLV_POS, k) ^ positionNegation[d]) < ((from & c.mask) >> c.shift))
                s = from + c.add;
        } else if (kind == 3) {
            const BothIlv& c = bothIlvTbl[d][a];
            s = from & ~static_cast<uint32_t>(c.low);
            if ((readDemux(DEMUX_DNTRLV_POS, k) ^ positionNegation[d]) < ((from & c.mask) >> c.shift))
                s += c.add;
            discard = from & c.low;
        }
        writeDemux(DEMUX_DMAACQDATA, k, 1);
        writeDemux(DEMUX_DMACOUNTMSBS, k, words >> 16);
        writeDemux(DEMUX_DMACOUNT, k, words & 0xFFFF);
        // The queue length is taken off once, so the start may lie less than one length beyond the
        // end.
        if (s >= qe)
            s -= qe - qs;   // the acquisition queue is circular
        writeDemux(DEMUX_DMASTARTMSBS, k, s >> 16);
        writeDemux(DEMUX_DMASTART, k, s & 0xFFFF);
        startDma(id);
        int reads = 0;
        while (reads < kEmptyReads && readDemux(DEMUX_DMAEMPTY, k) != 0)
            ++reads;
        if (reads == kEmptyReads) {
            // Its data port has nothing to give: words read there would not be data.
            SYS_logMsg("digDmaSetup: the DMA of demux %d stays empty\n", k);
            status = ERROR;
            // The remaining demuxes are still started, so ERROR can come back with some DMAs
            // running.
            continue;
        }
        // Has to follow the empty check, since these reads consume words from the running DMA.
        for (uint32_t n = 0; n < discard; ++n)
            readDemux(DEMUX_DMADATA, k);
    }
    return status;
}

// Reads instance 0's port without an empty check, so the DMA must already be running and buffer
// must hold count words. A count of zero or less reads nothing and is returned as it is.
int32_t acqDmaXXX(uint16_t* buffer, int32_t count)
{
    for (int32_t k = 0; k < count; ++k)
        buffer[k] = static_cast<uint16_t>(raxRead(demuxRegister(DEMUX_DMADATA), 0, 0));
    return count;
}

SHELL_FUNC(digDmaSetup);
SHELL_FUNC(acqDmaXXX);
