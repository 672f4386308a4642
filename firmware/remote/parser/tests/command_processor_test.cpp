// The command processor's loop, its alias driver, and the status model's
// event handling: what the GPIB system's hooks and events rely on.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "remote/parser/alias_driver_srun.h"
#include "remote/parser/cp_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "remote/parser/stub_driver_srun.h"
#include "remote/parser/status_handler_srun.h"

namespace {

// A primary driver that records what reaches it.
class RecordingDriver : public StubDriverSrun {
public:
    // Lent and copied bytes are kept in separate strings, so a check on output covers putBuf alone
    // and a copied response cannot pass for a lent one.
    void putBufSrun(const char* bytes, int32_t length) override { output.append(bytes, length); }
    void putBufCopySrun(const char* bytes, int32_t length) override { copied.append(bytes, length); }
    void sendMsgSrun(const DriverMsgSrun& msg) override { sent.push_back(msg.getType()); }
    void setRegistersSrun(uint16_t statusByte, uint16_t enableMask) override
    {
        reports.emplace_back(statusByte, enableMask);
    }
    std::string output;
    std::string copied;
    std::vector<MsgTypeSrun> sent;
    std::vector<std::pair<int, int>> reports;
};

// The texts are copied into strings, so the checks made after the loop has returned do not depend
// on how long the pointers given to the action stay valid.
struct ActionRun {
    std::string header;
    std::string arguments;
};
// Shared by the tests of this file, because an action is a plain function with no state of its
// own. A test must clear it before it runs a processor, or it would see the runs of the one
// before.
std::vector<ActionRun> runs;

// Writes through the driver it is handed, which is the alias in these tests. The four bytes
// turning up in the primary therefore show that the alias passes output on.
void record(CPSrun*, GenericDriverSrun* driver, const char* header, const char* arguments,
            ParseStatusSrun& status)
{
    runs.push_back({header, arguments});
    driver->putBuf("ran;", 4);
    status.setSuccess();
}

// Leaves no entry in runs and writes nothing, so a unit that fails here shows up in the status
// alone, as code 222.
void fail(CPSrun*, GenericDriverSrun*, const char*, const char*, ParseStatusSrun& status)
{
    status.setError(222, "out of range", 1);
}

TEST(CommandProcessor, RunsEachUnitOfTheTextUntilTheFirstError)
{
    ParseTreeSrun tree;
    ASSERT_TRUE(tree.addHeader("TRIGger:COUNT", record));
    ASSERT_TRUE(tree.addHeader("*TRG", record));
    ASSERT_TRUE(tree.addHeader("RANGE", fail));
    // The spelling differs from the first definition only in case, so this refusal also shows that
    // headers are compared without regard to case.
    EXPECT_FALSE(tree.addHeader("trigger:count", record)) << "defined twice";
    EXPECT_FALSE(tree.addHeader("1BAD", record));

    // The two lists run in parallel: entry k of both belongs to the k-th action run. In an error
    // case they hold just the units that ran before the error.
    struct Case {
        const char* text;
        int32_t code;   // 0: success
        std::vector<std::string> headers;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {"", 0, {}, {}},
        {" ;\n", 0, {}, {}},
        {"trigger:count;:TRIGGER:COUNT 5 ", 0, {"TRIGGER:COUNT", ":TRIGGER:COUNT"}, {"", "5"}},
        {"*trg\n*TRG", 0, {"*TRG", "*TRG"}, {"", ""}},
        {"TRIGGER:COUNT \"a;b\";*TRG", 0, {"TRIGGER:COUNT", "*TRG"}, {"\"a;b\"", ""}},
        {"NOSUCH:HEADER", kEventUndefinedHeader, {}, {}},
        {"*TRG;FOO;*TRG", kEventUndefinedHeader, {"*TRG"}, {""}},
        {"TRIGGER:COUNT?", 100, {}, {}},   // Query not allowed
        {"1ABC", 110, {}, {}},              // illegal leading character
        {"TRIGGER:COUNT,5", 110, {}, {}},   // illegal character in header
        {"TRIGGER::COUNT", kEventSyntaxError, {}, {}},
        {"RANGE 7;*TRG", 222, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        runs.clear();
        RecordingDriver primary;
        // A new processor for each case gives it a new status handler, so events cannot carry over
        // from one case to the next.
        CPSrun processor(&tree, 0, nullptr, nullptr, 0, 0);
        AliasDriverSrun alias(&primary, c.text, static_cast<int32_t>(std::string(c.text).size()), nullptr);
        ParseStatusSrun status;
        // For "*TRG;FOO;*TRG" the first unit runs and is recorded, FOO stops the loop with the
        // undefined header code, and the last unit is not reached although it is valid.
        processor.startupUntilErrorEvent(&alias, status, 1);
        if (c.code == 0) {
            EXPECT_EQ(status.state(), ParseStatusSrun::SuccessSrun);
        } else {
            EXPECT_TRUE(status.isError());
            EXPECT_EQ(status.errorCode(), c.code);
        }
        std::vector<std::string> headers, arguments;
        for (const ActionRun& r : runs) {
            headers.push_back(r.header);
            arguments.push_back(r.arguments);
        }
        EXPECT_EQ(headers, c.headers);
        EXPECT_EQ(arguments, c.arguments);
        // Responses go into the primary's output; nothing is queued by the loop.
        std::string expected;
        for (size_t k = 0; k < c.headers.size(); ++k)
            expected += "ran;";
        EXPECT_EQ(primary.output, expected);
        // The count must be 0 in the error cases too: the code stays in status, and the handler
        // has no event for it even after this call.
        processor.getStatusHandler()->syncQueueSESR(&primary);
        EXPECT_EQ(processor.getStatusHandler()->numEvents(), 0);
    }
}

TEST(CommandProcessor, ADriverEventEndsTheRunAndIsLeftInTheStatus)
{
    class ClearingDriver : public RecordingDriver {
    public:
        void getHighPriorityEventSrun(DriverMsgSrun& msg, int) override
        {
            // The message is built before pending is cleared. In the other order the device clear
            // would not be delivered at all; as it stands, the first poll gets it and later polls
            // get nothing.
            msg = DriverMsgSrun(pending ? DCLMsgSrun : NoMsgSrun, NLOnlyPMTSrun);
            pending = false;
        }
        bool pending = true;
    } primary;
    ParseTreeSrun tree;
    ASSERT_TRUE(tree.addHeader("*TRG", record));
    runs.clear();
    CPSrun processor(&tree, 0, nullptr, nullptr, 0, 0);
    AliasDriverSrun alias(&primary, "*TRG", 4, nullptr);
    ParseStatusSrun status;
    processor.startupUntilErrorEvent(&alias, status, 1);
    // The state alone does not tell an error from an event: it is ErrorSrun here while isError is
    // false. A caller has to look at the type to know which of the two codes applies.
    EXPECT_EQ(status.state(), ParseStatusSrun::ErrorSrun);
    EXPECT_EQ(status.type(), EEI_EVENT_SRUN);
    EXPECT_EQ(status.eventCode(), DCLMsgSrun);
    EXPECT_FALSE(status.isError()) << "a driver event is not an error to report";
    // The text is a valid, defined header, so an empty list means the event was noticed before the
    // unit was run.
    EXPECT_TRUE(runs.empty());
}

TEST(CommandProcessor, MakesItsOwnStatusHandlerAndAliasesOnlyWhenNoneIsGiven)
{
    // Declared before the processor that borrows them, so they are destroyed after it.
    StatusHandlerSrun handler;
    AliasesSrun aliases;
    CPSrun given(nullptr, 0, &handler, &aliases, 0, 0);
    EXPECT_EQ(given.getStatusHandler(), &handler);
    EXPECT_EQ(given.getAliases(), &aliases);
    CPSrun own(nullptr, 0, nullptr, nullptr, 0, 0);
    EXPECT_NE(own.getStatusHandler(), nullptr);
    EXPECT_NE(own.getStatusHandler(), &handler);
    EXPECT_NE(own.getAliases(), nullptr);
    EXPECT_EQ(own.headerFlag, 1);
    EXPECT_EQ(own.verboseFlag, 1);
    EXPECT_EQ(own.suppressFlag, FalseSrun);
}

}  // namespace
