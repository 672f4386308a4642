// The horizontal group on the harness: roll keywords, fit to screen, the units
// readout behind service access, the scale headers' transactions and learn-string
// membership, per-waveform frames; and the frame time-stamp queries, answered by
// a stand-in for the save/recall executor that sends the results of a fixture set
// of stamped frames up as the executor does, while the asking channel waits.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "command_group_test.h"
#include "hostlink/gpib/gpib_service_actions.h"
#include "remote/commands/horizontal_ids.h"
#include "waveform/sr_wfm_slots.h"
#include "waveform/wfm_facade.h"

using namespace horizontalIds;

namespace {

// A response read with finish(), without its terminator.
std::string trimmed(std::string answer)
{
    // The empty test comes first, because back() on an empty string is undefined. A query that
    // answered nothing therefore comes out as "" and not as a crash.
    while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r'))
        answer.pop_back();
    return answer;
}

// A test that opens service access would leave it open for the tests run after it, and their
// expected refusals would then not come. Clearing the flag in TearDown keeps the tests independent
// of their order.
class HorizontalCmds : public cmdtest::CommandGroupTest {
protected:
    void TearDown() override { backdoorPasswordEnabled = 0; }
};

// ROLL ON is stored as TRIGauto, the same value as AUTO, so it reads back as AUTO and the word ON
// never returns. Keywords are taken in either case, as the "off" row shows.
TEST_F(HorizontalCmds, RollOnAndAutoAreAutomaticRollAndFitToScreenIsAlwaysOne)
{
    struct Case {
        const char* set;
        uint32_t written;
        const char* answer;
    } cases[] = {{"ON", TRIGauto, "AUTO"}, {"OFF", OFF, "OFF"}, {"AUTO", TRIGauto, "AUTO"}, {"off", OFF, "OFF"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        h.send(0, std::string(":HORizontal:ROLL ") + c.set);
        EXPECT_EQ(static_cast<uint32_t>(h.number(acqMgr_rollMode)), c.written);
        EXPECT_EQ(ask(":HORizontal:ROLL?"), c.answer);
    }
    h.send(0, ":HORizontal:ROLL 1");
    // Roll takes keywords and no numbers, so the 1 has to leave an event. Reading the codes also
    // empties the queue, which lets the last check of this test speak for the fit-to-screen set
    // and query alone.
    EXPECT_FALSE(h.eventCodes(0).empty());
    // The 0 is accepted without an event and has no effect on the answer, which stays 1.
    h.send(0, ":HORizontal:FITtoscreen 0");
    EXPECT_DOUBLE_EQ(std::stod(ask(":HORizontal:FITtoscreen?")), 1.0);
    EXPECT_TRUE(h.events(0).empty());
}

TEST_F(HorizontalCmds, UnitsTextIsOpenAndTheNumericFormsNeedServiceAccess)
{
    h.send(0, ":HORizontal:MAIn:UNIts \"div\"");
    EXPECT_EQ(h.text(horzCmdr_timeUnits), "div");
    EXPECT_TRUE(h.events(0).empty());

    // Sets and queries share one list because both must come back empty with exactly one event,
    // 113. The three-argument form is gated too, although the text alone is open to everyone.
    const char* gated[] = {":HORizontal:MAIn:UNIts 1,\"ms\",0", ":HORizontal:MAIn:UNIts:VALue?",
                           ":HORizontal:MAIn:UNIts:OFFset?", ":HORizontal:MAIn:UNIts:VALue 3"};
    for (const char* message : gated) {
        SCOPED_TRACE(message);
        EXPECT_EQ(ask(message), "");
        const std::vector<cmdtest::Event> events = h.events(0);
        // An assertion that stops the test here, since events[0] below would read past an empty
        // vector.
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].code, 113);
    }
    // The refused three-argument form carried "ms". Finding "div" still in place shows that the
    // refusal came before any of its arguments was written.
    EXPECT_EQ(h.text(horzCmdr_timeUnits), "div");

