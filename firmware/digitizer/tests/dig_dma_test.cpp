// The waveform DMA set-up on the simulated demultiplexers: the words the back door
// stored come back through the data port from the corrected start address, for each
// interleave kind (address-interleaved demuxes taking turns) and across the circular
// queue; a DMA that stays empty is reported and the transfer built on it delivers
// nothing.
#include "digitizer/dig_public_cmds.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "acqboard_registers.h"
#include "acquisition/acq_dma.h"
#include "demux_acq_sim.h"
#include "digitizer/dig_queue.h"
#include "digitizer/dsp_port.h"
#include "digitizer/raster_ops.h"
#include "platform/hw/device_table_demux.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_init.h"
#include "platform/tests/run_in_task.h"

namespace {

constexpr uint32_t kSample = 0x000AC004;
constexpr uint32_t kHiRes = 0x000A4004;
constexpr int32_t kWordFormat = 5111;

// Word w of demux k (1 to 4) holds k << 12 | w.
uint16_t stored(int k, uint32_t w) { return static_cast<uint16_t>(k << 12 | w); }

uint32_t demux(DemuxRegisterIndex r, int k) { return static_cast<uint32_t>(raxRead(demuxRegister(r), k, 0)) & 0xFFFF; }

class DigDma : public ::testing::Test {
protected:
    void SetUp() override
    {
        raxInit();
        acqboardRegistersInstall();
        demuxAcqSimReset();
        pdWait = 0;
        for (int k = 1; k <= 4; ++k)
            for (uint32_t w = 0; w < 0x300; ++w)
                demuxAcqSimPoke(k - 1, 2 * w, stored(k, w));
        digInterleaveAndAddressing(0);
        digQueueStartStopRegisters(15, 0, 0x10);   // sample addresses 0 to 543
        digAcqMode(15, kSample);
        digDataFormat(15, kWordFormat);
    }
    void TearDown() override
    {
        rastKill(15);
        demuxAcqSimReset();
        pdWait = 5;
    }
};

TEST_F(DigDma, DataPortGivesTheStoredWordsFromTheCorrectedStart)
{
    struct Case {
        const char* what;
        int32_t interleaveMode;
        bool hiRes;
        int32_t ids[3];
        int32_t count, start;
        uint32_t dmaStart[2], dmaCount;
        // The words the all-demux port gives, in order: (demux 1 to 4, its address).
        std::vector<std::pair<int, uint32_t>> words;
    };
    const Case cases[] = {
        {"no interleave", 0, false, {1, 0, 0}, 100, 10, {10}, 164, {{1, 10}, {1, 11}, {1, 12}}},
        {"start past the queue's end", 0, false, {4, 0, 0}, 20, 600, {56}, 84, {{3, 56}, {3, 57}}},
        {"streaming across the queue's end", 0, false, {2, 0, 0}, 8, 542, {542}, 72, {{2, 542}, {2, 543}, {2, 0}, {2, 1}}},
        // Interleaved sample n lies at address n / 2 of the demux at place n mod 2
        // (demux 1 is at place 1): the two take turns from sample 11 on.
        {"address interleave", 2, false, {1, 2, 0}, 100, 11, {11, 13}, 114, {{1, 5}, {2, 6}, {1, 6}, {2, 7}}},
        {"demux interleave", 1, false, {1, 2, 0}, 100, 0x25, {0x25, 0x65}, 114, {{1, 0x25}, {1, 0x26}}},
        {"demux interleave, hi-res", 1, true, {1, 2, 0}, 100, 0x35, {0x35, 0x55}, 114, {{1, 0x35}}},
        {"both, one word discarded", 4, false, {2, 1, 0}, 100, 0x45, {0xC4, 0x44}, 89, {{1, 0x45}, {1, 0x46}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rastKill(15);
        digAcqMode(15, c.hiRes ? kHiRes : kSample);
        digDataFormat(15, kWordFormat);
        digInterleaveAndAddressing(c.interleaveMode);
        ASSERT_EQ(OK, digDmaSetup(c.ids, c.count, c.start));
        for (int i = 0; i < 2 && c.ids[i] != 0; ++i) {
            const int k = c.ids[i] == 1 ? 1 : c.ids[i] == 2 ? 2 : c.ids[i] == 4 ? 3 : 4;
            EXPECT_EQ(c.dmaStart[i], demux(DEMUX_DMASTARTMSBS, k) << 16 | demux(DEMUX_DMASTART, k)) << k;
            EXPECT_EQ(c.dmaCount, demux(DEMUX_DMACOUNTMSBS, k) << 16 | demux(DEMUX_DMACOUNT, k)) << k;
            EXPECT_EQ(1u, demux(DEMUX_DMAACQDATA, k)) << k;
        }
        std::vector<uint16_t> got(c.words.size());
        EXPECT_EQ(static_cast<int32_t>(got.size()), acqDmaXXX(got.data(), static_cast<int32_t>(got.size())));
        std::vector<uint16_t> expected;
        for (const auto& [k, w] : c.words)
            expected.push_back(stored(k, w));
        EXPECT_EQ(expected, got);
    }
}

TEST_F(DigDma, ADmaThatStaysEmptyFailsTheSetUpAndItsTransfer)
{
    // The transfer buffers are made once a program, as at boot: an earlier test's
    // set-up may have made them.
    if (acqDmafPtr[0] == nullptr)
        acqWfmDmaInit();
    pseudo_acq_dma = 1;
    const int32_t ids[2] = {2, 0};
    uint16_t buffer[4] = {};

    demuxAcqSimSetDmaEmptyStuck(true);
    fwtest::LogCapture log;
    EXPECT_EQ(ERROR, digDmaSetup(ids, 4, 20));
    EXPECT_EQ(1, log.count("digDmaSetup: the DMA of demux 2 stays empty"));
    rastKill(15);
    acqWfmDmaSetup(ACQDMA_DIRECT, 0, 0, 20, 4, ids);
    EXPECT_EQ(0, acqWfmDmaGet(buffer)) << "no words that are not there";
    acqWfmDmaStop();
    EXPECT_EQ(ACQDMA_INACTIVE, acqDmaMode);

    demuxAcqSimSetDmaEmptyStuck(false);
    acqWfmDmaSetup(ACQDMA_DIRECT, 0, 0, 20, 4, ids);
    EXPECT_EQ(4, acqWfmDmaGet(buffer));
    acqWfmDmaStop();
    EXPECT_EQ((std::vector<uint16_t>{stored(2, 20), stored(2, 21), stored(2, 22), stored(2, 23)}),
              std::vector<uint16_t>(buffer, buffer + 4));
    EXPECT_EQ(1, log.count("acqWfmDmaGet: the DMA stays empty")) << "the transfer's own report";
    pseudo_acq_dma = 0;
}

}  // namespace
