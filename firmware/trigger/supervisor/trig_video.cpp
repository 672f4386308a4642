/*
 * Sets up triggering on a field or a line of a video signal. Under one lock hold,
 * trgSetVideoParams programs the main event's source, the sync separator's scan-rate code, input
 * and event, and the polarity that tells the two fields apart. For a line it also makes the
 * delayed event count falling edges on the same source, after turning the line number into that
 * count. The line ranges that choose the polarity and those that compute the count belong
 * together: the count starts from the field the polarity picked, so changing one range means
 * changing the other.
 */
#include "trigger/trig_video.h"

#include "platform/hw/device_table_btl.h"
#include "platform/hw/device_table_dac.h"
#include "platform/hw/device_table_iic.h"
#include "platform/hw/rax_access.h"
#include "shellSym.h"
#include "trigger/trig_counters.h"
#include "trigger/trig_source.h"
#include "trigger/trig_sup_lock.h"
#include "trigger/trig_supervisor.h"

using namespace trigcode;

// Zero selects the first scan-rate code table in trgSetVideoParams, any other value the second; a
// change takes effect at the next call.
int32_t syncSeparatorType = 0;

namespace {

constexpr int32_t kLtrigm = 3, kOption = 8, kNotOption = 12;
constexpr int32_t kRunm = 0, kRund = 1, kMthbt = 0;

int32_t fmt(int32_t format) { return format; }
// The segmented-frame 24 Hz format counts as interlaced here because it sends each frame as two
// segments.
bool isInterlaced1080(int32_t f)
{
    return fmt(f) == TRIGvideoFormat1080i50 || fmt(f) == TRIGvideoFormat1080i60 ||
           fmt(f) == TRIGvideoFormat1080sf24;
}
bool isProgressiveHd(int32_t f)
{
    return fmt(f) == TRIGvideoFormat480p || fmt(f) == TRIGvideoFormat720p ||
           fmt(f) == TRIGvideoFormat1080p24 || fmt(f) == TRIGvideoFormat1080p25;
}
bool isPalSecam(int32_t f) { return fmt(f) == TRIGvideoFormatPAL || fmt(f) == TRIGvideoFormatSECAM; }

// The code goes to member 0 of the trigger level DAC and replaces whatever that output held.
void writeScanRate(int32_t code) { raxWrite(dacRegister(DAC_TrigLevel), 0, 0, code, nullptr); }

int32_t byRate(int32_t rate, const int32_t (&codes)[5])
{
    const int32_t rates[5] = {TRIGvideoScanRate1, TRIGvideoScanRate2, TRIGvideoScanRate3,
                              TRIGvideoScanRate4, TRIGvideoScanRate5};
    for (int k = 0; k < 5; ++k)
        if (rate == rates[k])
            return codes[k];
    // An unknown rate falls back to the first entry.
    return codes[0];
}

int32_t ntscCount(int32_t c)
{
    if (c >= 1 && c <= 5)
        return 263 + 2 * c;
    if (c >= 6 && c <= 10)
        return 2 * c - 8;
    if (c >= 11 && c <= 263)
        return c + 2;
    if (c >= 264 && c <= 267)
        return 267 + 2 * (c - 264);
    if (c >= 268 && c <= 271)
        return 3 + 2 * (c - 268);
    if (c >= 272)
        return c - 261;
    return c + 2;
}

int32_t palCount(int32_t c)
{
    if (c == 1)
        return 320;
    if (c >= 2 && c <= 5)
        return 2 * c - 2;
    if (c >= 6 && c <= 311)
        return c + 4;
    if (c >= 312 && c <= 314)
        return 317 + 2 * (c - 312);
    if (c >= 315 && c <= 317)
        return 3 + 2 * (c - 315);
    if (c >= 318 && c <= 623)
        return c - 309;
    if (c == 624)
        return 316;
    if (c == 625)
        return 318;
    return c + 2;
}

int32_t interlacedHdCount(int32_t c)
{
    if (c == 1)
        return 577;
    if (c >= 2 && c <= 6)
        return 4 * c - 5;
    if (c >= 7 && c <= 563)
        return c + 14;
    if (c >= 564 && c <= 568)
        return 1 + 4 * (c - 564);
    if (c >= 569 && c <= 1125)
        return c - 549;
    return 0;
}

// 1080p and 720p: line 1 is the last count of the previous frame.
int32_t progressiveCount(int32_t c, int32_t first)
{
    if (c == 1)
        return first;
    if (c >= 2 && c <= 5)
        return 2 * c - 3;
    return c + 3;
}

}  // namespace

