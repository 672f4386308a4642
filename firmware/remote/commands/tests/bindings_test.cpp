// The generic bindings of a command table on the harness: where a channel's batch
// ends (transactions counted), the full batch, element rules, string and on/off
// conversions, the enumeration query's verbose form, header checks and
// generators, argument errors, and the other binding kinds, all through rows of
// the framework's table on the instrument's definition.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gpib_harness.h"
#include "hostlink/gpib/gpib_actions.h"
#include "hostlink/gpib/gpib_service_actions.h"
#include "remote/commands/framework_rows_ids.h"
#include "remote/commands/gpib_cmd_table.h"
#include "remote/parser/cp_srun.h"
#include "remote/parser/dto_srun.h"
#include "remote/parser/ee_info_srun.h"

using namespace frameworkRowsIds;

namespace {

int repetSets = 0;
bool repetValue = false;

}  // namespace

// The table's hand-written actions.
void frameworkRepetSet(CPSrun*, DTOListSrun* args, GenericDriverSrun*, HeaderSrun*, ParseStatusSrun& status)
{
    auto* b = dynamic_cast<BoolDTO*>(args->fetch(0));
    ++repetSets;
    repetValue = b != nullptr && b->isTrue();
    status.setSuccess();
}

void frameworkRepetGet(CPSrun*, DTOListSrun*, DTOListSrun* responses, GenericDriverSrun*, HeaderSrun*,
                       ParseStatusSrun& status)
{
    auto* b = new BoolDTO(repetValue ? TrueSrun : FalseSrun);
    b->makeDynamic();
    responses->add(b, status);
    status.setSuccess();
}

// RUN or a non-zero number runs, anything else stops.
void frameworkStateSet(CPSrun*, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun*, ParseStatusSrun& status)
{
    bool run = false;
    if (auto* e = dynamic_cast<EnumDTO*>(args->fetch(0)))
        run = e->isMatch("ON");
    else if (auto* n = dynamic_cast<NrfDTO*>(args->fetch(0)))
        run = n->convertToLong() != 0;
    NrfDTO value(static_cast<double>(run ? ACQrun : ACQstop), IntegerOutputSrun);
    gpibSet(acqMgr_runStop, &value, driver, -1, GpibTerminatingSet, GpibLookAhead);
    status.setSuccess();
}

void gpibFrameworkRowsCmds(ParseTreeSrun* tree, int32_t package, PTErrorSrun* error);

