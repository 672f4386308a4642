// The log task: deferred formatting in its own thread, "%n", the bounded queue,
// and the formatter over word arguments.
#include "logLib.h"
#include "vxsim.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// The capture callback runs on the log task's thread while the tests read from their own, so both
// vectors are guarded by lock_ and grow together: threads_[i] is the thread that delivered
// lines_[i]. Tests flush before they look at either.
class LogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sink_ = std::fopen("/dev/null", "w");
        vxsimLogSetStream(sink_);
        vxsimLogSetCapture([this](const std::string& text) {
            std::lock_guard<std::mutex> hold(lock_);
            lines_.push_back(text);
            threads_.push_back(std::this_thread::get_id());
        });
    }
    void TearDown() override
    {
        // A failed ASSERT can leave a test with the log task still paused, so the pause is lifted
        // before the flush.
        vxsimLogPause(false);
        vxsimLogFlush();
        vxsimLogSetCapacity(50);
        // The callback holds this fixture's address and has to be gone before the fixture is
        // destroyed.
        vxsimLogSetCapture(nullptr);
        vxsimLogSetStream(stdout);
        // Closed last, once the log writes to stdout again and no longer uses this stream.
        std::fclose(sink_);
    }
    // Returns a copy, so the caller can inspect it without holding the lock.
    std::vector<std::string> lines()
    {
        std::lock_guard<std::mutex> hold(lock_);
        return lines_;
    }
    // Logs one message, waits for it and returns the newest captured line. Omitted arguments are
    // passed as zero words. The placeholder makes a comparison fail where back() on an empty
    // vector would be undefined.
    std::string logged(const char* fmt, intptr_t a1 = 0, intptr_t a2 = 0, intptr_t a3 = 0,
                       intptr_t a4 = 0, intptr_t a5 = 0, intptr_t a6 = 0)
    {
        EXPECT_NE(logMsg(fmt, a1, a2, a3, a4, a5, a6), ERROR);
        vxsimLogFlush();
        auto all = lines();
        return all.empty() ? std::string("<nothing>") : all.back();
    }

    FILE* sink_ = nullptr;
    std::mutex lock_;
    std::vector<std::string> lines_;
    std::vector<std::thread::id> threads_;
};

TEST_F(LogTest, FormatsLaterInTheLogTaskAndStoresThePrintedCountForPercentN)
{
    // Only the address is queued, so the buffer has to live until the flush; changing it while
    // paused shows when it is read.
    char text[16] = "before";
    int count = 0;
    vxsimLogPause(true);
    ASSERT_NE(logMsg(">> %s %d%n", reinterpret_cast<intptr_t>(text), 42,
                     reinterpret_cast<intptr_t>(&count)),
              ERROR);
    // Nothing is formatted while queued: the log task reads the arguments later.
    std::strcpy(text, "after");
    EXPECT_EQ(count, 0);
    vxsimLogPause(false);
    vxsimLogFlush();
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_EQ(lines()[0], ">> after 42");
    // ">> " is 3 characters, "after" 5, the space 1 and "42" 2, which makes 11.
    EXPECT_EQ(count, 11);
    EXPECT_NE(threads_[0], std::this_thread::get_id());
}

TEST_F(LogTest, PercentNCountsWhatPrecedesItWhereverItStands)
{
    // Starting at -1 tells a stored 0 from a variable that was never written.
    int first = -1, second = -1;
    EXPECT_EQ(logged("%nab%5d|%n", reinterpret_cast<intptr_t>(&first), 7,
                     reinterpret_cast<intptr_t>(&second)),
              "ab    7|");
    EXPECT_EQ(first, 0);
    // "ab" gives 2, the padded number 5 and the bar 1.
    EXPECT_EQ(second, 8);
}

TEST_F(LogTest, FullQueueRefusesWithoutBlockingAndKeepsWhatItAccepted)
{
    vxsimLogSetCapacity(3);
    vxsimLogPause(true);
    for (int k = 0; k < 3; ++k)
        EXPECT_GT(logMsg("m%d\n", k), 0) << k;
    EXPECT_EQ(logMsg("refused\n"), ERROR);
    vxsimLogPause(false);
    vxsimLogFlush();
    EXPECT_EQ(lines(), (std::vector<std::string>{"m0\n", "m1\n", "m2\n"}));
    // A refusal does not last: once the queue has drained, messages are accepted again.
    EXPECT_GT(logMsg("again\n"), 0);
    vxsimLogFlush();
    EXPECT_EQ(lines().back(), "again\n");
}

TEST_F(LogTest, WritesEachMessageToTheStreamAtOnce)
{
    char* buffer = nullptr;
    size_t size = 0;
    // A memory stream updates buffer and size only on fflush or fclose, so text seen before the
    // close proves that the log task flushed.
    FILE* mem = open_memstream(&buffer, &size);
    vxsimLogSetStream(mem);
    logMsg("one %d\n", 1);
    logMsg("two\n");
    vxsimLogFlush();
    // The log task flushes per message: the text is there without closing the stream.
    EXPECT_EQ(std::string(buffer, size), "one 1\ntwo\n");
    // The log task must let go of the stream before it is closed. The buffer belongs to the caller
    // and is freed only after fclose, which may still update it.
    vxsimLogSetStream(sink_);
    std::fclose(mem);
    std::free(buffer);
}

