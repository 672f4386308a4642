// Trigger types, the A->B sequence, holdoff, coupling, limits, video lines, mode
// and the 50 % level operations, through transactions on the instrument's definition.
#include "trigger_fixture.h"

using namespace trigtest;

namespace {

// Adds nothing to TriggerTest; the derived name groups these tests into a suite of their own, and
// GoogleTest builds a fresh fixture object for each test.
class TriggerTypes : public TriggerTest {};

}  // namespace

TEST_F(TriggerTypes, UserTypeSetsTheMainTypeAndItsClass)
{
    // A zero in a class column means that class is not checked for the row. The rows run in order
    // on the same settings, so each one starts from the type the row before it left.
    struct Case {
        uint32_t user, mainType, logicClass, pulseClass;
    } cases[] = {
        {TRIGrunt, TRIGpulse, 0, TRIGrunt},
        {TRIGstate, TRIGlogic, TRIGstate, 0},
        {TRIGedge, TRIGedge, 0, 0},
        {TRIGtransition, TRIGpulse, 0, TRIGtransition},
        {TRIGvideoType, TRIGvideoType, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.user);
        ASSERT_EQ(transaction(trigMgr_uiMainType, c.user), 0);
        EXPECT_EQ(value<uint32_t>(trigMgr_mainTriggerType), c.mainType);
        EXPECT_EQ(value<uint32_t>(trigMgr_uiMainType), c.user);
        if (c.logicClass) {
            EXPECT_EQ(value<uint32_t>(trigMgr_mainLogicTriggerClass), c.logicClass);
        }
        if (c.pulseClass) {
            EXPECT_EQ(value<uint32_t>(trigMgr_mainPulseTriggerClass), c.pulseClass);
        }
    }
    // The actual type set directly brings the user type along.
    ASSERT_EQ(transaction(trigMgr_mainPulseTriggerClass, TRIGwidth), 0);
    // The last row left the video type in place, so the width class set above becomes the user
    // type when the main type turns to pulse.
    ASSERT_EQ(transaction(trigMgr_mainTriggerType, TRIGpulse), 0);
    EXPECT_EQ(value<uint32_t>(trigMgr_uiMainType), TRIGwidth);
}

TEST_F(TriggerTypes, CommunicationTypeKeepsOnlyItsOwnLineCodes)
{
    // HDB3 is picked before the communication type is entered, and entering the type replaces it
    // with AMI. CMI, tried the same way below, survives.
    ASSERT_EQ(transaction(trigMgr_commCode, MASKcodeHDB3), 0);
    ASSERT_EQ(transaction(trigMgr_uiMainType, TRIGcomm), 0);
    EXPECT_EQ(value<uint32_t>(trigMgr_mainTriggerType), TRIGcomm);
    EXPECT_EQ(value<uint32_t>(trigMgr_commCode), MASKcodeAMI);
    // Leaving for edge first makes the next choice of the communication type a real change, so the
    // line code is looked at again.
    ASSERT_EQ(transaction(trigMgr_uiMainType, TRIGedge), 0);
    ASSERT_EQ(transaction(trigMgr_commCode, MASKcodeCMI), 0);
    ASSERT_EQ(transaction(trigMgr_uiMainType, TRIGcomm), 0);
    EXPECT_EQ(value<uint32_t>(trigMgr_commCode), MASKcodeCMI);
    EXPECT_TRUE(errors.empty());
}

