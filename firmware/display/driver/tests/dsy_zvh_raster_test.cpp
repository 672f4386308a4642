// The raster engine's driver on the simulated controller: the count tables and
// their checks, the per-position fields, the transfer set-up and its count split
// over the two count fields, the stop, and the start held off at the vertical
// interval's scan lines.
#include "display/driver/dsy_zvh_raster.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <string>
#include <vector>

#include "digitizer/zvh_state.h"
#include "display/driver/dsy_intr.h"
#include "display/driver/dsy_sems.h"
#include "driver_board.h"
#include "platform/hw/pai.h"
#include "dsy_sim_raster.h"

namespace {

uint32_t field(DsyRegisterIndex reg) { return dsyRegRead(reg); }

class DsyZvhRaster : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dsytest::startDriverOnBoard());
        dsySimSetScanLine(100);
    }
    // Stops whatever transfer the test left set up, so the next test does not begin with the
    // transfer registers or dsyPrelluxStarted still set.
    void TearDown() override
    {
        dsyPrelluxKillDimTx();
        dsySimSetScanLine(-1);
    }

    // Runs call in a task that is expected to fail the check with text: the task
    // stops there, the lock is free, and the field then holds expected.
    static void expectCheck(const std::function<void()>& call, const std::string& text, DsyRegisterIndex reg,
                            uint32_t expected, const std::string& what)
    {
        // The capture must exist before the call runs, or the assertion's message would be missed.
        fwtest::LogCapture log;
        EXPECT_EQ(1, fwtest::runInTaskState(call)) << what;
        // The message may reach the log after the task has stopped, so it is waited for; exactly
        // one is accepted.
        EXPECT_TRUE(dsytest::eventually([&] { return log.count("Assertion failed: " + text) == 1; })) << what;
        EXPECT_EQ(1, sem_count(semWfm)) << what;
        EXPECT_EQ(expected, field(reg)) << what;
    }
};

TEST_F(DsyZvhRaster, CountsTakeTheirTableEntriesAndOthersAreCheckedAndBounded)
{
    // For a rejected count, value is what the register must hold afterwards: 0, not the number
    // written before the call.
    struct Case {
        uint16_t count;
        uint32_t value;
        bool valid;
    };
    const std::string rastersText =
        "(DSY_MAX_PRELLUX_RASTERS >= usCount) && (0 != usCount) && (5 != usCount) && (7 != usCount)";
    // The entry is the count less one. 5 and 7 lie inside the range but are refused, as are 0, 9
    // (one above the largest accepted count) and the largest 16-bit value.
    for (const Case& c : std::vector<Case>{{1, 0, true}, {2, 1, true}, {3, 2, true}, {4, 3, true}, {6, 5, true},
                                           {8, 7, true}, {0, 0, false}, {5, 0, false}, {7, 0, false},
                                           {9, 0, false}, {0xFFFF, 0, false}}) {
        const std::string what = "rasters " + std::to_string(c.count);
        // Starts from a nonzero value, so the 0 expected after a refused count can only come from
        // the call itself.
        dsyRegWrite(DSY_PRELLUXNumRasters, 3);
        if (c.valid) {
            dsyPrelluxNumRasters(c.count);
            EXPECT_EQ(c.value, field(DSY_PRELLUXNumRasters)) << what;
        } else {
            expectCheck([c] { dsyPrelluxNumRasters(c.count); }, rastersText, DSY_PRELLUXNumRasters, c.value, what);
        }
    }
    const std::string activeText = "( 1 <= usCount ) && ( DSY_MAX_ACQ_CHANS >= usCount )";
    for (const Case& c : std::vector<Case>{{1, 0, true}, {2, 1, true}, {3, 2, true}, {4, 3, true}, {0, 0, false},
                                           {5, 0, false}, {40, 0, false}}) {
        const std::string what = "channels " + std::to_string(c.count);
        // Nonzero for the same reason as in the raster loop: a refused channel count must end as
        // 0.
        dsyRegWrite(DSY_PRELLUXActiveChans, 2);
        if (c.valid) {
            dsyPrelluxNumActive(c.count);
            EXPECT_EQ(c.value, field(DSY_PRELLUXActiveChans)) << what;
        } else {
            expectCheck([c] { dsyPrelluxNumActive(c.count); }, activeText, DSY_PRELLUXActiveChans, c.value, what);
        }
    }
}

