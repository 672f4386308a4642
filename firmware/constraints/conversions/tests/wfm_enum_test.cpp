// The waveform enumerators: the tables against the definition's names, text and
// index conversions, sorting with duplicate removal, particulars, and the
// assertions on identifiers and indices outside the tables.
#include "constraints/conversions/wfm_enum.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "paramdb/dbms_logger_names.h"
#include "run_in_task.h"

using fwtest::LogCapture;
using fwtest::runInTaskState;

namespace {

std::string enumName(uint32_t id)
{
    const char* name = dbmsLoggerEnumName(id);
    return name ? name : "?";
}

// Comparing names instead of numbers makes a failed list readable in the test output.
std::vector<std::string> names(const std::vector<int32_t>& list)
{
    std::vector<std::string> out;
    for (int32_t id : list)
        out.push_back(enumName(static_cast<uint32_t>(id)));
    return out;
}

// Runs body in a task of its own; true when it failed an assertion whose text
// contains expected.
bool failsAssertion(std::function<void()> body, const std::string& expected)
{
    // The capture has to exist before the task starts, and && runs the task before the log is
    // counted. A count of exactly one also rejects a body that logs the assertion twice.
    LogCapture log;
    return runInTaskState(std::move(body)) == 1 && log.count(expected) == 1;
}

TEST(WfmEnum, TablesHoldTheDefinitionsEnumeratorsInIndexOrder)
{
    const char* expected[MAXWFMS] = {"WFMch1",   "WFMch2",   "WFMch3",   "WFMch4",
                                     "WFMmath1", "WFMmath2", "WFMmath3", "WFMmath4",
                                     "WFMref1",  "WFMref2",  "WFMref3",  "WFMref4"};
    for (uint32_t i = 0; i < MAXWFMS; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i], enumName(wfmID[i]));
        EXPECT_EQ(wfmID[i], convertIndexToWfmEnum(i));
        EXPECT_EQ(i, convertWfmEnumToIndex(wfmID[i]));
        const WfmParticularsType* p = particularsOfWfmEnum(static_cast<int32_t>(wfmID[i]));
        // Classes come in blocks of four: index 6, WFMmath3, has class 1 and number 2, so number
        // counts from zero while the names count from one.
        EXPECT_EQ(i / 4, p->wfmClass);
        EXPECT_EQ(i % 4, p->number);
    }
    EXPECT_EQ(2u, sizeof(WfmParticularsType));
    EXPECT_EQ("MEAShistogram", enumName(MEAShistogram));
    EXPECT_EQ("WFMnone", enumName(WFMnone));
    // The histogram's index lies outside the table of 12, so an index from this conversion can't
    // be used on wfmID unchecked.
    EXPECT_EQ(20, convertWfmEnumToIndex(MEAShistogram));
}

// The prefix gives an offset of 0, 4 or 8 and the number is added to it, giving a position counted
// from one. The number isn't held to its own group: CH5 is position 5, WFMmath1, and MATH5 is 4 +
// 5 = 9, WFMref1.
TEST(WfmEnum, TextNamesAPositionInTheTable)
{
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"CH1", "WFMch1"},   {"CH4", "WFMch4"},   {"MATH2", "WFMmath2"}, {"REF4", "WFMref4"},
        {"REF1", "WFMref1"}, {"CH5", "WFMmath1"}, {"CH12", "WFMref4"},   {"MATH5", "WFMref1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.expected, enumName(convertStringToWfmEnum(c.text)));
    }
}

