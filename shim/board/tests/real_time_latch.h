// A real-time frame's trigger point as the firmware's start finder reads it back from
// the latched registers (demux_acq_sim.h): the last point acquired lies the address
// pipeline's 64 bytes less a point after the latched address, the decimation counter
// holds the 0.4 ns clocks from the stop to the next sample, and the BTL count (64 ns
// less 3.2 ns a count) and the main interpolator (the trigger to the 3.2 ns clock's
// next edge: offset + u x span counts, ti_interp_sim.h) span the time from the
// trigger to the stop beyond the post-trigger samples. The trigger comes the data
// path's 85.9 ns and the interleave mode's skew less the main edge comparator path's
// 18.374 ns after its point in the samples.
#pragma once
#include <cmath>
#include <cstdint>

#include "../src/demux_board.h"
#include "acqboard.h"
#include "acqboard_btl_regs.h"
#include "demux_acq_sim.h"
#include "front_end_sim.h"

namespace boardtest {

struct RealTimeFrame {
    uint32_t start, bytes;     // the frame's gate
    int64_t decimation;        // 0.4 ns units a point
    int64_t bytesPerPoint;     // 2 for hi-res words
    double interleaveSkewNs;   // 0.583 without an address interleave
    double tiGain;             // the main interpolator's true gain and offset
    int tiOffset;
};

inline uint32_t busWord(uint32_t address) { return __builtin_bswap32(acqboardBusLoad(address)); }

inline uint32_t demuxWord(int demux, const char* name, uint32_t member = 0)
{
    const acqboard::FieldPlace f = acqboard::demuxField(name);
    return (busWord(ACQBOARD_DIGA_BASE + 0x1000u * demux + 4 * (f.word + member)) & f.mask()) >> f.bit;
}

// Demultiplexer `demux`'s trigger point, in points from the frame's first point.
inline double realTimeTriggerPoint(int demux, const RealTimeFrame& f)
{
    const int64_t d = f.decimation, width = f.bytesPerPoint, bytes = f.bytes;
    const int64_t address = int64_t{demuxWord(demux, "AGMSB")} << 16 | demuxWord(demux, "AGLSB");
    const int64_t lastPoint = ((address + 64 - width - f.start) % bytes + bytes) % bytes / width;
    const int64_t toNext = int64_t{demuxWord(demux, "DCNTR", 0)} << 16 | demuxWord(demux, "DCNTR", 1);
    const double sinceSample = toNext == 0 ? 0.0 : static_cast<double>(d - toNext % d);
    const acqboard::FieldPlace btl = acqboard::btlField("MAINBTLBITS");
    const uint32_t btlCount = (busWord(ACQBOARD_BTL_BASE + 4 * btl.word) & btl.mask()) >> btl.bit;
    const uint32_t gtl = ACQBOARD_GTL_BASE;
    const int count = static_cast<int>((busWord(gtl + 4 * 0x41) & 0x1F) << 8 | (busWord(gtl + 4 * 0x40) & 0xFF));
    const double span = f.tiGain * 820 * std::exp(0.0013195 * (acqboard::frontEndDacValue(47) - 1750.0));
    const double toEdge = (count - f.tiOffset + 0.5) / span;   // of a 3.2 ns clock
    const int64_t post = demuxAcqSimPostTriggerSamples(demux);
    // On the frame's time line in 0.4 ns units from its first point.
    const double stop = static_cast<double>(lastPoint * d) + sinceSample;
    const double trigger = stop - static_cast<double>((post < 0 ? 0 : post) * d) - (160.0 - 8.0 * btlCount) +
                           8.0 * (1.0 - toEdge);
    const double delay = (85.9 + f.interleaveSkewNs - 18.374) / 0.4;
    return (trigger - delay) / static_cast<double>(d);
}

}  // namespace boardtest
