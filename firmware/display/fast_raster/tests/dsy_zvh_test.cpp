// The raster channel set-up and the moves of a raster set on the simulated board:
// which channels take which raster positions by display format, activation, trace
// state and the last selected waveform; the staged transfer (all data, some or all
// images blank, unreadable headers) and the one-shot transfer, with the words they
// move, what the raster engine draws and the display lock that the completion gives
// back; and the stop, from outside or inside, with and without a running transfer.
#include "display/dsy_zvh.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "acquisition/horizontal/acq_setup_records.h"
#include "digitizer/zvh_state.h"
#include "display/driver/dsy_intr.h"
#include "display/driver/dsy_sems.h"
#include "display/driver/dsy_zvh_raster.h"
#include "display/driver/tests/driver_board.h"
#include "display/dsy_exec_settings.h"
#include "display/dsy_planes.h"
#include "display/dsy_trace_sup.h"
#include "display/records/dsy_acq_mode_record.h"
#include "dsy_sim_raster.h"
#include "waveform/wfm_slot_interface.h"

namespace {

constexpr uint32_t kYt = 0x000E0004, kXy = 0x000DC004, kXyz = 0x0058C004;
constexpr uint16_t kBlank = 0xFF0F, kHeader = 0xFE0F;

uint32_t field(DsyRegisterIndex reg) { return dsyRegRead(reg); }

const DsyRegisterIndex kDisplay[4] = {DSY_PRELLUXChan1Display, DSY_PRELLUXChan2Display, DSY_PRELLUXChan3Display,
                                      DSY_PRELLUXChan4Display};
const DsyRegisterIndex kId[4] = {DSY_PRELLUXCh1ID, DSY_PRELLUXCh2ID, DSY_PRELLUXCh3ID, DSY_PRELLUXCh4ID};
const DsyRegisterIndex kOffset[4] = {DSY_PRELLUXCh1HOff, DSY_PRELLUXCh2HOff, DSY_PRELLUXCh3HOff,
                                     DSY_PRELLUXCh4HOff};

void put(std::vector<UINT8>& bytes, uint16_t w)
{
    bytes.push_back(static_cast<UINT8>(w >> 8));
    bytes.push_back(static_cast<UINT8>(w));
}

// A raster set as the demultiplexers send it: per row, per image, a blank marker or
// a header and 125 data words; image k lights column 4 x row + k of each row (15).
std::vector<UINT8> rasterSet(const std::vector<bool>& blank, uint16_t header = kHeader)
{
    std::vector<UINT8> bytes;
    for (int row = 0; row < 200; ++row)
        for (size_t k = 0; k < blank.size(); ++k) {
            if (blank[k]) {
                put(bytes, kBlank);
                continue;
            }
            put(bytes, header);
            const int column = (row + static_cast<int>(k)) % 500;
            for (int j = 0; j < 125; ++j)
                put(bytes, j == column / 4 ? static_cast<uint16_t>(0xF000 >> (4 * (column % 4))) : 0);
        }
    return bytes;
}

class DsyZvh : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dsytest::startDriverOnBoard());
        saved = zvhState;
        savedChop = tSetup.chop;
        tSetup.chop = 0;
        dsySimSetScanLine(100);
    }
    void TearDown() override
    {
        dsyPrelluxKillDimTx();
        paiAbortEither();
        zvhState = saved;
        tSetup.chop = savedChop;
        dsySimSetScanLine(-1);
        // The lock as it was: free.
        while (sem_count(semWfm) < 1)
            vx_sem_post(semWfm);
        while (sem_count(semWfm) > 1)
            vx_sem_wait(semWfm);
    }

    static void channels(std::array<int16_t, 4> active, std::array<int32_t, 4> on, int selected)
    {
        for (int k = 0; k < 4; ++k) {
            ExecTD.activation[k] = active[k];
            ExecTD.traceOn[k] = on[k];
        }
        dsyExecAM()->lastSelectedWfm = slotIdToDbWfmEnum(static_cast<WfmSlotIdType>(selected + 1));
    }

    static int updatePlane() { return dsySimDisplayedPlane() == DSY_SIM_WFM0 ? DSY_SIM_WFM1 : DSY_SIM_WFM0; }

    // Moves one set in a task as the executor does, and waits for the display
    // interrupt to end it (the lock free again).
    static bool moveSet(bool ends = true)
    {
        if (!fwtest::runInTask([] { dsyStartDIM(); }, 10000))
            return false;
        if (!ends)
            return true;
        // Generous: a set is tens of thousands of words through the simulated DMA,
        // slow under the sanitizers on a loaded host.
        return dsytest::eventually([] { return dsyPrelluxStarted == 0 && sem_count(semWfm) == 1; },
                                   std::chrono::milliseconds(20000));
    }

    ZvhState saved{};
    int16_t savedChop = 0;
};

