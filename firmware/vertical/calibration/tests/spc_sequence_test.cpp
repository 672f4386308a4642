// The compensation sequence with its steps replaced by recorders: the order the
// install switches give, pass/fail marking and the event log, which banks are kept
// or restored, and the command word's consumer.
#include "vertical/spc_sequence.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../../dac/tests/vertical_board_env.h"
#include "acquisition/cal_acquire.h"
#include "diagnostics/cal_channel_banks.h"
#include "diagnostics/cal_statuses.h"
#include "diagnostics/diag_repairs.h"
#include "diagnostics/vert_cal_tables.h"
#include "platform/hw/device_table_softswitches.h"
#include "platform/hw/rax_access.h"
#include "ramDrv.h"
#include "vertical/a2d_biaser.h"
#include "vertical/cal_dac.h"
#include "vertical/cal_underway.h"
#include "vertical/spc_state.h"
#include "vertical/vert_agent.h"
#include "vertical/vert_install.h"
#include "vertical/vert_rtl_hookups.h"
#include "vertical/vert_signal_path.h"
#include "vxfs.h"

namespace {

const auto* environment = ::testing::AddGlobalTestEnvironment(new vtest::BoardEnvironment);

// The recorder hooks capture nothing, so the call list and the results they hand back live at
// namespace scope. SetUp() resets them.
std::vector<std::string> calls;
uint8_t interleaveResult = 1;
// One bit per channel: 0x2 reports channel 2 as failed.
uint32_t sanityResult = 0;
int32_t lastStatus = -1;

void record(const std::string& what) { calls.push_back(what); }

// A step that changes every channel's constants, as a real calibration would.
uint32_t changeConstants(const char* name)
{
    record(name);
    // The values 10 to 13 differ from each other and from the 1.0 set in SetUp(), so a check can
    // tell a kept constant from a restored one.
    for (int ch = 0; ch < 4; ++ch)
        vertAttenGains[ch][0] = 10.0f + static_cast<float>(ch);
    return 0;
}

SpcStepHooks recorders()
{
    // The hooks use two conventions. ET, interleave and trigger return 1 for a pass, while the
    // channel, bias and sanity steps return a mask of failed channels, where 0 is a pass.
    SpcStepHooks h{};
    h.etCal = [] { record("ET"); return int32_t{1}; };
    h.chanCalPart1 = [](ThreadServer*) { return changeConstants("chan1"); };
    h.adcBiasCal = [](ThreadServer*, int32_t pass) {
        // The pass number becomes part of the recorded name, so a repeated step can be told from
        // its first run.
        record("bias" + std::to_string(pass));
        // As the A/D bias calibration does: new reference and offset codes in every
        // converter and its table column.
        for (int d = 0; d < A2D_CAL_DIGITIZERS; ++d) {
            // Written at once, as no deferral list is given. Each converter gets its own code, so
            // one restored with another's value would show.
            raxWrite(A2DGain.reg, 0, d, 0xA00 + d, nullptr);
            raxWrite(A2DOffset.reg, 0, d, 0x900 + d, nullptr);
            a2dGains[0][d] = static_cast<uint16_t>(0xA00 + d);
        }
        return uint32_t{0};
    };
    h.interleaveCal = [](int32_t pass) { record("interleave" + std::to_string(pass)); return interleaveResult; };
    h.chanCalPart2 = [](ThreadServer*) { record("chan2"); return uint32_t{0}; };
    h.triggerCal = [] { record("trigger"); return uint8_t{1}; };
    h.sanityCheck = [] { record("sanity"); return sanityResult; };
    h.prepareChannelCal = [] { record("prepare"); };
    h.prepareInterleave = [] { record("prepareInterleave"); };
    h.publishStatus = [](int32_t status) { lastStatus = status; record("status" + std::to_string(status)); };
    return h;
}

class SpcSequenceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The template must be writable, as mkdtemp() fills in the name.
        char dir[] = "/tmp/spc-test-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(dir));
        dataRoot = dir;
        vxfsSetDataRoot(dir);
        BLK_DEV* disk = ramDevCreate(nullptr, 512, 32, 8192, 0);
        ASSERT_NE(nullptr, dosFsMkfs("C:\\vxBoot", disk));
        vertInstall();
    }

    // The disks' files live under the data root: a run leaves nothing in /tmp.
    static void TearDownTestSuite() { std::filesystem::remove_all(dataRoot); }
    static inline std::string dataRoot;

    void SetUp() override
    {
        calls.clear();
        interleaveResult = 1;
        sanityResult = 0;
        lastStatus = -1;
        // The order matters: the tables are reset, the gains set to 1.0 and only then saved, so
        // that a restore brings back 1.0.
        vertCalTablesReset();
        for (int ch = 0; ch < 4; ++ch)
            vertAttenGains[ch][0] = 1.0f;
        saveChannelBanks();
        // Starts each test from the install switch values, whatever the test before did to them.
        vertPostCalRestoreInstall();
        spcStepHooks = recorders();
        vtest::logs->clear();
    }
    // The hooks are global, so the real steps are put back for code that runs after this fixture.
    void TearDown() override { spcStepHooks = spcDefaultStepHooks(); }

    // The channels' constants as saved calibrations: what a failed channel's
    // restore brings back. Remembers each bank's save count.
    void saveChannelBanks()
    {
        for (int bank = 0; bank < 4; ++bank) {
            // A failed ASSERT leaves only this helper, not the test that called it.
            ASSERT_EQ(0, cc_saveIDBank(bank));
            // Read after the save, so a bank kept by the sequence shows exactly one more and a
            // restored bank shows the same count.
            savesBefore[bank] = cc_bankSaves(bank);
        }
    }
    uint32_t savesBefore[4] = {};

    // Runs a sequence in this task; returns the event-log texts it added.
    static std::vector<std::string> runSequence()
    {
        // The event log isn't emptied between tests. The entries from this index on are the ones
        // the run has added.
        const int before = EventLoggerPtr->numberOfLogEntries();
        SPC* spc = new SPC;
        spc->run();
        delete spc;
        std::vector<std::string> texts;
        for (int i = before; i < EventLoggerPtr->numberOfLogEntries(); ++i)
            texts.emplace_back(EventLoggerPtr->logEntryAt(i).text);
        return texts;
    }
};

