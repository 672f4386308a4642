// The measurement group on the harness: a result's qualifier raises its event
// while the value is answered as it is, the bounded re-reads of a slot's result,
// the immediate measurement's transactions, the statistics queries that refuse
// while statistics are off, the slot state's two transactions, the mid levels
// chosen by suffix and form, the gating and statistics-mode synonyms and the
// second source that refuses the histogram.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "command_group_test.h"
#include "remote/commands/measurement_actions.h"
#include "remote/commands/measurement_ids.h"

using namespace measurementIds;

namespace {

class MeasurementCmds : public cmdtest::CommandGroupTest {
protected:
    double number(const std::string& query) { return std::strtod(ask(query).c_str(), nullptr); }
};

// The qualifiers and their events as the measurement system documents them.
struct QualifierCase {
    int32_t qualifier;
    int32_t event;   // 0: none
};
const QualifierCase kQualifiers[] = {
    {1, 0},     {2, 0},     {3, 0},     {4, 540},   {5, 541},   {6, 542},   {7, 543},   {8, 544},   {9, 545},
    {10, 546},  {11, 548},  {12, 549},  {13, 547},  {14, 2225}, {15, 2200}, {16, 2201}, {17, 2202}, {18, 2203},
    {19, 2204}, {20, 2205}, {21, 2206}, {22, 2207}, {23, 2208}, {24, 2209}, {25, 2210}, {26, 2211}, {27, 2212},
    {28, 2213}, {29, 2214}, {30, 2215}, {31, 2216}, {32, 2217}, {33, 2218}, {34, 2219}, {35, 2220}, {36, 2221},
    {37, 2222}, {38, 2223}, {39, 2226}, {40, 2228}, {41, 2229}, {42, 2227}, {43, 2230}, {44, 0},    {-7, 0},
};

TEST_F(MeasurementCmds, ASlotValueIsAnsweredAsItIsAndItsQualifierQueuesItsEvent)
{
    for (const QualifierCase& c : kQualifiers) {
        SCOPED_TRACE(c.qualifier);
        EXPECT_EQ(gpibMeasQualifierEvent(c.qualifier), c.event);
        h.putReal(measMgr_value, 1.25 + c.qualifier, 3);
        h.put(measMgr_errorState, c.qualifier, 3);
        EXPECT_DOUBLE_EQ(number(":MEASUrement:MEAS3:VALue?"), 1.25 + c.qualifier);
        const std::vector<int32_t> expected = c.event != 0 ? std::vector<int32_t>{c.event} : std::vector<int32_t>{};
        EXPECT_EQ(h.eventCodes(0), expected);
    }
}

TEST_F(MeasurementCmds, ResultReadsRepeatUntilTheQualifierHoldsAndStopAtTheirBound)
{
    // Stable at once: one value read.
    int reads = 0;
    GpibMeasResult r = gpibMeasReadResult([] { return 29; }, [&] { return 1.0 + reads++; });
    EXPECT_EQ(r.tries, 1);
    EXPECT_EQ(r.qualifier, 29);
    EXPECT_DOUBLE_EQ(r.value, 1.0);
    // A qualifier that changes once: the second pair is taken.
    std::vector<int32_t> qualifiers = {1, 29, 29};
    size_t next = 0;
    reads = 0;
    r = gpibMeasReadResult([&] { return qualifiers[next < 2 ? next++ : 2]; }, [&] { return 10.0 + reads++; });
    EXPECT_EQ(r.tries, 2);
    EXPECT_EQ(r.qualifier, 29);
    EXPECT_DOUBLE_EQ(r.value, 11.0);
    // A qualifier that never holds still: the reads end with the last value and
    // the qualifier read after it.
    int32_t q = 0;
    reads = 0;
    r = gpibMeasReadResult([&] { return q++; }, [&] { return 100.0 + reads++; });
    EXPECT_EQ(r.tries, kGpibMeasValueTries);
    EXPECT_DOUBLE_EQ(r.value, 100.0 + kGpibMeasValueTries - 1);
    EXPECT_EQ(r.qualifier, kGpibMeasValueTries);
}

// Plays the math executor for one immediate measurement: once the start is
// committed, a short while later (the executor runs after the transaction), value,
// qualifier and DONE are published together.
std::string serveImmediate(cmdtest::GpibHarness& h, const std::string& message, double value, int32_t qualifier)
{
    h.start(0, message);
    for (int i = 0; i < 5000 && static_cast<uint32_t>(h.number(measMgr_doImmedMeas)) != START; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(static_cast<uint32_t>(h.number(measMgr_doImmedMeas)), START);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    h.putReal(measMgr_value, value, 0);
    h.put(measMgr_errorState, qualifier, 0);
    h.put(measMgr_doImmedMeas, DONE);
    return h.finish(0);
}

TEST_F(MeasurementCmds, TheImmediateValueSendsThePendingBatchThenTheStartAloneAndAnswersItsResult)
{
    for (int32_t channel = 0; channel < 4; ++channel)
        h.put(wfmMgr_activationState, 1, channel);
    // The last measurement's result, still in the database when the start is applied.
    h.putReal(measMgr_value, 7.5, 0);
    h.put(measMgr_errorState, 1, 0);
    h.put(measMgr_doImmedMeas, DONE);
    const int before = h.transactions(0);
    const std::string answer = serveImmediate(h, ":MEASUrement:IMMed:TYPe PERIod;:MEASUrement:IMMed:SOUrce1 CH2;"
                                                 ":MEASUrement:IMMed:VALue?", 2.5e-6, 5);
    // The type in the batch, the source as its own, then the start alone.
    EXPECT_EQ(h.transactions(0) - before, 3);
    EXPECT_EQ(h.number(measMgr_type, 0), MEASperiod);
    EXPECT_EQ(h.number(measMgr_source1, 0), WFMch2);
    // The answer is the value the executor published for this start, and its
    // qualifier's event is queued.
    EXPECT_DOUBLE_EQ(std::strtod(answer.c_str(), nullptr), 2.5e-6) << answer;
    EXPECT_EQ(h.eventCodes(0), std::vector<int32_t>{gpibMeasQualifierEvent(5)});
}

TEST_F(MeasurementCmds, StatisticsOfASlotAreRefusedWhileStatisticsOrTheSlotAreOff)
{
    h.putReal(measMgr_mean, 4.25, 2);
    h.putReal(measMgr_count, 17, 2);
    struct Case {
        const char* mode;
        const char* state;
        bool answers;
    } cases[] = {{"OFF", "OFF", false}, {"OFF", "ON", false}, {"ALL", "OFF", false}, {"ALL", "ON", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.state);
        h.send(0, std::string(":MEASUrement:STATIstics:MODe ") + c.mode + ";:MEASUrement:MEAS2:STATE " + c.state);
        h.eventCodes(0);
        ASSERT_EQ(h.number(measMgr_displayState, 2), std::string(c.state) == "ON" ? ON : OFF);
        for (const char* statistic : {"MEAN", "COUNt", "MAXimum", "MINImum", "STDdev"}) {
            SCOPED_TRACE(statistic);
            const double answer = number(std::string(":MEASUrement:MEAS2:") + statistic + "?");
            if (c.answers) {
                EXPECT_TRUE(h.eventCodes(0).empty());
            } else {
                EXPECT_DOUBLE_EQ(answer, 9.9E37);
                const std::vector<cmdtest::Event> events = h.events(0);
                ASSERT_EQ(events.size(), 1u);
                EXPECT_EQ(events[0].code, 2231);
            }
        }
        if (c.answers) {
            EXPECT_DOUBLE_EQ(number(":MEASUrement:MEAS2:MEAN?"), h.real(measMgr_mean, 2));
            EXPECT_DOUBLE_EQ(number(":MEASUrement:MEAS2:COUNt?"), h.real(measMgr_count, 2));
        }
    }
}

TEST_F(MeasurementCmds, SwitchingASlotOnIsTwoTransactionsAndOffIsOne)
{
    h.watch(measMgr_displayState, 5);
    int before = h.transactions(0);
    h.send(0, ":MEASUrement:MEAS5:STATE ON");
    EXPECT_EQ(h.transactions(0) - before, 2);
    // The remote's own state goes first but is not what its transaction commits:
    // the slot's state changes once, to on.
    using Journal = std::vector<std::vector<cmdtest::Change>>;
    EXPECT_EQ(h.journal(), (Journal{{{measMgr_displayState, 5, ON}}}));
    EXPECT_EQ(ask(":MEASUrement:MEAS5:STATE?"), "1");
    before = h.transactions(0);
    h.send(0, ":MEASUrement:MEAS5:STATE OFF");
    EXPECT_EQ(h.transactions(0) - before, 1);
    EXPECT_EQ(h.journal(), (Journal{{{measMgr_displayState, 5, OFF}}}));
    EXPECT_EQ(h.number(measMgr_displayState, 5), OFF);
    EXPECT_EQ(ask(":MEASUrement:MEAS5:STATE?"), "0");
    EXPECT_TRUE(h.eventCodes(0).empty());
}

TEST_F(MeasurementCmds, MidLevelsFollowTheSuffixTheUnitAndTheForm)
{
    struct Case {
        const char* header;
        uint32_t parameter;
        int32_t element;
        double value;
    } cases[] = {
        {":MEASUrement:MEAS4:REFLevel:PERCent:MID2", measMgr_mid2RefPercent, 4, 40},
        {":MEASUrement:MEAS4:REFLevel:PERCent:MID", measMgr_midRefPercent, 4, 35},
        {":MEASUrement:MEAS6:REFLevel:ABSolute:MID2", measMgr_mid2RefAbsolute, 6, 0.125},
        {":MEASUrement:IMMed:REFLevel:ABSolute:MID1", measMgr_midRefAbsolute, 0, -0.5},
        {":MEASUrement:IMMed:REFLevel:PERCent:MID2", measMgr_mid2RefPercent, 0, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        h.send(0, std::string(c.header) + " " + std::to_string(c.value));
        EXPECT_DOUBLE_EQ(h.real(c.parameter, c.element), c.value);
        EXPECT_DOUBLE_EQ(number(std::string(c.header) + "?"), c.value);
    }
    // The All form's query reads the immediate measurement's level.
    EXPECT_DOUBLE_EQ(number(":MEASUrement:REFLevel:PERCent:MID2?"), h.real(measMgr_mid2RefPercent, 0));
    EXPECT_DOUBLE_EQ(number(":MEASUrement:REFLevel:ABSolute:MID?"), h.real(measMgr_midRefAbsolute, 0));
    EXPECT_TRUE(h.eventCodes(0).empty());
}

TEST_F(MeasurementCmds, GatingAndStatisticsModeSynonymsReadBackAsTheirSettings)
{
    h.send(0, ":VERBose OFF");
    struct Case {
        const char* set;
        const char* query;
        const char* answer;
    } cases[] = {
        {":MEASUrement:GATing 1", ":MEASUrement:GATing?", "CURS"},
        {":MEASUrement:GATing 0", ":MEASUrement:GATing?", "OFF"},
        {":MEASUrement:GATing ON", ":MEASUrement:GATing?", "CURS"},
        {":MEASUrement:GATing ZOOm", ":MEASUrement:GATing?", "ZOOM1"},
        {":MEASUrement:GATing ZOOM3", ":MEASUrement:GATing?", "ZOOM3"},
        {":MEASUrement:GATing OFF", ":MEASUrement:GATing?", "OFF"},
        {":MEASUrement:STATIstics:MODe MINMax", ":MEASUrement:STATIstics:MODe?", "ALL"},
        {":MEASUrement:STATIstics:MODe VALUEMean", ":MEASUrement:STATIstics:MODe?", "VALUEM"},
        {":MEASUrement:STATIstics:MODe MEANSTDdev", ":MEASUrement:STATIstics:MODe?", "ALL"},
        {":MEASUrement:STATIstics:MODe OFF", ":MEASUrement:STATIstics:MODe?", "OFF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        const int before = h.transactions(0);
        h.send(0, c.set);
        EXPECT_EQ(h.transactions(0) - before, 1);
        EXPECT_EQ(ask(c.query), c.answer);
    }
    h.send(0, ":VERBose ON");
    h.send(0, ":MEASUrement:GATing CURSor");
    EXPECT_EQ(ask(":MEASUrement:GATing?"), "CURSOR");
    h.send(0, ":VERBose OFF");
    EXPECT_TRUE(h.eventCodes(0).empty());
}

TEST_F(MeasurementCmds, TheHistogramIsAFirstSourceButNoSecondOne)
{
    h.send(0, ":MEASUrement:MEAS1:SOUrce2 CH3");
    EXPECT_EQ(h.number(measMgr_source2, 1), WFMch3);
    h.send(0, ":MEASUrement:MEAS1:SOUrce2 HIStogram");
    EXPECT_EQ(h.eventCodes(0), std::vector<int32_t>{141});
    EXPECT_EQ(h.number(measMgr_source2, 1), WFMch3);
    h.send(0, ":MEASUrement:IMMed:SOUrce2 HIStogram");
    EXPECT_EQ(h.eventCodes(0), std::vector<int32_t>{141});
    h.send(0, ":MEASUrement:MEAS1:SOUrce HIStogram");
    EXPECT_TRUE(h.eventCodes(0).empty());
    EXPECT_EQ(h.number(measMgr_source1, 1), MEAShistogram);
    EXPECT_EQ(ask(":MEASUrement:MEAS1:SOUrce1?"), "HISTOGRAM");
    EXPECT_EQ(ask(":MEASUrement:MEAS1:SOUrce2?"), "CH3");
    // Delay edges by suffix.
    h.send(0, ":MEASUrement:MEAS1:DELay:EDGE2 FALL;:MEASUrement:MEAS1:DELay:EDGE1 RISe");
    EXPECT_EQ(h.number(measMgr_delayEdge2, 1), MEASfall);
    EXPECT_EQ(h.number(measMgr_delayEdge1, 1), MEASrise);
    EXPECT_EQ(ask(":MEASUrement:MEAS1:DELay:EDGE2?"), "FALL");
}

TEST_F(MeasurementCmds, TypesReadBackAndAFreshSlotAnswersItsMethod)
{
    // Whole keywords (VERBose on), and short forms.
    h.send(0, ":MEASUrement:MEAS1:TYPe FREQuency;:MEASUrement:MEAS2:TYPe DELay;:MEASUrement:MEAS3:TYPe PHAse");
    EXPECT_EQ(ask(":MEASUrement:MEAS1:TYPe?"), "FREQUENCY");
    EXPECT_EQ(ask(":MEASUrement:MEAS2:TYPe?"), "DELAY");
    EXPECT_EQ(ask(":MEASUrement:MEAS3:TYPe?"), "PHASE");
    EXPECT_EQ(ask(":MEASUrement:MEAS7:METHod?"), "HISTOGRAM");
    h.send(0, ":VERBose OFF");
    EXPECT_EQ(ask(":MEASUrement:MEAS1:TYPe?"), "FREQ");
    EXPECT_EQ(ask(":MEASUrement:MEAS7:METHod?"), "HIS");
    h.send(0, ":VERBose ON");
    EXPECT_TRUE(h.eventCodes(0).empty());
}

}  // namespace
