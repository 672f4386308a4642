// Video trigger hardware on the simulated board: the sync separator's event and
// main-event polarity per format and line, the delayed-event line counts, the
// scan-rate codes of both separators and the run-mode source.
#include "trigger/trig_video.h"

#include <gtest/gtest.h>

#include "platform/hw/device_table_iic.h"
#include "trig_test_board.h"
#include "trigger/trig_source.h"
#include "trigger/trig_supervisor.h"

using namespace trigcode;
using namespace trigtest;

namespace {

// The tests drive the video trigger calls and read the outcome from three places: the IIC
// registers for source and event, the BTL for polarity and run mode, and the DAC for the scan-rate
// code. The first two tests and the format table call the lower-level setters directly, while the
// others go through trgSetVideoParams, which combines them. syncSeparatorType is a global that
// selects the scan-rate codes, so the fixture resets it around every test.
const auto* environment = ::testing::AddGlobalTestEnvironment(new BoardEnvironment);

// The two values of BTL_MEVNTHSRC differ only in bit 2; a nonzero slope in the tables below stands
// for 8 and a zero slope for 12.
constexpr int32_t kOption = 8, kNotOption = 12;

int32_t iic(IicRegisterIndex r) { return raxRead(iicRegister(r), 0, 0); }
int32_t f(int32_t format) { return format; }

class TrigVideo : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The board environment does not initialise the IIC table, so it is required here, before
        // any test reads the separator registers.
        raxRequireInitOf(&IIC);
        setupTrigSupervisor();
        // The scan-rate test switches this to 1, so it is set again here and in TearDown to keep
        // that choice from reaching other tests.
        syncSeparatorType = 0;
    }
    void TearDown() override { syncSeparatorType = 0; }
};

TEST_F(TrigVideo, LinesGiveSeparatorEventPolarityAndCount)
{
    struct Case {
        int32_t format;
        int32_t scanType, line;
        int32_t event, slope, count;
    } cases[] = {
        {TRIGvideoFormatNTSC, 0, 10, 1, 1, 12},     {TRIGvideoFormatNTSC, 0, 268, 1, 0, 3},
        {TRIGvideoFormatNTSC, 0, 1, 1, 0, 265},     {TRIGvideoFormatNTSC, 0, 5, 1, 0, 273},
        {TRIGvideoFormatNTSC, 0, 100, 1, 1, 102},   {TRIGvideoFormatNTSC, 0, 265, 1, 1, 269},
        {TRIGvideoFormatNTSC, 0, 271, 1, 0, 9},     {TRIGvideoFormatNTSC, 0, 300, 1, 0, 39},
        {TRIGvideoFormatNTSC, 0, 0, 1, 0, 2},
        {TRIGvideoFormatPAL, 0, 1, 1, 0, 320},      {TRIGvideoFormatPAL, 0, 5, 1, 1, 8},
        {TRIGvideoFormatSECAM, 0, 313, 1, 1, 319},  {TRIGvideoFormatPAL, 0, 316, 1, 0, 5},
        {TRIGvideoFormatPAL, 0, 400, 1, 0, 91},     {TRIGvideoFormatPAL, 0, 625, 1, 0, 318},
        {TRIGvideoFormat1080i60, 0, 564, 1, 1, 1},  {TRIGvideoFormat1080i50, 0, 1, 1, 1, 577},
        {TRIGvideoFormat1080sf24, 0, 4, 1, 0, 11},  {TRIGvideoFormat1080i60, 0, 600, 1, 1, 51},
        {TRIGvideoFormat1080i60, 0, 2000, 1, 1, 0}, {TRIGvideoFormat720p, 0, 1, 2, 0, 754},
        {TRIGvideoFormat1080p24, 0, 1, 2, 0, 1129}, {TRIGvideoFormat1080p25, 0, 4, 2, 0, 5},
        {TRIGvideoFormat720p, 0, 100, 2, 0, 103},   {TRIGvideoFormat480p, 0, 9, 2, 0, 527},
        {TRIGvideoFormat480p, 0, 10, 2, 0, 3},      {TRIGvideoFormatCustom, 0, 1, 2, 0, 0},
        {TRIGvideoFormatCustom, 1, 50, 1, 0, 49},
    };
    for (const Case& c : cases) {
        // Cleared for each row, so both 8 and 12 have to be written by the call and cannot be left
        // from the row before.
        setBtl(BTL_MEVNTHSRC, 0);
        setFieldORLine(TRIGvideoOnLine, TRIGvideoOnFieldAll, f(c.format), c.scanType, c.line);
        EXPECT_EQ(c.event, iic(IIC_TvEvent)) << std::hex << c.format << std::dec << " line " << c.line;
        EXPECT_EQ(c.slope ? kOption : kNotOption, btl(BTL_MEVNTHSRC)) << c.format << " line " << c.line;
        EXPECT_EQ(c.count, setLineCount(TRIGvideoOnLine, f(c.format), c.line)) << c.format << " line " << c.line;
    }
    // A setup that does not trigger on a line has no count and returns -1, whereas an unknown
    // format returns 0.
    EXPECT_EQ(-1, setLineCount(TRIGvideoOnField, f(TRIGvideoFormatNTSC), 10));
    EXPECT_EQ(0, setLineCount(TRIGvideoOnLine, 12345, 10));
}