TEST_F(SpcSequenceTest, InstallSwitchesRunTheStepsInTableOrderAndPass)
{
    const std::vector<std::string> entries = runSequence();
    // With the install values bias1 and bias2 run, but the second interleave pass and bias3 do
    // not.
    const std::vector<std::string> expected = {"status0",           "ET",          "prepare", "chan1", "bias1",
                                               "prepareInterleave", "interleave1", "bias2",   "chan2", "trigger",
                                               "sanity",            "status2"};
    EXPECT_EQ(expected, calls);
    EXPECT_EQ(std::vector<std::string>{"SPC passed"}, entries);
    EXPECT_EQ(0u, vertSPCchannelErrorMask);
    EXPECT_EQ(SPC_PHASE_IDLE, vertSPCactivePhase);
    for (int ch = 0; ch < 4; ++ch)
        EXPECT_EQ(10.0f + static_cast<float>(ch), vertAttenGains[ch][0]) << "channel " << ch + 1 << " keeps its new constants";
    for (int bank = 0; bank < 4; ++bank)
        EXPECT_EQ(savesBefore[bank] + 1, cc_bankSaves(bank)) << "bank " << bank;
    // The epilogue puts the install values back.
    EXPECT_TRUE(spcStepDisabled(SPC_STEP_A2D_PHASE_2));
    EXPECT_TRUE(spcStepDisabled(SPC_STEP_INTERLEAVE_2));
    EXPECT_TRUE(spcStepDisabled(SPC_STEP_A2D_BIAS_3));
    EXPECT_FALSE(spcStepDisabled(SPC_STEP_ET_CAL));
}

TEST_F(SpcSequenceTest, AllSwitchesEnabledAddTheSecondPassesInTheirPlaces)
{
    // Clearing enables the steps and writing 1 disables one, so ET and trigger are missing from
    // the expected list.
    clearAllSwitches();
    raxWrite(softSwitchesRegister(SOFTSWITCHES_ETcal), 0, 0, 1, nullptr);
    raxWrite(softSwitchesRegister(SOFTSWITCHES_TriggerCal), 0, 0, 1, nullptr);
    runSequence();
    // Compared with the install order, there is a second prepare before bias2, and
    // prepareInterleave, interleave2 and bias3 follow it.
    const std::vector<std::string> expected = {
        "status0", "prepare", "chan1", "bias1", "prepareInterleave", "interleave1", "prepare", "bias2",
        "prepareInterleave", "interleave2", "bias3", "chan2", "sanity", "status2"};
    EXPECT_EQ(expected, calls);
}