TEST_F(TriggerTypes, DelayedTriggerFollowsTheType)
{
    // Choosing B by time through the user parameter has to switch the delayed state on and set the
    // actual delay kind in the same transaction.
    ASSERT_EQ(transaction(trigMgr_UIBTrigger, TRIGbByTime), 0);
    EXPECT_EQ(value<uint32_t>(trigMgr_delayedState), ON);
    EXPECT_EQ(value<uint32_t>(trigMgr_actualBy), TRIGdelayByTime);

    // A runt has no B trigger: the type turns it off, and the user hears nothing.
    ASSERT_EQ(transaction(trigMgr_uiMainType, TRIGrunt), 0);
    EXPECT_EQ(value<uint32_t>(trigMgr_mainTriggerType), TRIGpulse);
    EXPECT_EQ(value<uint32_t>(trigMgr_delayedState), OFF);
    EXPECT_EQ(value<uint32_t>(trigMgr_UIBTrigger), TRIGaOnly);
    EXPECT_TRUE(errors.empty());

    // Asking for B under a serial trigger is turned down with error 92.
    ASSERT_EQ(transaction(trigMgr_uiMainType, TRIGserial), 0);
    // The transaction still returns 0 here: the refusal shows in the delayed state staying OFF and
    // in the posted error, not in the return value.
    ASSERT_EQ(transaction(trigMgr_UIBTrigger, TRIGbByTime), 0);
    EXPECT_EQ(value<uint32_t>(trigMgr_delayedState), OFF);
    // The whole set is compared, so an extra error code fails the test just as a missing 92 does.
    EXPECT_EQ(errors, std::set<uint32_t>{92});
}

TEST_F(TriggerTypes, DelayByChoicesFoldIntoTheStoredOnes)
{
    // The requested value does not stay as written: TRIGeventsTime reads back as
    // TRIGdelayByEvents, and the difference is carried by trigMgr_mainRequestedBy, which is ON
    // here and OFF after TRIGafterTime.
    ASSERT_EQ(transaction(trigMgr_delayRequestedBy, TRIGeventsTime), 0);
    EXPECT_EQ(value<uint32_t>(trigMgr_delayRequestedBy), TRIGdelayByEvents);
    EXPECT_EQ(value<uint32_t>(trigMgr_delayedState), ON);
    EXPECT_EQ(value<uint32_t>(trigMgr_mainRequestedBy), ON);
    EXPECT_EQ(value<uint32_t>(trigMgr_actualBy), TRIGdelayByEvents);
    EXPECT_EQ(value<uint32_t>(trigMgr_UIBTrigger), TRIGbByEvents);
    ASSERT_EQ(transaction(trigMgr_delayRequestedBy, TRIGafterTime), 0);
    EXPECT_EQ(value<uint32_t>(trigMgr_actualBy), TRIGdelayByTime);
    EXPECT_EQ(value<uint32_t>(trigMgr_mainRequestedBy), OFF);
    EXPECT_EQ(value<uint32_t>(trigMgr_UIBTrigger), TRIGbByTime);
}

TEST_F(TriggerTypes, HoldoffModeAndTime)
{
    // With the horizontal scale at 1e-6, the default holdoff expected in every row is 5e-6. The
    // scale is set first because the expected default belongs to it.
    ASSERT_EQ(transaction(horzCmdr_mainTDiv, 1e-6), 0);
    // Row order matters: TRIGrandom appears twice with different results, by time with 2e-6 after
    // the first row and automatic with 5e-6 after the third.
    struct Case {
        uint32_t user, actual;
        double time;
    } cases[] = {
        {TRIGholdoffByTime, TRIGholdoffByTime, 2e-6},   // the user's time
        {TRIGrandom, TRIGholdoffByTime, 2e-6},          // Random keeps what was in effect
        {TRIGholdoffByDefault, TRIGholdoffByAuto, 5e-6},
        {TRIGrandom, TRIGholdoffByAuto, 5e-6},
    };
    // The user's time differs from the 5e-6 default, so a row that picked the wrong one of the two
    // would show it.
    ASSERT_EQ(transaction(trigMgr_holdoffRequestedTime, 2e-6), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.user);
        ASSERT_EQ(transaction(trigMgr_holdoffBy, c.user), 0);
        EXPECT_EQ(value<uint32_t>(trigMgr_holdoffByActual), c.actual);
        EXPECT_DOUBLE_EQ(value<double>(trigMgr_holdoffActualTime), c.time);
        EXPECT_DOUBLE_EQ(value<double>(trigMgr_holdoffDefaultTime), 5e-6);
    }
}