int32_t videoScanRateCodeGennum(int32_t format, int32_t rate)
{
    switch (fmt(format)) {
    case TRIGvideoFormatNTSC: return 3067;
    case TRIGvideoFormatPAL:
    case TRIGvideoFormatSECAM: return 2998;
    case TRIGvideoFormat480p: return 2171;
    case TRIGvideoFormat720p: return 1669;
    case TRIGvideoFormat1080i60: return 2131;
    case TRIGvideoFormat1080i50: return 2304;
    case TRIGvideoFormat1080sf24: return 2246;
    case TRIGvideoFormat1080p24: return 2419;
    case TRIGvideoFormat1080p25: return 2304;
    case TRIGvideoFormatCustom: return byRate(rate, {2910, 2622, 2304, 1639, 629});
    default: return 2910;
    }
}

int32_t videoScanRateCodeElantec(int32_t format, int32_t rate)
{
    // Only the custom format uses the caller's rate; fixed formats override it, so they get either
    // the third code or the first.
    if (isProgressiveHd(format) || isInterlaced1080(format))
        rate = TRIGvideoScanRate3;
    else if (fmt(format) != TRIGvideoFormatCustom)
        rate = TRIGvideoScanRate1;
    return byRate(rate, {3414, 3044, 2639, 1839, 1268});
}

void setVideoScanRateGennum(int32_t format, int32_t rate) { writeScanRate(videoScanRateCodeGennum(format, rate)); }
void setVideoScanRateElantec(int32_t format, int32_t rate) { writeScanRate(videoScanRateCodeElantec(format, rate)); }

void setSyncSeparatorSrc(int32_t source)
{
    // Any source other than channels 1, 3 and 4 gets code 1.
    const int32_t code = source == WFMch1 ? 0 : source == WFMch3 ? 2 : source == WFMch4 ? 3 : 1;
    raxWrite(iicRegister(IIC_TvSrc), 0, 0, code, nullptr);
}

void setTvEvent(int32_t event)
{
    raxWrite(iicRegister(IIC_TvEvent), 0, 0, event == 0 ? 0 : event == 1 ? 1 : 2, nullptr);
}

void setEventSlope(int32_t flag)
{
    raxWrite(btlRegister(BTL_MEVNTHSRC), 0, 0, flag != 0 ? kOption : kNotOption, nullptr);
}

void videoEventAndSlope(int32_t on, int32_t field, int32_t format, int32_t scanType, int32_t line,
                        int32_t* event, int32_t* slope)
{
    *event = 0;
    *slope = 0;
    if (on == TRIGvideoOnLine) {
        // The slope flag tells which field holds the line. Its range must match the branches of
        // the line count functions, for instance 6 to 267 for NTSC.
        if (isInterlaced1080(format)) {
            *event = 1;
            *slope = line < 2 || line > 563;
        } else if (isProgressiveHd(format)) {
            *event = 2;
        } else if (fmt(format) == TRIGvideoFormatCustom) {
            *event = scanType != 0 ? 1 : 2;
        } else if (fmt(format) == TRIGvideoFormatNTSC) {
            *event = 1;
            *slope = line >= 6 && line <= 267;
        } else if (isPalSecam(format)) {
            *event = 1;
            *slope = line >= 2 && line <= 314;
        } else {
            *event = 1;
        }
    } else if (on == TRIGvideoOnField) {
        // The 1080 interlaced formats use the opposite polarity for odd and even fields. An
        // unknown field value leaves event and slope at 0.
        if (field == TRIGvideoOnFieldAll) {
            *event = 2;
        } else if (field == TRIGvideoOnFieldEven) {
            *event = 1;
            *slope = isInterlaced1080(format) ? 1 : 0;
        } else if (field == TRIGvideoOnFieldOdd) {
            *event = 1;
            *slope = isInterlaced1080(format) ? 0 : 1;
        }
    }
}

