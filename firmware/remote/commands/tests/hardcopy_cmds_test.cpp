// The hard-copy group on the harness: the wait for the PC side's DONE (when it
// looks, how long it waits, the time-out), the start request after the settings
// of its message, and the file name shared by exports and hard copies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gpib_harness.h"
#include "ramDrv.h"
#include "remote/commands/gpib_cmd_groups.h"
#include "remote/commands/hardcopy_actions.h"
#include "remote/commands/hardcopy_ids.h"
#include "remote/parser/cp_srun.h"

using namespace hardcopyIds;

namespace {

// The sleeps of the wait, and when (after how many) the PC side answers.
struct Sleeps {
    std::vector<int> ticks;
    int answerAfter = -1;
    cmdtest::GpibHarness* harness = nullptr;
} sleeps;

int countSleep(int ticks)
{
    sleeps.ticks.push_back(ticks);
    if (static_cast<int>(sleeps.ticks.size()) == sleeps.answerAfter)
        sleeps.harness->put(hardcopyMgr_toggle, DONE);
    return 0;
}

class HardcopyCmds : public ::testing::Test {
protected:
    void SetUp() override
    {
        h.processor(0).headerFlag = 0;
        // Names must lie on a disk: the images folder's.
        BLK_DEV* dev = ramDevCreate(nullptr, 512, 2048, 2048, 0);
        ASSERT_NE(dev, nullptr);
        ASSERT_NE(dosFsMkfs("C:", dev), nullptr);
        sleeps = Sleeps{};
        sleeps.harness = &h;
        gpibHardcopySleep = countSleep;
    }
    void TearDown() override { gpibHardcopySleep = saved; }

    int (*saved)(int) = gpibHardcopySleep;
    cmdtest::GpibHarness h{{gpibHardcopyCmds}};
};

TEST_F(HardcopyCmds, StartWaitsForDoneAndTimesOutAfter151Looks)
{
    struct Case {
        const char* message;
        uint32_t request;
        int answerAfter;       // -1: never
        size_t expectedSleeps;
        std::vector<int32_t> codes;
    } cases[] = {
        {":EXPort STARt", HARDCOPYexportStart, -1, 151, {245}},
        {":HARDCopy STARt", START, -1, 151, {245}},
        {":EXPort STARt", HARDCOPYexportStart, 40, 40, {}},
        {":HARDCopy STARt", START, 1, 1, {}},
        // The answer at the very last look still counts.
        {":HARDCopy STARt", START, 150, 150, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.message) + " answer after " + std::to_string(c.answerAfter));
        sleeps.ticks.clear();
        sleeps.answerAfter = c.answerAfter;
        EXPECT_EQ(h.send(0, c.message), "");
        EXPECT_EQ(h.eventCodes(0), c.codes);
        ASSERT_EQ(sleeps.ticks.size(), c.expectedSleeps);
        int waited = 0;
        for (int t : sleeps.ticks) {
            EXPECT_EQ(t, GpibHardcopyDelayInterval);
            waited += t;
        }
        if (c.answerAfter < 0) {
            EXPECT_EQ(waited, 1812);
            EXPECT_EQ(h.number(hardcopyMgr_toggle), c.request);
        }
        h.put(hardcopyMgr_toggle, HARDCOPYready);
    }
}

TEST_F(HardcopyCmds, PortIsAppliedBeforeTheStartRequest)
{
    sleeps.answerAfter = 1;
    h.put(hardcopyMgr_path, HARDCOPYprinter);
    const int before = h.transactions(0);
    h.send(0, ":HARDCopy:PORT FILE;:HARDCopy STARt");
    // The setting in a transaction of its own before the request's.
    EXPECT_EQ(h.transactions(0) - before, 2);
    EXPECT_EQ(h.number(hardcopyMgr_path), HARDCOPYfile);
    EXPECT_TRUE(h.eventCodes(0).empty());
    sleeps.ticks.clear();
    sleeps.answerAfter = 1;
    h.put(hardcopyMgr_toggle, HARDCOPYready);
    h.send(0, ":EXPort:FORMat PNG;:EXPort STARt");
    EXPECT_EQ(h.number(exportMgr_format), HARDCOPYpng);
    EXPECT_EQ(sleeps.ticks.size(), 1u);
}

TEST_F(HardcopyCmds, FileNameGoesUnderTheImagesFolderAndBothHeadersShareIt)
{
    struct Case {
        const char* set;
        const char* query;
        const char* answer;
    } cases[] = {
        {":HARDCopy:FILEName \"shot\"", ":EXPort:FILEName?", "\"C:\\MvlScope\\Images\\shot\""},
        {":EXPort:FILEName \"screen1.png\"", ":HARDCopy:FILEName?", "\"C:\\MvlScope\\Images\\screen1.png\""},
        {":EXPort:FILEName \"\"", ":EXPort:FILEName?", "\"C:\\MvlScope\\Images\\untitled\""},
        {":EXPort:FILEName \"\\sub\\a.bmp\"", ":EXPort:FILEName?", "\"C:\\sub\\a.bmp\""},
        {":EXPort:FILEName \"C:\\x.bmp\"", ":EXPort:FILEName?", "\"C:\\x.bmp\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        h.send(0, c.set);
        EXPECT_EQ(h.send(0, c.query), c.answer);
        EXPECT_TRUE(h.eventCodes(0).empty());
    }
}

TEST_F(HardcopyCmds, FileNameLongerThanTheSettingIsRefusedNotCut)
{
    // "C:\MvlScope\Images\" is 19 characters: 108 more make the 127 the setting holds.
    const std::string fits(108, 'f');
    h.send(0, ":HARDCopy:FILEName \"" + fits + "\"");
    EXPECT_TRUE(h.eventCodes(0).empty());
    EXPECT_EQ(h.text(hardcopyMgr_filename), "C:\\MvlScope\\Images\\" + fits);
    h.send(0, ":HARDCopy:FILEName \"" + fits + "g\"");
    EXPECT_EQ(h.eventCodes(0), std::vector<int32_t>{257});
    EXPECT_EQ(h.text(hardcopyMgr_filename), "C:\\MvlScope\\Images\\" + fits);
}

}  // namespace
