// Trigger sources on the simulated board: level and hysteresis DACs, routing of
// channels through the comparator chips and of aux, line and fast edge into the BTL,
// coupling filters and BW bits, slopes, and the DTC state merge under two tasks.
#include "trigger/trig_source.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>

#include "platform/tests/run_in_task.h"
#include "trig_test_board.h"
#include "trigger/trig_sup_lock.h"
#include "trigger/trig_supervisor.h"

using namespace trigcode;
using namespace trigtest;

namespace {

const auto* environment = ::testing::AddGlobalTestEnvironment(new BoardEnvironment);

constexpr int32_t MAIN = TRIG_EVENT_MAIN;
constexpr int32_t DELAYED = TRIG_EVENT_DELAYED;
constexpr int32_t EDGE = TRIG_CLASS_EDGE;

// Chip outputs, filters and BW bits of a state the tests start from: channel 1,
// DC and positive slope on both events, edge class.
class TrigSource : public ::testing::Test {
protected:
    void SetUp() override
    {
        initializeDtcState(0);
        for (int chip = 0; chip < 4; ++chip) {
            raxWrite(dtcRegister(DTC_OutputSource), 0, chip, 0, nullptr);
            raxWrite(dtcRegister(DTC_Filter), 0, chip, 0, nullptr);
            raxWrite(dtcRegister(DTC_Schmitt), 0, chip, 0, nullptr);
        }
        setBtl(BTL_MTRIGCTRL, 0);
        setBtl(BTL_DTRIGSRC, 0);
        setBtl(BTL_MEVNTHSRC, 0);
        setBtl(BTL_DEVNTHSRC, 0);
        setBtl(BTL_MISC3, 0);
        setGtl(GTL_FORCETRIGSHADOW, 0);
        for (int32_t event : {MAIN, DELAYED}) {
            selectSlopeForTrigger(event, TRIGslopePositive, WFMch1);
            selectSourceForTrigger(WFMch1, event, EDGE);
            selectCouplingForTrigger(TRIGdc, event);
        }
    }

    static void expectShadowFollowsWord8()
    {
        EXPECT_EQ(btl(BTL_MTRIGCTRL), gtl(GTL_FORCETRIGSHADOW)) << "force-trigger shadow";
    }
};

TEST_F(TrigSource, LevelFractionsReachTheSourcesDacChannels)
{
    struct Case {
        const char* what;
        int32_t source, event;
        double fraction;
        DacRegisterIndex reg;
        int element;
        int32_t code;
    } cases[] = {
        {"above full scale", WFMch2, MAIN, 1.5, DAC_TrigLevel, 0, 4095},
        {"below zero", WFMch2, MAIN, -0.2, DAC_TrigLevel, 0, 0},
        {"half, truncated", WFMch2, MAIN, 0.5, DAC_TrigLevel, 0, 2047},
        {"NaN", WFMch1, MAIN, std::nan(""), DAC_TrigLevel, 0, 0},
        {"channel 4 main", WFMch4, MAIN, 0.25, DAC_TrigLevel, 1, 1023},
        {"channel 3 delayed", WFMch3, DELAYED, 1.0, DAC_TrigDelayLevel, 1, 4095},
        {"channel 1 delayed", WFMch1, DELAYED, 0.75, DAC_TrigDelayLevel, 0, 3071},
        {"aux is inverted, either event", AUXtrigSrc, DELAYED, 0.25, DAC_TrigLevel, 2, 3072},
        {"aux main", AUXtrigSrc, MAIN, 0.0, DAC_TrigLevel, 2, 4095},
        {"other code as channel 1", 12345, DELAYED, 0.1, DAC_TrigDelayLevel, 0, 409},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setDac(c.reg, c.element, 1234);
        setLevelForSource(c.source, c.event, c.fraction);
        EXPECT_EQ(c.code, dac(c.reg, c.element));
    }

    // The line comparator's level is fixed and needs the aux bias.
    for (int32_t event : {MAIN, DELAYED}) {
        setDac(DAC_AuxBias, 0, 1000);
        setDac(DAC_TrigLevel, 3, 1000);
        setLevelForSource(LINEtrigSrc, event, 0.9);
        EXPECT_EQ(512, dac(DAC_AuxBias, 0));
        EXPECT_EQ(392, dac(DAC_TrigLevel, 3));
    }

    setDebugLevelForSource(25, WFMch3, MAIN);
    EXPECT_EQ(1023, dac(DAC_TrigLevel, 1));
}

TEST_F(TrigSource, HysteresisIndicesNameFourDacChannelsAndOthersFailTheAssertion)
{
    struct Channel {
        DacRegisterIndex reg;
        int element;
    } channels[4] = {{DAC_MainTrigHysteresis, 0},
                     {DAC_DelayTrigHysteresis, 0},
                     {DAC_MainTrigHysteresis, 1},
                     {DAC_DelayTrigHysteresis, 1}};
    for (int i = 0; i < 4; ++i)
        setHysteresis(i, 2000 + i);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(2000 + i, dac(channels[i].reg, channels[i].element)) << i;
        EXPECT_EQ(2000 + i, getHysteresis(i)) << i;
    }