TEST_F(DsyZvhRaster, PositionFieldsAndTheirChecks)
{
    // Colour identifiers: the slot's colour number less one.
    const DsyRegisterIndex ids[4] = {DSY_PRELLUXCh1ID, DSY_PRELLUXCh2ID, DSY_PRELLUXCh3ID, DSY_PRELLUXCh4ID};
    // Each entry is slot index, position, expected identifier. The position picks the register, so
    // {11, 2, 11} must put 11 in DSY_PRELLUXCh3ID.
    for (auto [slot, position, id] : std::vector<std::array<uint16_t, 3>>{{0, 3, 0}, {3, 0, 3}, {4, 1, 4}, {11, 2, 11}}) {
        dsyPrelluxSetChanColor(slot, position);
        EXPECT_EQ(id, field(ids[position])) << "slot index " << slot;
    }
    // Template selections and the engine's modes.
    for (auto [selection, mode] : std::vector<std::array<uint16_t, 2>>{{DSY_TMPL0, 1}, {DSY_TMPL1, 2}, {DSY_TMPL01, 3},
                                                                       {DSY_NONE, 0}}) {
        // The mode reads as one bit per template: DSY_TMPL0 gives 1, DSY_TMPL1 gives 2 and
        // DSY_TMPL01 gives both, 3. DSY_NONE comes last and switches the test at this position off
        // again.
        dsyPrelluxTmplTest(2, selection);
        EXPECT_EQ(mode, field(DSY_PRELLUXCh3TmplMode)) << "selection " << selection;
    }
    // Gives position 1 a nonzero mode first, so that the clear has something to remove.
    dsyPrelluxTmplTest(1, DSY_TMPL01);
    dsyPrelluxTmplTestClear();
    EXPECT_EQ(0u, field(DSY_PRELLUXCh2TmplMode));
    const std::string tmplText = "(DSY_CHAN4 >= usChan) && ((DSY_NONE == usTemplate) || (DSY_TMPL0 == usTemplate) || "
                                 "(DSY_TMPL1 == usTemplate) || (DSY_TMPL01 == usTemplate))";
    // Leaves mode 2 at position 0. Unlike a refused count, which ends as 0, a refused selection or
    // position must leave this mode as it was.
    dsyPrelluxTmplTest(0, DSY_TMPL1);
    expectCheck([] { dsyPrelluxTmplTest(0, 15); }, tmplText, DSY_PRELLUXCh1TmplMode, 2, "selection 15");
    expectCheck([] { dsyPrelluxTmplTest(4, DSY_TMPL0); }, tmplText, DSY_PRELLUXCh1TmplMode, 2, "position 4");
    // Offsets, display switches, priority, tags.
    dsyPrelluxSetChanHPosOffset(3, DSY_PRELLUX_OFFSCREEN);
    // 502 lies beyond the 500 columns of an image (125 words of four pixels), so nothing drawn at
    // this offset can land on the plane.
    EXPECT_EQ(502u, field(DSY_PRELLUXCh4HOff));
    expectCheck([] { dsyPrelluxSetChanHPosOffset(4, 7); }, "usChanID < MAXACQWFM", DSY_PRELLUXCh4HOff, 502,
                "offset of position 4");
    // The register works the other way round from the argument: enabling writes 0 and disabling
    // writes 1.
    dsyPrelluxChanDisplayEnable(1, 1);
    EXPECT_EQ(0u, field(DSY_PRELLUXChan2Display));
    dsyPrelluxChanDisplayEnable(1, 0);
    EXPECT_EQ(1u, field(DSY_PRELLUXChan2Display));
    // Positions 0 to 3 are the valid ones; 4 is not refused with an assertion but ends as 0.
    for (auto [position, value] : std::vector<std::array<uint16_t, 2>>{{2, 2}, {3, 3}, {4, 0}}) {
        dsyPrelluxSetChanPriority(position);
        EXPECT_EQ(value, field(DSY_PRELLUXChanPriority)) << "priority " << position;
    }
    // Any nonzero argument has to become 1 in the register; 5 stands for those other than 1.
    dsyPrelluxEnabChanTags(5);
    EXPECT_EQ(1u, field(DSY_PRELLUXChanTag));
    dsyPrelluxEnabChanTags(0);
    EXPECT_EQ(0u, field(DSY_PRELLUXChanTag));
    // Combination modes: the engine takes 3 - mode.
    for (auto [mode, code] : std::vector<std::array<uint16_t, 2>>{{0, 3}, {1, 2}, {2, 1}, {3, 0}}) {
        dsyPrelluxSetCustomPixCombRule(mode);
        EXPECT_EQ(code, field(DSY_PRELLUXPixCombTblIndex)) << "mode " << mode;
    }
    expectCheck([] { dsyPrelluxSetCustomPixCombRule(4); }, "DSYPC_SUM >= usComboMode", DSY_PRELLUXPixCombTblIndex, 0,
                "mode 4");
    dsyPrelluxSetupDecayCopyAtRaster(0);
    EXPECT_EQ(250u, field(DSY_PRELLUXDcyIntvl));
    dsyPrelluxSetupDecayCopyAtRaster(1);
    EXPECT_EQ(0u, field(DSY_PRELLUXDcyIntvl));
    // The loop at the top left the identifiers at 3, 4, 11 and 0, so every one of the four has to
    // change to reach its own position number.
    dsyPrelluxAssignColorIDs();
    for (int p = 0; p < 4; ++p)
        EXPECT_EQ(static_cast<uint32_t>(p), field(ids[p]));
}

