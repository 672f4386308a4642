// Hold time and line count of every video format, and the assertion on a value
// that is no format.
#include "constraints/conversions/video_format.h"

#include <gtest/gtest.h>

#include "paramdb/dbms_logger_names.h"
#include "run_in_task.h"

using fwtest::LogCapture;
using fwtest::runInTaskState;

namespace {

TEST(VideoFormat, EveryFormatHasItsHoldTimeAndLines)
{
    const struct {
        const char* name;
        uint32_t format;
        double holdTime;
        int32_t lines;
    } cases[] = {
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const char* defined = dbmsLoggerEnumName(c.format);
        EXPECT_STREQ(c.name, defined ? defined : "?");
        EXPECT_DOUBLE_EQ(c.holdTime, GetVideoHoldTimeForFormat(c.format));
        EXPECT_EQ(c.lines, GetVideoNumLinesForFormat(c.format));
    }
}

TEST(VideoFormat, AnotherValueFailsTheAssertion)
{
    const uint32_t notAFormat = 0x00F08004u;   // TRIGvideoHoldoffField
    LogCapture log;
    EXPECT_EQ(1, runInTaskState([=] { GetVideoHoldTimeForFormat(notAFormat); }));
    EXPECT_EQ(1, runInTaskState([=] { GetVideoNumLinesForFormat(notAFormat); }));
    EXPECT_EQ(2, log.count("Assertion failed: 0, file "));
}

}  // namespace