TEST_F(TriggerTypes, AuxiliaryAndLineSourcesTakeDcOnlyAndGiveTheCouplingBack)
{
    ASSERT_EQ(transaction(trigMgr_uiMainType, TRIGedge), 0);
    ASSERT_EQ(transaction(trigMgr_mainEdgeSource, ::WFMch2), 0);
    // A coupling other than DC is chosen first; otherwise neither the forced change to DC nor the
    // later return could be seen.
    ASSERT_EQ(transaction(trigMgr_mainActualCoupling, TRIGhfRej), 0);
    ASSERT_EQ(transaction(trigMgr_mainEdgeSource, AUXtrigSrc), 0);
    // The full record is read because the choices offered matter as well as the value: the enable
    // mask has to shrink together with it.
    dbmsRWEnumListType r = enumRecord(trigMgr_mainActualCoupling);
    EXPECT_EQ(r.currentValue, TRIGdc);
    EXPECT_EQ(r.list.enableMask.word[2], 1u);   // DC alone
    EXPECT_EQ(r.list.enableMask.word[1], 0u);
    EXPECT_EQ(r.list.enableMask.word[0], 0u);

    ASSERT_EQ(transaction(trigMgr_mainEdgeSource, ::WFMch2), 0);
    r = enumRecord(trigMgr_mainActualCoupling);
    EXPECT_EQ(r.currentValue, TRIGhfRej);
    // 0x1F sets five low bits, so five couplings are offered again where the auxiliary source left
    // one.
    EXPECT_EQ(r.list.enableMask.word[2], 0x1Fu);

    // The line source too; a coupling the user picks meanwhile is the one that returns.
    ASSERT_EQ(transaction(trigMgr_mainActualCoupling, TRIGlfRej), 0);
    ASSERT_EQ(transaction(trigMgr_mainEdgeSource, LINEtrigSrc), 0);
    EXPECT_EQ(value<uint32_t>(trigMgr_mainActualCoupling), TRIGdc);
    // The return is to channel 1 although the coupling was picked on channel 2, so what comes back
    // does not depend on returning to the same channel.
    ASSERT_EQ(transaction(trigMgr_mainEdgeSource, ::WFMch1), 0);
    EXPECT_EQ(value<uint32_t>(trigMgr_mainActualCoupling), TRIGlfRej);
}

TEST_F(TriggerTypes, LimitPairsStayOrdered)
{
    // Pulse width: the limit the user set wins; with both set, the high one.
    ASSERT_EQ(transaction({set(trigMgr_widthHighLimit, 30e-9f), set(trigMgr_widthLowLimit, 5e-9f)}), 0);
    // Both limits arrive crossed in one transaction, low 20 ns and high 10 ns, and the low one is
    // pulled down to 10 ns.
    ASSERT_EQ(transaction({set(trigMgr_widthLowLimit, 20e-9f), set(trigMgr_widthHighLimit, 10e-9f)}), 0);
    EXPECT_FLOAT_EQ(value<float>(trigMgr_widthHighLimit), 10e-9f);
    EXPECT_FLOAT_EQ(value<float>(trigMgr_widthLowLimit), 10e-9f);
    // Now the low limit alone is set, to 20 ns, so it wins and pushes the high limit up from 10
    // ns.
    ASSERT_EQ(transaction(trigMgr_widthLowLimit, 20e-9f), 0);
    EXPECT_FLOAT_EQ(value<float>(trigMgr_widthHighLimit), 20e-9f);
    EXPECT_FLOAT_EQ(value<float>(trigMgr_widthLowLimit), 20e-9f);
    // Ordered values stay as they are.
    ASSERT_EQ(transaction(trigMgr_widthHighLimit, 30e-9f), 0);
    EXPECT_FLOAT_EQ(value<float>(trigMgr_widthLowLimit), 20e-9f);

    // Runt thresholds the same way.
    ASSERT_EQ(transaction(trigMgr_runtHighThreshold, 1.0f), 0);
    // The low threshold of 1.5 passes the high one of 1.0 and raises it; the next step goes the
    // other way, where a high of 0.5 pulls the low down from 1.5.
    ASSERT_EQ(transaction(trigMgr_runtLowThreshold, 1.5f), 0);
    EXPECT_FLOAT_EQ(value<float>(trigMgr_runtHighThreshold), 1.5f);
    ASSERT_EQ(transaction(trigMgr_runtHighThreshold, 0.5f), 0);
    EXPECT_FLOAT_EQ(value<float>(trigMgr_runtLowThreshold), 0.5f);

    // Setup and hold cover at least 2 ns: the time the user did not set grows.
    ASSERT_EQ(transaction(trigMgr_setHoldHoldTime, 0.5e-9f), 0);
    // A hold of 0.5 ns leaves 2 - 0.5 = 1.5 ns for setup. Below, a setup of 0.2 ns makes hold grow
    // from 0.5 to 1.8 ns.
    EXPECT_FLOAT_EQ(value<float>(trigMgr_setHoldSetupTime), 1.5e-9f);
    ASSERT_EQ(transaction(trigMgr_setHoldSetupTime, 0.2e-9f), 0);
    EXPECT_FLOAT_EQ(value<float>(trigMgr_setHoldHoldTime), 1.8e-9f);
}

