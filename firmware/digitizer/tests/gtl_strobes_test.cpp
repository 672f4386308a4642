// The trigger-logic strobes and the GTL II compensation loads, watched word by word:
// a recorder in front of the GTL words they write keeps every store in order.
#include "digitizer/gtl_comp.h"

#include <gtest/gtest.h>

#include <mutex>
#include <utility>
#include <vector>

#include "acqboard.h"
#include "acqboard_registers.h"
#include "boardsim.h"
#include "demux_dsp_sim.h"
#include "digitizer/acq_strobes.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_init.h"

namespace {

// Stores to GTL words 0x45 (acquisition control), 0x81 (AMSTATE), 0x84 (ACQDIAG4W),
// 0xF5 (CLKSEL), 0x140 (CC_ON), 0x150-0x15F (adder RAM), 0x160-0x17F (multiplier
// RAM) and 0x180-0x1FF (control RAM): each word keeps its value, the log the order.
std::mutex lock;
uint32_t words[0x200];
std::vector<std::pair<int, uint32_t>> stores;

void record(int word, uint32_t value)
{
    std::lock_guard<std::mutex> hold(lock);
    words[word] = value;
    stores.emplace_back(word, value);
}

void attachRecorder(int first, int count)
{
    boardsimAttachDevice(ACQBOARD_GTL_BASE + 4 * first, 4 * count,
                         {[first](uint32_t offset, int) {
                              std::lock_guard<std::mutex> hold(lock);
                              return words[first + offset / 4];
                          },
                          [first](uint32_t offset, int, uint32_t value) {
                              record(first + static_cast<int>(offset / 4), value);
                          }});
}

std::vector<std::pair<int, uint32_t>> storesTo(int first, int last)
{
    std::lock_guard<std::mutex> hold(lock);
    std::vector<std::pair<int, uint32_t>> out;
    for (const auto& s : stores)
        if (s.first >= first && s.first <= last)
            out.push_back(s);
    return out;
}

class GtlStrobes : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        raxInit();
        // The board's own devices first: the recorder goes in front of them.
        acqboardRegistersInstall();
        demuxDspSimInstall();
        for (auto [first, count] : {std::pair{0x45, 1}, {0x81, 1}, {0x84, 1}, {0xF5, 1},
                                    {0x140, 1}, {0x150, 0xB0}})
            attachRecorder(first, count);
    }
    void SetUp() override
    {
        std::lock_guard<std::mutex> hold(lock);
        std::fill(std::begin(words), std::end(words), 0);
        stores.clear();
        configdGtlII = 0;
    }
};

using Stores = std::vector<std::pair<int, uint32_t>>;

TEST_F(GtlStrobes, FreezeResetsTheCompensationEngineOnlyOnceAProgramWasLoaded)
{
    freezeAcq();
    EXPECT_EQ((Stores{{0x45, 1}}), storesTo(0, 0x1FF));

    configdGtlII = 1;
    {
        std::lock_guard<std::mutex> hold(lock);
        stores.clear();
    }
    freezeAcq();
    EXPECT_EQ((Stores{{0x45, 1}, {0x81, 0x20}, {0x84, 0x10}, {0x81, 0}, {0x84, 0}}),
              storesTo(0, 0x1FF));
}

TEST_F(GtlStrobes, FastAcquisitionStartsFromAFrozenAcquisition)
{
    words[0x45] = 0x04;   // EPINTDIS stays
    startHastlume();
    EXPECT_EQ((Stores{{0x45, 0x05}, {0x45, 0x07}, {0x45, 0x06}}), storesTo(0x45, 0x45));
}

TEST_F(GtlStrobes, LoadingAProgramWritesItsLinesThenTheSixAdderEntriesInOrder)
{
    words[0xF5] = 0x80;    // CLKSEL GTLCLK
    words[0x140] = 1;      // the engine runs and keeps running
    const uint32_t program[3] = {0x00000006, 0x2018253B, 0x603E3409};
    loadGtlIIcompOnly(program, 3);

    EXPECT_EQ(1, configdGtlII);
    EXPECT_EQ(0u, words[0xF5] & 0xC0);
    EXPECT_EQ(1u, words[0x140]);
    Stores lines;
    for (int line = 0; line < 3; ++line)
        for (int b = 0; b < 4; ++b)
            lines.emplace_back(0x180 + 4 * line + b, (program[line] >> (8 * b)) & 0xFF);
    EXPECT_EQ(lines, storesTo(0x180, 0x1FF));
    // Entries (0,0), (1,1), (2,16), (0,2), (1,0), (2,32), low byte first.
    EXPECT_EQ((Stores{{0x150, 0}, {0x151, 0}, {0x152, 1}, {0x153, 0}, {0x154, 16}, {0x155, 0},
                      {0x150, 2}, {0x151, 0}, {0x152, 0}, {0x153, 0}, {0x154, 32}, {0x155, 0}}),
              storesTo(0x150, 0x15F));
    const auto all = storesTo(0x150, 0x1FF);
    EXPECT_EQ(0x180, all.front().first) << "program lines before the adder entries";
}

TEST_F(GtlStrobes, RamEntriesAreTwoBytesLowFirstAndTheEngineSwitches)
{
    setGtlIImultiplierRam(15, 0xBFC0);
    setGtlIIadderRam(7, -496);
    EXPECT_EQ((Stores{{0x17E, 0xC0}, {0x17F, 0xBF}}), storesTo(0x160, 0x17F));
    EXPECT_EQ((Stores{{0x15E, 0x10}, {0x15F, 0xFE}}), storesTo(0x150, 0x15F));
    gtlIIcompOn();
    EXPECT_EQ(1u, words[0x140] & 1);
    gtlIIcompOff();
    EXPECT_EQ(0u, words[0x140] & 1);
}

}  // namespace
