// The compile status record: recording, clearing and recoverability, the limit
// of twenty errors, deep assignment, long statements, and the misuses that stop
// the compiling task.
#include "mathmeas/compiler/mathmeas_status.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "run_in_task.h"

namespace status_test {

// The order of the calls matters: MathMeasTestAndSetNonRecoverable runs before the recoverability
// checks, so the final RECOVERABLE also proves that asking with nothing pending does not turn the
// record non-recoverable.
TEST(MathMeasStatus, AFreshRecordHasNoErrorAndClearsWithoutChange)
{
    MathMeasStatus status;
    EXPECT_FALSE(status.MathMeasIsError());
    EXPECT_FALSE(status.MathMeasTestAndSetNonRecoverable()) << "nothing pending";
    EXPECT_TRUE(status.MathMeasIsRecoverableAndClearError());
    EXPECT_FALSE(status.MathMeasIsError());
    EXPECT_EQ(status.MathMeasFetchErrorCount(), 0);
    EXPECT_EQ(status.MathMeasFetchRecoverability(), RECOVERABLE);
}

TEST(MathMeasStatus, ClearingRemovesEveryErrorAndTheCode)
{
    MathMeasStatus status;
    status.MathMeasSetErrorCode(67);
    const char* statement = "MATH1=CH1+";
    // Positions run from 4 to 6, so the entry at index 2 must read back "error 2" and position 6.
    // Distinct values per pass would expose an entry stored under the wrong index.
    for (uint16_t i = 0; i < 3; ++i)
        status.MathMeasSetError(("error " + std::to_string(i)).c_str(), statement, static_cast<uint16_t>(4 + i),
                                RECOVERABLE);
    ASSERT_EQ(status.MathMeasFetchErrorCount(), 3);
    EXPECT_STREQ(status.MathMeasFetchErrorMessage(2), "error 2");
    EXPECT_STREQ(status.MathMeasFetchSourceString(1), statement);
    // EXPECT_NE on two char pointers compares addresses, while EXPECT_STREQ above compares the
    // characters. Together they require equal text in different storage.
    EXPECT_NE(status.MathMeasFetchSourceString(1), statement) << "a copy of its own";
    EXPECT_EQ(status.MathMeasFetchErrorPosition(2), 6);

    status.MathMeasClearError();
    EXPECT_FALSE(status.MathMeasIsError());
    EXPECT_EQ(status.MathMeasFetchErrorCount(), 0);
    EXPECT_EQ(status.MathMeasFetchErrorCode(), 0);
    // The former indices are read again because a count of 0 alone would not show that the entries
    // were emptied. A cleared entry reads as a null text and position 0.
    for (uint16_t i = 0; i < 3; ++i) {
        EXPECT_EQ(status.MathMeasFetchErrorMessage(i), nullptr);
        EXPECT_EQ(status.MathMeasFetchSourceString(i), nullptr);
        EXPECT_EQ(status.MathMeasFetchErrorPosition(i), 0);
    }
}

TEST(MathMeasStatus, ANonRecoverableRecordKeepsItsErrors)
{
    MathMeasStatus status;
    status.MathMeasSetError("Failed to recognize a token", "MATH1=CH9", 6, RECOVERABLE);
    // The error went in as RECOVERABLE. With an error pending this call returns true and turns the
    // whole record non-recoverable, which is why the clearing attempt below returns false and
    // leaves the count at 1.
    EXPECT_TRUE(status.MathMeasTestAndSetNonRecoverable());
    EXPECT_TRUE(status.MathMeasIsNonRecoverable());
    EXPECT_FALSE(status.MathMeasIsRecoverableAndClearError());
    EXPECT_TRUE(status.MathMeasIsError());
    ASSERT_EQ(status.MathMeasFetchErrorCount(), 1);
    EXPECT_STREQ(status.MathMeasFetchErrorMessage(0), "Failed to recognize a token");
    // Further non-recoverable errors are still recorded.
    status.MathMeasSetError("later", "", 0, NONRECOVERABLE);
    EXPECT_EQ(status.MathMeasFetchErrorCount(), 2);
}

TEST(MathMeasStatus, TheTwentyFirstErrorIsDroppedAndEndsTheCompile)
{
    MathMeasStatus status;
    // Passes 0 to 19 fill the twenty entries. Pass 20 stores nothing, yet it turns the record
    // non-recoverable although the error itself was passed as RECOVERABLE.
    for (int i = 0; i < 21; ++i)
        status.MathMeasSetError(("e" + std::to_string(i)).c_str(), "text", static_cast<uint16_t>(i), RECOVERABLE);
    EXPECT_EQ(status.MathMeasFetchErrorCount(), 20);
    EXPECT_STREQ(status.MathMeasFetchErrorMessage(19), "e19");
    EXPECT_EQ(status.MathMeasFetchErrorPosition(19), 19);
    EXPECT_EQ(status.MathMeasFetchErrorMessage(20), nullptr);
    EXPECT_TRUE(status.MathMeasIsNonRecoverable());
    EXPECT_FALSE(status.MathMeasIsRecoverableAndClearError());
}

TEST(MathMeasStatus, AssignmentCopiesTheErrorsButNotTheCode)
{
    // Both records live on the heap so that the test can destroy one while still reading the
    // other, which a shared message or statement pointer would not survive.
    auto source = std::make_unique<MathMeasStatus>();
    source->MathMeasSetErrorCode(66);
    source->MathMeasSetError("first", "MATH1=SPECTRALMAG(REF1)", 7, RECOVERABLE);
    source->MathMeasSetError("second", "MATH1=SPECTRALMAG(REF1)", 18, NONRECOVERABLE);

    auto target = std::make_unique<MathMeasStatus>();
    target->MathMeasSetErrorCode(12);
    *target = *source;
    EXPECT_EQ(target->MathMeasFetchErrorCode(), 12) << "the target keeps its own code";
    EXPECT_TRUE(target->MathMeasIsError());
    EXPECT_TRUE(target->MathMeasIsNonRecoverable());
    ASSERT_EQ(target->MathMeasFetchErrorCount(), 2);
    EXPECT_NE(target->MathMeasFetchErrorMessage(0), source->MathMeasFetchErrorMessage(0));
    EXPECT_NE(target->MathMeasFetchSourceString(1), source->MathMeasFetchSourceString(1));

    // Each survives the other.
    source.reset();
    EXPECT_STREQ(target->MathMeasFetchErrorMessage(1), "second");
    EXPECT_STREQ(target->MathMeasFetchSourceString(0), "MATH1=SPECTRALMAG(REF1)");
    EXPECT_EQ(target->MathMeasFetchErrorPosition(1), 18);
    MathMeasStatus copy;
    // This time the receiving record starts empty, and the source is itself the result of an
    // assignment, so a copy of a copy has to hold its own texts too.
    copy = *target;
    target.reset();
    EXPECT_STREQ(copy.MathMeasFetchErrorMessage(0), "first");

    // Assigning a clean record over errors empties the target.
    MathMeasStatus clean;
    // Before this line copy holds two errors and is non-recoverable. The assignment has to replace
    // the recoverability along with the entries, or the last check of this test would return
    // false.
    copy = clean;
    EXPECT_FALSE(copy.MathMeasIsError());
    EXPECT_EQ(copy.MathMeasFetchErrorCount(), 0);
    EXPECT_TRUE(copy.MathMeasIsRecoverableAndClearError());
}

TEST(MathMeasStatus, ALongStatementIsRecordedCutWithItsFullPosition)
{
    // The bridge admits 274 characters; a recorded text holds 254.
    const std::string statement = "MATH1=" + std::string(260, ' ') + "CH1+CH2?";
    // The sum is 6 for "MATH1=", 260 blanks and 8 for "CH1+CH2?", so the question mark sits at
    // index 273, the position reported below. The recorded 254 characters are "MATH1=" and 248
    // blanks.
    ASSERT_EQ(statement.size(), 274u);
    MathMeasStatus status;
    status.MathMeasSetError("Failed to recognize a token", statement.c_str(), 273, RECOVERABLE);
    ASSERT_EQ(status.MathMeasFetchErrorCount(), 1);
    EXPECT_EQ(std::string(status.MathMeasFetchSourceString(0)), statement.substr(0, 254));
    EXPECT_EQ(status.MathMeasFetchErrorPosition(0), 273) << "counted in the whole statement";
    // Cutting a statement is ordinary handling, so the record stays recoverable. An overlong
    // message is treated differently: it stops the task, as MisusesStopTheTask shows.
    EXPECT_FALSE(status.MathMeasIsNonRecoverable());
}

TEST(MathMeasStatus, DisplayWritesNothing)
{
    MathMeasStatus status;
    status.MathMeasSetError("something", "MATH1=", 0, RECOVERABLE);
    // The capture starts after the error is recorded, so the empty log speaks for
    // MathMeasDisplayError alone.
    fwtest::LogCapture log;
    status.MathMeasDisplayError();
    EXPECT_TRUE(log.lines().empty());
}

TEST(MathMeasStatus, MisusesStopTheTask)
{
    // The misuse is held as a std::function rather than a plain function pointer because the last
    // case captures longMessage by reference. That string must therefore outlive the loop that
    // runs the cases.
    struct Case {
        const char* name;
        std::function<void(MathMeasStatus&)> misuse;
    };
    const std::string longMessage(255, 'm');
    const Case cases[] = {
        {"a recoverable error on a non-recoverable record",
         [](MathMeasStatus& s) {
             s.MathMeasSetError("fatal", "", 0, NONRECOVERABLE);
             s.MathMeasSetError("retry", "", 0, RECOVERABLE);
         }},
        {"clearing a non-recoverable record",
         [](MathMeasStatus& s) {
             // This first call is legitimate and only prepares the record; the clearing that
             // follows is the misuse. MathMeasIsRecoverableAndClearError, by contrast, answers
             // false on such a record and returns normally.
             s.MathMeasSetError("fatal", "", 0, NONRECOVERABLE);
             s.MathMeasClearError();
         }},
        {"a message of 255 characters", [&](MathMeasStatus& s) { s.MathMeasSetError(longMessage.c_str(), "", 0, RECOVERABLE); }},
    };
    for (const Case& c : cases) {
        // The record belongs to the test, so nothing is lost with the task.
        MathMeasStatus status;
        // A new capture for each case keeps the counts apart, so the 1 expected below cannot come
        // from an earlier case.
        fwtest::LogCapture log;
        EXPECT_EQ(1, fwtest::runInTaskState([&] { c.misuse(status); })) << c.name;
        // The log must name the status source exactly once. A task that stopped for a reason
        // raised elsewhere would not satisfy this check.
        EXPECT_EQ(log.count("file mathmeas/mathmeas_status"), 1) << c.name;
    }
}

}  // namespace status_test