TEST_F(TriggerTypes, VideoFormatSetsTheLineRange)
{
    // The widest range sits in the middle, so the last row also proves that the maximum shrinks
    // again, from 3000 to 525, and the minimum drops from 4 to 1.
    struct Case {
        uint32_t format;
        int32_t first, last;
    } cases[] = {
        {0x00F00004u /*PAL*/, 1, 625},
        {0x00EF8004u /*custom*/, 4, 3000},
        {0x00EFC004u /*NTSC*/, 1, 525},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(transaction(trigMgr_videoFormat, c.format), 0);
        // The line number is held in two parameters, and both must carry the same limits after a
        // format change.
        for (uint32_t id : {trigMgr_triggerVideoOnLine, trigMgr_UItriggerVideoOnLine}) {
            dbmsRWLongType r = longRecord(id);
            EXPECT_EQ(r.minValue, c.first) << std::hex << c.format;
            EXPECT_EQ(r.maxValue, c.last) << std::hex << c.format;
        }
    }
}

TEST_F(TriggerTypes, SingleSequenceForcesNormalAndAutoEndsIt)
{
    ASSERT_EQ(transaction(trigMgr_UImode, TRIGauto), 0);
    ASSERT_EQ(transaction(acqMgr_stopAfter, ACQsingleSeq), 0);
    EXPECT_EQ(value<uint32_t>(trigMgr_modeActual), TRIGnormal);
    // The user's choice stays Auto while the actual mode is Normal, so the two parameters may
    // differ during a single sequence.
    EXPECT_EQ(value<uint32_t>(trigMgr_UImode), TRIGauto);

    ASSERT_EQ(transaction(trigMgr_UImode, TRIGnormal), 0);
    EXPECT_EQ(value<uint32_t>(trigMgr_modeActual), TRIGnormal);
    // Choosing Normal agrees with the sequence and leaves it in place, unlike Auto below.
    EXPECT_EQ(value<uint32_t>(acqMgr_stopAfter), ACQsingleSeq);

    // Choosing Auto ends the single sequence.
    ASSERT_EQ(transaction(acqMgr_runStop, 0x00664004u /*ACQstop*/), 0);
    // The acquisition was stopped just before, so the ACQrun checked below has to come from this
    // choice of Auto.
    ASSERT_EQ(transaction(trigMgr_UImode, TRIGauto), 0);
    EXPECT_EQ(value<uint32_t>(trigMgr_mode), TRIGauto);
    EXPECT_EQ(value<uint32_t>(trigMgr_modeActual), TRIGauto);
    EXPECT_EQ(value<uint32_t>(acqMgr_stopAfter), ACQbuttonStop);
    EXPECT_EQ(value<uint32_t>(acqMgr_runStop), ACQrun);
}