TEST_F(DsyZvhRaster, TransferCountsSplitOverTheUpperAndLowerFieldsAndTheStopClearsTheTransfer)
{
    struct Case {
        uint32_t rasters, upper, lower;
    };
    // The upper field counts blocks of 65536 words and the lower one holds the rest. Three rasters
    // are 3 * 25200 = 75600 words, which is 1 * 65536 + 10064; eight are 201600, which is 3 *
    // 65536 + 4992.
    for (const Case& c : std::vector<Case>{{1, 0, 25200}, {3, 1, 10064}, {6, 2, 20128}, {8, 3, 4992}}) {
        const uint32_t starts = dsyIntCounts[DSY_STAT_ZVH_STARTS];
        // Set by hand so that the start can be seen to clear it; the same is done again before the
        // stop.
        dsyZvhDroppedIntPending = 1;
        // No data is sent after this, so the transfer cannot finish and the registers and
        // dsyPrelluxStarted can be read while it is still pending.
        dsyPrelluxRunDimTx(c.rasters * DSY_PRELLUX_RASTER_WORDS);
        EXPECT_EQ(c.upper, field(DSY_DMAXfrCntHi)) << c.rasters << " rasters";
        EXPECT_EQ(c.lower, field(DSY_DMAXfrCntLo)) << c.rasters << " rasters";
        EXPECT_EQ(6u, field(DSY_DMASel));
        EXPECT_EQ(1u, field(DSY_PTADMAEnable));
        EXPECT_EQ(1u, field(DSY_PRELLUXXfrAtVTI));
        EXPECT_EQ(1, dsyPrelluxStarted);
        EXPECT_EQ(0, dsyZvhDroppedIntPending);
        EXPECT_EQ(starts + 1, dsyIntCounts[DSY_STAT_ZVH_STARTS]);
        dsyZvhDroppedIntPending = 1;
        dsyPrelluxKillDimTx();
        EXPECT_EQ(0u, field(DSY_DMASel));
        EXPECT_EQ(0u, field(DSY_PTADMAEnable));
        EXPECT_EQ(0u, field(DSY_PRELLUXXfrAtVTI));
        EXPECT_EQ(0, dsyPrelluxStarted);
        EXPECT_EQ(0, dsyZvhDroppedIntPending);
    }
}