TEST_F(SpcSequenceTest, FailingInterleavePassOneWritesOneEntryAndRestoresEveryBank)
{
    // For this hook 0 means failed.
    interleaveResult = 0;
    const std::vector<std::string> entries = runSequence();
    EXPECT_EQ((std::vector<std::string>{"Interleave cal part #1 failed", "SPC failed"}), entries);
    // The result names no channel, so all four are marked: 0xF. The published status is then 3,
    // where a passing run gives 2.
    EXPECT_EQ(0xFu, vertSPCchannelErrorMask);
    EXPECT_EQ(3, lastStatus);
    // The chan1 step had already changed the gains to 10 to 13, so 1.0 here proves a restore.
    for (int ch = 0; ch < 4; ++ch)
        EXPECT_EQ(1.0f, vertAttenGains[ch][0]) << "channel " << ch + 1 << " back to its constants";
    for (int bank = 0; bank < 4; ++bank)
        EXPECT_EQ(savesBefore[bank], cc_bankSaves(bank)) << "bank " << bank;
}

TEST_F(SpcSequenceTest, OneFailedChannelRestoresOnlyItsOwnBank)
{
    // Channel 2 (bit 1) is bank 2; channel 3 is bank 1.
    sanityResult = 0x2;
    int32_t reference[A2D_CAL_DIGITIZERS], offset[A2D_CAL_DIGITIZERS];
    uint16_t gain[A2D_CAL_DIGITIZERS];
    for (int d = 0; d < A2D_CAL_DIGITIZERS; ++d) {
        // These codes differ from the 0xA00 and 0x900 series that the bias recorder writes, so
        // each register shows whether it was restored.
        raxWrite(A2DGain.reg, 0, d, 0xC10 + d, nullptr);
        raxWrite(A2DOffset.reg, 0, d, 0x810 + d, nullptr);
        // Reads the registers back, so the later comparison uses what they really hold.
        reference[d] = raxRead(A2DGain.reg, 0, d);
        offset[d] = raxRead(A2DOffset.reg, 0, d);
        gain[d] = a2dGains[0][d] = static_cast<uint16_t>(0xC10 + d);
    }
    // Saves again, so the banks contain the new codes, and takes the save counts anew.
    saveChannelBanks();
    const std::vector<std::string> entries = runSequence();
    // Its converters too: the A/D bias calibration folded the failed run's
    // corrections into them.
    int restored = 0;
    for (int d = 0; d < A2D_CAL_DIGITIZERS; ++d) {
        // The lookup takes a mask with one digitizer's bit and returns a channel counted from 0,
        // so 1 is channel 2.
        const bool channel2 = calGetChanforAtoD(static_cast<int32_t>(1u << d)) == 1;
        restored += channel2 ? 1 : 0;
        EXPECT_EQ(channel2 ? reference[d] : 0xA00 + d, raxRead(A2DGain.reg, 0, d)) << "digitizer " << d;
        EXPECT_EQ(channel2 ? offset[d] : 0x900 + d, raxRead(A2DOffset.reg, 0, d)) << "digitizer " << d;
        EXPECT_EQ(channel2 ? gain[d] : 0xA00 + d, a2dGains[0][d]) << "digitizer " << d;
    }
    // Without a digitizer on channel 2 the loop would prove nothing about the restore.
    EXPECT_GT(restored, 0);
    EXPECT_EQ(std::vector<std::string>{"SPC failed"}, entries);
    EXPECT_EQ(1.0f, vertAttenGains[1][0]);
    EXPECT_EQ(10.0f, vertAttenGains[0][0]);
    EXPECT_EQ(12.0f, vertAttenGains[2][0]);
    EXPECT_EQ(13.0f, vertAttenGains[3][0]);
    // Channel 2 uses bank 2, so banks 0, 1 and 3 are saved once more and bank 2 keeps its count.
    for (int bank : {0, 1, 3})
        EXPECT_EQ(savesBefore[bank] + 1, cc_bankSaves(bank)) << "bank " << bank;
    EXPECT_EQ(savesBefore[2], cc_bankSaves(2));
}

