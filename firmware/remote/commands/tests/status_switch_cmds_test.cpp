// The response switches and the status enables of the command groups, run
// through a processor over the groups' own tree.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "hostlink/gpib/grammar_stubs.h"
#include "remote/commands/gpib_cmd_groups.h"
#include "remote/parser/cp_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "remote/parser/header_srun.h"
#include "remote/parser/iab_srun.h"
#include "remote/parser/parse_tree_srun.h"
#include "remote/parser/pt_error_srun.h"
#include "remote/parser/status_handler_srun.h"
#include "remote/parser/stream_driver_srun.h"
#include "remote/parser/stub_driver_srun.h"

namespace {

struct Event {
    int32_t code;
    std::string detail;
    bool operator==(const Event& o) const { return code == o.code && detail == o.detail; }
};

std::ostream& operator<<(std::ostream& os, const Event& e) { return os << e.code << " \"" << e.detail << '"'; }

struct Outcome {
    std::string output;
    std::vector<Event> events;
};

class StatusSwitchCmds : public ::testing::Test {
protected:
    void SetUp() override
    {
        PTErrorSrun error;
        gpibMiscCmds(&tree, 0, &error);
        gpibStatusErrorCmds(&tree, 0, &error);
        ASSERT_FALSE(error.hasError());
    }
    void TearDown() override
    {
        setCPpointer(0, nullptr);
        setCPpointer(1, nullptr);
    }

    // The text as terminal input; what the processor wrote and queued.
    Outcome run(CPSrun& cp, const std::string& text)
    {
        Outcome r;
        FILE* in = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
        char* outText = nullptr;
        size_t outSize = 0;
        FILE* out = open_memstream(&outText, &outSize);
        {
            StubDriverSrun primary;
            StreamDriverSrun driver(&primary, in, out, NoTranslationSrun, FalseSrun);
            cp.startup(&driver, 1);
            StatusHandlerSrun* handler = cp.getStatusHandler();
            handler->syncQueueSESR(&driver);
            EEInfoSrun info;
            for (handler->getEvent(info, &driver); info.errorCode() != kEventQueueEmpty; handler->getEvent(info, &driver))
                r.events.push_back({info.errorCode(), info.secondaryString() != nullptr ? info.secondaryString() : ""});
        }
        std::fclose(in);
        std::fclose(out);
        // Each response ends in the terminal's terminator, shown as "|".
        const std::string written(outText, outSize);
        const std::string terminator = "\\n\\&EOI\n";
        for (size_t k = 0; k < written.size();) {
            if (written.compare(k, terminator.size(), terminator) == 0) {
                r.output += '|';
                k += terminator.size();
            } else {
                r.output += written[k++];
            }
        }
        std::free(outText);
        return r;
    }

    ParseTreeSrun tree;
};

constexpr const char* kBit15 = "Cannot set bit 15 of enable register";
constexpr const char* kRange = "Value must be between 0 and 255";

TEST_F(StatusSwitchCmds, EnableRegistersRefuseBit15BeforeTheRangeAndKeepTheirValue)
{
    struct Row {
        const char* set;      // one message; the query follows in the next
        const char* query;
        const char* answer;   // after *ESE 12, *SRE 34 and :DESE 56
        std::vector<Event> events;
    } rows[] = {
        {"*ESE 255", "*ESE?", "255", {}},
        {"*ESE 0", "*ESE?", "0", {}},
        {"*ESE 256", "*ESE?", "12", {{222, kRange}}},
        {"*ESE 32768", "*ESE?", "12", {{222, kBit15}}},
        {"*ESE -1", "*ESE?", "12", {{222, kBit15}}},
        {"*ESE 33023", "*ESE?", "12", {{222, kBit15}}},   // 0x80FF
        {"*ESE 65536", "*ESE?", "12", {{222, kRange}}},   // bit 15 clear
        {"*SRE 32768", "*SRE?", "34", {{222, kBit15}}},
        {"*SRE 256", "*SRE?", "34", {{222, kRange}}},
        {"*SRE 255", "*SRE?", "191", {}},   // the summary bit cannot be enabled
        {":DESE 255", ":DESE?", "255", {}},
        {":DESE 256", ":DESE?", "56", {{222, kRange}}},
        {":DESE -1", ":DESE?", "56", {{222, kRange}}},
        {":DESE 0", "DESE?", "0", {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.set);
        CPSrun cp(&tree, 0, nullptr, nullptr, 0, 0);
        cp.headerFlag = 0;
        // DESE 56 still passes execution errors (bit 4) to the queue.
        const Outcome start = run(cp, "*ESE 12\n*SRE 34\n:DESE 56\n");
        ASSERT_TRUE(start.events.empty());
        const Outcome set = run(cp, std::string(r.set) + "\n" + r.query + "\n");
        EXPECT_EQ(set.events, r.events);
        EXPECT_EQ(set.output, std::string(r.answer) + "|");
    }
}

TEST_F(StatusSwitchCmds, AnEnableMaskReachesTheStatusByte)
{
    CPSrun cp(&tree, 0, nullptr, nullptr, 0, 0);
    cp.headerFlag = 0;
    // A command error sets ESB (bit 5) once ESE lets bit 5 through, and with SRE
    // 32 the summary bit 6 as well.
    const Outcome r = run(cp, ":DESE 255;*ESE 32;*SRE 32\nNOSUCH\n*STB?\n*ESR?;*ESR?\n*STB?\n");
    EXPECT_EQ(r.output, "96|32;0|0|");
}

TEST_F(StatusSwitchCmds, SwitchesSetThePortsTheVirtualChannelsAndTheirOwnProcessor)
{
    CPSrun port(&tree, 0, nullptr, nullptr, 0, 0);
    CPSrun virtualGpib(&tree, 0, nullptr, nullptr, 0, 0);
    CPSrun terminal(&tree, 0, nullptr, nullptr, 0, 0);
    CPSrun other(&tree, 0, nullptr, nullptr, 0, 0);
    setCPpointer(0, &port);
    setCPpointer(1, &virtualGpib);

    EXPECT_EQ(run(terminal, ":HDR OFF;:VERBOSE 0\n").events, std::vector<Event>{});
    for (CPSrun* p : {&port, &virtualGpib, &terminal}) {
        EXPECT_EQ(p->headerFlag, 0);
        EXPECT_EQ(p->verboseFlag, 0);
    }
    EXPECT_EQ(other.headerFlag, 1) << "a processor outside the array keeps its switches";
    EXPECT_EQ(other.verboseFlag, 1);

    // A query answers the switch of the processor that runs it.
    other.verboseFlag = 0;
    EXPECT_EQ(run(other, ":HEADER?;:HDR?\n").output, ":HEAD 1;:HEAD 1|");
    EXPECT_EQ(run(terminal, ":header?;:verb?\n").output, "0;0|");

    // An empty entry is skipped.
    setCPpointer(1, nullptr);
    run(port, ":HEADER ON\n");
    EXPECT_EQ(port.headerFlag, 1);
    EXPECT_EQ(virtualGpib.headerFlag, 0);
    EXPECT_EQ(terminal.headerFlag, 0);
}

// The status enables are kept out of the learn string; the switches are in it.
TEST_F(StatusSwitchCmds, OnlyTheSwitchesBelongToTheLearnString)
{
    CPSrun cp(&tree, 0, nullptr, nullptr, 0, 0);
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
        IABSrun* iab = tree.match(input, canonical);
        ASSERT_NE(iab, nullptr);
        EXPECT_EQ(iab->inStarLrn(&canonical, &cp), r.learnt);
    }
}

}  // namespace