TEST_F(TrigVideo, FieldsGiveSeparatorEventAndPolarity)
{
    struct Case {
        int32_t on, field;
        int32_t format;
        // Both fields together use event 2 and a single field uses event 1, with the polarity
        // choosing which one. That polarity is reversed between the formats: the even field has
        // slope 0 in NTSC but 1 in 1080i50. An unknown field or mode, 777 here, falls back to
        // event 0 with slope 0.
        int32_t event, slope;
    } cases[] = {
        {TRIGvideoOnField, TRIGvideoOnFieldAll, TRIGvideoFormatNTSC, 2, 0},
        {TRIGvideoOnField, TRIGvideoOnFieldEven, TRIGvideoFormatNTSC, 1, 0},
        {TRIGvideoOnField, TRIGvideoOnFieldEven, TRIGvideoFormat1080i50, 1, 1},
        {TRIGvideoOnField, TRIGvideoOnFieldOdd, TRIGvideoFormatPAL, 1, 1},
        {TRIGvideoOnField, TRIGvideoOnFieldOdd, TRIGvideoFormat1080sf24, 1, 0},
        {TRIGvideoOnField, 777, TRIGvideoFormatNTSC, 0, 0},
        {777, TRIGvideoOnFieldAll, TRIGvideoFormatNTSC, 0, 0},
    };
    for (const Case& c : cases) {
        setFieldORLine(c.on, c.field, f(c.format), 0, 10);
        EXPECT_EQ(c.event, iic(IIC_TvEvent)) << c.field;
        EXPECT_EQ(c.slope ? kOption : kNotOption, btl(BTL_MEVNTHSRC)) << c.field;
    }
}