void setFieldORLine(int32_t on, int32_t field, int32_t format, int32_t scanType, int32_t line)
{
    int32_t event, slope;
    videoEventAndSlope(on, field, format, scanType, line, &event, &slope);
    setEventSlope(slope);
    setTvEvent(event);
}

int32_t setLineCount(int32_t on, int32_t format, int32_t line)
{
    // Not reached from trgSetVideoParams, which asks for a count in line mode only.
    if (on != TRIGvideoOnLine)
        return -1;
    if (fmt(format) == TRIGvideoFormatNTSC)
        return ntscCount(line);
    if (isPalSecam(format))
        return palCount(line);
    if (isInterlaced1080(format))
        return interlacedHdCount(line);
    if (fmt(format) == TRIGvideoFormat1080p24 || fmt(format) == TRIGvideoFormat1080p25)
        return progressiveCount(line, 1129);
    if (fmt(format) == TRIGvideoFormat720p)
        return progressiveCount(line, 754);
    if (fmt(format) == TRIGvideoFormat480p)
        return line >= 1 && line <= 9 ? line + 518 : line - 7;
    if (fmt(format) == TRIGvideoFormatCustom)
        return line - 1;
    return 0;
}

void trgSetVideoParams(int32_t format, int32_t source, double /*holdoff*/, int32_t rate,
                       int32_t scanType, int32_t on, int32_t line, int32_t field)
{
    TrigSupervisorLock hold;
    raxWrite(btlRegister(BTL_MSRC), 0, 0, kLtrigm, nullptr);
    // A starting value only: setFieldORLine below writes this register again from the computed
    // slope.
    raxWrite(btlRegister(BTL_MEVNTHSRC), 0, 0, kOption, nullptr);
    if (syncSeparatorType == 0)
        setVideoScanRateGennum(format, rate);
    else
        setVideoScanRateElantec(format, rate);
    setSyncSeparatorSrc(source);
    setFieldORLine(on, field, format, scanType, line);
    if (on == TRIGvideoOnLine) {
        selectTypeForTrigger(TRIG_CLASS_EDGE, TRIG_EVENT_DELAYED, source);
        selectSourceForTrigger(source, TRIG_EVENT_DELAYED, TRIG_CLASS_EDGE);
        selectCouplingForTrigger(TRIGdc, TRIG_EVENT_DELAYED);
        selectSlopeForTrigger(TRIG_EVENT_DELAYED, TRIGslopeNegative, source);
        const int32_t n = setLineCount(TRIGvideoOnLine, format, line);
        selectDelayTriggerSetup(n, TRIGdelayByEvents, TRIG_MIN_DELAY);
        raxWrite(btlRegister(BTL_RUNMSRC), 0, 0, kRund, nullptr);
    } else {
        raxWrite(btlRegister(BTL_RUNMSRC), 0, 0, kRunm, nullptr);
    }
    raxWrite(btlRegister(BTL_MHOBTABE), 0, 0, kMthbt, nullptr);
}

SHELL_FUNC(trgSetVideoParams);
SHELL_FUNC(setVideoScanRateGennum);
SHELL_FUNC(setVideoScanRateElantec);
SHELL_FUNC(setSyncSeparatorSrc);
SHELL_FUNC(setFieldORLine);
SHELL_FUNC(setTvEvent);
SHELL_FUNC(setEventSlope);
SHELL_FUNC(setLineCount);
SHELL_VAR(syncSeparatorType);