    h.send(0, ":PASSWord MELVOK");
    // Taken before the numeric sets so that it can be compared after them. With access open they
    // are accepted without an event, yet the multiplier stays at this value: 5,"s",7 changes the
    // units text and VALue 3 changes nothing.
    const double multiplier = h.real(horzCmdr_timeMultiplier);
    h.send(0, ":HORizontal:MAIn:UNIts \"s\"");
    EXPECT_EQ(h.text(horzCmdr_timeUnits), "s");
    // Back to "div" first, so that the "s" of the three-argument form below shows as a change.
    h.send(0, ":HORizontal:MAIn:UNIts \"div\"");
    EXPECT_EQ(h.text(horzCmdr_timeUnits), "div");
    h.send(0, ":HORizontal:MAIn:UNIts 5,\"s\",7");
    EXPECT_EQ(h.text(horzCmdr_timeUnits), "s");
    h.send(0, ":HORizontal:MAIn:UNIts:VALue 3");
    EXPECT_DOUBLE_EQ(h.real(horzCmdr_timeMultiplier), multiplier);
    EXPECT_DOUBLE_EQ(std::stod(ask(":HORizontal:MAIn:UNIts:VALue?")), multiplier);
    h.send(0, ":HORizontal:MAIn:UNIts 2");
    EXPECT_EQ(h.text(horzCmdr_timeUnits), "s");
    EXPECT_TRUE(h.events(0).empty());
}

TEST_F(HorizontalCmds, ScaleIsSentAloneAndOnlyTheMainScaleIsLearned)
{
    // The position follows the scale in the same message but may not share its transaction, hence
    // two. Were the scale batched with its neighbours, the difference would be 1.
    const int before = h.transactions(0);
    h.send(0, ":HORizontal:SCAle 1E-3;:HORizontal:POSition 50");
    EXPECT_EQ(h.transactions(0) - before, 2);
    EXPECT_DOUBLE_EQ(h.real(horzCmdr_mainTimePerDiv), 1E-3);
    EXPECT_DOUBLE_EQ(h.real(tposMgr_mainHRef), 50.0);
    const std::string scales = ask(":HORizontal:SCAle?;:HORizontal:SECdiv?;:HORizontal:MAIn:SCAle?");
    // The three headers are one setting under different names, so the text up to the first
    // semicolon must be repeated exactly by the other two.
    const std::string one = scales.substr(0, scales.find(';'));
    EXPECT_DOUBLE_EQ(std::stod(one), 1E-3);
    EXPECT_EQ(scales, one + ";" + one + ";" + one);

    // The learn strings are searched by header words below, so the headers have to be on. With
    // them off the checks for absent headers would pass whatever was learned.
    h.send(0, ":HEADER ON");
    for (const char* query : {"*LRN?", ":HORizontal?"}) {
        SCOPED_TRACE(query);
        const std::string answer = ask(query);
        // The main scale once, under :HORIZONTAL:MAIN; no other scale header.
        const size_t scale = answer.find("SCALE 1.0000E-3");
        // Stopping here matters for the next search: with npos, scale + 1 wraps round to 0 and the
        // search would start over from the beginning.
        ASSERT_NE(scale, std::string::npos) << answer;
        EXPECT_EQ(answer.find("SCALE 1.0000E-3", scale + 1), std::string::npos) << answer;
        // Two spellings are right, because a header that follows a sibling in the answer leaves
        // out the path they share. After INTERPRATIO the scale appears as plain SCALE, otherwise
        // with its full path.
        EXPECT_TRUE(answer.find(":HORIZONTAL:MAIN:SCALE 1.0000E-3") != std::string::npos ||
                    answer.find(":HORIZONTAL:MAIN:INTERPRATIO 1.0000;SCALE 1.0000E-3") != std::string::npos)
            << answer;
        for (const char* absent : {"SECDIV", "TIMESTAMP", "FITTOSCREEN", "UNITS:VALUE", "UNITS:OFFSET"})
            EXPECT_EQ(answer.find(absent), std::string::npos) << absent;
    }
}

