// Enumeration arguments: keyword lists with short and long forms and suffixes,
// their responses, help text and shared lifetimes.
#include <gtest/gtest.h>

#include <string>

#include "parse_helpers.h"
#include "remote/parser/arguments/enum_dto.h"
#include "remote/parser/help_buffer_srun.h"

using namespace argtest;

namespace {

// Drives EnumDTO and the EnumListSrun behind it through reading, setting, matching and answering.
// Text enters either through parseInput, which gives the object a new driver inside a task, or
// directly through setValue. The chosen enumerator is then read back as a response with responseOf
// and as a long form with longValueOf. An argument can build a list of its own or hold a counted
// reference to one that others share, and the lifetime test follows that count.
constexpr auto S = ParseStatusSrun::SuccessSrun;
constexpr auto F = ParseStatusSrun::FailureSrun;
constexpr auto E = ParseStatusSrun::ErrorSrun;

// The std::string is built from a plain char buffer, so getLongValue must terminate what it
// writes. 32 bytes leave room for PEAKDETECT, the longest form asked for here.
std::string longValueOf(const EnumDTO& e)
{
    char buffer[32];
    e.getLongValue(buffer, sizeof buffer);
    return buffer;
}

TEST(EnumDTO, ReadsAWordOfItsListAndAnswersTheShortForm)
{
    // The capitals mark the short form: SAMple is accepted as SAM or SAMPLE in either case, while
    // SA and SAMPLES are refused.
    EnumDTO mode("SAMple", "PEAKdetect", "HIRes");
    struct Row {
        const char* input;
        ParseStatusSrun::State state;
        int code;
        const char* detail;
        const char* response;
        const char* longForm;
        // The input left unread, with "|" for the terminator. " Sample ;" leaves " ;|", so the
        // blank before the separator is not consumed. The 21-letter word leaves its U, so reading
        // stops after 20 characters.
        const char* rest;
    } rows[] = {
        {"SAM", S, 0, "", "SAM", "SAMPLE", "|"},
        {"samp", S, 0, "", "SAM", "SAMPLE", "|"},
        {"SAMPLE", S, 0, "", "SAM", "SAMPLE", "|"},
        {" Sample ;", S, 0, "", "SAM", "SAMPLE", " ;|"},
        {"peak", S, 0, "", "PEAK", "PEAKDETECT", "|"},
        {"HIRES,", S, 0, "", "HIR", "HIRES", ",|"},
        {"SA", E, 141, "Invalid enumeration", "", "", "|"},
        {"SAMPLES", E, 141, "Invalid enumeration", "", "", "|"},
        {"SAMPLE2", E, 141, "Invalid enumeration", "", "", "|"},
        {"5", F, 104, "Unrecognized character data", "", "", "5|"},
        {"ABCDEFGHIJKLMNOPQRSTU", E, 144, "", "", "", "U|"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.input);
        ParseStatusSrun reset;
        // Puts a known value in place first, so that the emptiness check below shows that the
        // refused word cleared it.
        mode.setValue("HIRES", reset);
        const Outcome o = parseInput(mode, r.input);
        EXPECT_EQ(o.state, r.state);
        EXPECT_EQ(o.code, r.code);
        // The detail text of error 144 is not compared; its row only holds an empty string in that
        // place.
        if (r.code != 144) {
            EXPECT_EQ(o.detail, r.detail);
        }
        EXPECT_EQ(o.rest, r.rest);
        if (r.state == S) {
            EXPECT_EQ(responseOf(mode), r.response);
            EXPECT_EQ(longValueOf(mode), r.longForm);
        } else if (r.state == E && r.code == 141) {
            EXPECT_EQ(mode.getValue().isEmpty(), TrueSrun) << "an invalid word leaves no value";
        }
    }
    HelpBufferSrun help;
    mode.generateHelpString(help);
    EXPECT_STREQ(help.getPtr(), "SAMple|PEAKdetect|HIRes");
}

TEST(EnumDTO, SuffixedEnumeratorsMatchTheirOwnNumberOnly)
{
    // Trailing digits are the enumerator's number. A word without a number counts as 1, so CH
    // matches CH1 but MATH does not match MATH2. E4_? takes 0 and refuses 1.
    EnumDTO channel("CH1", "MATH2", "E4_?");
    struct Row {
        const char* value;
        int code;   // of setValue
        // The response repeats the number only if it was given: CH answers CH, although its long
        // form is CH1.
        const char* response;
        const char* longForm;
    } rows[] = {
        {"CH1", 0, "CH1", "CH1"},   {"CH", 0, "CH", "CH1"},        {"ch1", 0, "CH1", "CH1"},
        {"CH2", 141, "", ""},       {"MATH2", 0, "MATH2", "MATH2"}, {"MATH", 141, "", ""},
        {"MATH1", 141, "", ""},     {"E4_0", 0, "E4_0", "E4_0"},    {"E4_1", 141, "", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.value);
        ParseStatusSrun status;
        // The rows share one object without a reset. CH2 comes after an accepted ch1, so its empty
        // response shows that a refused value also drops the earlier one.
        channel.setValue(r.value, status);
        if (r.code == 0) {
            ASSERT_TRUE(status.isSuccess());
            EXPECT_EQ(responseOf(channel), r.response);
            EXPECT_EQ(longValueOf(channel), r.longForm);
        } else {
            EXPECT_TRUE(status.isErrorType(r.code));
            // setValue spells this detail with a capital E, while the parse path above reports
            // "Invalid enumeration"; both are compared exactly.
            EXPECT_EQ(detailOf(status), "Invalid Enumeration");
            EXPECT_EQ(responseOf(channel), "");
        }
    }
    HelpBufferSrun help;
    channel.generateHelpString(help);
    EXPECT_STREQ(help.getPtr(), "CH[1]|MATH[1]|E4_[1]");
}

TEST(EnumDTO, IsMatchComparesWithTheChosenEnumerator)
{
    EnumDTO mode("SAMple", "PEAKdetect");
    ParseStatusSrun status;
    EXPECT_FALSE(mode.isMatch("SAMPLE")) << "no value yet";
    mode.setValue("SAMPLE", status);
    ASSERT_TRUE(status.isSuccess());
    EXPECT_TRUE(mode.isMatch("sample"));
    EXPECT_TRUE(mode.isMatch("SAM"));
    EXPECT_FALSE(mode.isMatch("PEAK"));
    EXPECT_FALSE(mode.isMatch("SA"));
    char value[32];
    mode.getValue(value, sizeof value);
    EXPECT_STREQ(value, "SAMPLE");
    EXPECT_EQ(mode.fetchEnumList()->count(), 2);
}

TEST(EnumDTO, SharedListOutlivesItsArgumentsAndAnOwnListGoesWithItsObject)
{
    // The creator holds the first reference. Each argument built on the list adds one, which gives
    // the 3 checked below.
    auto* shared = new EnumListSrun("RUN", "STOP");
    {
        EnumDTO a(shared);
        EnumDTO b(shared, "STOP");
        EXPECT_EQ(shared->fetchRefCount(), 3);
        EXPECT_TRUE(b.isMatch("STOP"));
        EXPECT_EQ(responseOf(b), "STOP");
    }
    // The destructors of a and b gave back one reference each without deleting the list, so c can
    // still be built on it.
    EXPECT_EQ(shared->fetchRefCount(), 1);
    {
        EnumDTO c(shared, "RUN");
        EXPECT_EQ(shared->matchEnum(&c.getValue()), 0);
    }
    shared->decRefCount();   // deleted here; the sanitizers see a leak or a double delete

    EnumDTO own("ON", "OFF");
    EXPECT_EQ(own.fetchEnumList()->fetchRefCount(), 1);
}

TEST(EnumListSrun, FormsOfEachEnumerator)
{
    // Only digits at the end are split off as the number: HD1080SF24 keeps 1080 in its short form
    // and loses 24. The short form leaves the number out, and the long form of E4_? is written
    // with 0.
    EnumListSrun list("SAMple", "HD1080SF24", "E4_?", "ACQuire2");
    struct Row {
        int index;
        const char* response;
        const char* longForm;
    } rows[] = {
        {0, "SAM", "SAMPLE"},
        {1, "HD1080SF", "HD1080SF24"},
        {2, "E4_", "E4_0"},
        {3, "ACQ", "ACQUIRE2"},
    };
    for (const Row& r : rows) {
        char response[21];
        char longForm[21];
        list.fetchEnum(r.index, response, sizeof response);
        list.fetchLongEnum(r.index, longForm, sizeof longForm);
        EXPECT_STREQ(response, r.response);
        EXPECT_STREQ(longForm, r.longForm);
    }
    char cut[4];
    list.fetchLongEnum(0, cut, sizeof cut);
    EXPECT_STREQ(cut, "SAM") << "cut to the buffer, terminated";
    // A keyword may also come as name and number apart; HD1080SF with 24 finds the same entry as
    // the joined text.
    KeywordSrun typed("HD1080SF", 24);
    EXPECT_EQ(list.matchEnum(&typed), 1);
}

TEST(EnumListSrun, HoldsUpTo192Enumerators)
{
    EnumListSrun list;
    // The names use letters only, so none ends in a number. Index 191 gives 191 / 26 = 7, an H,
    // and 191 % 26 = 9, a J, hence KHJ for the last entry.
    for (int i = 0; i < MAX_ENUM_LIST_SRUN; ++i) {
        const std::string name = "K" + std::string(1, static_cast<char>('A' + i / 26 % 26)) +
                                 std::string(1, static_cast<char>('A' + i % 26));
        list.addEnum(name.c_str());
    }
    EXPECT_EQ(list.count(), MAX_ENUM_LIST_SRUN);
    KeywordSrun last("KHJ");
    EXPECT_EQ(list.matchEnum(&last), 191);
    // Adding to a full list stops the calling task, so the call runs in a task of its own; a body
    // that runs to its end would give 0.
    EXPECT_EQ(fwtest::runInTaskState([&] { list.addEnum("ONEMORE"); }), 1) << "a full list refuses";
}

}  // namespace
