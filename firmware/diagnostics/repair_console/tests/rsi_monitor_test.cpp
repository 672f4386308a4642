// The repair console's variables by number and its log file name: what each number
// reads and writes, the assertions of unknown numbers, elements and over-long texts.
#include "diagnostics/rsi_monitor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <new>
#include <string>

#include "diagnostics/rsi_console_vars.h"
#include "run_in_task.h"

namespace {

class RsiMonitor : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The struct holds atomics and so cannot be assigned a fresh value. Destroying it and
        // constructing it again in place brings back the defaults while the address stays the
        // same.
        rsiVars.~RsiConsoleVars();
        new (&rsiVars) RsiConsoleVars();
    }
    // An "F" with nothing after it stores an empty name, so no test leaves its file name to the
    // next one.
    void TearDown() override { rsiSetDebugFileName("F"); }

    // The call stopped its task at an assertion with that text.
    static bool asserts(const std::function<void()>& call, const char* text)
    {
        // The capture has to exist before the call runs, or the assertion's line would be missed.
        // A call that does not end in state 1 counts as no assertion, whatever it logged.
        fwtest::LogCapture log;
        if (fwtest::runInTaskState(call) != 1)
            return false;
        for (const std::string& line : log.lines())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
};

TEST_F(RsiMonitor, NumbersReadAndWriteTheirVariables)
{
    uint8_t on = 1;
    rsiSetParam(RSI_HALT, &on, 0);
    uint8_t halt = 0;
    rsiGetParam(RSI_HALT, &halt, 0);
    EXPECT_EQ(halt, 1);
    uint32_t failures = 9;
    // Element 14 is the last of the fifteen; 15 is refused in the next test.
    rsiSetParam(RSI_ITEM_FAILURES, &failures, 14);
    uint32_t read = 0;
    rsiGetParam(RSI_ITEM_FAILURES, &read, 14);
    EXPECT_EQ(read, 9u);
    rsiSetParam(RSI_ITEM_NAMES, "Acquisition", 3);
    EXPECT_STREQ(rsiVars.itemNames[3], "Acquisition");
    rsiSetParam(RSI_RESULT_ID, "311G", 0);
    EXPECT_STREQ(rsiVars.resultId, "311G");
    // One character below the array's size leaves room for the terminator, so this is the longest
    // text that is accepted.
    const std::string longest(DIAG_MAX_RSLTMSG_LEN - 1, 'm');
    rsiSetParam(RSI_RESULT_MSG, longest.c_str(), 0);
    EXPECT_EQ(std::string(rsiVars.resultMsg), longest);
    // The key is put into the variable directly because rsiSetParam takes no RSI_TEST_KEY.
    std::memcpy(rsiVars.testKey, "351", 4);
    char key[RSI_TEST_KEY_LEN] = {};
    rsiGetParam(RSI_TEST_KEY, key, 0);
    EXPECT_STREQ(key, "351");
    // Storing a request of none sends nothing and needs no sender.
    int32_t none = 0;
    rsiSetParam(RSI_REQUEST, &none, 0);
    int32_t request = -1;
    rsiGetParam(RSI_REQUEST, &request, 0);
    EXPECT_EQ(request, 0);
}

TEST_F(RsiMonitor, UnknownNumbersElementsAndLongTextsAreAssertions)
{
    char buffer[256] = {};
    const std::string name25(DIAG_MAX_NAME_LEN, 'n');
    const std::string message113(DIAG_MAX_RSLTMSG_LEN, 'm');
    // A number can be known in one direction only: the result message is set but not read, the
    // test key is read but not set.
    EXPECT_TRUE(asserts([&] { rsiGetParam(RSI_NUM_ITEMS, buffer, 0); }, "Assertion failed: unknownConsoleParam"));
    EXPECT_TRUE(asserts([&] { rsiGetParam(RSI_RESULT_MSG, buffer, 0); }, "Assertion failed: unknownConsoleParam"));
    EXPECT_TRUE(asserts([&] { rsiSetParam(RSI_TEST_KEY, "3", 0); }, "Assertion failed: unknownConsoleParam"));
    EXPECT_TRUE(asserts([&] { rsiSetParam(RSI_DEBUG, buffer, 0); }, "Assertion failed: unknownConsoleParam"));
    EXPECT_TRUE(asserts([&] { rsiGetParam(RSI_ITEM_FAILURES, buffer, 15); }, "Assertion failed: index < DIAG_MAX_ITEMS"));
    EXPECT_TRUE(asserts([&] { rsiSetParam(RSI_ITEM_NAMES, "x", 15); }, "Assertion failed: index < DIAG_MAX_ITEMS"));
    // A name of exactly DIAG_MAX_NAME_LEN characters is refused although the array has one
    // character more than that.
    EXPECT_TRUE(asserts([&] { rsiSetParam(RSI_ITEM_NAMES, name25.c_str(), 0); },
                        "Assertion failed: strlen(strPtr) < DIAG_MAX_NAME_LEN"));
    // Five characters are one too many, while the four of "311G" fit.
    EXPECT_TRUE(asserts([&] { rsiSetParam(RSI_RESULT_ID, "31166", 0); },
                        "Assertion failed: strlen(strPtr) < DIAG_MAX_RSLTID_LEN"));
    EXPECT_TRUE(asserts([&] { rsiSetParam(RSI_RESULT_MSG, message113.c_str(), 0); },
                        "Assertion failed: strlen(strPtr) < DIAG_MAX_RSLTMSG_LEN"));
    EXPECT_STREQ(rsiVars.itemNames[0], "") << "a refused text was stored";
}

TEST_F(RsiMonitor, TheLogFileNameIsTheRestOfTheLineAfterItsBlanks)
{
    struct Case {
        std::string line;
        std::string name;
    };
    // Only blanks before the name are skipped, so the one inside "run 1.txt" stays. A line end is
    // dropped, and 150 characters are cut to DIAG_MAX_LOG_FILE_NAME.
    const Case cases[] = {
        {"Fout.txt", "out.txt"},
        {"F  \tC:/logs/run 1.txt", "C:/logs/run 1.txt"},
        {"F", ""},
        {"F    ", ""},
        {"Fname\r\n", "name"},
        {"F" + std::string(150, 'a'), std::string(DIAG_MAX_LOG_FILE_NAME, 'a')},
    };
    for (const Case& c : cases) {
        // A name is stored first so that the empty cases show a bare "F" clearing it, not merely
        // leaving it unset.
        rsiSetDebugFileName("Fprevious");
        rsiSetDebugFileName(c.line.c_str());
        EXPECT_EQ(std::string(rsiDebugFileName()), c.name) << c.line;
    }
}

}  // namespace
