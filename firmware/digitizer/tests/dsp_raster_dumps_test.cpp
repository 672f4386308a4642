// The fast raster dumps: each machine's state names, the codes showGssStates reads
// from the demux's diagnostic registers, the DMA table's column cut, and raw DMA port
// lines against the simulated board.
#include "digitizer/dsp_raster_dumps.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sstream>
#include <string>

#include "acqboard_registers.h"
#include "demux_acq_sim.h"
#include "digitizer/dsp_port.h"
#include "digitizer/raster_ops.h"
#include "platform/hw/device_table_demux.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_init.h"

namespace {

// The captured text is returned whole, newlines included, so a search can also demand that a line
// ends right after the name.
std::string printed(const std::function<void()>& f)
{
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}

TEST(GssStateNames, EachMachineNamesItsCodes)
{
    struct Row {
        int32_t machine, code;
        const char* name;
    };
    // The codes have gaps, and the rows test both named codes and codes inside a gap, such as 0x4
    // of the conductor. The last row passes the machine count itself, one past the last machine,
    // which must also give "unknown" instead of a read beyond the tables.
    const Row rows[] = {
        {GSS_CONDUCTOR, 0xE, "gcWaitOnRealMapStart"}, {GSS_CONDUCTOR, 0x4, "unknown"},
        {GSS_RAST_MAP, 0x81, "rmNil"},                {GSS_RAST_MAP, 0x78, "rmEtCatchUpStartRast"},
        {GSS_RAST_MAP, 0x01, "unknown"},              {GSS_MAP, 0xA, "mmTDmaDLErlyToo"},
        {GSS_MAP, 0xB, "unknown"},                    {GSS_MAP_ARB, 7, "mamMapBehindCowStarting"},
        {GSS_BLANK_MAP, 1, "bmDoTheStart"},           {GSS_BLANK_MAP, 15, "bmPost7"},
        {GSS_BLANK_MAP, 2, "unknown"},                {GSS_ACQUISITION, 0x3E, "amReqStartX1"},
        {GSS_ACQUISITION, 0x38, "amReqStartX7"},      {GSS_ACQUISITION, 0x1B, "unknown"},
        {GSS_RANDOM_ABORT, 5, "raResetForRand"},      {GSS_ONE_SPLAT, 0xF, "odWaitTposFinishHO"},
        {GSS_ACQ_QUEUE, 3, "aqWhile2"},               {GSS_BREAK_POINTS_QUEUE, 2, "bqToRun"},
        {GSS_ACQ_TIMER, 2, "atReseting"},             {GSS_ACQ_TIMER, 3, "unknown"},
        {GSS_MACHINES, 0, "unknown"},
    };
    for (const Row& r : rows)
        EXPECT_STREQ(r.name, gssStateName(r.machine, r.code)) << "machine " << r.machine << " code " << r.code;
}

// The tests share the simulated board and the global pdWait, so both are reset before and after a
// test.
class RasterDumps : public ::testing::Test {
protected:
    void SetUp() override
    {
        raxInit();
        acqboardRegistersInstall();
        demuxAcqSimReset();
        pdWait = 0;
    }
    void TearDown() override
    {
        demuxAcqSimReset();
        pdWait = 5;
    }
};

TEST_F(RasterDumps, GssStatesReadTheOneSplatRegister)
{
    // One-splat dispatch 0xB, break points queue 1, acquisition queue 2.
    raxWrite(demuxRegister(DEMUX_ONESPLATDISDIAG), 2, 0, 0x9B, nullptr);
    // The three machines share one register: 0x9B is 2 << 6 | 1 << 4 | 0xB, that is acquisition
    // queue 2, break points queue 1 and dispatch 0xB. The conductor is expected at its idle code
    // 0.
    const std::string out = printed([] { EXPECT_EQ(0, showGssStates(2)); });
    EXPECT_NE(std::string::npos, out.find("  One Splat Dispatch:   b  odCallBk\n")) << out;
    EXPECT_NE(std::string::npos, out.find("           Acq Queue:   2  aqBefore2\n")) << out;
    EXPECT_NE(std::string::npos, out.find("  Break Points Queue:   1  bqQueued\n")) << out;
    EXPECT_NE(std::string::npos, out.find("Grey Scale Conductor:   0  gcIdle\n")) << out;
    EXPECT_EQ("which dmux?\n", printed([] { EXPECT_EQ(-1, showGssStates(0)); }));
}

TEST_F(RasterDumps, DmaTableCutsNamesToTheirColumn)
{
    // showDmaAll has to run first, since recordedDmaAll prints the table that the last showing
    // left behind.
    const std::string out = printed([] { showDmaAll(); });
    EXPECT_NE(std::string::npos, out.find(" Conductor    gcIdle         gcIdle         gcIdle         gcIdle        \n"))
        << out;
    EXPECT_EQ(out, printed([] { recordedDmaAll(); })) << "the recorded table is the last one shown";
}

TEST_F(RasterDumps, CheckHistoryStartsAtTheOldestRecord)
{
    // Who printed first and the time of each shown line, from the first field pair.
    auto shown = [](int count) {
        // A line is reduced to its first letter and time, so that "B 0 ..." becomes "B0 " in the
        // result.
        std::istringstream out(printed([&] { historyOfChecks(count); }));
        std::string line, who, result;
        std::getline(out, line);   // the heading
        long when = 0;
        while (std::getline(out, line)) {
            std::istringstream fields(line);
            fields >> who >> when;
            result += who + std::to_string(when) + " ";
        }
        return result;
    };
    std::memset(zvhEventRing, 0, sizeof zvhEventRing);
    // Not yet round: two records, the rest never written.
    zvhEventRing[0] = {2, 500, 0, 0, 0, 0};
    // The checker is a bit mask, 2 for B and 4 for C. Times print relative to the oldest shown
    // record: 530 - 500 = 30.
    zvhEventRing[1] = {4, 530, 0, 0, 0, 0};
    // circleCheck is the index of the next record to write. In a full ring that slot holds the
    // oldest record, where the history starts; here slot 2 is still empty and the history starts
    // at record 0.
    circleCheck = 2;
    EXPECT_EQ("B0 C30 ", shown(0));
    // Round the ring: record 98 is the oldest, the time stamp's low half wraps.
    for (int i = 0; i < ZVH_EVENT_RING; ++i)
        zvhEventRing[i] = {8, static_cast<uint16_t>(0xFFF0 + 10 * ((i + 2) % ZVH_EVENT_RING)), 0, 0, 0, 0};
    // Just the oldest record carries A, so A0 in front proves the starting point. The stamps step
    // by 10 and lose their carry: 0xFFF0 + 20 is stored as 0x0004, yet still counts as 20 later in
    // 16-bit arithmetic.
    zvhEventRing[98].whoChecked = 1;
    circleCheck = 98;
    EXPECT_EQ("A0 D10 D20 ", shown(3));
    // The ring and its index are globals, so they are emptied for later tests.
    std::memset(zvhEventRing, 0, sizeof zvhEventRing);
    circleCheck = 0;
}

}  // namespace