    fwtest::LogCapture log;
    EXPECT_EQ(1, fwtest::runInTaskState([] { setHysteresis(4, 100); }));
    EXPECT_EQ(1, fwtest::runInTaskState([] { setHysteresis(-1, 100); }));
    EXPECT_EQ(2, log.count("Assertion failed: 0, file ../src/trigSupervisorPublicCmds, line 105"));
    EXPECT_EQ(1, fwtest::runInTaskState([] { getHysteresis(4); }));
    EXPECT_EQ(1, log.count("Assertion failed: 0, file ../src/trigSupervisorPublicCmds, line 133"));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(2000 + i, dac(channels[i].reg, channels[i].element)) << "nothing written";
    // The suspended tasks left the supervisor free.
    EXPECT_TRUE(fwtest::runInTask([] { TrigSupervisorLock hold; }, 1000));
}

TEST_F(TrigSource, ChannelsRouteThroughTheirEventsChipsOnly)
{
    raxWrite(dtcRegister(DTC_OutputSource), 0, 3, 2, nullptr);   // chip 3 on INPUT2
    selectSourceForTrigger(WFMch3, MAIN, EDGE);
    selectSourceForTrigger(WFMch2, DELAYED, EDGE);
    EXPECT_EQ(1, dtc(DTC_OutputSource, 2)) << "chip 2 INPUT1";
    EXPECT_EQ(2, dtc(DTC_OutputSource, 1)) << "chip 1 INPUT2";
    EXPECT_EQ(1, dtc(DTC_OutputSource, 0)) << "chip 0 keeps channel 1";
    EXPECT_EQ(2, dtc(DTC_OutputSource, 3)) << "chip 3 untouched";
    EXPECT_EQ(5, btl(BTL_MSRC)) << "EVNT3";
    EXPECT_EQ(4, btl(BTL_DTRIGSRC)) << "EVNT2";
    expectShadowFollowsWord8();
    EXPECT_EQ(static_cast<uint32_t>(WFMch3), dtcStateInfo.mainSource);
    EXPECT_EQ(static_cast<uint32_t>(WFMch2), dtcStateInfo.delayedSource);
    for (int ch = 0; ch < 4; ++ch) {
        EXPECT_EQ(1, raxRead(preampRegister(PREAMP_Pipe2), 0, ch)) << ch;
        // The comparator of each channel selected so far (1, 2, 3) is active.
        EXPECT_EQ(ch < 3 ? 1 : 0, dtc(DTC_Schmitt, ch)) << ch;
    }

    // A class other than edge drops the event-line bit, the slope bit stays.
    selectSlopeForTrigger(MAIN, TRIGslopeNegative, WFMch3);
    selectSourceForTrigger(WFMch3, MAIN, TRIGpulse);
    EXPECT_EQ(3, btl(BTL_MSRC));
    expectShadowFollowsWord8();
}

TEST_F(TrigSource, AuxLineAndFastEdgeEnterTheBtlDirectly)
{
    selectSourceForTrigger(AUXtrigSrc, MAIN, EDGE);
    EXPECT_EQ(10, btl(BTL_MEVNTHSRC));
    EXPECT_EQ(0, btl(BTL_MSRC) & 4) << "no EVNT line";
    expectShadowFollowsWord8();
    selectSlopeForTrigger(MAIN, TRIGslopeNegative, AUXtrigSrc);
    EXPECT_EQ(14, btl(BTL_MEVNTHSRC)) << "NOTAUX";

    selectSourceForTrigger(LINEtrigSrc, DELAYED, EDGE);
    EXPECT_EQ(9, btl(BTL_DEVNTHSRC));
    EXPECT_EQ(0, btl(BTL_DTRIGSRC) & 4);
    selectSlopeForTrigger(DELAYED, TRIGslopeNegative, LINEtrigSrc);
    EXPECT_EQ(13, btl(BTL_DEVNTHSRC)) << "NOTLINE";
    selectSlopeForTrigger(DELAYED, TRIGslopePositive, LINEtrigSrc);
    EXPECT_EQ(9, btl(BTL_DEVNTHSRC));
    EXPECT_EQ(static_cast<uint32_t>(WFMch1), dtcStateInfo.delayedSource) << "DTC state untouched";

    selectSourceForTrigger(FEDGE_SOURCE, MAIN, EDGE);
    EXPECT_EQ(1, btl(BTL_MISC3)) << "FEDGE";
    EXPECT_EQ(4, btl(BTL_MSRC) & 4) << "the fast edge is an edge source";
    selectSourceForTrigger(WFMch1, MAIN, EDGE);
    EXPECT_EQ(0, btl(BTL_MISC3));
    EXPECT_EQ(4, btl(BTL_MSRC));
    expectShadowFollowsWord8();

    setupForAuxSourceOnBTrigger();
    EXPECT_EQ(1, btl(BTL_DBECLKSRC));
    clearAuxSourceOnBTrigger();
    EXPECT_EQ(0, btl(BTL_DBECLKSRC));
}