TEST_F(DsyZvhRaster, SetupForAutomaticTransfersTakesTheFastRastersCounts)
{
    // zvhState is shared by the whole program, so it is put back right after the call, before
    // anything is checked.
    const ZvhState saved = zvhState;
    zvhState.chanCount = 2;
    zvhState.demuxCount = 3;
    // These three values differ from the ones expected afterwards, so the set-up must really reset
    // the offset, the display switch and the combination rule.
    dsyRegWrite(DSY_PRELLUXCh2HOff, 502);
    dsyRegWrite(DSY_PRELLUXChan3Display, 1);
    dsyRegWrite(DSY_PRELLUXPixCombTblIndex, 2);
    dsyPrelluxSetupEnableTx();
    zvhState = saved;
    // Two channels give entry 1 and three rasters give entry 2. The transfer count follows from
    // the rasters: 75600 words, split as 1 and 10064.
    EXPECT_EQ(1u, field(DSY_PRELLUXActiveChans));
    EXPECT_EQ(2u, field(DSY_PRELLUXNumRasters));
    EXPECT_EQ(1u, field(DSY_DMAXfrCntHi));
    EXPECT_EQ(10064u, field(DSY_DMAXfrCntLo));
    EXPECT_EQ(0u, field(DSY_PRELLUXCh2HOff));
    EXPECT_EQ(0u, field(DSY_PRELLUXChan3Display));
    // Code 0 is combination mode 3 (3 - 3), which is DSYPC_SUM.
    EXPECT_EQ(0u, field(DSY_PRELLUXPixCombTblIndex));
    EXPECT_EQ(5u, field(DSY_DSCpySel));
    EXPECT_EQ(1u, field(DSY_DSDcyVal));
    EXPECT_EQ(1u, field(DSY_DSDcySel));
    EXPECT_EQ(0u, field(DSY_DSTmpl0Pix));
    EXPECT_EQ(6u, field(DSY_DMASel));
    EXPECT_EQ(1u, field(DSY_PRELLUXXfrAtVTI));
    EXPECT_EQ(1u, field(DSY_PTADMAEnable));
}

TEST_F(DsyZvhRaster, AStartAtTheIntervalsFirstOrLastLineWaits64Microseconds)
{
    struct Case {
        int line;
        bool waits;
    };
    for (const Case& c : std::vector<Case>{{524, true}, {0, true}, {523, false}, {1, false}, {300, false}}) {
        dsySimSetScanLine(c.line);
        // Cleared so that the 1 read after the call shows that the transfer was started, with or
        // without the wait.
        dsyRegWrite(DSY_PRELLUXXfrAtVTI, 0);
        // The counter runs on from earlier starts, so only its change is compared.
        const int32_t delayed = dsyZVHInVTIStartRegionCnt;
        const auto start = std::chrono::steady_clock::now();
        dsyZVHStartNextRaster();
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(delayed + (c.waits ? 1 : 0), dsyZVHInVTIStartRegionCnt) << "line " << c.line;
        // Only the shortest time is checked. A start that does not wait could still be slowed by
        // the host, so for those lines the unchanged counter is the evidence.
        if (c.waits) {
            EXPECT_GE(took, std::chrono::microseconds(64)) << "line " << c.line;
        }
        EXPECT_EQ(1u, field(DSY_PRELLUXXfrAtVTI)) << "line " << c.line;
        EXPECT_EQ(0x105u, field(DSY_DGIndx));
    }
    // The debugging switch logs each delayed start.
    fwtest::LogCapture log;
    dsyZVHInVTIStartRegionDebug = 1;
    dsySimSetScanLine(0);
    dsyZVHStartNextRaster();
    dsyZVHInVTIStartRegionDebug = 0;
    // The message carries the counter after it has been raised for this start, so the current
    // value is the number to look for.
    EXPECT_TRUE(dsytest::eventually([&] {
        return log.count("In dsyZVHInVTIStartRegion # " + std::to_string(dsyZVHInVTIStartRegionCnt)) == 1;
    }));
}

}  // namespace

