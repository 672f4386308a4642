// The fast-raster acquisition executor running for real under the acquisition net
// manager; the test plays the block's mapping runs and the display executor (a
// queue registered with the signal bridge as the display): it answers each
// zvhDsyAbort with zvhDsyAborted and ends each frame that dsyReadyForDIMStart
// announces with inputAvailable, as the display's transfer end would.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <functional>
#include <vector>

#include "kept_for_good.h"
#include "acq_horiz_state.h"
#include "acq_mapping_run.h"
#include "acq_net_mgr_start.h"
#include "acq_timebase_for_moves.h"
#include "acq_slot_reader.h"
#include "acquisition/acq_engine.h"
#include "acquisition/horiz_records.h"
#include "acquisition/horizontal/horiz_selector.h"
#include "digitizer/zvh_raster.h"
#include "exec_test_support.h"
#include "executive/signal_ids.h"
#include "executive/slotmanager/slot_control.h"
#include "executive/src/execution_timer.h"
#include "executive/src/rtl_signal_bridge.h"
#include "executors/acquisition/acq_net_mgr_process.h"
#include "executors/acquisition/acq_zvh_executor.h"
#include "hw_db_fixture.h"
#include "mapper/tests/up_queues.h"
#include "platform/hw/rax_init.h"
#include "platform/hw_account.h"
#include "mapper/acq_rtl_data.h"
#include "mapper/block_mapper_lists.h"
#include "mapper/cpp_net_mgr.h"
#include "mapper/up_data_sender.h"
#include "demux_raster_sim.h"
#include "acquisition/horizontal/acq_setup_records.h"
#include "digitizer/zvh_state.h"
#include "pai_sim.h"
#include "platform/hw/pai.h"
#include "platform/hw/zvh_hw.h"
#include "platform/wfm_mem.h"

using acqtest::eventually;
using acqtest::lastPass;
using acqtest::mappingRun;
using acqtest::notePass;
using acqtest::transaction;
using exectest::Collector;
using exectest::sendFromEnv;

namespace {

constexpr uint32_t kOn = ACQ_CHANNEL_ON;
constexpr uint32_t kOff = ACQ_CHANNEL_OFF;
constexpr uint32_t ACQrun = 0x00660004;
constexpr uint32_t ACQbuttonStop = 0x00004004;

HorizAcqState acqState = acqtest::consistentAcqState({ACQ_CHANNEL_ON});
uint32_t acqType = 0;
HorizRunStop runStop{};


Collector* display;
SDL_PId displayCell = SDL_NULL;

// The display's side, in a thread of its own: every message is recorded; while
// autoAnswer is set each zvhDsyAbort is answered at once.
std::mutex seenLock;
// Never destroyed: the executor tasks outlive main and may still report while the
// process exits.
std::vector<int32_t>& displaySaw = *new std::vector<int32_t>();
std::atomic<bool> autoAnswer{true};

void displayLoop()
{
    for (;;) {
        const exectest::Report r = display->next(100);
        if (r.code == -1)
            continue;
        {
            std::lock_guard<std::mutex> hold(seenLock);
            displaySaw.push_back(r.code);
        }
        if (r.code == sig::zvhDsyAbort && autoAnswer)
            sendSdlSignal_zvhDsyAborted();
    }
}

size_t sawCount()
{
    std::lock_guard<std::mutex> hold(seenLock);
    return displaySaw.size();
}
// What the display saw from message `from` on.
std::vector<int32_t> sawSince(size_t from)
{
    std::lock_guard<std::mutex> hold(seenLock);
    return std::vector<int32_t>(displaySaw.begin() + static_cast<std::ptrdiff_t>(std::min(from, displaySaw.size())),
                                displaySaw.end());
}
// Waits for the display's next message after `*from` and moves `*from` past it.
int32_t nextSeen(size_t* from)
{
    if (!eventually([from] { return sawCount() > *from; }))
        return -1;
    std::lock_guard<std::mutex> hold(seenLock);
    return displaySaw[(*from)++];
}

class AcqZvhExecutorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        hwtest::startDatabase(4 << 20);
        acqtest::initTimebaseHardware();   // the engine set-up after each batch writes the registers
        hwAccount.Acq_memActual = 0x800000;   // the inventory as the start-up probed it
        wfmMemInit(0);
        ASSERT_NE(wfmMemInitialized, 0);
        paiSimInstall();   // the maps reach the bitmap buffers through the PAI
        paiSimReset();
        paiInit();
        uptest::installQuietUpQueues();
        fwtest::keepForGood(new exectest::Environment());   // its tasks run on for the whole program
        ASSERT_EQ(slotMgrStart(), OK);
        xCreate(nullptr, &executionTimerSet);
        display = new Collector();
        displayCell = display->pid();
        std::thread(displayLoop).detach();