TEST_F(TrigSource, CouplingSetsTheChipFilterAndAcNarrowsOnlyItsChannelsBw)
{
    selectSourceForTrigger(WFMch2, MAIN, EDGE);
    selectCouplingForTrigger(TRIGac, MAIN);
    EXPECT_EQ(0, gtl(GTL_BW2));
    EXPECT_EQ(1, gtl(GTL_BW1));
    EXPECT_EQ(1, gtl(GTL_BW3));
    EXPECT_EQ(1, gtl(GTL_BW4));
    EXPECT_EQ(1, dtc(DTC_Filter, 0)) << "LFR";
    EXPECT_EQ(0, dtc(DTC_Filter, 1)) << "delayed chip keeps DC";

    struct Case {
        int32_t coupling, filter;
    } cases[] = {{TRIGlfRej, 1}, {TRIGhfRej, 2}, {TRIGnoiseRej, 0}, {TRIGdc, 0}, {TRIGac, 1}};
    for (const Case& c : cases) {
        selectCouplingForTrigger(c.coupling, DELAYED);
        EXPECT_EQ(c.filter, dtc(DTC_Filter, 1)) << std::hex << c.coupling;
        EXPECT_EQ(1, dtc(DTC_Filter, 0)) << "main filter kept";
    }
    // Delayed channel 1 now AC too.
    EXPECT_EQ(0, gtl(GTL_BW1));
    EXPECT_EQ(0, gtl(GTL_BW2));
    selectCouplingForTrigger(TRIGdc, MAIN);
    EXPECT_EQ(1, gtl(GTL_BW2));
    EXPECT_EQ(0, gtl(GTL_BW1));
}

TEST_F(TrigSource, TheComparatorsAreLoadedOncePerChange)
{
    auto portLoads = [] {
        int n = 0;
        for (const auto& e : acqboardSerialTrace())
            n += e.word == 200;
        return n;
    };
    acqboardSerialReset();
    raxCommit(dtcRegister(DTC_Filter), 0);
    const int oneCommit = portLoads();
    ASSERT_GT(oneCommit, 0);

    acqboardSerialReset();
    selectCouplingForTrigger(TRIGhfRej, MAIN);
    EXPECT_EQ(oneCommit, portLoads());
    acqboardSerialReset();
    selectSourceForTrigger(WFMch4, DELAYED, EDGE);
    EXPECT_EQ(oneCommit, portLoads());
}

TEST_F(TrigSource, SlopeBitSurvivesSelectingTheSourceAgain)
{
    selectSourceForTrigger(WFMch4, DELAYED, EDGE);
    selectSlopeForTrigger(DELAYED, TRIGslopeNegative, WFMch4);
    EXPECT_EQ(7, btl(BTL_DTRIGSRC)) << "NOTEVNT4";
    selectSourceForTrigger(WFMch4, DELAYED, EDGE);
    EXPECT_EQ(7, btl(BTL_DTRIGSRC));

    selectSlopeForTrigger(MAIN, TRIGslopeNegative, WFMch1);
    EXPECT_EQ(6, btl(BTL_MSRC)) << "NOTEVNT1";
    expectShadowFollowsWord8();
    selectSourceForTrigger(WFMch3, MAIN, EDGE);
    EXPECT_EQ(7, btl(BTL_MSRC)) << "NOTEVNT3";
    selectSlopeForTrigger(MAIN, TRIGslopePositive, WFMch3);
    EXPECT_EQ(5, btl(BTL_MSRC));
    expectShadowFollowsWord8();

    selectSlopeForTrigger(MAIN, TRIGslopeNegative, 12345);   // no source of a slope
    EXPECT_EQ(5, btl(BTL_MSRC));
}