namespace {

std::vector<cmdtest::GroupLoader> groupsAndFrameworkRows()
{
    std::vector<cmdtest::GroupLoader> groups = cmdtest::allGroups();
    groups.push_back(gpibFrameworkRowsCmds);
    return groups;
}

class Bindings : public ::testing::Test {
protected:
    cmdtest::GpibHarness h{groupsAndFrameworkRows()};
};

TEST_F(Bindings, WhereTheBatchEnds)
{
    struct Case {
        const char* message;
        bool batching;
        int transactions;
        int32_t stopAfter, averages;   // committed afterwards
    } cases[] = {
        // Both sets in one transaction, after the second.
        {":TSTframe:STOPAfter SEQuence;:TSTframe:NUMAVg 16", true, 1, ACQsingleSeq, 16},
        {":TSTframe:STOPAfter RUNSTop;:TSTframe:NUMAVg 32", false, 2, ACQbuttonStop, 32},
        // The mode set is a transaction of its own, so the batch before it goes first.
        {":TSTframe:STOPAfter SEQuence;:TSTframe:MODe AVErage", true, 2, ACQsingleSeq, 32},
        {":TSTframe:STOPAfter RUNSTop;:TSTframe:MODe SAMple", false, 2, ACQbuttonStop, 32},
        // ";;" and the end: sent at once.
        {":TSTframe:NUMAVg 48;;", true, 1, ACQbuttonStop, 48},
        {":TSTframe:NUMAVg 50 ; ; ", true, 1, ACQbuttonStop, 50},
        // A query sends what is pending, and sees it.
        {":TSTframe:NUMAVg 64;:TSTframe:STOPAfter SEQ;:TSTframe:NUMAVg?", true, 1, ACQsingleSeq, 64},
    };
    for (const Case& c : cases) {
        h.setBatching(0, c.batching);
        const int before = h.transactions(0);
        const std::string answer = h.send(0, c.message);
        EXPECT_EQ(c.transactions, h.transactions(0) - before) << c.message;
        EXPECT_EQ(c.stopAfter, h.number(acqMgr_stopAfter)) << c.message;
        EXPECT_EQ(c.averages, h.number(horzCmdr_numAverages)) << c.message;
        EXPECT_TRUE(h.eventCodes(0).empty()) << c.message;
        if (std::string(c.message).back() == '?') {
            EXPECT_EQ(":TSTFRAME:NUMAVG 64", answer);
        }
    }
}

// A set that leaves its batch open for the next command still goes with its
// message when that command is no set: an unknown header (whose error discards the
// rest) or an action that keeps nothing in the batch.
TEST_F(Bindings, PendingSetsGoAtTheEndOfTheirMessage)
{
    struct Case {
        const char* message;
        int32_t averages;
        std::vector<int32_t> events;
    } cases[] = {
        {":TSTframe:NUMAVg 80;:TSTframe:NOSUCH 1", 80, {113}},
        {":TSTframe:NUMAVg 96;:TSTframe:NOSUCH 1;:TSTframe:NUMAVg 4", 96, {113}},
        {":TSTframe:NUMAVg 112;:ALIas ON", 112, {}},
    };
    h.setBatching(0, true);
    for (const Case& c : cases) {
        const int before = h.transactions(0);
        h.send(0, c.message);
        EXPECT_EQ(1, h.transactions(0) - before) << c.message;
        EXPECT_EQ(c.averages, h.number(horzCmdr_numAverages)) << c.message;
        EXPECT_EQ(c.events, h.eventCodes(0)) << c.message;
    }
}

TEST_F(Bindings, TheFiveHundredAndFirstSetIsDroppedWithEvent280)
{
    std::string message;
    for (int n = 2; n <= 502; ++n)
        message += (message.empty() ? "" : ";") + std::string(":TSTframe:NUMAVg ") + std::to_string(n);
    h.send(1, message);
    EXPECT_EQ(1, h.transactions(1));
    EXPECT_EQ(501, h.number(horzCmdr_numAverages));   // the 500th value
    const std::vector<cmdtest::Event> events = h.events(1);
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(280, events[0].code);
    EXPECT_EQ("Batch full, command(s) truncated", events[0].detail);
    EXPECT_TRUE(h.eventCodes(0).empty());   // the sending channel's only
}

TEST_F(Bindings, ElementsFromHeaderSuffixes)
{
    struct Case {
        const char* message;
        int32_t element;
    } cases[] = {
        {":TSTframe:GPKNOB2:ACTIVE ON", 1},
        {":TSTframe:GPKNOB1:ACTIVE ON", 0},
        {":TSTframe:GPKNOB:ACTIVE ON", 0},   // no suffix received: suffix 1
    };
    for (const Case& c : cases) {
        h.put(extAppMgr_MPKActive, kEnumOFF, 0);
        h.put(extAppMgr_MPKActive, kEnumOFF, 1);
        h.send(0, c.message);
        EXPECT_EQ(kEnumON, h.number(extAppMgr_MPKActive, c.element)) << c.message;
        EXPECT_EQ(kEnumOFF, h.number(extAppMgr_MPKActive, 1 - c.element)) << c.message;
    }
    // A query reads the element of its suffix; the label binding adds its base.
    h.put(extAppMgr_MPKMode, EXTAPPfine, 1);   // knob 1 keeps the factory's coarse
    EXPECT_EQ(":TSTFRAME:GPKNOB2:MODE FINE;:TSTFRAME:GPKNOB1:MODE COARSE",
              h.send(0, ":TSTframe:GPKNOB2:MODe?;:TSTframe:GPKNOB1:MODe?"));
    h.send(0, ":TSTframe:REF2:LABel \"second\"");
    EXPECT_EQ("second", h.text(wfmMgr_wfmLabels, 9));
    EXPECT_EQ("", h.text(wfmMgr_wfmLabels, 8));
}

TEST_F(Bindings, StringsStoreTheirFirst127Characters)
{
    const std::string text(200, 'x');
    h.send(0, ":TSTframe:ACTivate \"" + text.substr(0, 120) + "abcdefghij" + text.substr(0, 70) + "\"");
    EXPECT_EQ(text.substr(0, 120) + "abcdefg", h.text(extAppMgr_activate));
    EXPECT_TRUE(h.eventCodes(0).empty());
}

TEST_F(Bindings, OnOffAnswersOneForAnyValueButOff)
{
    EXPECT_EQ(":TSTFRAME:HASTLUME 0", h.send(0, ":TSTframe:HASTlume?"));
    h.send(0, ":TSTframe:HASTlume ON");
    EXPECT_EQ(":TSTFRAME:HASTLUME 1", h.send(0, ":TSTframe:HASTlume?"));
    // acqMgr_runStop has no OFF: both of its values answer 1.
    for (const char* state : {"ON", "OFF", "1", "0"}) {
        h.send(0, std::string(":TSTframe:STATE ") + state);
        EXPECT_EQ(":TSTFRAME:STATE 1", h.send(0, ":TSTframe:STATE?")) << state;
    }
    EXPECT_EQ(ACQstop, h.number(acqMgr_runStop));
}

TEST_F(Bindings, EnumerationQueriesFollowThePortsVerboseSwitch)
{
    h.send(0, ":TSTframe:STOPAfter RUNSTop");
    EXPECT_EQ(":TSTFRAME:STOPAFTER RUNSTOP", h.send(1, ":TSTframe:STOPAfter?"));
    h.processor(0).verboseFlag = 0;
    // The short form: the keyword's upper-case letters, whichever channel asks (its
    // own switch still writes the long header).
    EXPECT_EQ(":TSTFRAME:STOPAFTER RUNST", h.send(1, ":TSTframe:STOPAfter?"));
    h.send(1, ":TSTframe:STOPAfter SEQuence");
    EXPECT_EQ(":TSTFRAME:STOPAFTER SEQ", h.send(1, ":TSTframe:STOPAfter?"));
}

TEST_F(Bindings, HeaderChecksAndGenerators)
{
    struct Case {
        const char* message;
        std::vector<int32_t> events;
        int32_t averages;   // committed afterwards
    } cases[] = {
        {":TSTframe:CH4:NUMAVg 20", {}, 20},
        {":TSTframe:CH5:NUMAVg 21", {130}, 20},
        {":TSTframe:HDB3:NUMAVg 22", {}, 22},
        {":TSTframe:HDB2:NUMAVg 23", {113}, 22},
        // Without service access: the unknown header's error once the argument parsed.
        {":TSTframe:GATEd 24", {113}, 22},
        {":TSTframe:GATEd ON", {104}, 22},
        {":TSTframe:RELative #H00198054,3", {113}, 22},
    };
    for (const Case& c : cases) {
        h.send(0, c.message);
        EXPECT_EQ(c.events, h.eventCodes(0)) << c.message;
        EXPECT_EQ(c.averages, h.number(horzCmdr_numAverages)) << c.message;
    }
    backdoorPasswordEnabled = 1;
    h.send(0, ":TSTframe:GATEd 30");
    EXPECT_EQ(30, h.number(horzCmdr_numAverages));
    // A relative step (the database decides its size).
    h.send(0, ":TSTframe:RELative #H00198054,2");
    EXPECT_LT(30, h.number(horzCmdr_numAverages));
    backdoorPasswordEnabled = 0;
    EXPECT_TRUE(h.eventCodes(0).empty());
    h.send(0, ":TSTframe:NUMAVg 32");
    // The generators: CH1 to CH4 in a branch query, HDB and COUNt left out of it.
    const std::string branch = h.send(0, ":TSTframe?");
    for (const char* part : {":TSTFRAME:CH1:NUMAVG 32;", ":TSTFRAME:CH4:NUMAVG 32;", "GATED 32"})
        EXPECT_NE(std::string::npos, branch.find(part)) << part << " in " << branch;
    for (const char* part : {"CH5", "HDB", "COUNT", "REPET"})
        EXPECT_EQ(std::string::npos, branch.find(part)) << part << " in " << branch;
}

TEST_F(Bindings, BadArgumentsWriteNothing)
{
    const int before = h.transactions(0);
    struct Case {
        const char* message;
        int32_t event;
    } cases[] = {
        {":TSTframe:STOPAfter SOMETIMES", 141},
        {":TSTframe:STOPAfter", 109},
        {":TSTframe:STOPAfter 3", 104},
        {":TSTframe:HASTlume MAYBE", 140},
        {":TSTframe:NUMAVg \"ten\"", 104},
        {":TSTframe:ACTivate 5", 104},
    };
    for (const Case& c : cases) {
        h.send(0, c.message);
        EXPECT_EQ(std::vector<int32_t>{c.event}, h.eventCodes(0)) << c.message;
    }
    EXPECT_EQ(before, h.transactions(0));
}

TEST_F(Bindings, OtherKindsAndHandWrittenActions)
{
    // ECL and TTL levels (-1.3 and 1.4, which the level's constraint may limit).
    h.send(0, ":TSTframe:LEVel ECL");
    EXPECT_GT(-1.0, h.real(trigMgr_UImainTriggerLevel));
    h.send(0, ":TSTframe:LEVel TTL");
    EXPECT_LT(1.0, h.real(trigMgr_UImainTriggerLevel));
    h.send(0, ":TSTframe:LEVel 0.25");
    EXPECT_FLOAT_EQ(0.25f, static_cast<float>(h.real(trigMgr_UImainTriggerLevel)));
    EXPECT_EQ(":TSTFRAME:UNITS \"V\"", h.send(0, ":TSTframe:UNIts?"));
    const int before = h.transactions(0);
    EXPECT_EQ("", h.send(0, ":TSTframe:IGNored 5"));
    EXPECT_EQ(before, h.transactions(0));
    repetSets = 0;
    h.send(0, ":TSTframe:REPEt ON");
    EXPECT_EQ(1, repetSets);
    EXPECT_EQ(":TSTFRAME:REPET 1", h.send(0, ":TSTframe:REPEt?"));
    EXPECT_TRUE(h.eventCodes(0).empty());
}

}  // namespace
