// The grammar runner in a kernel task reads a number with a unit, a boolean and
// an enumeration from a terminal stream that another task feeds byte by byte.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "platform/tests/run_in_task.h"
#include "remote/parser/arguments/bool_dto.h"
#include "remote/parser/arguments/enum_dto.h"
#include "remote/parser/arguments/nrf_dto.h"
#include "remote/parser/arguments/suffix_dto.h"
#include "remote/parser/cp_srun.h"
#include "remote/parser/dto_node_helper_srun.h"
#include "remote/parser/dto_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "remote/parser/stream_driver_srun.h"
#include "remote/parser/stub_driver_srun.h"

namespace {

// Each call makes a new object, so the three lines of input share no argument state; the
// processor's list frees it at the end of its line.
DTO* makeNumber(const GrammarWordSrun*, CPSrun*, char, int) { return new NrfDTO(); }
DTO* makeBool(const GrammarWordSrun*, CPSrun*, char, int) { return new BoolDTO(FalseSrun); }
DTO* makeMode(const GrammarWordSrun*, CPSrun*, char, int) { return new EnumDTO("SAMple", "PEAKdetect", "HIRes"); }

// A grammar is an array of plain words, so the factory's address is stored as one, just as the
// program text and the unit object are.
GrammarWordSrun word(DTOFactorySrun f) { return reinterpret_cast<GrammarWordSrun>(f); }

TEST(StreamArguments, EachObjectHoldsWhatAnotherTaskSent)
{
    // The value is in the base unit: "2.5MV" is 2.5 millivolts, 2.5E-3, while "khz" multiplies by
    // 1000, so 1E3 becomes 1E6.
    struct Line {
        const char* text;
        double value;
        const char* unit;
        bool on;
        const char* mode;
    } lines[] = {
        {"2.5MV,ON,peak\n", 2.5E-3, "V", true, "PEAK"},
        {"1E3 khz , 0 , SAMple\n", 1E6, "HZ", false, "SAM"},
        {"-7 V,1.0,HIRES\n", -7, "V", true, "HIR"},
    };
    // All lines go into one stream, so a read that takes a character too many or too few spoils
    // the line after it.
    std::string sent;
    for (const Line& l : lines)
        sent += l.text;

    int toDriver[2];
    ASSERT_EQ(pipe(toDriver), 0);
    FILE* in = fdopen(toDriver[0], "r");
    ASSERT_NE(in, nullptr);
    std::function<void()> feeder = [&] {
        // One byte at a time: the reader waits on the pipe inside every kind.
        for (char c : sent)
            if (write(toDriver[1], &c, 1) != 1)
                break;
        // Closing the write end gives the reader an end of file, so a read that wants more than
        // was sent does not wait for ever.
        close(toDriver[1]);
    };
    TASK_ID tid = fwtest::spawnFunction("tFeeder", &feeder);
    ASSERT_NE(tid, ERROR);

    // One unit object serves all three lines and outlives the numbers that point to it.
    SuffixDTO units("V", "HZ");
    // Word 0 is the program; its letters d, p, d, d take words 1 to 4 in order. "Sdp" is one
    // element, the number with its unit, hence the count of 3.
    const GrammarWordSrun grammar[] = {reinterpret_cast<GrammarWordSrun>("Q3Sdpdd"), word(&makeNumber),
                                       reinterpret_cast<GrammarWordSrun>(&units), word(&makeBool),
                                       word(&makeMode)};
    // A failed ASSERT leaves just the lambda, so the waiting and closing below still run.
    const int state = fwtest::runInTaskState([&] {
        StubDriverSrun stub;
        StreamDriverSrun terminal(&stub, in, nullptr, TranslateControlsSrun, TrueSrun);
        // Without a tree no header can be looked up; the processor serves here as the owner of the
        // objects read.
        CPSrun cp{nullptr, 0, nullptr, nullptr, FalseSrun, 0};
        for (const Line& l : lines) {
            SCOPED_TRACE(l.text);
            DTOListSrun arguments;
            ParseStatusSrun status;
            DTONodeHelperSrun::parse(grammar, &cp, &terminal, &arguments, status);
            ASSERT_TRUE(status.isSuccess()) << status.errorCode();
            ASSERT_EQ(arguments.size(), 3);
            NrfDTO* number = arguments.fetch(0)->asNrfDTO();
            BoolDTO* flag = arguments.fetch(1)->asBoolDTO();
            EnumDTO* mode = arguments.fetch(2)->asEnumDTO();
            ASSERT_TRUE(number != nullptr && flag != nullptr && mode != nullptr);
            EXPECT_NEAR(number->fetchValue(), l.value, std::fabs(l.value) * 1E-12);
            ASSERT_EQ(number->fetchSuffix(), &units);
            EXPECT_STREQ(units.getSuffix(), l.unit);
            EXPECT_EQ(flag->isTrue(), l.on);
            EXPECT_TRUE(mode->isMatch(l.mode));
            EXPECT_TRUE(terminal.peek().isPMT()) << "the line's terminator is next";
            // The newline is not part of the arguments; left in place it would be the first thing
            // the next line's parse meets.
            terminal.consumeMsg();
            // The argument list drops its pointers before the processor's list frees the objects
            // behind them.
            arguments.clear();
            cp.getCPDTOList()->freeDTOs();
            EXPECT_EQ(units.isBusy(), FalseSrun) << "the number gave its unit back";
        }
    }, 20000);
    EXPECT_EQ(state, 0);
    // The feeder uses this function's locals by reference, so it must have ended before they go
    // out of scope.
    EXPECT_EQ(vxsimTaskWait(tid, 10000), 0);
    std::fclose(in);
}

}  // namespace
