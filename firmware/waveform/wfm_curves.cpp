/*
 * Copies and dumps descriptions of curve buffers, and writes a buffer's samples to the system log.
 * A copied or assigned description takes over the offsets, checksum and flags but has null storage
 * addresses, so its sample listing stays empty until someone sets them. The dumps go through the
 * wfmdump helpers, where floating-point lines appear whatever the debug switch says and the other
 * kinds only while it is on.
 */
#include "waveform/wfm_curves.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/make_nan.h"
#include "platform/sys_log.h"
#include "waveform/wfm_dump_lines.h"

namespace {

const char* flagName(uint32_t value)
{
    switch (value) {
    case WFM_CURVEFLAG_YES: return "WFM_CURVEFLAG_YES";
    case WFM_CURVEFLAG_NO: return "WFM_CURVEFLAG_NO";
    case WFM_CURVEFLAG_MAYBE: return "WFM_CURVEFLAG_MAYBE";
    default: return "State flag value not recognized!";
    }
}

}  // namespace

// ---- Curve

Curve::Curve()
    : stateFlags(WFM_CURVEFLAG_MAYBE, WFM_CURVEFLAG_MAYBE, WFM_CURVEFLAG_NO, WFM_CURVEFLAG_YES)
{
}

// begOfStorage and endOfStorage are absent from the list and so start as null from their in-class
// initializers. memoryMappingTablePtr is copied, so both objects then point at the same table.
Curve::Curve(const Curve& src)
    : stateFlags(src.stateFlags), memoryMappingTablePtr(src.memoryMappingTablePtr),
      checkSumType(src.checkSumType), checkSumValue(src.checkSumValue), curveStateSet(src.curveStateSet),
      preChargeStart(src.preChargeStart), dataStart(src.dataStart), postChargeStart(src.postChargeStart),
      postChargeStop(src.postChargeStop), endOfCurveBuffer(src.endOfCurveBuffer)
{
    if (WFM_HDR_DEBUG)
        SYS_syncLogMsg("CURVE cp const: buf ptrs set to NULL\n");
}

Curve& Curve::operator=(const Curve& src)
{
    // Without this check, assigning an object to itself would wipe its own buffer addresses below.
    if (this == &src)
        return *this;
    stateFlags = WfmCurveStateFlags::fromWord(src.stateFlags.word);
    memoryMappingTablePtr = src.memoryMappingTablePtr;
    checkSumType = src.checkSumType;
    checkSumValue = src.checkSumValue;
    curveStateSet = src.curveStateSet;
    preChargeStart = src.preChargeStart;
    dataStart = src.dataStart;
    postChargeStart = src.postChargeStart;
    postChargeStop = src.postChargeStop;
    endOfCurveBuffer = src.endOfCurveBuffer;
    // The buffer stays the source's alone.
    begOfStorage = nullptr;
    // The target's earlier addresses are dropped without freeing anything, so whoever allocated
    // that buffer must hold its own pointer to it.
    endOfStorage = nullptr;
    if (WFM_HDR_DEBUG)
        SYS_syncLogMsg("CURVE op = : buf ptrs set to NULL\n");
    return *this;
}

Curve::~Curve()
{
    // The buffer belongs to whoever allocated it.
    begOfStorage = nullptr;
    endOfStorage = nullptr;
}

void Curve::dataDump() const
{
    const char* label = "Curve";
    wfmdump::pointer(label, "begOfStorage", begOfStorage);
    wfmdump::pointer(label, "endOfStorage", endOfStorage);
    wfmdump::lu(label, "preChargeStart", preChargeStart);
    wfmdump::lu(label, "dataStart", dataStart);
    wfmdump::lu(label, "postChargeStart", postChargeStart);
    wfmdump::lu(label, "postChargeStop", postChargeStop);
    wfmdump::lu(label, "endOfCurveBuffer", endOfCurveBuffer);
    // A zero curveStateSet writes no line at all rather than a FALSE one.
    if (curveStateSet)
        wfmdump::text(label, "curveStateSet", "TRUE");
    wfmdump::text(label, "stateFlags.flagOver", flagName(stateFlags.flagOver()));
    wfmdump::text(label, "stateFlags.flagUnder", flagName(stateFlags.flagUnder()));
    wfmdump::text(label, "stateFlags.flagValid", flagName(stateFlags.flagValid()));
    wfmdump::text(label, "stateFlags.flagNulls", flagName(stateFlags.flagNulls()));
}