// ---- The simulated raster engine, fed by channel B as the staged transfer's tail is.
namespace {

// Column (0 to 499) and row (0 to 199) are image coordinates; value is the four-bit intensity. The
// engine draws each image row on two plane rows, so row 10 appears on rows 20 and 21.
struct Lit {
    int column, row, value;
};

// One raster set of `images` images (tags: a tag word after the data of each row,
// naming `tag` on every lit pixel), big-endian words in memory.
std::vector<UINT8> imageSet(int images, const std::vector<Lit>& lit, int tag = -1)
{
    // The images are interleaved row by row, not stored one after the other. Without tags an image
    // takes 200 * (1 + 125) = 25200 words, with tags 200 * (1 + 125 + 125) = 50200. Lit pixels go
    // into the first image only; further ones are blank.
    std::vector<UINT8> bytes;
    auto put = [&](uint16_t w) {
        bytes.push_back(static_cast<UINT8>(w >> 8));
        bytes.push_back(static_cast<UINT8>(w));
    };
    for (int row = 0; row < 200; ++row)
        for (int k = 0; k < images; ++k) {
            put(0xFE0F);
            uint16_t data[125] = {};
            // Four pixels share a word, the leftmost in the top bits. Column 77 with value 9 goes
            // to word 19, second place, as 0x0900. The OR keeps other lit pixels of the same word.
            for (const Lit& l : lit)
                if (l.row == row && k == 0)
                    data[l.column / 4] |= static_cast<uint16_t>(l.value << (12 - 4 * (l.column % 4)));
            for (uint16_t w : data)
                put(w);
            if (tag >= 0)
                for (uint16_t w : data) {
                    // The tag word mirrors its data word: a data word 0x4000 with tag 2 gives
                    // 0x2000, and unlit places keep tag 0.
                    uint16_t t = 0;
                    for (int n = 0; n < 4; ++n)
                        if (w & (0xF << (12 - 4 * n)))
                            t = static_cast<uint16_t>(t | tag << (12 - 4 * n));
                    put(t);
                }
        }
    return bytes;
}

// Starts each test from one raster and one position, without tags or decay, so a test changes only
// what it is about.
class DsyRasterEngine : public DsyZvhRaster {
protected:
    void SetUp() override
    {
        DsyZvhRaster::SetUp();
        dsyPrelluxSetupInit();
        dsyRegWrite(DSY_PRELLUXNumRasters, 0);
        dsyRegWrite(DSY_PRELLUXActiveChans, 0);
        dsyRegWrite(DSY_PRELLUXChanTag, 0);
        // Priority goes to position 3, so position 0, which most tests draw with, cannot overwrite
        // another colour unless a test gives it priority.
        dsyRegWrite(DSY_PRELLUXChanPriority, 3);
        dsyRegWrite(DSY_DSDcySel, 0);   // no decay unless a test asks for it
        for (DsyRegisterIndex r : {DSY_PRELLUXChan1Display, DSY_PRELLUXChan2Display})
            dsyRegWrite(r, 0);
        // A plane pixel holds the colour identifier in its upper four bits and the intensity in
        // the lower four. With identifiers 5 and 9, 0x5n shows a pixel drawn by position 0 and
        // 0x9n one drawn by position 1.
        dsyRegWrite(DSY_PRELLUXCh1ID, 5);
        dsyRegWrite(DSY_PRELLUXCh2ID, 9);
        // The engine draws into the plane that is not on display, so this is the one the tests
        // prepare and read.
        plane = dsySimDisplayedPlane() == DSY_SIM_WFM0 ? DSY_SIM_WFM1 : DSY_SIM_WFM0;
        dsySimFillPlane(plane, 0);
    }