        ASSERT_NO_FATAL_FAILURE(acqtest::startAcqNetMgr({
            {HORIZ_ACQ_STATE_ITEM, &acqState, sizeof acqState},
            {HORIZ_ACQ_TYPE_ITEM, &acqType, sizeof acqType},
            {HORIZ_RUN_STOP_ITEM, &runStop, sizeof runStop}}));
    }

    // The display takes part (manual transfers), and a fast-raster run with channel 1
    // on has started: its first handshake answered and the first frame announced.
    void SetUp() override
    {
        zvhManualXfer = 1;
        initDsyExecPId(&displayCell);
        startRun();
    }

    void startRun()
    {
        autoAnswer = true;
        const int32_t toDisplay = zvhAbortsSentToDisplay();
        const size_t before = sawCount();
        mappingRun({HORIZ_ACQ_STATE_ITEM, HORIZ_ACQ_TYPE_ITEM, HORIZ_RUN_STOP_ITEM}, [] {
            acqType = ACQ_TYPE_ZVH;
            runStop = HorizRunStop{ACQrun, ACQbuttonStop};
            acqState.chanState[0] = kOn;
            for (int ch = 1; ch < ACQ_CHANNELS; ++ch)
                acqState.chanState[ch] = kOff;
        });
        ASSERT_EQ(aAcqZvhExecutorSet.liveCount(), 1);
        exec = aAcqZvhExecutorSet.newest();
        // The batch's run signal travels through the signal bridge, whose queue the
        // executor's does not show: a marker posted after it through the same bridge
        // arrives once the run signal has reached the executor.
        static Collector* marker = new Collector();
        SDL_PId markerCell = marker->pid();
        send_signal_changeNotify(&markerCell);
        ASSERT_EQ(marker->next().code, sig::changeNotify) << "the signal bridge passed nothing on";
        ASSERT_TRUE(eventually([this] { return zvhHwRastersRunning() && xQueuedCount(exec) == 0; }));
        EXPECT_GT(zvhAbortsSentToDisplay(), toDisplay);
        // The timebase's run signal of the batch restarts the run through one more
        // handshake, which may follow the first frame's announcement (the signal is
        // kept while the first handshake waits, and taken right after it): settled
        // once every abort sent has reached the display, a frame is announced after
        // it, and the executor waits for input with no abort sent meanwhile.
        ASSERT_TRUE(eventually([this, toDisplay, before] {
            const int32_t sent = zvhAbortsSentToDisplay() - toDisplay;
            const std::vector<int32_t> all = sawSince(before);
            const auto aborts = std::count(all.begin(), all.end(), sig::zvhDsyAbort);
            const bool waits = xWaitsForRecord(exec);
            return aborts == sent && !all.empty() && all.back() == sig::dsyReadyForDIMStart && waits
                && zvhAbortsSentToDisplay() - toDisplay == sent;
        })) << "no frame announced";
        cursor = sawCount();
    }

    void TearDown() override
    {
        autoAnswer = true;
        mappingRun({HORIZ_ACQ_TYPE_ITEM}, [] { acqType = ACQ_TYPE_RT; });
        EXPECT_TRUE(eventually([] { return aAcqZvhExecutorSet.liveCount() == 0; }));
        zvhManualXfer = 1;
    }

    // Ends the announced frame; returns the display's next message. The batch's
    // second start may still be under way when the run is taken as started, and its
    // handshake drops an input: the frame is then ended again.
    int32_t frame()
    {
        for (int attempt = 0; attempt < 10; ++attempt) {
            // A written bitmap is read, or the next write would wait for a reader.
            acqtest::Grant g;
            if (acqtest::theSlotReader().read({1}, readSeen, &g, 20))
                readSeen = g.stamp;
            sendSdlSignal_inputAvailable();
            if (eventually([this] { return sawCount() > cursor; }, 2000))
                return nextSeen(&cursor);
        }
        return -1;
    }

    size_t cursor = 0;
    TimestampStructType readSeen{};
    SDL_PId exec = SDL_NULL;
};

