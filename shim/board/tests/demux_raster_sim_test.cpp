// The demultiplexers' fast raster machines driven through the bus: a kill stops the
// map transfer under way together with the demux's machines.
#include "demux_raster_sim.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "../src/demux_board.h"
#include "acqboard.h"
#include "demux_acq_sim.h"
#include "pai_sim.h"

namespace {

using acqboard::demuxField;
using acqboard::FieldPlace;

constexpr uint16_t kStartGss = 0x0100;
constexpr uint16_t kRowHeader = 0xFE0F;
constexpr int kMapWords = 200 * 126;   // one stream's map without tags
constexpr FieldPlace kDmaActive{demuxField("RASTEVENTR").word, 7, 1, 1};

UINT32 swap(UINT32 v) { return __builtin_bswap32(v); }
UINT32 busLoad(UINT32 a) { return swap(acqboardBusLoad(a)); }
void busStore(UINT32 a, UINT32 v) { acqboardBusStore(a, swap(v)); }

UINT32 demuxAddress(int demux, UINT32 word) { return ACQBOARD_DIGA_BASE + 0x1000u * demux + 4 * word; }

UINT32 get(int demux, FieldPlace f) { return (busLoad(demuxAddress(demux, f.word)) & f.mask()) >> f.bit; }

void set(int demux, FieldPlace f, UINT32 value)
{
    const UINT32 a = demuxAddress(demux, f.word);
    busStore(a, (busLoad(a) & ~f.mask()) | ((value << f.bit) & f.mask()));
}

// Words of the running map transfer as the PAI's channel A takes them.
std::vector<uint16_t> feed(size_t words)
{
    std::vector<uint8_t> bytes;
    {
        std::lock_guard<std::recursive_mutex> hold(acqboard::demuxLock());
        acqboard::rasterFeed(bytes, 2 * words);
    }
    std::vector<uint16_t> out;
    for (size_t n = 0; n + 1 < bytes.size(); n += 2)
        out.push_back(static_cast<uint16_t>(bytes[n] << 8 | bytes[n + 1]));
    return out;
}

class DemuxRaster : public ::testing::Test {
protected:
    void SetUp() override
    {
        paiSimInstall();
        paiSimReset();
        demuxAcqSimReset();
        demuxRasterSimReset();
    }
    void TearDown() override
    {
        demuxRasterSimReset();
        demuxAcqSimReset();
        paiSimReset();
    }
    // Demux k rasters: a raster program runs and its sequencer is started.
    static void raster(int k)
    {
        acqboard::dspProgramStarted(k, 0);
        set(k, demuxField("RASTEVENTW"), kStartGss);
    }
    static void pulseKill(int k)
    {
        set(k, demuxField("RASTKILL"), 1);
        set(k, demuxField("RASTKILL"), 0);
    }
};

TEST_F(DemuxRaster, AKillEndsTheMapTransferUnderWayAndTheNextMapStartsAtItsFirstRow)
{
    raster(0);
    raster(1);
    const std::vector<uint16_t> begun = feed(40);
    ASSERT_EQ(40u, begun.size());
    EXPECT_EQ(kRowHeader, begun[0]);
    EXPECT_EQ(1, demuxRasterSimMapsSent());
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(7u, get(k, demuxField("MMSTATE"))) << "demux " << k << " in the transfer";
        EXPECT_EQ(1u, get(k, kDmaActive)) << "demux " << k;
    }

    pulseKill(0);
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(0u, get(k, demuxField("MMSTATE"))) << "demux " << k << ": the transfer ended with the kill";
        EXPECT_EQ(0u, get(k, kDmaActive)) << "demux " << k;
    }

    // Demux 0 stays out of the maps until its sequencer starts again: the next
    // transfer is demux 1's map alone, whole and from its first row.
    const std::vector<uint16_t> next = feed(kMapWords + 8);
    ASSERT_EQ(static_cast<size_t>(kMapWords), next.size()) << "one stream's map, then the transfer ends";
    EXPECT_EQ(kRowHeader, next[0]) << "a new map, not the rest of the killed one";
    EXPECT_EQ(kRowHeader, next[126]) << "row 1's header";
    EXPECT_EQ(2, demuxRasterSimMapsSent());
}

}  // namespace