    // Moves the set as a transfer of `words` words and waits for its end in the
    // display interrupt.
    bool run(const std::vector<UINT8>& set, uint32_t words)
    {
        // The lock is taken before the start and given back at the transfer's end, which is why a
        // count of 1 below, together with the cleared flag, means the set is done. The registers
        // must be set up before the data is sent.
        vx_sem_wait(semWfm);
        dsyPrelluxRunDimTx(words);
        if (paiDmaToDsyLinear(const_cast<UINT8*>(set.data()), static_cast<int>(set.size() / 2), 1) != 0)
            return false;
        return dsytest::eventually([] { return dsyPrelluxStarted == 0 && sem_count(semWfm) == 1; });
    }

    int plane = DSY_SIM_WFM1;
};

TEST_F(DsyRasterEngine, PixelsCombineByTheRuleWithTheirOwnColourOnly)
{
    struct Case {
        uint16_t mode;   // the driver's combination mode
        UINT8 before;
        int value;
        UINT8 after;
    };
    // With identifier 5 on position 0: SUM stops at 15 (10 + 9 gives F), AVG rounds up (3 and 8
    // give 6), MAX keeps the larger value and NEW takes the new one even if it is smaller.
    const std::vector<Case> cases = {
        {DSYPC_SUM, 0x5A, 9, 0x5F},  {DSYPC_SUM, 0x53, 4, 0x57}, {DSYPC_AVG, 0x53, 8, 0x56},
        {DSYPC_MAX, 0x53, 2, 0x53},  {DSYPC_MAX, 0x53, 12, 0x5C}, {DSYPC_NEW, 0x5C, 2, 0x52},
        {DSYPC_SUM, 0x00, 6, 0x56},  {DSYPC_SUM, 0x7A, 3, 0x7A},  // another colour stays: position 0 has no priority
        {DSYPC_NEW, 0x70, 3, 0x53},  // an unlit pixel of another colour is taken
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + ", pixel " + std::to_string(c.before));
        dsyPrelluxSetCustomPixCombRule(c.mode);
        // Both plane rows covered by image row 10 are prepared, since both are checked.
        for (int row : {20, 21})
            dsySimSetPixel(plane, 40, row, c.before);
        ASSERT_TRUE(run(imageSet(1, {{40, 10, c.value}}), DSY_PRELLUX_RASTER_WORDS));
        EXPECT_EQ(c.after, dsySimPixel(plane, 40, 20));
        EXPECT_EQ(c.after, dsySimPixel(plane, 40, 21));
    }
    // The priority position overwrites another colour.
    dsyPrelluxSetChanPriority(0);
    // The same 0x7A that survived in the table is now replaced. The rule is still DSYPC_NEW from
    // the last case, so the result is 0x53.
    dsySimSetPixel(plane, 40, 20, 0x7A);
    ASSERT_TRUE(run(imageSet(1, {{40, 10, 3}}), DSY_PRELLUX_RASTER_WORDS));
    EXPECT_EQ(0x53, dsySimPixel(plane, 40, 20));
}

