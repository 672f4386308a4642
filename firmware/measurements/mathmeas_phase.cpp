// The measurements between two sources: delay, gain and phase. This library
// measures; the other source's library gives its own crossings and amplitude
// from its own list, and phase may realign that list's first crossing.
#include <cmath>
#include <cstdint>

#include "mathmeas/conversions/mathmeas_conversions.h"
#include "measurements/mathmeas_statcross.h"
#include "measurements/meas_library.h"
#include "platform/log/sys_assert.h"

namespace {

constexpr bool sourceQualValid(Qual q) { return q >= QUAL_GOOD && q <= QUAL_CLIP_BOTH; }

// Equally scaled records closer than this (in samples) are reported with the
// low-resolution warning.
constexpr double kMinDelaySamples = 6.0;

}  // namespace

double Measurements::meas_delay(Measurements* other, Qual* qual)
{
    double delay = dblNAN();
    Qual q = QUAL_NOTYETCOMPUTED, q1 = QUAL_NOTYETCOMPUTED, q2 = QUAL_NOTYETCOMPUTED;
    const double x1 = obtain(MEAS_MCROSSX, q1);
    if (!sourceQualValid(q1)) {
        q = QUAL_NO_CROSS_SECOND;
    } else {
        const double x2 = other != nullptr ? other->obtain(MEAS_MCROSSX, q2) : dblNAN();
        if (other == nullptr || !sourceQualValid(q2)) {
            q = QUAL_NO_CROSS_TARGET;
        } else {
            delay = other->pconvConversion->getTimeAtXIndex(x2) - pconvConversion->getTimeAtXIndex(x1);
            const double s1 = horzScale(), s2 = other->horzScale();
            // Records of different scales get no resolution test.
            q = s2 == s1 && std::fabs(delay / s1) < kMinDelaySamples ? QUAL_LOW_RESOLUTION : subQFn(q2, q1);
        }
    }
    store(MEAS_DELAY, delay, q);
    *qual = q;
    return delay;
}

double Measurements::meas_gain(Measurements* other, Qual* qual)
{
    Qual q1 = QUAL_NOTYETCOMPUTED, q2 = QUAL_NOTYETCOMPUTED;
    const double a2 = other != nullptr ? other->obtain(MEAS_AMPLITUDE, q2) : dblNAN();
    if (other == nullptr)
        q2 = QUAL_NO_WAVEFORM;
    const double a1 = obtain(MEAS_AMPLITUDE, q1);
    double gain = dblNAN();
    Qual q = QUAL_LOW_AMPLITUDE_SECOND;
    if (a1 != 0.0) {
        q = divQPPFn(q2, q1);
        gain = qualIsError(q) ? dblNAN() : a2 / a1;
    }
    store(MEAS_GAIN, gain, q);
    *qual = q;
    return gain;
}

double Measurements::meas_phase(Measurements* other, Qual* qual)
{
    Qual q1 = QUAL_NOTYETCOMPUTED, q2 = QUAL_NOTYETCOMPUTED;
    double x2 = 0.0;
    bool crossings = false;
    const double x1 = obtain(MEAS_MCROSS1, q1);
    if (sourceQualValid(q1) && other != nullptr) {
        x2 = other->obtain(MEAS_MCROSS1, q2);
        const int32_t pol2 = other->getCross1Polarity();
        if (pol2 != '+' && pol2 != '-' && pol2 != '?')
            __assert("Assertion failed: 0, file mathmeas_phase, line 98\n");
        if (pol2 != '?') {
            const int32_t pol1 = getCross1Polarity();
            if (pol1 != '?' && pol1 != pol2) {
                // The other record's first crossing runs the other way: its
                // second one is of this record's slope, and its later crossings
                // are searched again from there.
                x2 = other->obtain(MEAS_MCROSS2, q2);
                if (other->pqmlResults != nullptr)
                    other->pqmlResults->lCross1Polarity = pol1;
                other->store(MEAS_MCROSS1, x2, q2);
                other->setMeasQuals(MEAS_MCROSS2, QUAL_NOTYETCOMPUTED);
                other->setMeasQuals(MEAS_MCROSS3, QUAL_NOTYETCOMPUTED);
            }
            crossings = sourceQualValid(q2);
        }
    }
    double phase = dblNAN();
    Qual q = QUAL_NO_BACKWARDS_MIDREF_CROSS;
    if (crossings) {
        Qual qf = QUAL_NOTYETCOMPUTED;
        const double f = obtain(MEAS_FREQUENCY, qf);
        if (!sourceQualValid(qf)) {
            q = QUAL_NO_PERIOD_SECOND;
        } else {
            const double cycles =
                (other->pconvConversion->getTimeAtXIndex(x2) - pconvConversion->getTimeAtXIndex(x1)) * f;
            phase = (cycles - std::floor(cycles)) * 360.0;
            if (phase > 180.0)
                phase -= 360.0;
            // All three are valid here: exact, or the first warning among them,
            // or the plain warning for a bound.
            q = QUAL_GOOD;
            if (q2 != QUAL_GOOD || q1 != QUAL_GOOD || qf != QUAL_GOOD) {
                q = QUAL_WARNING;
                for (Qual in : {q2, q1, qf})
                    if (qualIsWarning(in)) {
                        q = in;
                        break;
                    }
            }
        }
    }
    store(MEAS_PHASE, phase, q);
    *qual = q;
    return phase;
}
