// Acquisition-memory transfers against the simulated PAI and demultiplexers: the
// pieces of both modes carry exactly the acquisition data in order, a get outside a
// transfer is refused, a block read restores the demultiplexer fields it changed, and
// a DMA channel that never goes idle fails the piece instead of hanging.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "acqboard_demux_regs.h"
#include "acqboard_registers.h"
#include "acquisition/acq_dma.h"
#include "digitizer/dig_queue.h"
#include "pai_sim.h"
#include "platform/hw/device_table_demux.h"
#include "platform/hw/pai.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_init.h"
#include "run_in_task.h"

using fwtest::LogCapture;
using fwtest::runInTaskState;

namespace {

// Runs once for the whole program, before the first test. The simulated PAI is installed and reset
// before paiInit, so the driver's set-up already meets the simulation.
class DmaEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        raxInit();
        paiSimInstall();
        paiSimReset();
        paiInit();
        paiEnableTimeoutMessages = 0;
        acqWfmDmaInit();
    }
};
// Registered during static initialization, before the tests run; googletest takes ownership of the
// object, hence no delete.
const auto* environment = ::testing::AddGlobalTestEnvironment(new DmaEnvironment);

// Words 0, 1, 2 ... as the demultiplexer offers them (bytes as they are moved).
std::vector<uint16_t> offerWords(int32_t count, uint16_t first = 0)
{
    std::vector<uint16_t> words(static_cast<size_t>(count));
    // The cast wraps values at 16 bits; the calls here stay below that, the highest word being
    // 29999 (first 15000, count 15000).
    for (int32_t k = 0; k < count; ++k)
        words[static_cast<size_t>(k)] = static_cast<uint16_t>(first + k);
    std::vector<UINT8> bytes(words.size() * 2);
    std::memcpy(bytes.data(), words.data(), bytes.size());
    paiSimSetAcqData(bytes);
    return words;
}

// Each entry is a demultiplexer mask; bit 0 alone selects A, which the register reads address as
// index 1.
const int32_t kDemuxA[4] = {1, 0, 0, 0};

class AcqDma : public ::testing::Test {
protected:
    // Puts back the globals that tests change (a held request, programmed reads, a shortened idle
    // wait), so that no test depends on which one ran before it.
    void SetUp() override
    {
        paiSimHoldRequests(0, false);
        pseudo_acq_dma = 0;
        acqDmaIdlePolls = 250000;
    }
};

}  // namespace

TEST_F(AcqDma, DoubleBufferedPiecesAreChunksOfTheRecordInOrder)
{
    struct Case {
        int32_t count;
        std::vector<int32_t> pieces;
    } cases[] = {{15000, {6000, 6000, 3000}}, {6000, {6000}}, {100, {100}}};
    for (const Case& c : cases) {
        // Starting at the count gives each case its own range (15000-29999, 6000-11999, 100-199),
        // so words left from another case cannot pass as right.
        const std::vector<uint16_t> words = offerWords(c.count, static_cast<uint16_t>(c.count));
        // A queue that holds the start; the demultiplexer counts 64 words beyond the record.
        digQueueStartStopRegisters(15, 0, 0x3FF);
        acqWfmDmaSetup(ACQDMA_DOUBLE_BUFFERED, 0, 0, 0x400, c.count, kDemuxA);
        EXPECT_EQ(0x400, raxRead(demuxRegister(DEMUX_DMASTART), 1, 0));
        // The register reads back 15064, 6064 and 164 for the three records, none of them cut by
        // the 16-bit mask.
        EXPECT_EQ((c.count + 64) & 0xFFFF, raxRead(demuxRegister(DEMUX_DMACOUNT), 1, 0));
        std::vector<uint16_t> got;
        std::vector<int32_t> pieces;
        for (size_t k = 0; k < c.pieces.size(); ++k) {
            // The mode stays double buffered until the last piece has been handed out; that get
            // itself makes it inactive, before the stop is called.
            EXPECT_EQ(ACQDMA_DOUBLE_BUFFERED, acqDmaMode);
            uint16_t* piece = nullptr;
            const int32_t n = acqWfmDmaGet(&piece);
            pieces.push_back(n);
            ASSERT_NE(nullptr, piece);
            // Copied before the next get, so the comparison does not rely on how long a piece's
            // buffer keeps its contents.
            got.insert(got.end(), piece, piece + n);
        }
        EXPECT_EQ(ACQDMA_INACTIVE, acqDmaMode);
        acqWfmDmaStop();
        EXPECT_EQ(c.pieces, pieces) << c.count;
        EXPECT_EQ(words, got) << c.count;
        EXPECT_EQ(0u, paiSimAcqDataLeft());
    }
}

TEST_F(AcqDma, DirectTransferDeliversTheWholeRecordInOneGet)
{
    for (int32_t pseudo : {0, 1}) {
        pseudo_acq_dma = pseudo;
        const std::vector<uint16_t> words = offerWords(9000, 7);
        // The filler 0xEEEE lies outside the offered words 7 to 9006, so a place the transfer
        // skipped shows up.
        std::vector<uint16_t> record(9000, 0xEEEE);
        acqWfmDmaSetup(ACQDMA_DIRECT, 0, 0, 0, 9000, kDemuxA);
        EXPECT_EQ(9000, acqWfmDmaGet(record.data()));
        EXPECT_EQ(ACQDMA_INACTIVE, acqDmaMode);
        acqWfmDmaStop();
        if (pseudo == 0) {
            EXPECT_EQ(words, record);
        } else {
            // Programmed reads of the data register: every word is what it holds.
            const auto held = static_cast<uint16_t>(raxRead(demuxRegister(DEMUX_DMADATA), 0, 0));
            EXPECT_EQ(std::vector<uint16_t>(9000, held), record);
        }
    }
    // Withdraws what is still offered, since the run with programmed reads does not deliver these
    // words.
    paiSimSetAcqData({});
}