TEST_F(TriggerTypes, FiftyPercentLevelPhases)
{
    // These parameters are written as raw identifiers, and the names given here are used through
    // the three phases below. The phases build on each other: the saved setting left ON by the
    // second is the starting point of the third.
    constexpr uint32_t busy = 0x01AFC070u, saved = 0x01374070u;   // internalInit50Change, statusStart
    constexpr uint32_t mainInit = 0x00DD00F0u;                     // trigMgr_mainTriggerInit50
    constexpr uint32_t xyFormat = 0x000DC004u;

    // Saved setting off: START marks the operation busy until it is DONE.
    ASSERT_EQ(transaction(saved, OFF), 0);
    ASSERT_EQ(transaction(mainInit, START), 0);
    EXPECT_EQ(value<uint32_t>(mainInit), START);
    EXPECT_EQ(value<uint32_t>(busy), ON);
    ASSERT_EQ(transaction(mainInit, DONE), 0);
    EXPECT_EQ(value<uint32_t>(busy), OFF);

    // Saved setting on in YT: DONE goes through a first step, then restores.
    ASSERT_EQ(transaction(saved, ON), 0);
    ASSERT_EQ(transaction(mainInit, START), 0);
    // The saved setting is turned OFF in the same transaction as DONE, so the ON read at the end
    // can only come from the restore.
    ASSERT_EQ(transaction({set(saved, OFF), set(mainInit, DONE)}), 0);
    EXPECT_EQ(value<uint32_t>(mainInit), TRIGstep1);
    // The operation still counts as busy in TRIGstep1; a second DONE is needed to clear the flag
    // and bring the saved setting back.
    EXPECT_EQ(value<uint32_t>(busy), ON);
    ASSERT_EQ(transaction(mainInit, DONE), 0);
    EXPECT_EQ(value<uint32_t>(busy), OFF);
    EXPECT_EQ(value<uint32_t>(saved), ON);

    // Saved setting on outside YT: straight to DONE, restored at once.
    ASSERT_EQ(transaction(dsyMgr_format, xyFormat), 0);
    // START is written but DONE is read back: outside YT a single transaction runs the operation
    // to its end, so busy is already OFF.
    ASSERT_EQ(transaction(mainInit, START), 0);
    EXPECT_EQ(value<uint32_t>(mainInit), DONE);
    EXPECT_EQ(value<uint32_t>(busy), OFF);
    EXPECT_EQ(value<uint32_t>(saved), ON);
}

// The trigger status the acquisition posts gives the front-panel readout and the
// status line's word; fast raster leaves both as they were.
TEST_F(TriggerTypes, StatusGivesTheReadoutAndTheStatusLineWord)
{
    // This is the starting value, read before a status is posted.
    EXPECT_EQ(value<uint32_t>(trigMgr_uiLineStatus), TRIGnone);
    // TRIGhastlume, the fast raster status, appears twice to show that it keeps the previous
    // words: triggered after TRIGtriggered, none after TRIGsave. The rows must stay in this order.
    const struct {
        uint32_t status, readout, line;
    } cases[] = {
        {TRIGarmed, TRIGarmed, TRIGpreTrig},
        {TRIGready, TRIGready, TRIGaTriggerWait},
        {TRIGauto, TRIGready, TRIGautoTrigOccurred},
        {TRIGpartial, TRIGpartial, TRIGbTriggerWait},
        {TRIGtriggered, TRIGtriggered, TRIGtriggered},
        {TRIGhastlume, TRIGtriggered, TRIGtriggered},
        {TRIGsave, TRIGnone, TRIGnone},
        {TRIGhastlume, TRIGnone, TRIGnone},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(transaction(trigMgr_status, c.status), 0) << std::hex << c.status;
        EXPECT_EQ(value<uint32_t>(trigMgr_uiStatus), c.readout) << std::hex << c.status;
        EXPECT_EQ(value<uint32_t>(trigMgr_uiLineStatus), c.line) << std::hex << c.status;
        // The posted status itself is stored unchanged, even where the readout differs from it, as
        // with TRIGauto, which reads as ready.
        EXPECT_EQ(value<uint32_t>(trigMgr_status), c.status);
    }
}
