// The response switches and the status enables on the harness: refused values
// leave the register and its stored copy as they were, an enable mask reaches the
// status byte, the switches change the port's, the virtual channel's and the
// sender's processors, and only the switches take part in the learn string.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gpib_harness.h"
#include "hostlink/gpib/grammar_stubs.h"
#include "remote/commands/misc_ids.h"
#include "remote/commands/statusError_ids.h"
#include "remote/parser/cp_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "remote/parser/header_srun.h"
#include "remote/parser/iab_srun.h"
#include "remote/parser/parse_tree_srun.h"

namespace {

using cmdtest::Event;

constexpr const char* kBit15 = "Cannot set bit 15 of enable register";
constexpr const char* kRange = "Value must be between 0 and 255";

TEST(StatusSwitchCmds, EnableRegistersRefuseBit15BeforeTheRangeAndKeepTheirValue)
{
    using namespace statusErrorIds;
    cmdtest::GpibHarness h;
    h.processor(0).headerFlag = 0;
    struct Row {
        const char* set;
        const char* query;
        const char* answer;   // after *ESE 12, *SRE 34 and :DESE 56
        std::vector<Event> events;
        uint32_t stored;      // the parameter that keeps the register's value
        int64_t storedValue;
    } rows[] = {
        {"*ESE 255", "*ESE?", "255", {}, utilityMgr_eser, 255},
        {"*ESE 0", "*ESE?", "0", {}, utilityMgr_eser, 0},
        {"*ESE 256", "*ESE?", "12", {{222, kRange}}, utilityMgr_eser, 12},
        {"*ESE 32768", "*ESE?", "12", {{222, kBit15}}, utilityMgr_eser, 12},
        {"*ESE -1", "*ESE?", "12", {{222, kBit15}}, utilityMgr_eser, 12},
        {"*ESE 33023", "*ESE?", "12", {{222, kBit15}}, utilityMgr_eser, 12},   // 0x80FF
        {"*ESE 65536", "*ESE?", "12", {{222, kRange}}, utilityMgr_eser, 12},   // bit 15 clear
        {"*SRE 32768", "*SRE?", "34", {{222, kBit15}}, utilityMgr_srer, 34},
        {"*SRE 256", "*SRE?", "34", {{222, kRange}}, utilityMgr_srer, 34},
        // The stored value is the one written; the summary bit cannot be enabled.
        {"*SRE 255", "*SRE?", "191", {}, utilityMgr_srer, 255},
        {":DESE 255", ":DESE?", "255", {}, utilityMgr_deser, 255},
        {":DESE 256", ":DESE?", "56", {{222, kRange}}, utilityMgr_deser, 56},
        {":DESE 300", ":DESE?", "56", {{222, kRange}}, utilityMgr_deser, 56},
        {":DESE -1", ":DESE?", "56", {{222, kRange}}, utilityMgr_deser, 56},
        {":DESE 0", "DESE?", "0", {}, utilityMgr_deser, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.set);
        // DESE 56 still passes execution errors (bit 4) to the queue.
        h.send(0, "*ESE 12;*SRE 34;:DESE 56");
        ASSERT_TRUE(h.events(0).empty());
        const int before = h.transactions(0);
        h.send(0, r.set);
        EXPECT_EQ(h.events(0), r.events);
        EXPECT_EQ(h.transactions(0) - before, r.events.empty() ? 1 : 0);
        EXPECT_EQ(h.send(0, r.query), r.answer);
        EXPECT_EQ(h.number(r.stored), r.storedValue);
    }
}

TEST(StatusSwitchCmds, AnEnableMaskReachesTheStatusByte)
{
    cmdtest::GpibHarness h;
    h.processor(0).headerFlag = 0;
    // A command error sets ESB (bit 5) once ESE lets bit 5 through, and with SRE
    // 32 the summary bit 6 as well.
    h.send(0, ":DESE 255;*ESE 32;*SRE 32");
    h.send(0, "NOSUCH");
    EXPECT_EQ(h.send(0, "*STB?"), "96");
    EXPECT_EQ(h.send(0, "*ESR?;*ESR?"), "32;0");
    EXPECT_EQ(h.send(0, "*STB?"), "0");
}

TEST(StatusSwitchCmds, SwitchesSetThePortsTheVirtualChannelsAndTheirOwnProcessor)
{
    using namespace miscIds;
    // Channel 0 is the port (entry 0), 1 the virtual channel (entry 1), 2 a
    // terminal, 3 another channel outside the array.
    cmdtest::GpibHarness h(cmdtest::allGroups(), 4);
    EXPECT_EQ(h.send(2, ":HDR OFF;:VERBOSE 0"), "");
    EXPECT_TRUE(h.events(2).empty());
    for (int channel : {0, 1, 2}) {
        EXPECT_EQ(h.processor(channel).headerFlag, 0) << channel;
        EXPECT_EQ(h.processor(channel).verboseFlag, 0) << channel;
    }
    EXPECT_EQ(h.processor(3).headerFlag, 1) << "a processor outside the array keeps its switches";
    EXPECT_EQ(h.processor(3).verboseFlag, 1);
    EXPECT_EQ(static_cast<uint32_t>(h.number(utilityMgr_header)), DBMSfalse);
    EXPECT_EQ(static_cast<uint32_t>(h.number(utilityMgr_verbose)), DBMSfalse);

    // A query answers the switch of the processor that runs it.
    h.processor(3).verboseFlag = 0;
    EXPECT_EQ(h.send(3, ":HEADER?;:HDR?"), ":HEAD 1;:HEAD 1");
    EXPECT_EQ(h.send(2, ":header?;:verb?"), "0;0");

    // An empty entry is skipped.
    setCPpointer(1, nullptr);
    h.send(0, ":HEADER ON;:VERBOSE ON");
    setCPpointer(1, &h.processor(1));
    EXPECT_EQ(h.processor(0).headerFlag, 1);
    EXPECT_EQ(h.processor(1).headerFlag, 0);
    EXPECT_EQ(h.processor(2).headerFlag, 0) << "the terminal is neither in the array nor the sender";
    EXPECT_EQ(static_cast<uint32_t>(h.number(utilityMgr_header)), DBMStrue);
    EXPECT_EQ(static_cast<uint32_t>(h.number(utilityMgr_verbose)), DBMStrue);
}

// The status enables are kept out of the learn string; the switches are in it.
TEST(StatusSwitchCmds, OnlyTheSwitchesBelongToTheLearnString)
{
    cmdtest::GpibHarness h;
    struct Row {
        const char* header;
        BoolSrun learnt;
    } rows[] = {{"*ESE", FalseSrun}, {"*SRE", FalseSrun}, {":DESE", FalseSrun},
                {":HEADER", TrueSrun}, {":HDR", TrueSrun}, {":VERBOSE", TrueSrun}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.header);
        HeaderSrun input;
        ParseStatusSrun status;
        input.parseToken(r.header, static_cast<int>(std::strlen(r.header)), status);
        ASSERT_TRUE(status.isSuccess());
        HeaderSrun canonical;
        IABSrun* iab = h.tree().match(input, canonical);
        ASSERT_NE(iab, nullptr);
        EXPECT_EQ(iab->inStarLrn(&canonical, &h.processor(0)), r.learnt);
    }
}

}  // namespace