TEST(WfmEnum, TextOutsideTheTableFailsTheAssertion)
{
    // CH0 gives position 0; CH13, MATH9 (4 + 9) and REF5 (8 + 5) all give 13, one past the end.
    // Prefixes are case sensitive, and a number too large for an integer must fail as well instead
    // of wrapping into the range.
    for (const char* text : {"ch1", "Math1", "CH0", "CH13", "MATH9", "REF5", "XY1", "",
                             "CH99999999999999999999"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(failsAssertion([text] { convertStringToWfmEnum(text); },
                                   "Assertion failed: index > 0 && index <= MAXWFMS, file "));
    }
}

TEST(WfmEnum, IdentifiersAndIndicesOutsideTheTableFailTheAssertion)
{
    // 12 is the first index past the table, and 20 is the histogram's, which converts from its
    // enumerator but not back.
    for (uint32_t index : {12u, 20u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(index);
        EXPECT_TRUE(failsAssertion([index] { convertIndexToWfmEnum(index); },
                                   "Assertion failed: index >= 0 && index < MAXWFMS, file "));
    }

    {
        LogCapture log;
        EXPECT_EQ(1, runInTaskState([] { convertWfmEnumToIndex(WFMnone); }));
        // The log line carries the identifier, which the bare assertion on 0 would not show.
        EXPECT_EQ(1, log.count("convertWfmEnumToIndex does not understand WFM ID 0xb80004"));
        EXPECT_EQ(1, log.count("Assertion failed: 0, file "));
    }

    // The histogram has an index but no particulars.
    EXPECT_TRUE(failsAssertion([] { particularsOfWfmEnum(static_cast<int32_t>(MEAShistogram)); },
                               "Assertion failed: index < MAXWFMS, file "));
}

// The list keeps its length: what duplicates free up is filled with WFMnone at the end. In the
// first case the indexes 8, none, 2, 2, 4 become 2, 4, 8, none, none.
TEST(WfmEnum, SortOrdersByIndexAndRemovesEveryDuplicate)
{
    auto L = [](std::initializer_list<uint32_t> ids) {
        std::vector<int32_t> out;
        for (uint32_t id : ids)
            out.push_back(static_cast<int32_t>(id));
        return out;
    };
    const struct {
        const char* what;
        std::vector<int32_t> list;
        std::vector<int32_t> expected;
    } cases[] = {
        {"example", L({WFMref1, WFMnone, WFMch3, WFMch3, WFMmath1}),
         L({WFMch3, WFMmath1, WFMref1, WFMnone, WFMnone})},
        {"three equal", L({WFMch2, WFMch2, WFMch2}), L({WFMch2, WFMnone, WFMnone})},
        {"two runs", L({WFMref4, WFMch1, WFMref4, WFMch1, WFMref4, WFMmath4}),
         L({WFMch1, WFMmath4, WFMref4, WFMnone, WFMnone, WFMnone})},
        {"all none", L({WFMnone, WFMnone, WFMnone}), L({WFMnone, WFMnone, WFMnone})},
        {"histogram after the waveforms", L({MEAShistogram, WFMref4, WFMch1}),
         L({WFMch1, WFMref4, MEAShistogram})},
        {"one", L({WFMmath3}), L({WFMmath3})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Sorting works in place, so it gets a copy of the constant case.
        std::vector<int32_t> list = c.list;
        sortWfmEnumList(list.data(), static_cast<int32_t>(list.size()));
        EXPECT_EQ(names(c.expected), names(list));
    }
}

// WFMnone has no index, and convertWfmEnumToIndex asserts on it, so the comparison has to rank it
// without that call. It ranks level with the histogram, behind the waveforms; a result of 0
// therefore doesn't prove that two identifiers are equal.
TEST(WfmEnum, CompareTakesNoneAsTheHistogram)
{
    int32_t none = static_cast<int32_t>(WFMnone);
    int32_t hist = static_cast<int32_t>(MEAShistogram);
    int32_t ref4 = static_cast<int32_t>(WFMref4);
    int32_t ch1 = static_cast<int32_t>(WFMch1);
    EXPECT_EQ(0, wfmEnumValCompare(&none, &hist));
    // The test pins the results to exactly 1 and -1, not just their sign.
    EXPECT_EQ(1, wfmEnumValCompare(&none, &ref4));
    EXPECT_EQ(-1, wfmEnumValCompare(&ch1, &ref4));
    EXPECT_EQ(0, wfmEnumValCompare(&ch1, &ch1));
}

}  // namespace
