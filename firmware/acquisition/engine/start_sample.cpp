/*
 * Locates the first sample of a record within a circular frame, as a byte address plus a fraction
 * of a sample. The raw trigger data are gathered into an AcqTrigPosRecord, small decoders turn its
 * fields into addresses, sample fractions and times, relativeTrigPos sums these into a trigger
 * position, and startOfRecord steps from there to the wanted start and wraps it into the frame.
 * The timebase set-up must be in place first, and siVal must not be zero, since times are divided
 * by it.
 */
#include "acquisition/start_sample.h"

#include <cmath>
#include <cstdio>

#include "acquisition/acq_eng_params.h"
#include "acquisition/acq_engine_core.h"
#include "acquisition/acq_setup_records.h"
#include "acquisition/ti_limits.h"
#include "platform/hw/device_table_btl.h"
#include "platform/hw/device_table_dac.h"
#include "platform/hw/device_table_demux.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/rax_access.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "shellSym.h"
#include "trigger/trigger_skew.h"

int32_t btlHack = 20;
double ptTime = 0.0;

namespace {

constexpr uint32_t ACQzvh = 0x004E4004;
constexpr uint32_t DIGpkDetect = 0x000A8004;

// The missing glitch-filter skew constant is reported once per power-up by each
// start finder.
int32_t startSampleSkewNote = 1;
int32_t targetAreaSkewNote = 1;

uint16_t demuxRead(DemuxRegisterIndex reg, int member = 0)
{
    return static_cast<uint16_t>(raxRead(demuxRegister(reg), tSetup.trigDemuxIndex[0], member));
}

uint8_t gtlRead(GtlRegisterIndex reg) { return static_cast<uint8_t>(raxRead(gtlRegister(reg), 0, 0)); }

// Where a start that cannot be placed inside the frame goes: the frame start while
// the glitch-filter skew constant is missing; otherwise the trigger data are
// inconsistent, which is fatal.
int32_t unplaceableStart(int32_t s, int32_t start, int32_t stop, int32_t t, double skew, bool targetArea)
{
    if (std::fabs(absGlitchFilterSkew) < 1e-12) {
        int32_t& note = targetArea ? targetAreaSkewNote : startSampleSkewNote;
        if (note) {
            note = 0;
            if (targetArea) {
                SYS_logMsg("invalid absGlitchFilterSkewConst; ");
                SYS_logMsg("factory cal required\n");
            } else {
                SYS_logMsg("invalid absGlitchFilterSkewConst; factory cal required\n");
            }
        }
        return start;
    }
    std::printf("startSample=%ld, start=%ld, stop=%ld, chSkew=%e\n", static_cast<long>(s), static_cast<long>(start),
                static_cast<long>(stop), skew);
    if (targetArea) {
        std::printf("tSetup.bytesPerPoint=%d\n", tSetup.bytesPerPoint);
    } else {
        std::printf("trigPosAdd=%ld,tSetup.preTTime=%e,tSetup.siVal=%e,tSetup.bytesPerPoint=%d\n",
                    static_cast<long>(t), tSetup.preTTime, static_cast<double>(tSetup.siVal), tSetup.bytesPerPoint);
    }
    SYS_ASSERT(0);
    return start;
}

}  // namespace

void trigHwRead(int32_t, AcqTrigPosRecord* record)
{
    record->frameStart = static_cast<uint32_t>(demuxRead(DEMUX_AGSTARTMSB)) << 16 | demuxRead(DEMUX_AGSTARTLSB);
    record->frameStop = static_cast<uint32_t>(demuxRead(DEMUX_AGSTOPMSB)) << 16 | demuxRead(DEMUX_AGSTOPLSB);
    record->acqAddrHigh = demuxRead(DEMUX_AGMSB);
    record->acqAddrLow = demuxRead(DEMUX_AGLSB);
    record->dcntr0 = demuxRead(DEMUX_DCNTR, 0);
    record->dcntr1 = demuxRead(DEMUX_DCNTR, 1);
    record->dstate = demuxRead(DEMUX_DSTATE);
    record->reserved = 0;
    // One flag selects both the BTL bits and the interpolator count, because btlTimeGet and
    // tiTimeGet are added together and must describe the same trigger.
    const bool delayed = tSetup.tiSelect != 0;
    record->btlBits = static_cast<uint8_t>(
        raxRead(btlRegister(delayed ? BTL_DELAYBTLBITS : BTL_MAINBTLBITS), 0, 0));
    record->tiCountHigh = gtlRead(delayed ? GTL_DTICOUNTH : GTL_MTICOUNTH);
    record->tiCountLow = gtlRead(delayed ? GTL_DTICOUNTL : GTL_MTICOUNTL);
    for (int k = 0; k < 3; ++k)
        record->timeStamp[k] = demuxRead(DEMUX_TIMESTAMP, k);
}

