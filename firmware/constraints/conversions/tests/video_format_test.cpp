// Hold time and line count of every video format, the formats the setting offers,
// and the assertion on a value that is no format.
#include "constraints/conversions/video_format.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "dbf_source.h"
#include "paramdb/dbms_logger_names.h"
#include "run_in_task.h"
#include "mvl_test_paths.h"

using fwtest::LogCapture;
using fwtest::runInTaskState;

namespace {

// Expected values, kept apart from the code under test. The hold times follow the rates in the
// names as rounded decimals: 0.04167 is 1/24 for 1080p24, and 0.02083 is half of that for
// 1080sf24. The custom format has no hold time and the largest line count.
const struct {
    const char* name;
    uint32_t format;
    double holdTime;
    int32_t lines;
} kFormats[] = {
    {"TRIGvideoFormatNTSC", TRIGvideoFormatNTSC, 0.0167, 525},
    {"TRIGvideoFormatPAL", TRIGvideoFormatPAL, 0.02, 625},
    {"TRIGvideoFormatSECAM", TRIGvideoFormatSECAM, 0.02, 625},
    {"TRIGvideoFormat480p", TRIGvideoFormat480p, 0.0167, 525},
    {"TRIGvideoFormat720p", TRIGvideoFormat720p, 0.0167, 750},
    {"TRIGvideoFormat1080i60", TRIGvideoFormat1080i60, 0.0167, 1125},
    {"TRIGvideoFormat1080i50", TRIGvideoFormat1080i50, 0.02, 1125},
    {"TRIGvideoFormat1080p24", TRIGvideoFormat1080p24, 0.04167, 1125},
    {"TRIGvideoFormat1080p25", TRIGvideoFormat1080p25, 0.04, 1125},
    {"TRIGvideoFormat1080sf24", TRIGvideoFormat1080sf24, 0.02083, 1125},
    {"TRIGvideoFormatCustom", TRIGvideoFormatCustom, 0.0, 3000},
};

TEST(VideoFormat, EveryFormatHasItsHoldTimeAndLines)
{
    for (const auto& c : kFormats) {
        SCOPED_TRACE(c.name);
        const char* defined = dbmsLoggerEnumName(c.format);
        EXPECT_STREQ(c.name, defined ? defined : "?");
        // The tolerance is a few units in the last place, so a conversion computing 1.0 / 24
        // instead of using 0.04167 would fail.
        EXPECT_DOUBLE_EQ(c.holdTime, GetVideoHoldTimeForFormat(c.format));
        EXPECT_EQ(c.lines, GetVideoNumLinesForFormat(c.format));
    }
}

// A format the setting offers without a row would stop the caller on an assertion.
TEST(VideoFormat, TheSettingOffersExactlyTheTablesFormats)
{
    std::ifstream in(MVL_DBDEF_SOURCE);
    std::stringstream text;
    text << in.rdbuf();
    dbfgen::Definition def = dbfgen::parseDefinition(text.str());
    std::set<std::string> offered, table;
    // If no parameter has this name, offered stays empty and the comparison below fails rather
    // than passing unnoticed.
    for (const dbfgen::Parameter& p : def.parameters) {
        if (p.name == "trigMgr_videoFormat")
            offered.insert(p.enumList.begin(), p.enumList.end());
    }
    for (const auto& c : kFormats)
        table.insert(c.name);
    // Equality checks both directions, while order and repeats don't matter. The test above ties
    // the same rows to the conversions, so a format added to the setting needs a row here and
    // support in both functions.
    EXPECT_EQ(table, offered);
}

TEST(VideoFormat, AnotherValueFailsTheAssertion)
{
    const uint32_t notAFormat = 0x00F08004u;   // TRIGvideoHoldoffField
    LogCapture log;
    // Each call runs in a task of its own, because the assertion stops the task that makes it.
    EXPECT_EQ(1, runInTaskState([=] { GetVideoHoldTimeForFormat(notAFormat); }));
    EXPECT_EQ(1, runInTaskState([=] { GetVideoNumLinesForFormat(notAFormat); }));
    EXPECT_EQ(2, log.count("Assertion failed: 0, file "));
}

}  // namespace
