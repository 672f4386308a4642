// The acquisition group on the harness: the run state with its keywords and
// rounding, the envelope count's INFInite, the acquisition count read after a
// fresh count request, repetitive sampling over the sampling mode, the on/off
// query, keyword answers in both forms, the bad arguments that write nothing,
// and which headers the learn string and the branch query leave out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_group_test.h"
#include "hostlink/gpib/gpib_actions.h"
#include "remote/commands/acquire_ids.h"
#include "remote/commands/gpib_cmd_groups.h"
#include "remote/parser/parse_tree_srun.h"
#include "remote/parser/pt_error_srun.h"

using namespace acquireIds;

namespace {

class AcquireCmds : public cmdtest::CommandGroupTest {};

TEST_F(AcquireCmds, StateRunsOrStopsByKeywordOrRoundedNumberAsATransactionOfItsOwn)
{
    struct Case {
        const char* argument;
        uint32_t written;
        const char* answer;
    } cases[] = {
        {"0.4", ACQstop, "0"},  {"0.5", ACQrun, "1"},  {"-0.4", ACQstop, "0"}, {"-0.5", ACQrun, "1"},
        {"0", ACQstop, "0"},    {"7", ACQrun, "1"},    {"OFF", ACQstop, "0"},  {"ON", ACQrun, "1"},
        {"STOP", ACQstop, "0"}, {"RUN", ACQrun, "1"},  {"stop", ACQstop, "0"}, {"run", ACQrun, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        // A pending set goes first, in a transaction before the state's own.
        const int before = h.transactions(0);
        EXPECT_EQ(h.send(0, std::string(":ACQuire:NUMAVg 20;:ACQuire:STATE ") + c.argument), "");
        EXPECT_EQ(h.transactions(0) - before, 2);
        EXPECT_EQ(static_cast<uint32_t>(h.number(acqMgr_runStop)), c.written);
        EXPECT_EQ(ask(":ACQuire:STATE?"), c.answer);
        EXPECT_TRUE(h.events(0).empty());
    }
}

TEST_F(AcquireCmds, NumEnvInfiniteIsTwoBillionAndANumberIsRounded)
{
    h.send(0, ":ACQuire:NUMEnv INFInite");
    EXPECT_EQ(h.number(horzCmdr_numEnvelopes), 2000000000);
    EXPECT_EQ(ask(":ACQuire:NUMEnv?"), "2000000000");
    h.send(0, ":ACQuire:NUMEnv 12.5");
    EXPECT_EQ(ask(":ACQuire:NUMEnv?"), "13");
    h.send(0, ":ACQuire:NUMEnv infinite;:ACQuire:NUMAVg 8");
    EXPECT_EQ(ask(":ACQuire:NUMEnv?;:ACQuire:NUMAVg?"), "2000000000;8");
    EXPECT_TRUE(h.events(0).empty());
}

TEST_F(AcquireCmds, NumAcqRequestsAFreshCountBeforeItReadsTheCount)
{
    h.put(acqMgr_acqCount, 123456789012LL);
    ASSERT_NE(static_cast<uint32_t>(h.number(acqMgr_acqCountGet)), START);
    const int before = h.transactions(0);
    // The pending set and the request travel together, then the count is read.
    EXPECT_EQ(ask(":ACQuire:NUMAVg 32;:ACQuire:NUMACq?"), "123456789012");
    EXPECT_EQ(h.transactions(0) - before, 1);
    EXPECT_EQ(static_cast<uint32_t>(h.number(acqMgr_acqCountGet)), START);
    EXPECT_EQ(h.number(horzCmdr_numAverages), 32);
}

TEST_F(AcquireCmds, RepetWritesEquivalentOrInterpolatedTimeAndReadsOnlyEquivalentTimeAsOn)
{
    struct Case {
        const char* set;
        uint32_t written;
        const char* repet;
        const char* mode;   // the sampling mode query, long form
    } cases[] = {
        {":ACQuire:REPEt ON", ACQet, "1", "ET"},
        {":ACQuire:REPEt OFF", ACQit, "0", "IT"},
        {":ACQuire:REPEt 1", ACQet, "1", "ET"},
        {":ACQuire:REPEt 0", ACQit, "0", "IT"},
        {":ACQuire:SAMPlingmode RT", ACQrt, "0", "RT"},
        {":ACQuire:SAMPlingmode ET", ACQet, "1", "ET"},
        {":ACQuire:SAMPlingmode IT", ACQit, "0", "IT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        h.send(0, c.set);
        EXPECT_EQ(static_cast<uint32_t>(h.number(acqMgr_UIrepet)), c.written);
        EXPECT_EQ(ask(":ACQuire:REPEt?"), c.repet);
        EXPECT_EQ(ask(":ACQuire:SAMPlingmode?"), c.mode);
        EXPECT_TRUE(h.events(0).empty());
    }
}

TEST_F(AcquireCmds, KeywordQueriesAnswerTheLongFormOnlyWithVerboseOn)
{
    struct Case {
        const char* set;
        const char* query;
        const char* verbose;
        const char* terse;
    } cases[] = {
        {":ACQuire:STOPAfter SEQuence", ":ACQuire:STOPAfter?", "SEQUENCE", "SEQ"},
        {":ACQuire:STOPAfter RUNST", ":ACQuire:STOPAfter?", "RUNSTOP", "RUNST"},
        {":ACQuire:MODe PEAKdetect", ":ACQuire:MODe?", "PEAKDETECT", "PEAK"},
        {":ACQuire:MODe zizir", ":ACQuire:MODe?", "ZIZIR", "ZIZIR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        h.send(0, c.set);
        h.send(0, ":VERBose ON");
        EXPECT_EQ(ask(c.query), c.verbose);
        h.send(0, ":VERBose OFF");
        EXPECT_EQ(ask(c.query), c.terse);
        EXPECT_TRUE(h.events(0).empty());
    }
}

TEST_F(AcquireCmds, FastAcquisitionAnswersOnForAnyValueButOff)
{
    EXPECT_EQ(ask(":HASTlume:STATE?"), "0");
    h.send(0, ":HASTlume:STATE ON");
    EXPECT_EQ(static_cast<uint32_t>(h.number(acqMgr_zvhState)), kEnumON);
    EXPECT_EQ(ask(":HASTlume:STATE?"), "1");
    h.send(0, ":HASTlume:STATE 0");
    EXPECT_EQ(ask(":HASTlume:STATE?"), "0");
}

TEST_F(AcquireCmds, BadArgumentsAreRefusedBeforeAnythingIsWritten)
{
    h.send(0, ":ACQuire:STOPAfter SEQ;:ACQuire:NUMAVg 16;:ACQuire:STATE STOP;:ACQuire:NUMEnv 10");
    h.events(0);
    const std::vector<uint32_t> watched = {acqMgr_stopAfter, horzCmdr_numAverages, acqMgr_runStop,
                                           horzCmdr_numEnvelopes, acqMgr_UIrepet, horzCmdr_acqMode};
    std::vector<int64_t> values;
    for (uint32_t p : watched)
        values.push_back(h.number(p));

    struct Case {
        const char* message;
        int32_t code;
    } cases[] = {
        {":ACQuire:STOPAfter SOMETIMES", 141},
        {":ACQuire:MODe AVERAGED", 141},
        {":ACQuire:SAMPlingmode XT", 141},
        {":ACQuire:STATE PAUSE", 141},
        {":ACQuire:NUMEnv FOREVER", 141},
        {":ACQuire:NUMAVg", 109},
        {":ACQuire:STOPAfter", 109},
        {":ACQuire:REPEt", 109},
        {":ACQuire:NUMAVg \"8\"", 104},
        {":ACQuire:STATE \"RUN\"", 104},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const int before = h.transactions(0);
        EXPECT_EQ(h.send(0, c.message), "");
        EXPECT_EQ(h.eventCodes(0), std::vector<int32_t>{c.code});
        EXPECT_EQ(h.transactions(0), before);
        for (size_t i = 0; i < watched.size(); ++i)
            EXPECT_EQ(h.number(watched[i]), values[i]) << std::hex << watched[i];
    }
}

// REPEt is in neither walk; NUMACq, a query only, in no branch query.
TEST_F(AcquireCmds, TheBranchQueryAndTheLearnStringLeaveOutRepetAndNumAcq)
{
    h.send(0, ":ACQuire:STOPAfter SEQ;:ACQuire:MODe AVE;:ACQuire:NUMEnv 5;:ACQuire:NUMAVg 4;"
              ":ACQuire:NUMSAMples 9;:ACQuire:SAMPlingmode ET;:ACQuire:STATE 0");
    ASSERT_TRUE(h.events(0).empty());
    h.send(0, ":HEADER ON");
    const std::string branch =
        ":ACQUIRE:STOPAFTER SEQUENCE;STATE 0;MODE AVERAGE;NUMENV 5;NUMAVG 4;NUMSAMPLES 9;SAMPLINGMODE ET";
    EXPECT_EQ(ask(":ACQuire?"), branch);
    const std::string learn = h.send(0, "*LRN?");
    EXPECT_EQ(learn.find(branch + ";:HASTLUME:STATE 0;"), 0u) << learn;
    EXPECT_EQ(learn.find("REPET"), std::string::npos);
}

TEST(AcquireAppAliasGroups, EachLoadsItsHeadersIntoAFreshTree)
{
    struct Case {
        void (*loader)(ParseTreeSrun*, int32_t, PTErrorSrun*);
        int headers;
    } cases[] = {{gpibAcquireCmds, 10}, {gpibAppMenuCmds, 12}, {gpibAliasCmds, 5}};
    for (const Case& c : cases) {
        ParseTreeSrun tree;
        PTErrorSrun error;
        c.loader(&tree, 1, &error);
        EXPECT_FALSE(error.hasError()) << error.detail();
        EXPECT_EQ(tree.numHeaders(), c.headers);
    }
    // All three in one tree: no header of one is another's.
    ParseTreeSrun tree;
    PTErrorSrun error;
    gpibAcquireCmds(&tree, 1, &error);
    gpibAppMenuCmds(&tree, 2, &error);
    gpibAliasCmds(&tree, 4, &error);
    EXPECT_FALSE(error.hasError()) << error.detail();
    EXPECT_EQ(tree.numHeaders(), 27);
}

}  // namespace