TEST(SpcChannelBanks, ChannelsOneToFourUseBanksZeroTwoOneThree)
{
    EXPECT_EQ(0, channelBanks[0]);
    EXPECT_EQ(2, channelBanks[1]);
    EXPECT_EQ(1, channelBanks[2]);
    EXPECT_EQ(3, channelBanks[3]);
    // The lookup from bank to channel must undo the table; with banks 1 and 2 swapped, a plain
    // identity would fail for channels 2 and 3.
    for (int ch = 0; ch < 4; ++ch)
        EXPECT_EQ(ch, ccChannelOfBank(channelBanks[ch]));
}

TEST_F(SpcSequenceTest, MarkPassFailTextsAndOnlyTheFirstFailureIsLogged)
{
    SPC* spc = new SPC;
    vertSPCchannelErrorMask = 0;
    // Turns on the debug lines that are counted below. It is a global and goes back to 0 after the
    // four calls.
    VertSliverDebug = 4;
    const int before = EventLoggerPtr->numberOfLogEntries();
    // A pass number of 0 leaves the part out of the text; 2 gives "part #2".
    spc->markPassFail("ET cal", true, 0);
    spc->markPassFail("A/D phase cal", true, 2);
    spc->markPassFail("Trigger cal", false, 0);
    // The second failure still gives a debug line but no event-log entry, as the channels are
    // already marked by the first.
    spc->markPassFail("Interleave cal", false, 1);
    VertSliverDebug = 0;
    delete spc;
    EXPECT_EQ(1, vtest::logs->count("ET cal passed."));
    EXPECT_EQ(1, vtest::logs->count("A/D phase cal part #2 passed."));
    EXPECT_EQ(1, vtest::logs->count("Interleave cal part #1 failed."));
    // An ASSERT, because the next line reads the entry at this index.
    ASSERT_EQ(before + 1, EventLoggerPtr->numberOfLogEntries());
    EXPECT_STREQ("Trigger cal failed", EventLoggerPtr->logEntryAt(before).text);
    EXPECT_EQ(0xFu, vertSPCchannelErrorMask);
}

TEST_F(SpcSequenceTest, CommandsOtherThanCompensationAndProbeCalAreLoggedAndIgnored)
{
    struct Case {
        uint32_t word;
        const char* why;
    } cases[] = {{0x400, "skew adjustment"}, {0x401, "skew adjustment from GPIB"}, {0x700, "no such command"},
                 {0x305, "probe calibration of a fifth channel"}};
    for (const Case& c : cases) {
        // Cleared for each word, so the count of 1 belongs to this command alone.
        vtest::logs->clear();
        spcRunCommand(c.word);
        EXPECT_FALSE(calIsUnderway()) << c.why;
        // A refused command must leave no calibration task behind and must not announce a
        // calibration.
        EXPECT_EQ(nullptr, VertCalTask::threadServer) << c.why;
        EXPECT_EQ(1, vtest::logs->count("unknown: ignored")) << c.why;
    }
}

TEST_F(SpcSequenceTest, ACommandWhileACalibrationRunsIsIgnored)
{
    announceCalStart();   // as a running probe calibration has
    spcRunCommand(0x200);
    EXPECT_EQ(nullptr, VertCalTask::threadServer);
    EXPECT_EQ(1, vtest::logs->count("a calibration is underway"));
    // Takes the announcement back; left standing, it would make later tests see a calibration
    // underway.
    announceCalComplete();
}

TEST(SpcInstall, InstallRegistersTheRepairsAndTheSwitchValues)
{
    vertInstall();
    EXPECT_TRUE(isDiagnosticRepair(&vertPostCalRestoreInstall));
    EXPECT_TRUE(isDiagnosticRepair(&vertInvalidateChannelCaches));
    for (uint32_t step = 0; step < SPC_STEP_COUNT; ++step) {
        // The three second or third passes are the only steps that an installation leaves
        // disabled.
        const bool secondPass = step == SPC_STEP_A2D_PHASE_2 || step == SPC_STEP_INTERLEAVE_2 || step == SPC_STEP_A2D_BIAS_3;
        EXPECT_EQ(secondPass, spcStepDisabled(static_cast<SpcStep>(step))) << spcStepName(static_cast<SpcStep>(step));
    }
}

}  // namespace
