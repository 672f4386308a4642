// The histogram group on the harness: the box corners as one transaction and
// their NR3 answers, the data query refused while the histogram is off, its
// transactions and shipped counts when it is on, the settings that go as
// transactions of their own, and the display query of a value no keyword names.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "gpib_harness.h"
#include "remote/commands/gpib_cmd_groups.h"
#include "remote/commands/gpib_ship.h"
#include "remote/commands/histogram_ids.h"
#include "remote/commands/waveform_ids.h"
#include "remote/parser/cp_srun.h"
#include "waveform/sr_wfm_slots.h"
#include "waveform/wfm_facade.h"

using namespace histogramIds;

namespace {

// Handles of the sets the save/recall side ships, one per slot; the executor's
// write signal and the flag that gives its read back.
constexpr uint32_t kDataPtr = 0x00F38054, kWriteToIO = 0x00EB4070, kSendReadDone = 0x00F3C070;
constexpr uint32_t kDataSources = 0x01E70070, kCh1 = 0x00448004;   // saveRecallWfm_dataSources; WFMch1
constexpr uint32_t kTrue = 0x008B4004, kFalse = 0x008B0004, kOff = 0x00264004;

class HistogramCmds : public ::testing::Test {
protected:
    void SetUp() override { h.processor(0).headerFlag = 0; }

    static std::vector<std::string> fields(std::string answer)
    {
        if (!answer.empty() && answer.back() == '\n')
            answer.pop_back();
        std::vector<std::string> out;
        std::stringstream in(answer);
        for (std::string f; std::getline(in, f, ',');)
            out.push_back(f);
        return out;
    }