TEST_F(DsyRasterEngine, OffsetsDisplaySwitchesTagsAndDecay)
{
    dsyPrelluxSetCustomPixCombRule(DSYPC_NEW);
    // The offset moves the image; 502 and a switched-off position draw nothing.
    dsyPrelluxSetChanHPosOffset(0, 3);
    // Column 40 moves to 43. Column 498 would move to 501, past the last column 499, and must be
    // dropped, not drawn at the edge.
    ASSERT_TRUE(run(imageSet(1, {{40, 0, 7}, {498, 1, 7}}), DSY_PRELLUX_RASTER_WORDS));
    EXPECT_EQ(0x57, dsySimPixel(plane, 43, 0));
    EXPECT_EQ(0, dsySimPixel(plane, 40, 0));
    EXPECT_EQ(0, dsySimPixel(plane, 499, 2)) << "column 501 is beyond the plane";
    // Removes the pixel just drawn, because the next checks expect the whole plane to be zero.
    dsySimFillPlane(plane, 0);
    // Each of the two ways to hide the image is tried alone: off-screen while shown, then offset 0
    // while switched off.
    for (auto [offset, shown] : std::vector<std::array<uint16_t, 2>>{{DSY_PRELLUX_OFFSCREEN, 1}, {0, 0}}) {
        dsyPrelluxSetChanHPosOffset(0, offset);
        dsyPrelluxChanDisplayEnable(0, shown);
        ASSERT_TRUE(run(imageSet(1, {{10, 5, 7}}), DSY_PRELLUX_RASTER_WORDS));
        const std::vector<UINT8> pixels = dsySimPlanePixels(plane);
        EXPECT_EQ(std::vector<UINT8>(pixels.size(), 0), pixels) << "offset " << offset << ", shown " << shown;
    }
    dsyPrelluxChanDisplayEnable(0, 1);

    // Tags: two positions share one raster; each pixel goes where its tag says.
    dsyPrelluxNumActive(2);
    dsyPrelluxEnabChanTags(1);
    // One image with its tag words, 50200 words in all, serves both positions. Tag 2 sends the
    // pixel to the second position, so it carries identifier 9: 0x94.
    ASSERT_TRUE(run(imageSet(1, {{60, 30, 4}}, 2), 50200));
    EXPECT_EQ(0x94, dsySimPixel(plane, 60, 60));
    dsyPrelluxEnabChanTags(0);
    dsyPrelluxNumActive(1);

    // Decay: before each set (a transfer sets the interval to every raster), the
    // selected colour sets lose DSDcyVal of their intensity.
    dsyRegWrite(DSY_DSDcySel, 1u << 2);
    dsyRegWrite(DSY_DSDcyVal, 4);
    dsySimSetPixel(plane, 100, 100, 0x29);
    dsySimSetPixel(plane, 101, 100, 0x39);
    dsySimSetPixel(plane, 102, 100, 0x23);
    // An empty set still triggers the decay. Two sets take 9 to 5 and then to 1.
    for (UINT8 expected : {0x25, 0x21}) {
        ASSERT_TRUE(run(imageSet(1, {}), DSY_PRELLUX_RASTER_WORDS));
        EXPECT_EQ(expected, dsySimPixel(plane, 100, 100));
        EXPECT_EQ(0x39, dsySimPixel(plane, 101, 100));
    }
    // 3 less 4 stops at 0 and does not wrap, and the colour bits stay.
    EXPECT_EQ(0x20, dsySimPixel(plane, 102, 100));
}

TEST_F(DsyRasterEngine, APixelOnATemplateRaisesTheHitWithItsRowColumnAndChannel)
{
    dsyPrelluxSetCustomPixCombRule(DSYPC_NEW);
    dsySimFillPlane(DSY_SIM_TMPL0, 0);
    // Image row 15 covers plane rows 30 and 31, and the template is lit on 31 only, so the
    // reported row must be the plane row that was hit, not the image row.
    dsySimSetPixel(DSY_SIM_TMPL0, 77, 31, 0x40);
    dsyRegWrite(DSY_DSTmpl0Sense, 0);
    usTmpl0HitDetected = 0;
    // Without the test nothing is raised.
    ASSERT_TRUE(run(imageSet(1, {{77, 15, 9}}), DSY_PRELLUX_RASTER_WORDS));
    EXPECT_EQ(0, usTmpl0HitDetected);
    dsyPrelluxTmplTest(0, DSY_TMPL0);
    ASSERT_TRUE(run(imageSet(1, {{77, 15, 9}}), DSY_PRELLUX_RASTER_WORDS));
    EXPECT_TRUE(dsytest::eventually([] { return usTmpl0HitDetected == 1; }));
    EXPECT_EQ(31, usTmpl0LimitRow);
    EXPECT_EQ(77, usTmpl0LimitCol);
    EXPECT_EQ(1u, dsyRegRead(DSY_DSTmpl0Ch1Fail));
    // Switches the test off and blanks the template, so pixels drawn by later tests raise no hit.
    dsyPrelluxTmplTestClear();
    dsySimFillPlane(DSY_SIM_TMPL0, 0);
}

}  // namespace