void acqEngTrigHwRead(int32_t frame, AcqTrigPosRecord* record)
{
    if (use_acq_engine == 1 || use_acq_engine == 2)
        acqEngGetTrigPosInfo(frame, record);
    else
        trigHwRead(frame, record);
}

// The register counts blocks of 32 bytes and the address is kept to 24 bits: 3 becomes 96, while
// stopGet turns 3 into 127, the last byte of that block.
int32_t startGet(const AcqTrigPosRecord* r) { return static_cast<int32_t>((r->frameStart << 5) & 0xFFFFE0); }

int32_t stopGet(const AcqTrigPosRecord* r)
{
    return static_cast<int32_t>(((r->frameStop << 5) & 0xFFFFE0) | 0x1F);
}

// relativeTrigPos adds offsetGet to this. For a low address word of 0x47, a high word of 0 and 2
// bytes per point, 64 - 2 + 32 = 94 and 7 + 32 = 39 make 133.
int32_t lastPointGet(const AcqTrigPosRecord* r)
{
    return ((r->acqAddrHigh & 0xFF) << 16 | (r->acqAddrLow & 0xFFE0)) - tSetup.bytesPerPoint + 32;
}

int32_t offsetGet(const AcqTrigPosRecord* r) { return (r->acqAddrLow & 0x1F) | 0x20; }

double dfracGet(const AcqTrigPosRecord* r)
{
    const double x = (static_cast<double>(static_cast<int64_t>(r->dcntr0) << 16) + r->dcntr1 - (r->dstate & 0x3F)) /
                     static_cast<double>(tSetup.decimation);
    // The result is the distance up to the next whole decimated sample: a count of 103 at
    // decimation 10 gives 10.3 and returns 0.7, and an exact multiple returns 0.
    const double f = x - std::trunc(x);
    return f == 0.0 ? 0.0 : 1.0 - f;
}

double intvcntGet(const AcqTrigPosRecord* r)
{
    const int y = tSetup.deciIlvRatio;
    if (y <= 1)
        return 0.0;
    // For y = 4, an upper dstate field of 5, and low address bits of 8 with ilvRatio 4, this is (6
    // mod 4) x 8 + 8 x 3 / 4 = 22.
    return std::fmod((r->dstate >> 13) + 1, y) * (32 / y) +
           static_cast<double>((r->acqAddrLow & 0x1F) * (y - 1)) / tSetup.ilvRatio;
}

double btlTimeGet(const AcqTrigPosRecord* r)
{
    // With btlHack at 20, code 19 gives one base less 19 steps, while code 20 gives two bases less
    // 20 steps.
    const int b = r->btlBits & 0x1F;
    return b < btlHack ? tSetup.btlTimeBase - b * tSetup.btlStep : 2 * tSetup.btlTimeBase - b * tSetup.btlStep;
}

double tiTimeGet(const AcqTrigPosRecord* r)
{
    const int32_t c = ((r->tiCountHigh << 8) & 0x1F00) | r->tiCountLow;
    // Tracked before the calibration test, so the limits are also fed while no full scale exists.
    trackTIlimits(static_cast<unsigned>(c));
    const int32_t fullScale = tiCalVals->fullScale;
    // Until the interpolator is calibrated its count means nothing: take the middle of
    // the BTL step rather than divide by a zero full scale (a NaN trigger position
    // would place the record anywhere).
    if (fullScale <= 0)
        return -0.5 * tSetup.btlStep;
    // The product is formed in 64 bits so that it cannot overflow. With a full scale of 1000, an x
    // of 250 gives -0.75 of a step, and the clamp holds the result between -1.02 and 0.02 steps.
    int64_t x = static_cast<int64_t>(c - tiCalVals->zeroOffset) * tiCalVals->gain / 32767;
    if (x < -20)
        x = -20;
    if (x > fullScale + 20)
        x = fullScale + 20;
    return static_cast<double>(x) * tSetup.btlStep / fullScale - tSetup.btlStep;
}