    cmdtest::GpibHarness h{{gpibHistogramCmds}};
};

TEST_F(HistogramCmds, BoxCornersGoInOneTransactionAndAnswerInOrder)
{
    struct Case {
        const char* header;
        bool exact;
        double values[4];
        uint32_t ids[4];
    } cases[] = {
        {":HIStogram:BOX", false, {1E-6, 0.5, 2E-6, -0.5}, {histogram_boxX1, histogram_boxY1, histogram_boxX2, histogram_boxY2}},
        {":HIStogram:BOXPcnt",
         true,
         {10, 20, 30, 40},
         {histogram_boxX1Pcnt, histogram_boxY1Pcnt, histogram_boxX2Pcnt, histogram_boxY2Pcnt}},
    };
    for (Case& c : cases) {
        for (bool batching : {true, false}) {
            SCOPED_TRACE(std::string(c.header) + (batching ? " batching" : " not batching"));
            h.setBatching(0, batching);
            std::ostringstream message;
            message << c.header << " " << c.values[0] << "," << c.values[1] << "," << c.values[2] << ","
                    << c.values[3] << ";:HIStogram:SIZe 3";
            const int before = h.transactions(0);
            EXPECT_EQ(h.send(0, message.str()), "");
            // Batching off, the size goes alone after the four corners.
            EXPECT_EQ(h.transactions(0) - before, batching ? 1 : 2);
            // The corners in units follow the screen's percentages: only their
            // order and signs are kept exactly; the percentages are the numbers given.
            for (int i = 0; i < 4; ++i) {
                if (c.exact)
                    EXPECT_DOUBLE_EQ(h.real(c.ids[i]), c.values[i]);
                else
                    EXPECT_EQ(h.real(c.ids[i]) > 0, c.values[i] > 0);
            }
            const std::vector<std::string> answer = fields(h.send(0, std::string(c.header) + "?"));
            ASSERT_EQ(answer.size(), 4u);
            for (int i = 0; i < 4; ++i)
                EXPECT_NEAR(std::strtod(answer[i].c_str(), nullptr), h.real(c.ids[i]),
                            1e-4 * std::abs(h.real(c.ids[i])) + 1e-12);
            // Change them for the next round.
            for (double& v : c.values)
                v = v / 2;
        }
    }
    EXPECT_TRUE(h.eventCodes(0).empty());
}

TEST_F(HistogramCmds, DataWhileTheHistogramIsOffIsRefusedAndChangesNothing)
{
    h.put(saveRecallWfm_source, WFMch2);
    h.put(wfmMgr_activationState, 0, 20);
    const int before = h.transactions(0);
    EXPECT_EQ(h.send(0, ":HIStogram:DATa?"), "");
    EXPECT_EQ(h.eventCodes(0), std::vector<int32_t>{2244});
    EXPECT_EQ(h.transactions(0), before);
    EXPECT_EQ(h.number(saveRecallWfm_source), WFMch2);
}

// Plays the save/recall executor for one histogram data query on channel 0: once
// the query has asked (the wrapper) with the histogram as the source, the set read
// from the histogram's slot is handed up with the write signal, as the executor
// does, and after the read is given back the wrapper is returned to OFF. Returns
// the query's response.
std::string serveDataQuery(cmdtest::GpibHarness& h, const std::string& message, WfmFacade* read)
{
    const int64_t before = h.number(saveRecallWfm_source);
    h.start(0, message);
    // Polled: the query's transaction ends in another task.
    for (int i = 0; i < 5000 && static_cast<uint32_t>(h.number(saveRecallWfm_modeWrapper)) != WFMcurveQuery; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(static_cast<uint32_t>(h.number(saveRecallWfm_modeWrapper)), WFMcurveQuery);
    // The executor's read names the source in force: the histogram.
    EXPECT_EQ(static_cast<uint32_t>(h.number(saveRecallWfm_source)), MEAShistogram);
    h.put(kSendReadDone, kFalse);
    const int32_t handle = read != nullptr ? wfmHandleBorrow(read) : 0;
    h.put(kDataPtr, handle, 0);
    h.put(kWriteToIO, kTrue);
    // Shipped or not, the read is given back.
    EXPECT_EQ(static_cast<uint32_t>(h.number(kSendReadDone)), kTrue);
    EXPECT_EQ(static_cast<uint32_t>(h.number(kWriteToIO)), kFalse);
    // The write signal puts the source the query found back, not the shipped set's.
    EXPECT_EQ(h.number(saveRecallWfm_source), before);
    h.put(saveRecallWfm_modeWrapper, kOff);
    std::string answer = h.finish(0);
    if (handle != 0)
        wfmHdrDelete(handle);
    return answer;
}

// The histogram goes out as the query's response, as text of its 8-byte counts
// whatever the curve settings are, and the data source is back as it was.
TEST_F(HistogramCmds, DataSendsTheHistogramSourceAloneThenTheQueryThatShipsIt)
{
    // The run time's histogram: three counts in the histogram's slot.
    std::vector<uint64_t> counts = {5, 0, 1234567890123ull};
    WfmFacade histogram(WFMDATA_VECTOR, 1);
    histogram.setWaveformSizeAndOffsets(EXPLICIT_UINT64, 0, static_cast<uint32_t>(counts.size()), 0, 0, 0, 0, 0);
    histogram.setBegOfCurveStorage(counts.data(), 0, 0);
    histogram.setEndOfCurveStorage(counts.data() + counts.size(), 0, 0);
    histogram.setSrSource(kCh1);
    // More than one curve source: the histogram's query sends none of them.
    h.put(kDataSources, kCh1, 0);
    h.put(kDataSources, WFMch2, 1);
    h.put(saveRecallWfm_source, WFMch2);
    h.put(waveformIds::saveRecallWfm_dataEncoding, waveformIds::WFMDATAriBinary);
    h.send(0, ":HIStogram:STATE ON");
    ASSERT_NE(h.number(wfmMgr_activationState, 20), 0);

    h.processor(0).headerFlag = 1;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const int before = h.transactions(0);
        EXPECT_EQ(serveDataQuery(h, ":HIStogram:SIZe 3;:HIStogram:DATa?", &histogram),
                  ":HISTOGRAM:DATA 5," + std::to_string(counts[1]) + ",1234567890123");
        // The size (flushed first), the source alone, device and query together, then
        // the source put back.
        EXPECT_EQ(h.transactions(0) - before, 4);
        EXPECT_EQ(h.number(saveRecallWfm_IOdevice), WFMgpib);
        EXPECT_EQ(h.number(saveRecallWfm_source), WFMch2);
        EXPECT_EQ(h.number(saveRecallWfm_modeWrapper), static_cast<int64_t>(DONE));
        counts[1] += 7;
    }
    EXPECT_TRUE(h.eventCodes(0).empty());
}

// The executor handed nothing up: the query answers nothing and reports nothing,
// the read is given back and the source is back as it was.
TEST_F(HistogramCmds, DataWithNoHistogramReadAnswersNothing)
{
    h.put(saveRecallWfm_source, WFMch2);
    h.send(0, ":HIStogram:STATE ON");
    std::string answer = serveDataQuery(h, ":HIStogram:DATa?", nullptr);
    if (!answer.empty() && answer.back() == '\n')
        answer.pop_back();
    EXPECT_EQ(answer, "");
    EXPECT_TRUE(h.eventCodes(0).empty());
    EXPECT_EQ(h.number(saveRecallWfm_source), WFMch2);
    EXPECT_EQ(h.number(saveRecallWfm_modeWrapper), static_cast<int64_t>(DONE));
}

TEST_F(HistogramCmds, StateAndSourceGoAsTransactionsOfTheirOwn)
{
    struct Case {
        const char* middle;
        int transactions;
    } cases[] = {
        {":HIStogram:STATE ON", 3},
        {":HIStogram:SOUrce CH2", 3},
        {":HIStogram:FUNCtion VERTical", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.middle);
        const int before = h.transactions(0);
        h.send(0, std::string(":HIStogram:SIZe 2;") + c.middle + ";:HIStogram:DISplay LOG");
        EXPECT_EQ(h.transactions(0) - before, c.transactions);
    }
    EXPECT_EQ(h.number(histogram_source), WFMch2);
    h.eventCodes(0);
}

// The mode turns the display ON, which no display keyword names: the query says so
// with event 220 instead of leaving the controller waiting, and the message goes on.
TEST_F(HistogramCmds, TheDisplayQueryOfAValueWithoutAKeywordLeavesEvent220)
{
    h.send(0, ":HIStogram:DISplay LOG");
    EXPECT_EQ(h.ask(0, ":HIStogram:DISplay?"), "LOG");
    h.send(0, ":HIStogram:MODe HORizontal");
    ASSERT_EQ(h.number(histogram_display), ON);
    EXPECT_EQ(h.ask(0, ":HIStogram:DISplay?;:HIStogram:FUNCtion?"), "HORIZONTAL");
    EXPECT_EQ(h.events(0), (std::vector<cmdtest::Event>{{220, "No keyword for the setting's value"}}));
    EXPECT_EQ(h.ask(0, ":HIStogram:DISplay?"), "");
    EXPECT_EQ(h.eventCodes(0), std::vector<int32_t>{220});
    // Every value a display keyword names answers that keyword, without an event.
    for (const char* keyword : {"LINEAR", "LOG", "OFF"}) {
        h.send(0, std::string(":HIStogram:DISplay ") + keyword);
        EXPECT_EQ(h.ask(0, ":HIStogram:DISplay?"), keyword);
    }
    EXPECT_TRUE(h.events(0).empty());
}

}  // namespace