void Curve::printWaveformData(ExpFormatType format) const
{
    const bool on = wfmdump::on();
    // Set on each path that does not return, so the loop below never sees it uninitialized or
    // zero.
    unsigned step;
    switch (format) {
    case EXPLICIT_INT16: step = 2; break;
    case EXPLICIT_INT32:
    case EXPLICIT_UINT32:
    case EXPLICIT_FP32: step = 4; break;
    case EXPLICIT_UINT64:
    case EXPLICIT_FP64:
        if (on)
            wfmdump::line("ERROR: 64-bit values are not supported\n");
        return;
    default:
        if (on)
            wfmdump::line("ERROR: waveform data format not recognized\n");
        return;
    }
    // Integer lines only while the switch is on; floating-point values always.
    const bool write = on || format == EXPLICIT_FP32;
    if (!write || !begOfStorage || !endOfStorage)
        return;
    const auto* at = static_cast<const unsigned char*>(begOfStorage);
    const auto* end = static_cast<const unsigned char*>(endOfStorage);
    // Five values make one log line; a last line of fewer goes out without its end.
    std::string text;
    unsigned n = 0;
    // The walk starts at begOfStorage, not at dataStart, so bytes ahead of the data are listed
    // too. endOfStorage is one past the last byte, and a tail shorter than one sample is skipped:
    // 10 bytes at step 4 give samples at 0 and 4 and leave 2 bytes unread.
    for (; at < end && static_cast<std::size_t>(end - at) >= step; at += step) {
        char value[40];
        switch (format) {
        case EXPLICIT_INT16: {
            int16_t v;
            // Copying the bytes reads the sample without requiring the address to be aligned for
            // its type.
            std::memcpy(&v, at, sizeof v);
            std::snprintf(value, sizeof value, "%15d", static_cast<int>(v));
            break;
        }
        case EXPLICIT_INT32: {
            int32_t v;
            std::memcpy(&v, at, sizeof v);
            std::snprintf(value, sizeof value, "%15ld", static_cast<long>(v));
            break;
        }
        case EXPLICIT_UINT32: {
            uint32_t v;
            std::memcpy(&v, at, sizeof v);
            std::snprintf(value, sizeof value, "%15lu", static_cast<unsigned long>(v));
            break;
        }
        // Only EXPLICIT_FP32 gets here, because the first switch has returned for the formats
        // without a case of their own.
        default: {
            float v;
            std::memcpy(&v, at, sizeof v);
            std::snprintf(value, sizeof value, "%15s", wfmdump::Dbl(static_cast<double>(v)).text);
            break;
        }
        }
        text += value;
        // Twelve samples give two full lines and a rest of two. The log takes the text by address
        // but writes it before the call returns, so the string can be cleared straight after.
        if (++n % 5 == 0) {
            wfmdump::line("%s\n", text.c_str());
            text.clear();
        }
    }
    if (!text.empty())
        wfmdump::line("%s", text.c_str());
}

// ---- WfmTriggerTimeStamp, WfmUpdateSpec

WfmTriggerTimeStamp::WfmTriggerTimeStamp() : fracSec(makeNAN()) {}

WfmUpdateSpec::WfmUpdateSpec() = default;

// ttOffset and fracSec are written even with the debug switch off; offset and gmtSec are not.
void WfmUpdateSpec::dataDump() const
{
    const char* label = "WfmUpdateSpec";
    wfmdump::lu(label, "offset", offset);
    wfmdump::dbl(label, "ttOffset", ttOffset);
    wfmdump::dbl(label, "fracSec", triggerTimeStamp.fracSec);
    wfmdump::ld(label, "gmtSec", triggerTimeStamp.gmtSec);
}
