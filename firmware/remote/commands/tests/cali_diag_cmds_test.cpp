// The calibration and diagnostics group on the harness: the status numbers, the
// requests sent alone before their status is read, the service gate, the range
// stress margins, the calibration voltage reference, the test and diagnostics
// requests with their transactions, stopping, the state and selection, the
// item queries and the event log's text limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostics/cal_diag_db.h"
#include "diagnostics/cal_diag_exec.h"
#include "gpib_harness.h"
#include "taskLib.h"
#include "hostlink/gpib/gpib_service_actions.h"
#include "remote/commands/caliDiag_ids.h"
#include "remote/commands/cali_diag_actions.h"
#include "remote/commands/gpib_cmd_groups.h"
#include "remote/parser/cp_srun.h"
#include "vertical/calibration/chan_cal.h"

using namespace caliDiagIds;

namespace {

class CaliDiagCmds : public ::testing::Test {
protected:
    void SetUp() override
    {
        backdoorPasswordEnabled = 0;
        h.processor(0).headerFlag = 0;
    }
    void TearDown() override
    {
        backdoorPasswordEnabled = 0;
        calDiagSetAbortFlag(0);
        calDiagExecSetRunningForTest(false);
    }

    std::string ask(const std::string& message) { return h.ask(0, message); }