TEST_F(LogTest, FormatterOverWordArguments)
{
    struct Case {
        const char* fmt;
        std::vector<intptr_t> args;
        std::string expected;
    };
    static const char hello[] = "hello";
    const intptr_t s = reinterpret_cast<intptr_t>(hello);
    // Plain conversions use the low 32 bits of a word, so 0x1ffffffff prints as ffffffff; "h"
    // narrows 65537 to 1, while "l" keeps the full width. Each "*" takes a word of its own. The
    // unknown "%y" is copied and takes none, but "%f" prints zero and still uses up its word, so
    // the 9 lands on "%d". A seventh conversion finds no word left and prints 0.
    const std::vector<Case> cases = {
        {"%d|%i", {-5, 17}, "-5|17"},
        {"[%5d][%-5d][%05d]", {42, 42, -42}, "[   42][42   ][-0042]"},
        {"%x %X %#x %o", {255, 255, 255, 8}, "ff FF 0xff 10"},
        {"%u", {-1}, "4294967295"},
        {"%x", {0x1ffffffffLL}, "ffffffff"},
        {"%lx %ld %lu", {0x123456789LL, -1, 7}, "123456789 -1 7"},
        {"%hd %hhu", {65537, 257}, "1 1"},
        {"%c%c", {'o', 'k'}, "ok"},
        {"%s/%.3s/%8s/%-7s|", {s, s, s, s}, "hello/hel/   hello/hello  |"},
        {"%*d|%-*d|%.*s", {4, 9, 3, 9, 2, s}, "   9|9  |he"},
        {"%s", {0}, "(null)"},
        {"100%% sure", {}, "100% sure"},
        {"50%", {}, "50%"},
        {"%y %d", {3}, "%y 3"},
        {"%f then %d", {7, 9}, "0.000000 then 9"},
        {"%.2e", {1}, "0.00e+00"},
        {"%d %d %d %d %d %d %d", {1, 2, 3, 4, 5, 6}, "1 2 3 4 5 6 0"},
        {"plain text\n", {}, "plain text\n"},
    };
    for (const Case& c : cases) {
        // Unused slots stay zero; a case may list at most six words.
        intptr_t a[6] = {};
        for (size_t k = 0; k < c.args.size(); ++k)
            a[k] = c.args[k];
        EXPECT_EQ(logged(c.fmt, a[0], a[1], a[2], a[3], a[4], a[5]), c.expected) << c.fmt;
    }
    char pointer[32];
    // The text of "%p" depends on the C library, so the expected value comes from the host's own
    // snprintf.
    std::snprintf(pointer, sizeof pointer, "%p", static_cast<const void*>(hello));
    EXPECT_EQ(logged("%p", s), pointer);
}

// Typed arguments: doubles print their value, words keep the word rules.
TEST_F(LogTest, TypedArgumentsPrintFloatingPointValues)
{
    struct Case {
        const char* fmt;
        std::vector<LOG_ARG> args;
        std::string expected;
    };
    // The flag marks which member counts; the other stays zero, which is what a mismatched
    // conversion prints.
    auto d = [](double v) { return LOG_ARG{true, 0, v}; };
    auto w = [](intptr_t v) { return LOG_ARG{false, v, 0.0}; };
    const std::vector<Case> cases = {
        {"%f", {d(2.5)}, "2.500000"},
        {"%d: %f.", {w(2), d(-0.125)}, "2: -0.125000."},
        {"%g|%e|%.2f|%8.3f|%-6g|", {d(0.5), d(1234.5), d(3.14159), d(2.5), d(1.5)},
         "0.5|1.234500e+03|3.14|   2.500|1.5   |"},
        {"%s=%G %d", {w(reinterpret_cast<intptr_t>("v")), d(1e-7), w(7)}, "v=1E-07 7"},
        {"%f %f", {w(5), d(5.0)}, "0.000000 5.000000"},   // a word has no double
        {"%d", {d(9.0)}, "0"},                            // nor a double a word
        {"%f %f %f %f %f %f", {d(1), d(2), d(3), d(4), d(5), d(6)},
         "1.000000 2.000000 3.000000 4.000000 5.000000 6.000000"},
    };
    for (const Case& c : cases) {
        EXPECT_NE(logMsgTyped(c.fmt, c.args.data(), static_cast<int>(c.args.size())), ERROR);
        vxsimLogFlush();
        EXPECT_EQ(lines().back(), c.expected) << c.fmt;
    }
    // Six arguments are the limit, as the last case above uses; one more is refused, and so is a
    // null array with a nonzero count.
    const LOG_ARG seven[7] = {};
    EXPECT_EQ(logMsgTyped("%d", seven, 7), ERROR);
    EXPECT_EQ(logMsgTyped("%d", nullptr, 1), ERROR);
}

TEST_F(LogTest, NullFormatIsRefused)
{
    EXPECT_EQ(logMsg(nullptr), ERROR);
}

}  // namespace
