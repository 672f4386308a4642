// The queue registers go to the selected demultiplexers only, split into their low
// 16 and high 3 bits.
#include "digitizer/dig_queue.h"

#include <gtest/gtest.h>

#include "demux_dsp_sim.h"
#include "platform/hw/device_table_demux.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_init.h"

namespace {

// Sets start and stop words through digQueueStartStopRegisters and reads them back with raxRead,
// one instance per demultiplexer, numbered 1 to 4. The read is cut to 16 bits, so each half is
// compared on its own.
int32_t reg(DemuxRegisterIndex r, int instance) { return raxRead(demuxRegister(r), instance, 0) & 0xFFFF; }

TEST(DigQueue, StartAndStopReachTheSelectedDemultiplexersOnly)
{
    raxInit();
    demuxDspSimInstall();
    // Zeroing the four first gives the unselected ones a known value to keep.
    for (int k = 1; k <= 4; ++k)
        digQueueStartStopRegisters(1 << (k - 1), 0, 0);
    // Mask 2 | 8 selects instances 2 and 4; 0x5ABCD splits into 5 and 0xABCD.
    digQueueStartStopRegisters(2 | 8, 0x5ABCD, 0x7FFFF);
    for (int k = 1; k <= 4; ++k) {
        const bool selected = k == 2 || k == 4;
        EXPECT_EQ(reg(DEMUX_AGSTARTLSB, k), selected ? 0xABCD : 0) << k;
        EXPECT_EQ(reg(DEMUX_AGSTARTMSB, k), selected ? 5 : 0) << k;
        EXPECT_EQ(reg(DEMUX_AGSTOPLSB, k), selected ? 0xFFFF : 0) << k;
        EXPECT_EQ(reg(DEMUX_AGSTOPMSB, k), selected ? 7 : 0) << k;
    }
    digQueueStartStopRegisters(15, 0x10, 0x20);
    for (int k = 1; k <= 4; ++k) {
        EXPECT_EQ(reg(DEMUX_AGSTARTLSB, k), 0x10) << k;
        EXPECT_EQ(reg(DEMUX_AGSTOPLSB, k), 0x20) << k;
    }
}

}  // namespace