TEST_F(AcqDma, StrayGetIsLoggedAndAsserts)
{
    LogCapture log;
    // No set-up precedes this get, so there is no transfer it could belong to.
    EXPECT_EQ(1, runInTaskState([] {
        uint16_t* piece = nullptr;
        acqWfmDmaGet(&piece);
    }));
    EXPECT_EQ(1, log.count("!! STRAY acqWfmDmaGet !!\n"));
    // The text stops before the file name, which keeps the match independent of the build's path
    // and line.
    EXPECT_EQ(1, log.count("Assertion failed: 0, file "));
}

TEST_F(AcqDma, BlockReadRestoresTheFieldsItChangedEvenWhenTheFifoNeverFills)
{
    const DemuxRegisterIndex saved[] = {DEMUX_WORDEN, DEMUX_CONVEN, DEMUX_SMPINVST, DEMUX_DECIREG};
    // Four different values, so a field restored with another one's value is noticed.
    const int32_t before[] = {0, 1, 3, 0x7812};
    for (int k = 0; k < 4; ++k)
        raxWrite(demuxRegister(saved[k]), 2, 0, before[k], nullptr);
    // DMAEMPTY of demux B stuck at 1.
    const RaxRegister* empty = demuxRegister(DEMUX_DMAEMPTY);
    // Register blocks lie 0x1000 bytes apart, so B, index 2, is one block above the base; each
    // register takes four bytes.
    const UINT32 wordAddress = ACQBOARD_DIGA_BASE + 0x1000 * 1 + 4u * empty->address;
    acqboardRegistersSetStatus(wordAddress, 1u << empty->startBit);
    // Confirms that the forced bit is the one the driver will read; without it the rest would not
    // exercise the stuck flag.
    ASSERT_EQ(1, raxRead(empty, 2, 0));

    const std::vector<uint16_t> words = offerWords(500, 100);
    std::vector<uint16_t> block(500, 0);
    acqDmaABlock(block.data(), 2, 0x12345, 500, 1, 0, 0);
    EXPECT_EQ(words, block);
    // The start 0x12345 is split: 1 goes to the upper bits' register and 0x2345 to the lower 16
    // bits.
    EXPECT_EQ(1, raxRead(demuxRegister(DEMUX_DMASTARTMSBS), 2, 0));
    EXPECT_EQ(0x2345, raxRead(demuxRegister(DEMUX_DMASTART), 2, 0));
    // A block read programs the bare count, without the 64 extra words of a double-buffered
    // transfer.
    EXPECT_EQ(500, raxRead(demuxRegister(DEMUX_DMACOUNT), 2, 0));
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(before[k], raxRead(demuxRegister(saved[k]), 2, 0)) << demuxRegister(saved[k])->name;
    EXPECT_EQ(ACQDMA_INACTIVE, acqDmaMode);
    acqboardRegistersSetStatus(wordAddress, 0);

    // Programmed reads take the data register's words; the lock was released.
    acqDmaABlock(block.data(), 2, 0, 4, 1, 0, 1);
    const auto held = static_cast<uint16_t>(raxRead(demuxRegister(DEMUX_DMADATA), 2, 0));
    // Only four words were requested this time, so only the first four places of the block are
    // compared.
    EXPECT_EQ(std::vector<uint16_t>(4, held), std::vector<uint16_t>(block.begin(), block.begin() + 4));
}

TEST_F(AcqDma, ChannelThatNeverGoesIdleFailsThePieceAndTheStopReleasesTheLock)
{
    LogCapture log;
    // Cuts the idle wait from the fixture's 250000 polls, so the failure comes quickly.
    acqDmaIdlePolls = 100;
    offerWords(15000);
    paiSimHoldRequests(0, true);   // the first chunk's transfer never progresses
    acqWfmDmaSetup(ACQDMA_DOUBLE_BUFFERED, 0, 0, 0, 15000, kDemuxA);
    uint16_t* piece = nullptr;
    EXPECT_EQ(0, acqWfmDmaGet(&piece));
    EXPECT_EQ(ACQDMA_INACTIVE, acqDmaMode);
    EXPECT_EQ(1, log.count("acqWfmDmaGet: the DMA channel stays busy; transfer abandoned\n"));
    // Still required after the failed get: the mode is already inactive, but the lock is held
    // until this call.
    acqWfmDmaStop();
    // The hold has to end before the status check and the next transfer, which needs a channel
    // that progresses.
    paiSimHoldRequests(0, false);
    EXPECT_EQ(0, paiDmaFromDemuxStatus());

    // The next transfer opens and completes.
    const std::vector<uint16_t> words = offerWords(10);
    std::vector<uint16_t> record(10);
    acqWfmDmaSetup(ACQDMA_DIRECT, 0, 0, 0, 10, kDemuxA);
    EXPECT_EQ(10, acqWfmDmaGet(record.data()));
    acqWfmDmaStop();
    EXPECT_EQ(words, record);
}