int32_t relativeTrigPos(const AcqTrigPosRecord* r, double* fraction, double skew)
{
    ptTime = tSetup.postTTime + btlTimeGet(r) + tiTimeGet(r);
    const double p = dfracGet(r) - ((ptTime + skew) / tSetup.siVal + intvcntGet(r));
    const double whole = std::trunc(p);
    int32_t address = lastPointGet(r) + offsetGet(r) + static_cast<int32_t>(whole) * tSetup.bytesPerPoint;
    // Truncation rounds toward zero, so a negative position borrows one to keep the fraction
    // positive: with one byte per point, p = -2.3 moves the address by -3 and leaves 0.7.
    if (p < 0) {
        *fraction = p - whole + 1;
        address -= 1;
    } else {
        *fraction = p - whole;
    }
    return address;
}

int32_t startOfRecord(const AcqTrigPosRecord* r, double* fraction, double skew, const double* target)
{
    const int32_t start = startGet(r);
    const int32_t stop = stopGet(r);
    const int32_t length = stop - start + 1;
    int32_t t = relativeTrigPos(r, fraction, skew);
    // The frame is circular, so a trigger below its start belongs further up: in a frame of 96 to
    // 127, 80 becomes 112. The third addition ends the loop, and stop is taken instead.
    for (int wraps = 0; t < start;) {
        t += length;
        if (++wraps == 3) {
            t = stop;
            break;
        }
    }
    if (t > stop)
        t = stop;
    const int32_t bpp = tSetup.bytesPerPoint;
    const double points = target == nullptr ? -std::trunc(tSetup.preTTime / tSetup.siVal)
                                            : std::trunc(*target / tSetup.siVal);
    // An offset far outside any record (or not a number) is held where it still
    // lies outside, so that the int arithmetic below cannot overflow.
    constexpr double kFarOutside = 1 << 30;
    double wanted = static_cast<double>(t) + points * bpp;
    // Written as a negated comparison because a NaN fails it too; a plain less-than would let the
    // NaN through to the int conversion.
    if (!(wanted > -kFarOutside))
        wanted = -kFarOutside;
    if (wanted > kFarOutside)
        wanted = kFarOutside;
    int32_t s = static_cast<int32_t>(wanted);
    // A record that begins before the frame's low end continues from its top: 90 in a frame of 96
    // to 127 becomes 122. What still lies below after this one wrap has no place in the frame.
    if (s < start)
        s += length;
    if (s < start)
        s = unplaceableStart(s, start, stop, t, skew, target != nullptr);
    if (tSetup.hwAcqMode == DIGpkDetect)
        s &= ~1;   // min/max pairs stay aligned
    return s;
}

int32_t relativeStartSampleFind(AcqTrigPosRecord* record, int32_t frame, double* fraction, int32_t source,
                                double skew)
{
    SYS_ASSERT(tSetup.siVal != 0);
    if (source == 1)
        acqEngTrigHwRead(frame, record);
    else
        trigHwRead(frame, record);
    return startOfRecord(record, fraction, skew, nullptr);
}

int32_t findRelativeStartOfTargetArea(AcqTrigPosRecord* record, int32_t frame, double* fraction,
                                      int32_t source, double skew, double targetTime)
{
    SYS_ASSERT(tSetup.siVal != 0);
    if (source == 1)
        acqEngTrigHwRead(frame, record);
    else
        trigHwRead(frame, record);
    return startOfRecord(record, fraction, skew, &targetTime);
}

int32_t checkStartAddr(int32_t factor, const AcqTrigPosRecord* r, int32_t* address)
{
    // factor scales the stored frame limits to the caller's address unit. With factor 1 and a
    // frame of 100 to 199, 205 wraps to 105.
    const int32_t top = factor * static_cast<int32_t>(r->frameStop);
    if (*address > top)
        *address -= (top - factor * static_cast<int32_t>(r->frameStart)) + 1;
    return 0;
}

void setTIcontrols(uint32_t acqType, unsigned interpolator)
{
    // The DAC settings and the calibration scaling must come from the same set number, or the
    // ramps and the scaling would not match.
    const unsigned set = acqType == ACQzvh ? 1 : 0;
    raxWrite(dacRegister(DAC_TISlowRamp), 0, 0, cc_acqTICons[set][0].slowRamp, nullptr);
    raxWrite(dacRegister(DAC_TISlowRamp), 0, 1, cc_acqTICons[set][1].slowRamp, nullptr);
    assignTIcalScaling(set, interpolator);
}

SHELL_VAR(btlHack);
SHELL_VAR(ptTime);
SHELL_FUNC(findRelativeStartOfTargetArea);
SHELL_FUNC(setTIcontrols);