TEST_F(TrigVideo, ScanRateCodesOfBothSeparators)
{
    const int32_t rates[] = {TRIGvideoScanRate1, TRIGvideoScanRate2, TRIGvideoScanRate3, TRIGvideoScanRate4,
                             TRIGvideoScanRate5, 999};
    // Both arrays run parallel to rates. The last entry repeats the first because the unknown rate
    // 999 is treated like TRIGvideoScanRate1.
    const int32_t customGennum[] = {2910, 2622, 2304, 1639, 629, 2910};
    const int32_t customElantec[] = {3414, 3044, 2639, 1839, 1268, 3414};
    for (int k = 0; k < 6; ++k) {
        syncSeparatorType = 1;
        // With this separator, 720p and NTSC keep one code for all six rates; only the custom
        // format follows the rate argument.
        trgSetVideoParams(f(TRIGvideoFormat720p), WFMch1, 0, rates[k], 0, TRIGvideoOnField, 1, TRIGvideoOnFieldAll);
        EXPECT_EQ(2639, dac(DAC_TrigLevel, 0)) << k;
        trgSetVideoParams(f(TRIGvideoFormatNTSC), WFMch1, 0, rates[k], 0, TRIGvideoOnField, 1, TRIGvideoOnFieldAll);
        EXPECT_EQ(3414, dac(DAC_TrigLevel, 0)) << k;
        trgSetVideoParams(f(TRIGvideoFormatCustom), WFMch1, 0, rates[k], 0, TRIGvideoOnField, 1,
                          TRIGvideoOnFieldAll);
        EXPECT_EQ(customElantec[k], dac(DAC_TrigLevel, 0)) << k;
        // Switched back inside the loop so the same custom rate is also checked against the other
        // separator's code.
        syncSeparatorType = 0;
        trgSetVideoParams(f(TRIGvideoFormatCustom), WFMch1, 0, rates[k], 0, TRIGvideoOnField, 1,
                          TRIGvideoOnFieldAll);
        EXPECT_EQ(customGennum[k], dac(DAC_TrigLevel, 0)) << k;
    }
    struct Case {
        int32_t format;
        int32_t gennum;
    } cases[] = {
        {TRIGvideoFormatNTSC, 3067},    {TRIGvideoFormatSECAM, 2998},   {TRIGvideoFormat480p, 2171},
        {TRIGvideoFormat720p, 1669},    {TRIGvideoFormat1080i60, 2131}, {TRIGvideoFormat1080i50, 2304},
        {TRIGvideoFormat1080sf24, 2246}, {TRIGvideoFormat1080p24, 2419}, {TRIGvideoFormat1080p25, 2304},
    };
    for (const Case& c : cases) {
        // The rate passed is deliberately irrelevant: a custom format would get 629 for it, but
        // the named formats use their own codes.
        setVideoScanRateGennum(f(c.format), TRIGvideoScanRate5);
        EXPECT_EQ(c.gennum, dac(DAC_TrigLevel, 0)) << c.format;
    }
}

TEST_F(TrigVideo, LineTriggerCountsSyncPulsesOnTheDelayedEvent)
{
    struct Case {
        int32_t source, tvSrc;
    } sources[] = {{WFMch1, 0}, {WFMch2, 1}, {WFMch3, 2}, {WFMch4, 3}};
    for (const Case& c : sources) {
        // Seeded opposite to the expected 1 and 0 on every pass, since the pass before leaves them
        // already in their final state.
        setBtl(BTL_RUNMSRC, 0);
        setBtl(BTL_MHOBTABE, 1);
        trgSetVideoParams(f(TRIGvideoFormatNTSC), c.source, 0, TRIGvideoScanRate1, 0, TRIGvideoOnLine, 10,
                          TRIGvideoOnFieldAll);
        EXPECT_EQ(c.tvSrc, iic(IIC_TvSrc));
        EXPECT_EQ(3, btl(BTL_MSRC)) << "LTRIGM";
        EXPECT_EQ(kOption, btl(BTL_MEVNTHSRC));
        EXPECT_EQ(1, iic(IIC_TvEvent));
        EXPECT_EQ(1, btl(BTL_RUNMSRC)) << "RUND";
        EXPECT_EQ(0, btl(BTL_MHOBTABE));
        // The same code the format table above expects for NTSC, so the full path and the direct
        // setter agree.
        EXPECT_EQ(3067, dac(DAC_TrigLevel, 0));
    }
    // Trigger on a field: no line counting, run mode from the main event.
    trgSetVideoParams(f(TRIGvideoFormatCustom), WFMch1, 0, TRIGvideoScanRate1, 0, TRIGvideoOnField, 1,
                      TRIGvideoOnFieldAll);
    // The line trigger left this at 1, so reading 0 shows that a field setup actively returns the
    // run mode to the main event.
    EXPECT_EQ(0, btl(BTL_RUNMSRC)) << "RUNM";
    EXPECT_EQ(2, iic(IIC_TvEvent));
}

}  // namespace