// A task's slope change and coupling change, started while the test holds the
// supervisor lock for a sequence of its own: neither writes nor reads its register
// before that sequence ends, so the sequence's changes survive.
TEST_F(TrigSource, SequencesWaitForOneUnderWay)
{
    auto waitBlocked = [](TASK_ID tid) {
        for (int i = 0; i < 500 && taskIsReady(tid); ++i)
            taskDelay(1);
        return !taskIsReady(tid);
    };
    std::atomic<bool> slopeDone{false}, couplingDone{false};
    std::function<void()> slope = [&] {
        selectSlopeForTrigger(MAIN, TRIGslopeNegative, WFMch1);
        slopeDone = true;
    };
    std::function<void()> coupling = [&] {
        selectCouplingForTrigger(TRIGac, MAIN);
        couplingDone = true;
    };
    TASK_ID ts, tc;
    {
        TrigSupervisorLock hold;
        ts = fwtest::spawnFunction("tSlope", &slope);
        tc = fwtest::spawnFunction("tCoupling", &coupling);
        ASSERT_TRUE(waitBlocked(ts));
        ASSERT_TRUE(waitBlocked(tc));
        EXPECT_FALSE(slopeDone);
        EXPECT_FALSE(couplingDone) << "the DTC state merge ran inside another sequence";
        // The sequence under way moves the main event to channel 3.
        DtcStateInfo request{};
        request.mainSource = static_cast<uint32_t>(WFMch3);
        selectDtcSourceForTrig(MAIN, WFMch3);
        sigCompHwAction(&request);
        EXPECT_EQ(5, btl(BTL_MSRC));
    }
    ASSERT_EQ(0, vxsimTaskWait(ts, 5000));
    ASSERT_EQ(0, vxsimTaskWait(tc, 5000));
    EXPECT_EQ(7, btl(BTL_MSRC)) << "NOTEVNT3: the slope change kept the channel pair";
    expectShadowFollowsWord8();
    EXPECT_EQ(0, gtl(GTL_BW3)) << "AC on the main channel 3";
    EXPECT_EQ(1, gtl(GTL_BW1));
    EXPECT_EQ(1, dtc(DTC_Filter, 2)) << "LFR on chip 2";
}

// Two tasks changing the main source field and the DTC state at once: every
// read-modify-write of MSRC with its shadow, and every merge with its comparator
// load, is one sequence, so no change is lost and the shadow follows word 8.
TEST_F(TrigSource, TwoTasksChangingSourcesAndCouplingsLoseNothing)
{
    // Slope (bit 1) and channel pair (bit 0) of MSRC, each task its own bit; a lost
    // update leaves a bit that its task did not set last.
    constexpr int kFieldRounds = 20000;
    constexpr int kCouplingRounds = 100;
    std::function<void()> slopes = [] {
        for (int i = 0; i < kFieldRounds; ++i)
            selectSlopeForTrigger(MAIN, (i & 1) ? TRIGslopePositive : TRIGslopeNegative, WFMch1);
        for (int i = 0; i < kCouplingRounds; ++i)
            selectCouplingForTrigger((i & 1) ? TRIGhfRej : TRIGdc, DELAYED);
    };
    std::function<void()> sources = [] {
        for (int i = 0; i < kFieldRounds; ++i) {
            selectDtcSourceForTrig(MAIN, (i & 1) ? WFMch3 : WFMch1);
            if (((i >> 1) & 1023) == 0 && (i & 1)) {
                // Mid-run checks: this task's own bit is what it just set.
                if ((raxRead(btlRegister(BTL_MSRC), 0, 0) & 1) != 1)
                    ADD_FAILURE() << "channel pair bit lost in round " << i;
            }
        }
        for (int i = 0; i < kCouplingRounds; ++i)
            selectCouplingForTrigger((i & 1) ? TRIGlfRej : TRIGdc, MAIN);
    };
    TASK_ID a = fwtest::spawnFunction("tSlopes", &slopes);
    TASK_ID b = fwtest::spawnFunction("tSources", &sources);
    ASSERT_EQ(0, vxsimTaskWait(a, 60000));
    ASSERT_EQ(0, vxsimTaskWait(b, 60000));

    EXPECT_EQ(5, btl(BTL_MSRC)) << "EVNT3, positive slope";
    expectShadowFollowsWord8();
    EXPECT_EQ(static_cast<uint32_t>(TRIGlfRej), dtcStateInfo.mainCoupling);
    EXPECT_EQ(static_cast<uint32_t>(TRIGhfRej), dtcStateInfo.delayedCoupling);
    EXPECT_EQ(1, dtc(DTC_Filter, 0)) << "main LFR";
    EXPECT_EQ(2, dtc(DTC_Filter, 1)) << "delayed HFR";
}

}  // namespace