TEST_F(DsyZvh, SetUpGivesTheShownChannelsConsecutivePositionsAndParksTheRest)
{
    struct Position {
        uint32_t display, id, offset;
    };
    struct Case {
        const char* what;
        uint32_t format;
        std::array<int16_t, 4> active;
        std::array<int32_t, 4> on;
        int selected, rasters;
        std::array<Position, 4> positions;
        uint32_t priority, activeField, tags;   // priority 3: left as it was
    };
    const Position parked{1, 0, 502};
    const std::vector<Case> cases = {
        {"XY with channels 1 and 2 on", kXy, {1, 1, 0, 0}, {1, 1, 0, 0}, 0, 1,
         {Position{0, 0, 0}, parked, parked, parked}, 0, 0, 0},
        {"YT, channel 2 off, channel 3 selected", kYt, {1, 1, 1, 0}, {1, 0, 1, 0}, 2, 2,
         {Position{0, 0, 0}, parked, Position{0, 2, 0}, parked}, 2, 2, 1},
        {"XYZ shows channel 1 only (the selected channel 4 is not shown)", kXyz, {1, 1, 1, 1}, {1, 1, 1, 1}, 3, 4,
         {Position{0, 0, 0}, parked, parked, parked}, 3, 0, 0},
        {"YT, channel 1 inactive", kYt, {0, 1, 0, 1}, {1, 1, 1, 1}, 3, 2,
         {Position{0, 1, 0}, Position{0, 3, 0}, parked, parked}, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zvhState.dsyMode = static_cast<int32_t>(c.format);
        zvhState.demuxCount = c.rasters;
        channels(c.active, c.on, c.selected);
        for (int p = 0; p < 4; ++p) {   // what a set-up before left
            dsyRegWrite(kDisplay[p], 0);
            dsyRegWrite(kId[p], 9);
            dsyRegWrite(kOffset[p], 77);
        }
        dsyRegWrite(DSY_PRELLUXChanPriority, 3);
        dsyNeedTemplHitReset = 0;
        dsySetupForZVH();
        EXPECT_EQ(1, dsyNeedTemplHitReset);
        for (int p = 0; p < 4; ++p) {
            EXPECT_EQ(c.positions[p].display, field(kDisplay[p])) << "position " << p;
            EXPECT_EQ(c.positions[p].offset, field(kOffset[p])) << "position " << p;
            if (c.positions[p].display == 0) {
                EXPECT_EQ(c.positions[p].id, field(kId[p])) << "position " << p;
            }
        }
        EXPECT_EQ(c.priority, field(DSY_PRELLUXChanPriority));
        EXPECT_EQ(c.activeField, field(DSY_PRELLUXActiveChans));
        EXPECT_EQ(static_cast<uint32_t>(c.rasters - 1), field(DSY_PRELLUXNumRasters));
        EXPECT_EQ(c.tags, field(DSY_PRELLUXChanTag));
    }
}

TEST_F(DsyZvh, ASetMovesItsWordsAndTheEngineDrawsTheDataImages)
{
    struct Case {
        const char* what;
        uint32_t format;
        std::vector<bool> blank;
        uint16_t header;
        int32_t words, probe, allBlank;   // probe -99: none; allBlank 5: left as it was
    };
    const std::vector<Case> cases = {
        {"staged, all data", kYt, {false, false}, kHeader, 50400, 0, 0},
        {"staged, one of three blank", kYt, {false, true, false}, kHeader, 3 * 25200 - 25000, 1, 0},
        {"staged, all blank", kYt, {true, true}, kHeader, 2 * 200, 2, 1},
        {"staged, unreadable headers", kYt, {false, false}, 0x1234, 50400, -1, 5},
        {"one transfer (XY)", kXy, {false, false}, kHeader, 50400, -99, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int n = static_cast<int>(c.blank.size());
        zvhState.dsyMode = static_cast<int32_t>(kYt);
        zvhState.demuxCount = n;
        // As many positions as images: image k draws with channel k's colour.
        const int16_t third = n > 2 ? 1 : 0;
        channels({1, 1, third, 0}, {1, 1, third, 0}, 0);
        dsySetupForZVH();
        zvhState.dsyMode = static_cast<int32_t>(c.format);
        dsySimFillPlane(updatePlane(), 0);
        dsyZVHRastersAreBlank = 5;
        const unsigned sets = dsySimRasterSets();
        const int32_t probe = dsyDIMLastProbe();
        paiSimSetAcqData(rasterSet(c.blank, c.header));
        ASSERT_TRUE(moveSet());
        EXPECT_EQ(c.words, dsyDIMLastWords());
        EXPECT_EQ(sets + 1, dsySimRasterSets());
        EXPECT_EQ(c.probe == -99 ? probe : c.probe, dsyDIMLastProbe());
        EXPECT_EQ(c.allBlank, dsyZVHRastersAreBlank);
        // Every data image's pixels, two plane rows each, in its position's colour.
        const int plane = updatePlane();
        int lit = 0;
        for (int row = 0; row < 405; ++row)
            for (int column = 0; column < 500; ++column)
                lit += dsySimPixel(plane, column, row) != 0;
        int dataImages = 0;
        for (int k = 0; k < n; ++k) {
            if (c.blank[k])
                continue;
            ++dataImages;
            for (int row : {0, 77, 199}) {
                const int column = (row + k) % 500;
                EXPECT_EQ(k * 16 + 15, dsySimPixel(plane, column, 2 * row)) << "image " << k << " row " << row;
                EXPECT_EQ(k * 16 + 15, dsySimPixel(plane, column, 2 * row + 1)) << "image " << k << " row " << row;
            }
        }
        EXPECT_EQ(dataImages * 400, lit);
    }
}

TEST_F(DsyZvh, AStopGivesTheLockBackOnlyForARunningTransfer)
{
    zvhState.dsyMode = static_cast<int32_t>(kYt);
    zvhState.demuxCount = 1;
    channels({1, 0, 0, 0}, {1, 0, 0, 0}, 0);
    dsySetupForZVH();
    for (int16_t reason : {2, 3, 0}) {
        SCOPED_TRACE("reason " + std::to_string(reason));
        // Nothing runs: the lock stays as it is.
        fwtest::LogCapture log;
        dsyVAInUpdate = 1;
        dsyAbortDIM(reason);
        EXPECT_EQ(1, sem_count(semWfm));
        EXPECT_EQ(reason == 0 ? 0 : 1, dsyVAInUpdate);
        // A transfer that waits for its data (unreadable headers, no more words).
        paiSimSetAcqData(std::vector<UINT8>(126 * 2, 0x12));
        ASSERT_TRUE(moveSet(false));
        ASSERT_TRUE(dsytest::eventually([] { return dsyPrelluxStarted == 1 && sem_count(semWfm) == 0; }));
        dsyAbortDIM(reason);
        EXPECT_EQ(0, dsyPrelluxStarted);
        EXPECT_EQ(1, sem_count(semWfm));
        EXPECT_EQ(0u, field(DSY_DMASel));
        EXPECT_EQ(reason, dsyDIMLastAbortReason());
        EXPECT_TRUE(dsytest::eventually(
            [&] { return log.count("ZVH abort - ext call w/ PrelluxStarted.") == (reason == 0 ? 0 : 1); }));
    }
}

}  // namespace