TEST_F(AcqZvhExecutorTest, EveryFrameIsAnnouncedAgainAndOnlyEveryThirdBufferIsWrittenIntoTheSlot)
{
    const int32_t due = zvhDueBuffers();
    const int32_t moves = zvhBitmapMoves();
    std::vector<int32_t> dueAfter;
    for (int k = 0; k < 9; ++k) {
        ASSERT_EQ(frame(), sig::dsyReadyForDIMStart) << "frame " << k;
        ASSERT_TRUE(eventually([this] { return xQueuedCount(exec) == 0; }));
        dueAfter.push_back(zvhDueBuffers() - due);
    }
    // The first buffer of the run is buffer 0: the third, sixth and ninth are due.
    EXPECT_EQ(dueAfter, (std::vector<int32_t>{0, 0, 1, 1, 1, 2, 2, 2, 3}));
    ASSERT_TRUE(eventually([moves] { return zvhBitmapMoves() == moves + 3; })) << "one channel, three bitmaps";
    acqtest::Grant g;
    ASSERT_TRUE(acqtest::theSlotReader().read({1}, readSeen, &g));
    EXPECT_EQ(g.transactionIds, (std::vector<uint64_t>{transaction}));
}

// The display's share played for real: before each frame ends, the map the board's
// demux drew is transferred into the buffer announced last and its headers probed.
// Under infinite persistence every third map adds the signal's trace to channel 1's
// pixel map and one to its count.
TEST_F(AcqZvhExecutorTest, UnderInfinitePersistenceEveryThirdMapAddsTheBoardsTraceToTheSlot)
{
    zvhState.persistMode = 0x000C4004;
    struct Snapshot {
        std::vector<ZvhPixel> pixels;
        uint32_t count = 0;
    };
    auto snapshot = [this](Snapshot* out) {
        acqtest::Grant g;
        return acqtest::theSlotReader().read({1}, readSeen, &g, 20000, [out](WfmFacade* w) {
            const auto* p = static_cast<const ZvhPixel*>(w->getCurveBufferStartPtr());
            out->pixels.assign(p, p + ZVH_PIXEL_ENTRIES);
            out->count = w->accumulatedCount();
        });
    };
    auto frameWithMap = [this] {
        EXPECT_EQ(0, paiDmaFromDemuxLinked(zvhGetBitMapBufPtr(), zvhGetMapWords(), 1));
        EXPECT_EQ(0, zvhNumberOfBlankMapsProbeBuffers(zvhGetBitMapBufPtr(), zvhGetNumberOfRasters()));
        return frame();
    };
    const int32_t moves = zvhBitmapMoves();
    for (int k = 0; k < 3; ++k)
        ASSERT_EQ(frameWithMap(), sig::dsyReadyForDIMStart) << "frame " << k;
    ASSERT_TRUE(eventually([moves] { return zvhBitmapMoves() == moves + 1; }));
    Snapshot before;
    ASSERT_TRUE(snapshot(&before));
    for (int k = 0; k < 3; ++k)
        ASSERT_EQ(frameWithMap(), sig::dsyReadyForDIMStart) << "frame " << k + 3;
    ASSERT_TRUE(eventually([moves] { return zvhBitmapMoves() == moves + 2; }));
    Snapshot after;
    ASSERT_TRUE(snapshot(&after));
    zvhState.persistMode = 0x00264004;

    EXPECT_GT(after.count, before.count);
    // Every digitizer of channel 1 (its Brusk streams) draws its own demux's input;
    // the board draws the same maps every time.
    std::vector<std::vector<uint8_t>> maps;
    for (int j = 0; j < TSETUP_DEMUX_IDS && tSetup.chanDemuxIds[0][j] != 0; ++j) {
        const int demux = __builtin_ctz(static_cast<unsigned>(tSetup.chanDemuxIds[0][j]));
        maps.push_back(demuxRasterSimLastMap(demux));
        ASSERT_EQ(maps.back().size(), static_cast<size_t>(ZVH_PIXEL_ENTRIES)) << "demux " << demux;
    }
    ASSERT_FALSE(maps.empty());
    int lit = 0;
    for (int c = 0; c < ZVH_MAP_COLUMNS; ++c)
        for (int r = 0; r < ZVH_MAP_ROWS; ++r) {
            const size_t i = static_cast<size_t>(c * ZVH_MAP_ROWS + r);
            const uint64_t a = uint64_t{before.pixels[i].high} << 32 | before.pixels[i].low;
            const uint64_t b = uint64_t{after.pixels[i].high} << 32 | after.pixels[i].low;
            uint64_t drawn = 0;
            for (const std::vector<uint8_t>& map : maps)
                drawn += map[static_cast<size_t>(r * ZVH_MAP_COLUMNS + c)];
            ASSERT_EQ(a + drawn, b) << "column " << c << " row " << r;
            lit += drawn != 0;
        }
    EXPECT_GE(lit, ZVH_MAP_COLUMNS) << "a trace in every column";
}