TEST_F(HorizontalCmds, FramesOfEachWaveformUseItsIndex)
{
    // The element is the waveform's zero-based index, channels first, then math, then references:
    // CH3 is 2, MATH1 is 4, MATH2 is 5 and REF4 is 11. A wrong offset for one family shows in its
    // row.
    struct Case {
        const char* header;
        uint32_t parameter;
        int32_t element;
    } cases[] = {
        {":HORizontal:TREVanish:SELECTED:MATH2", trevanish_selFrame, 5},
        {":HORizontal:TREVanish:SELECTED:CH3", trevanish_selFrame, 2},
        {":HORizontal:TREVanish:MULtipleframes:FRAMESTart:REF4", trevanish_startFrame, 11},
        {":HORizontal:TREVanish:MULtipleframes:NUMFRames:MATH1", trevanish_numFrames, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        // The mode and a count of 10 are put before each set, so that frame 7 lies within the
        // frames there are.
        h.put(acqMgr_trevanishMode, ON);
        h.put(trevanish_count, 10);
        h.send(0, std::string(c.header) + " 7");
        EXPECT_EQ(h.number(c.parameter, c.element), 7);
        EXPECT_EQ(ask(std::string(c.header) + "?"), "7");
    }
}

// Frames stamped as a segmented acquisition leaves them.
class StampedFrames : public WfmFacade {
public:
    std::vector<int32_t> seconds;
    std::vector<double> fractions;
    // The frame counts from zero here, while the commands count from one. at() throws for a frame
    // past the stamps, so a wrong range fails the test instead of reading stray memory.
    int32_t getTimeStampGmtSeconds(uint32_t frame, uint32_t) const override { return seconds.at(frame); }
    double getTimeStampFractionalSeconds(uint32_t frame, uint32_t) const override { return fractions.at(frame); }
};

// Answers the executor's part of each time-stamp query: once a channel has set the
// query running, the results of `answer` go up with the facade's handle.
class TsQueries : public HorizontalCmds {
protected:
    void SetUp() override
    {
        HorizontalCmds::SetUp();
        // Copied into a string at once, because the pointer from getenv may no longer be good
        // after the setenv below.
        savedTz = std::getenv("TZ") != nullptr ? std::getenv("TZ") : "";
        // The expected texts are written in UTC, so the host's own zone must not shift them. The
        // offset a test wants is given through realDateTime_timeZone instead.
        setenv("TZ", "UTC", 1);
        tzset();
        // The stamps lie one second apart from 09:05:07 and each has its own fraction, so a
        // skipped or swapped frame changes the text.
        frames.seconds = {1047632707, 1047632708, 1047632709, 1047632710, 1047632711};
        frames.fractions = {0.1, 0.25, 0.5, 0.75, 0.123456789012};
        // The handle borrows the member, so it has to be deleted in TearDown while frames still
        // exists. It is put up once for the whole test; the answers to single queries add just
        // seconds and a fraction.
        handle = wfmHandleBorrow(&frames);
        h.put(trevanish_tsQueryPtrResult, handle);
    }
    void TearDown() override
    {
        wfmHdrDelete(handle);
        setenv("TZ", savedTz.c_str(), 1);
        tzset();
        HorizontalCmds::TearDown();
    }

    // Waits for the query, then sends (seconds, fraction) up as its results.
    void answerOnce(int32_t seconds, double fraction)
    {
        // Spins with no limit until a query has set the mode, so it suits queries that really run.
        // Those answered without a transaction would leave it waiting and are sent with ask()
        // instead.
        while (static_cast<uint32_t>(h.number(saveRecallWfm_mode)) != TREVANISHTSquery)
            std::this_thread::yield();
        // Both results go up before the done flag, because the flag is what lets the waiting query
        // go on. Raised first, it could let the query format the results of the one before.
        h.put(trevanish_tsQueryGmtResult, seconds);
        h.putReal(trevanish_tsQueryFracResult, fraction);
        h.put(trevanish_tsQueryResultsDone, DBMStrue);
        // The all-frames query leaves the mode set; the next query starts from off.
        h.put(saveRecallWfm_mode, OFF);
    }
    // One query answered with (seconds, fraction): its response.
    std::string answered(const std::string& query, int32_t seconds, double fraction, int channel = 0)
    {
        // start() comes back while the query is still waiting, which leaves this thread free to
        // play the executor. finish() then collects the response.
        h.start(channel, query);
        answerOnce(seconds, fraction);
        return trimmed(h.finish(channel));
    }

    StampedFrames frames;
    int32_t handle = 0;
    std::string savedTz;
};

TEST_F(TsQueries, TextsOfAbsoluteAndDeltaStampsAndTheirRounding)
{
    // The fraction is rounded to twelve digits, and 0.9999999999999 carries into the seconds, 07
    // to 08. The bias is in minutes and is subtracted: 60 turns 09:05 into 08:05, -120 into 11:05.
    // A delta up to 359999 s is written as 99:59:59; at 360000 s it becomes years, days and time,
    // here 4 days and 4 hours. A fraction that is not a number means there is no stamp.
    struct Case {
        const char* query;
        int32_t seconds;
        double fraction;
        int64_t bias;
        const char* answer;
    } cases[] = {
        {":HORizontal:TREVanish:TIMEStamp:SELECTED:CH1?", 1047632707, 0.123456789012, 0,
         "\"14 Mar 2003 09:05:07.123 456 789 012\""},
        {":HORizontal:TREVanish:TIMEStamp:SELECTED:CH1?", 1047632707, 0.9999999999999, 0,
         "\"14 Mar 2003 09:05:08.000 000 000 000\""},
        {":HORizontal:TREVanish:TIMEStamp:FRAme:CH1? 2", 1047632707, 0.5, 60,
         "\"14 Mar 2003 08:05:07.500 000 000 000\""},
        {":HORizontal:TREVanish:TIMEStamp:REF?", 1047632707, 0.5, -120,
         "\"14 Mar 2003 11:05:07.500 000 000 000\""},
        {":HORizontal:TREVanish:TIMEStamp:BETWeen:CH1? 1,2", 0, -12.5E-6, 0, "\"-00:00:00.000 012 500 000\""},
        {":HORizontal:TREVanish:TIMEStamp:DELTa:CH1?", 359999, 0.0, 0, "\"99:59:59.000 000 000 000\""},
        {":HORizontal:TREVanish:TIMEStamp:DELTa:CH1?", 360000, 0.0, 0, "\"000:004 04:00:00.000 000 000 000\""},
        {":HORizontal:TREVanish:TIMEStamp:SELECTED:CH1?", 1047632707, std::nan(""), 0,
         "\"timestamp not available\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        h.put(realDateTime_timeZone, c.bias);
        EXPECT_EQ(answered(c.query, c.seconds, c.fraction), c.answer);
        EXPECT_TRUE(h.events(0).empty());
    }
}

TEST_F(TsQueries, EachQueryIsOneBatchThenTheQueryAlone)
{
    const char* kAbsolute = "\"14 Mar 2003 09:05:07.500 000 000 000\"";
    const char* kDelta = "\"033:080 09:05:07.500 000 000 000\"";
    // Frames go out counted from zero and in the order given, so "4,2" becomes start 3 and stop 1,
    // and a query without a frame argument asks for frame 0. The delta text splits 1047632707 s
    // into 12125 days and 09:05:07, and the days into 33 years of 365 days and 80 days.
    struct Case {
        const char* query;
        uint32_t kind;
        uint32_t source;
        int64_t start, stop;   // -1: not set
        const char* answer;
    } cases[] = {
        {":HORizontal:TREVanish:TIMEStamp:SELECTED:CH1?", TREVANISHTSselected, WFMch1, -1, -1, kAbsolute},
        {":HORizontal:TREVanish:TIMEStamp:FRAme:CH1? 3", TREVANISHTSframe, WFMch1, 2, 2, kAbsolute},
        {":HORizontal:TIMEStamp:CH1?", TREVANISHTSframe, WFMch1, 0, 0, kAbsolute},
        {":HORizontal:TREVanish:TIMEStamp:BETWeen:CH1? 4,2", TREVANISHTSbetween, WFMch1, 3, 1, kDelta},
        {":HORizontal:TREVanish:TIMEStamp:DELTa:CH1?", TREVANISHTSdelta, WFMch1, -1, -1, kDelta},
        {":HORizontal:TREVanish:TIMEStamp:REF?", TREVANISHTSref, WFMch1, -1, -1, kAbsolute},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        // The 99 is a marker no row sends. Kinds that take no frame must leave it standing, which
        // the -1 rows check below.
        h.put(trevanish_tsQueryStart, 99);
        h.put(trevanish_tsQueryStop, 99);
        const int before = h.transactions(0);
        EXPECT_EQ(answered(c.query, 1047632707, 0.5), c.answer);
        EXPECT_EQ(h.transactions(0) - before, 2);
        EXPECT_EQ(static_cast<uint32_t>(h.number(trevanish_tsQueryType)), c.kind);
        EXPECT_EQ(static_cast<uint32_t>(h.number(trevanish_tsQuerySrc)), c.source);
        EXPECT_EQ(h.number(trevanish_tsQueryStart), c.start < 0 ? 99 : c.start);
        EXPECT_EQ(h.number(trevanish_tsQueryStop), c.stop < 0 ? 99 : c.stop);
    }
    // The frame argument is given back its value: the echo shows it as received.
    h.send(0, ":HEADER ON");
    EXPECT_EQ(answered(":HORizontal:TREVanish:TIMEStamp:FRAme:CH1? 3", 1047632707, 0.5),
              ":HORIZONTAL:TREVANISH:TIMESTAMP:FRAME:CH1 3,\"14 Mar 2003 09:05:07.500 000 000 000\"");
}

TEST_F(TsQueries, AWaveformThatIsOffAnswersNotAvailableWithoutATransaction)
{
    h.put(wfmMgr_activationState, 0, 1);   // CH2 off, CH1 on
    // CH1 is on, so its delta query is turned down on account of the reference, which is put to
    // CH2 below.
    ASSERT_EQ(h.number(wfmMgr_activationState, 0), 1);
    h.put(trevanish_refWfm, WFMch2);
    struct Case {
        const char* query;
        const char* answer;
    } cases[] = {
        {":HORizontal:TREVanish:TIMEStamp:SELECTED:CH2?", "\"timestamp not available\""},
        {":HORizontal:TREVanish:TIMEStamp:DELTa:CH1?", "\"timestamp not available\""},
        {":HORizontal:TREVanish:TIMEStamp:REF?", "\"timestamp not available\""},
        {":HORizontal:TREVanish:TIMEStamp:ALL:CH2? 5,3", "\"5: timestamp not available\""},
        {":HORizontal:TREVanish:TIMEStamp:ALL:CH2? 3,5",
         "\"3: timestamp not available\",\"4: timestamp not available\",\"5: timestamp not available\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        // No executor plays here. A query that did start a transaction would be caught by this
        // count, which has to stay the same.
        const int before = h.transactions(0);
        EXPECT_EQ(ask(c.query), c.answer);
        EXPECT_EQ(h.transactions(0) - before, 0);
        EXPECT_TRUE(h.events(0).empty());
    }
}

TEST_F(TsQueries, AllFramesAreWrittenInOrderFromTheAnsweredFacade)
{
    // The zeros sent up are not used by this query: it reads each stamp through the facade's
    // handle. The bounds 5,3 are put in ascending order, and frame 3 is element 2 of the stamps,
    // 09:05:09 and a half.
    EXPECT_EQ(answered(":HORizontal:TREVanish:TIMEStamp:ALL:CH1? 5,3", 0, 0.0),
              "\"3: 14 Mar 2003 09:05:09.500 000 000 000\","
              "\"4: 14 Mar 2003 09:05:10.750 000 000 000\","
              "\"5: 14 Mar 2003 09:05:11.123 456 789 012\"");
    h.put(realDateTime_timeZone, 60);
    h.send(0, ":HEADER ON");
    EXPECT_EQ(answered(":HORizontal:TREVanish:TIMEStamp:ALL:CH1? 1,1", 0, 0.0),
              ":HORIZONTAL:TREVANISH:TIMESTAMP:ALL:CH1 1,1,\"1: 14 Mar 2003 08:05:07.100 000 000 000\"");
}

// The saved query context is one for all channels: the port and another channel
// asking at once each get their own answer.
TEST_F(TsQueries, TwoChannelsAskingAtOnceEachGetTheirOwnAnswer)
{
    constexpr int kRounds = 25;
    std::atomic<bool> stop{false};
    // A thread of its own, since both channels wait at the same time and the test thread has to
    // start one while the other may already need its answer.
    std::thread executor([&] {
        for (int i = 0; i < 2 * kRounds && !stop; ++i) {
            while (!stop && static_cast<uint32_t>(h.number(saveRecallWfm_mode)) != TREVANISHTSquery)
                std::this_thread::yield();
            if (stop)
                return;
            // Each kind's own stamp: the selected frame at 09:05:07, frame 2 an hour later.
            const bool frame = static_cast<uint32_t>(h.number(trevanish_tsQueryType)) == TREVANISHTSframe;
            // The answer follows the kind in force at this moment. If one channel's settings or
            // results reached the other, its text would be an hour off.
            h.put(trevanish_tsQueryGmtResult, 1047632707 + (frame ? 3600 : 0));
            h.putReal(trevanish_tsQueryFracResult, 0.25);
            // The mode is not put back to OFF as answerOnce does, because the query that leaves it
            // set, the one for all frames, is not asked here.
            h.put(trevanish_tsQueryResultsDone, DBMStrue);
        }
    });
    ASSERT_EQ(h.send(1, ":HEADER OFF"), "");
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        h.start(0, ":HORizontal:TREVanish:TIMEStamp:SELECTED:CH1?");
        h.start(1, ":HORizontal:TREVanish:TIMEStamp:FRAme:CH1? 2");
        EXPECT_EQ(trimmed(h.finish(0)), "\"14 Mar 2003 09:05:07.250 000 000 000\"");
        EXPECT_EQ(trimmed(h.finish(1)), "\"14 Mar 2003 10:05:07.250 000 000 000\"");
    }
    // Lets the executor out of its wait if fewer queries ran than it expects. It must be joined
    // before the function ends, as it uses stop and the fixture by reference and a thread
    // destroyed while joinable ends the program.
    stop = true;
    executor.join();
}

}  // namespace