    cmdtest::GpibHarness h{{gpibCaliDiagCmds}};
};

TEST(CalEnumToIndex, MapsTheFourKnownStatesAndTheRestToMinusOne)
{
    struct Case {
        uint32_t status;
        int32_t index;
    } cases[] = {{CALpass, 0},      {CALinitialized, 1}, {CALrunning, 2}, {CALwarmUp, 3},
                 {CALfail, -1},     {CALtempDrift, -1},  {CALrun, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(calEnumToIndex(c.status), c.index) << c.status;
}

// The calibration requests (*CAL?, :CALibrate:HFStep?, :CALibrate:CALProbe:CH<x>?)
// need the calibration tasks of the booted board: the booted test asks them.

TEST_F(CaliDiagCmds, ProbeStateAnswersTheChannelsStatusWithoutStartingAnything)
{
    struct Case {
        const char* message;
        int32_t element;
        uint32_t status;
        const char* answer;
    } cases[] = {
        {":CALibrate:PRObestate:CH1?", 0, CALpass, "0"},
        {":CALibrate:PRObestate:CH3?", 2, CALrunning, "2"},
        {":CALibrate:PRObestate:CH4?", 3, CALfail, "-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        h.put(signalPathMgr_probeCalStatus, c.status, c.element);
        const int before = h.transactions(0);
        EXPECT_EQ(ask(c.message), c.answer);
        EXPECT_EQ(h.transactions(0), before);
    }
}

TEST_F(CaliDiagCmds, GatedHeadersAnswer113WithoutServiceAccess)
{
    const char* gated[] = {":CALibrate INTERNal", ":CALibrate:RESults:VOLtage?", ":CALibrate:RESults:TRIGger PASS",
                           ":CALibrate:STORe?", ":CALibrate:MARgins:CH1?", ":SETCVR 1.0", ":ERRlog:NUMENTries?",
                           ":DIAg:PUMODE?"};
    for (const char* message : gated) {
        SCOPED_TRACE(message);
        EXPECT_EQ(ask(message), "");
        EXPECT_EQ(h.eventCodes(0), std::vector<int32_t>{113});
    }
    // Not gated: the internal calibration's status.
    h.put(calMgr_internalCalStatus, CALpass);
    EXPECT_EQ(ask(":CALibrate:RESults:SPC?"), "PASS");
    EXPECT_TRUE(h.eventCodes(0).empty());
}

TEST_F(CaliDiagCmds, ResultsAreWrittenAndReadWithServiceAccess)
{
    backdoorPasswordEnabled = 1;
    struct Case {
        const char* kind;
        uint32_t parameter;
    } cases[] = {{"SPC", calMgr_internalCalStatus},
                 {"VOLtage", calMgr_cvrCalStatus},
                 {"FREQuency", calMgr_freqCalStatus},
                 {"TRIGger", calMgr_triggerPulseCalStatus}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        h.send(0, std::string(":CALibrate:RESults:") + c.kind + " TEMPDRIFT");
        EXPECT_EQ(h.number(c.parameter), CALtempDrift);
        EXPECT_EQ(ask(std::string(":CALibrate:RESults:") + c.kind + "?"), "TEMPDRIFT");
    }
    EXPECT_TRUE(h.eventCodes(0).empty());
}

TEST_F(CaliDiagCmds, CalibrateCvrSetupChangesNothingAndReportsSuccess)
{
    backdoorPasswordEnabled = 1;
    const int64_t idle = h.number(calMgr_calibrate);
    const int before = h.transactions(0);
    h.send(0, ":CALibrate CVRsetup");
    EXPECT_TRUE(h.eventCodes(0).empty());
    EXPECT_EQ(h.transactions(0), before);
    EXPECT_EQ(h.number(calMgr_calibrate), idle);
    // INTERNal starts a calibration, which needs the booted board's calibration tasks.
}

TEST_F(CaliDiagCmds, MarginsAnswerTheEntriesUpToTheEndMarkWithFourDecimals)
{
    backdoorPasswordEnabled = 1;
    VertRangeStress table[] = {{5.0f, 1.23456f, -2.0f}, {10.0f, 3.0f, 4.5f}, {0.0f, 9.0f, 9.0f}, {7.0f, 7.0f, 7.0f}};
    VertRangeStress* saved = vertRangeStresses[1];
    vertRangeStresses[1] = table;
    EXPECT_EQ(ask(":CALibrate:MARgins:CH2?"), "5.0000,1.2346,-2.0000,10.0000,3.0000,4.5000");
    vertRangeStresses[1] = saved;
    EXPECT_TRUE(h.eventCodes(0).empty());
}

// :SETCVR drives the calibration voltage reference's hardware: the booted test asks it.

TEST_F(CaliDiagCmds, TestSendsTheKeyThenTheRequestInTwoTransactions)
{
    const int before = h.transactions(0);
    h.send(0, ":TEST \"k\"");
    EXPECT_EQ(h.transactions(0) - before, 2);
    EXPECT_EQ(h.number(diag_calDiagRequest), DIAGtestRequest);
    h.eventCodes(0);
}

TEST_F(CaliDiagCmds, StopOnlyReadsTheAbortPseudoParameter)
{
    for (const char* message : {":TEST:STOP", ":DIAg:STOP"}) {
        SCOPED_TRACE(message);
        calDiagSetAbortFlag(0);
        const int before = h.transactions(0);
        h.send(0, message);
        EXPECT_EQ(h.transactions(0), before);
        EXPECT_TRUE(calDiagAborted());
        EXPECT_TRUE(h.eventCodes(0).empty());
    }
}

TEST_F(CaliDiagCmds, ExecuteReturnsOnceDiagnosticsRunAndTheNextSendWaitsForIt)
{
    h.start(0, ":DIAg:LEVEL TEST;:DIAg:EXECUTE");
    // Diagnostics start once the request has been applied; until then the
    // channel is held.
    for (int k = 0; k < 5000 && static_cast<uint32_t>(h.number(diag_calDiagRequest)) != DIAGrequest; ++k)
        taskDelay(1);
    ASSERT_EQ(static_cast<uint32_t>(h.number(diag_calDiagRequest)), DIAGrequest);
    calDiagExecSetRunningForTest(true);
    EXPECT_EQ(h.finish(0), "");
    EXPECT_EQ(GpibDiagsStarting, 0);
    calDiagExecSetRunningForTest(false);
    h.send(0, ":DIAg:LEVEL AREA");
    EXPECT_EQ(h.number(diag_calDiagRequest), DIAGrequest);
    EXPECT_EQ(h.number(diag_level), DIAGarea);
    h.eventCodes(0);
}

TEST_F(CaliDiagCmds, StateWritesOnOrOffByKeywordOrRoundedNumber)
{
    struct Case {
        const char* argument;
        uint32_t mode;
    } cases[] = {{"0.4", OFF}, {"0.6", ON}, {"-2", ON}, {"0", OFF}, {"EXECUTE", ON}, {"OFF", OFF}, {"ON", ON}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        h.send(0, std::string(":DIAg:STATE ") + c.argument);
        EXPECT_EQ(h.number(diag_mode), c.mode);
    }
    h.eventCodes(0);
}

TEST_F(CaliDiagCmds, SelectAllSelectsFromOneToTheNumberOfItems)
{
    h.put(diagResp_numItems, 5);
    h.put(diag_selectSubsystem, 3);
    h.send(0, ":DIAg:SELect:ALL ALL");
    EXPECT_EQ(h.number(diag_level), DIAGsubsystem);
    EXPECT_EQ(h.number(diag_selectSubsystem), 1);
    EXPECT_EQ(h.number(diag_selectLast), 5);
    h.eventCodes(0);
}

TEST_F(CaliDiagCmds, ItemQueriesAnswerElementNAndRefuseNumbersOutside0To15)
{
    h.put(diagResp_itemFailures, 7, 15);
    h.put(diagResp_itemSubItems, 9, 15);
    EXPECT_EQ(ask(":DIAg:ITEM? 15"), "\"\",\"\",7,9");
    EXPECT_EQ(ask(":DIAg:ITEM:FAILURES? 14.6"), "7");
    EXPECT_EQ(ask(":DIAg:ITEM:SUBITEMS? 15"), "9");
    EXPECT_EQ(ask(":DIAg:ITEM:NAMe? 0"), "\"\"");
    EXPECT_TRUE(h.eventCodes(0).empty());
    for (const char* message : {":DIAg:ITEM? 16", ":DIAg:ITEM? -1", ":DIAg:ITEM:NAMe? 15.5", ":DIAg:ITEM:RESULT? 99"}) {
        SCOPED_TRACE(message);
        EXPECT_EQ(ask(message), "");
        const std::vector<cmdtest::Event> events = h.events(0);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].code, 120);
        EXPECT_EQ(events[0].detail, "Item arg must be between 0 and 15");
    }
}

TEST_F(CaliDiagCmds, EventLogTextsOver79CharactersAreRefused)
{
    backdoorPasswordEnabled = 1;
    const int before = std::stoi(ask(":ERRlog:NUMENTries?"));
    h.send(0, ":ERRlog:ADD 1,2,\"" + std::string(80, 'x') + "\"");
    EXPECT_EQ(h.eventCodes(0), std::vector<int32_t>{144});
    EXPECT_EQ(std::stoi(ask(":ERRlog:NUMENTries?")), before);
    h.send(0, ":ERRlog:ADD 1,2,\"" + std::string(79, 'x') + "\"");
    EXPECT_TRUE(h.eventCodes(0).empty());
    EXPECT_EQ(std::stoi(ask(":ERRlog:NUMENTries?")), before + 1);
}

}  // namespace