TEST_F(AcqZvhExecutorTest, AnAbortFromTheAcquisitionSideRestartsTheRunThroughTheHandshake)
{
    sendSdlSignal_zvhAcqAbort();
    EXPECT_EQ(nextSeen(&cursor), sig::zvhAcqAborted) << "the display hears of it";
    EXPECT_EQ(nextSeen(&cursor), sig::zvhDsyAbort);
    EXPECT_EQ(nextSeen(&cursor), sig::dsyReadyForDIMStart) << "started again";
    EXPECT_TRUE(zvhHwRastersRunning());
    EXPECT_EQ(frame(), sig::dsyReadyForDIMStart) << "frames go on";
}

// A batch of no acquisition datum is applied on the run; one whose consumers set the
// raster up again (the engine queued, as a trigger position change does) has killed
// the rasters, and the run starts again through the handshake.
TEST_F(AcqZvhExecutorTest, AnAsynchronousBatchThatSetsTheRasterUpAgainStartsTheRunAgain)
{
    const int32_t setups = zvhSetupCount();
    MapperRtlDataList& list = AcqMapperRtlDataList;
    list.lock();
    list.updateTransactionId(++transaction);
    TheAcqConsFuncDataDispatcher.queueConsFunc(HorizSystem->getAcqEngineId());
    list.consumeChanges();
    list.unlock();
    EXPECT_EQ(nextSeen(&cursor), sig::zvhDsyAbort) << "the start's handshake";
    EXPECT_EQ(nextSeen(&cursor), sig::dsyReadyForDIMStart) << "started again";
    EXPECT_GT(zvhSetupCount(), setups);
    EXPECT_TRUE(zvhHwRastersRunning());
    EXPECT_EQ(frame(), sig::dsyReadyForDIMStart) << "frames go on";
}

TEST_F(AcqZvhExecutorTest, WithoutManualTransfersOrADisplayTheFastRasterCodeAnswersEveryAbortItself)
{
    for (bool manual : {false, true}) {
        zvhManualXfer = manual ? 1 : 0;
        if (manual)
            dsyExecExit();
        const int32_t here = zvhAbortsAnsweredHere();
        const size_t seenBefore = sawCount();
        // A restart: the batch's stop and start handshakes.
        mappingRun({HORIZ_ACQ_STATE_ITEM}, [] { acqState.chanState[1] = acqState.chanState[1] == kOn ? kOff : kOn; });
        EXPECT_TRUE(eventually([this] { return xQueuedCount(exec) == 0; }));
        EXPECT_GE(zvhAbortsAnsweredHere(), here + 2) << (manual ? "no display" : "manual off");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_EQ(sawCount(), seenBefore) << "nothing reached the display";
        initDsyExecPId(&displayCell);
    }
}

TEST_F(AcqZvhExecutorTest, DieAbortsTheRunSwitchesTheModeOffAndCompletesASecondHandshakeBeforeTheSlotsAreKilled)
{
    ASSERT_TRUE(zvhEnabled());
    autoAnswer = false;
    MapperRtlDataList& list = AcqMapperRtlDataList;
    list.lock();
    acqType = ACQ_TYPE_RT;
    list.openDataForWrite(HORIZ_ACQ_TYPE_ITEM);
    list.updateTransactionId(++transaction);
    list.consumeChanges();
    list.unlock();
    ASSERT_EQ(nextSeen(&cursor), sig::zvhDsyAbort) << "the first handshake";
    EXPECT_TRUE(zvhHwRastersRunning()) << "no raster stops before the display answered";
    sendSdlSignal_zvhDsyAborted();
    ASSERT_EQ(nextSeen(&cursor), sig::zvhDsyAbort) << "the second handshake";
    EXPECT_FALSE(zvhHwRastersRunning());
    EXPECT_FALSE(zvhEnabled());
    EXPECT_EQ(aAcqZvhExecutorSet.liveCount(), 1) << "waits for the answer";
    sendSdlSignal_zvhDsyAborted();
    EXPECT_TRUE(eventually([] { return aAcqZvhExecutorSet.liveCount() == 0; }));
    EXPECT_TRUE(eventually([] { return lastPass.load() == transaction; }));
}

}  // namespace
