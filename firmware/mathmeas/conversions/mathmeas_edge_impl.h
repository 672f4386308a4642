// Edge finding with hysteresis of the typed vector strategies; included where
// the strategies are instantiated.
#pragma once
#include <cmath>
#include <limits>
#include <type_traits>

#include "mathmeas/conversions/mathmeas_typed_conversions.h"
#include "mathmeas/runtime/mathmeas_assert.h"

#define EDGE_ASSERT(expr) MATHMEAS_ASSERT("mathmeas/mathmeas_conversions", expr)

namespace edges {

// A rising edge, walked forward, goes through SEEK_LOW (a sample at or below lo), ARMED_LOW (the
// first one above lo, the arm index), WAIT_RISE (one at or above mid, the trigger index) and, if
// asked for, CONFIRM_RISE (one at or above hi). Falling edges mirror this from SEEK_HIGH. The
// state in which the samples run out tells findEdge which quality to report.
enum State { SEEK_LOW, SEEK_HIGH, SEEK_EITHER, ARMED_LOW, ARMED_HIGH, WAIT_RISE, WAIT_FALL, CONFIRM_RISE,
             CONFIRM_FALL, DONE };

// A threshold in the sample type: integers truncate toward zero (saturating,
// so that a level far off the record's range stays beyond every sample), float
// rounds, double keeps.
template <typename T>
T threshold(double v)
{
    if constexpr (std::is_floating_point_v<T>)
        return static_cast<T>(v);
    else {
        using L = std::numeric_limits<T>;
        // NaN has no integer value and the cast below would be undefined for it.
        if (!(v == v))
            return 0;
        if (v <= static_cast<double>(L::lowest()))
            return L::lowest();
        // As a double, the maximum of a 64-bit type rounds up to a power of two, so >= has to
        // catch that value before the cast. For signed 16-bit samples 40000.0 gives 32767.
        if (v >= static_cast<double>(L::max()))
            return L::max();
        return static_cast<T>(std::trunc(v));
    }
}

// The walk's thresholds and the state machine's registers.
template <typename T>
struct Walk {
    T lo, mid, hi;
    int32_t step;
    // stop is exclusive and must lie a whole number of steps from i: the loops end on i != stop
    // and would run past it otherwise.
    int32_t i, stop;
    int32_t last;
    bool minMax;
    bool confirm;
    char slope;        // '?' until found
    int32_t armIndex = 0, trigIndex = 0;
    bool armedLow = false;   // the arm level is lo
};

}  // namespace edges

// Runs the machine from w.i, returns the state it ended in and leaves the arm and trigger indices
// in the Walk. walkState must point to a Walk of the same T, as the cast is unchecked, and s[i] is
// read without a bounds test. Going from armed to waiting keeps i, so one steep sample can be both
// arm and trigger: with lo 10 and mid 20, the samples 5, 25 give index 1 for both.
template <typename T>
template <bool NullTest>
int Typed_Conversions_Strategy<T>::edgeWalk(void* walkState, int state) const
{
    using namespace edges;
    auto& w = *static_cast<Walk<T>*>(walkState);
    const T* s = static_cast<const T*>(getBaseAdrs());
    const T lo = w.lo, mid = w.mid, hi = w.hi;
    const int32_t step = w.step;
    int32_t i = w.i;
    // A null sample matches no test: the tests below only see others.
    auto ok = [this](T v) {
        if constexpr (NullTest)
            return codeOf(v) != SC_NULL;
        else {
            (void)this;
            return true;
        }
    };
    for (;;) {
        switch (state) {
        case SEEK_LOW:
            for (; i != w.stop; i += step)
                if (ok(s[i]) && s[i] <= lo)
                    break;
            if (i == w.stop)
                goto out;
            state = ARMED_LOW;
            break;
        case SEEK_HIGH:
            for (; i != w.stop; i += step)
                if (ok(s[i]) && s[i] >= hi)
                    break;
            if (i == w.stop)
                goto out;
            state = ARMED_HIGH;
            break;
        case SEEK_EITHER: {
            bool high = false, low = false;
            for (; i != w.stop; i += step) {
                const T a = s[i];
                if (ok(a) && a >= hi) {
                    high = true;
                    break;
                }
                // A min/max pair arms low on its odd sample.
                if (w.minMax) {
                    // The guard keeps the read of the pair's odd sample inside the window.
                    if (i + 1 <= w.last && ok(s[i + 1]) && s[i + 1] <= lo) {
                        low = true;
                        break;
                    }
                } else if (ok(a) && a <= lo) {
                    low = true;
                    break;
                }
            }
            if (i == w.stop)
                goto out;
            char found;
            if (low) {
                state = ARMED_LOW;
                w.armedLow = true;
                // A backward walk meets the later end of an edge first, so a low found there
                // belongs to a falling edge in record order.
                found = step >= 0 ? '+' : '-';
            } else {
                (void)high;
                state = ARMED_HIGH;
                found = step < 0 ? '+' : '-';
            }
            w.slope = found;
            if (w.minMax && found == '+') {
                // Rising edges lie on the odd samples.
                i |= 1;
                // stop has to change parity with i: at step 2, i 4 and stop 10 become 5 and 11,
                // while an odd i would never meet an even stop.
                w.stop |= 1;
            }
            break;
        }
        case ARMED_LOW:
            for (; i != w.stop; i += step)
                if (ok(s[i]) && s[i] > lo)
                    break;
            if (i == w.stop)
                goto out;
            w.armIndex = i;
            state = WAIT_RISE;
            break;
        case ARMED_HIGH:
            for (; i != w.stop; i += step)
                if (ok(s[i]) && s[i] < hi)
                    break;
            if (i == w.stop)
                goto out;
            w.armIndex = i;
            state = WAIT_FALL;
            break;
        case WAIT_RISE:
            for (; i != w.stop; i += step) {
                if (!ok(s[i]))
                    continue;
                if (s[i] >= mid)
                    break;
                // A rise that falls back to lo before reaching mid is dropped and arming starts
                // over. With lo 10 and mid 20, the samples 5, 12, 8, 15, 25 arm at index 1, drop
                // that at 2, arm again at 3 and trigger at 4.
                if (s[i] <= lo) {
                    i += step;
                    state = ARMED_LOW;
                    // A break here would leave only the for loop and go on to record a trigger.
                    goto again;
                }
            }
            if (i == w.stop)
                goto out;
            w.trigIndex = i;
            if (!w.confirm) {
                state = DONE;
                goto out;
            }
            state = CONFIRM_RISE;
            break;
        case WAIT_FALL:
            for (; i != w.stop; i += step) {
                if (!ok(s[i]))
                    continue;
                if (s[i] <= mid)
                    break;
                if (s[i] >= hi) {
                    i += step;
                    state = ARMED_HIGH;
                    goto again;
                }
            }
            if (i == w.stop)
                goto out;
            w.trigIndex = i;
            if (!w.confirm) {
                state = DONE;
                goto out;
            }
            state = CONFIRM_FALL;
            break;
        // Starts on the trigger sample itself. A sample at hi confirms the trigger; one back at
        // mid or below withdraws it and waits for another, while the arm index stays.
        case CONFIRM_RISE:
            for (; i != w.stop; i += step) {
                if (!ok(s[i]))
                    continue;
                if (s[i] >= hi) {
                    state = DONE;
                    goto out;
                }
                if (s[i] <= mid) {
                    i += step;
                    state = WAIT_RISE;
                    goto again;
                }
            }
            goto out;
        case CONFIRM_FALL:
            for (; i != w.stop; i += step) {
                if (!ok(s[i]))
                    continue;
                if (s[i] <= lo) {
                    state = DONE;
                    goto out;
                }
                if (s[i] >= mid) {
                    i += step;
                    state = WAIT_FALL;
                    goto again;
                }
            }
            goto out;
        default: EDGE_ASSERT(0); goto out;
        }
    again:;
    }
out:
    w.i = i;
    return state;
}

// Turns level and hysteresis into thresholds, lets edgeWalk pick the arm and trigger samples, then
// interpolates the crossings at those samples. A crossing whose stage was not reached stays null.
// The walk's direction comes from the sign of step, not from the order of start and end.
template <typename T>
char Typed_Conversions_Strategy<T>::findEdge(int32_t fancyFlags, double start, double end, int32_t step, char slope,
                                             double level, Qual qualIn, double hysteresis, double& armCross,
                                             double& trigCross, Qual& qualOut, unsigned char confirm,
                                             double bandOffset)
{
    using namespace edges;
    const double mid = unitsToSamples(level);
    // Without confirm the full hysteresis lies on each side of the level: level 1.0 and hysteresis
    // 0.2 give 0.8 and 1.2. With confirm it is the whole width of the band, here 0.9 to 1.1,
    // shifted by bandOffset; mid stays at the level.
    const double centre = confirm ? level + bandOffset : level;
    const double half = confirm ? hysteresis / 2 : hysteresis;
    const double hi = unitsToSamples(centre + half);
    const double lo = unitsToSamples(centre - half);

    auto first = static_cast<int32_t>(std::floor(start));
    auto last = static_cast<int32_t>(std::ceil(end));
    if (first > last)
        std::swap(first, last);
    const bool minMax = getStorageType() == EXPLICIT_MIN_MAX;
    if (minMax)
        step *= 2;

    State state;
    switch (slope) {
    case '+': state = step > 0 ? SEEK_LOW : SEEK_HIGH; break;
    case '-': state = step > 0 ? SEEK_HIGH : SEEK_LOW; break;
    case '?': state = SEEK_EITHER; break;
    default: EDGE_ASSERT(0); return '?';
    }
    if (minMax) {
        // Rising edges on the odd samples, falling ones (and the search for
        // either) on the even ones.
        const int32_t parity = slope == '+' ? 1 : 0;
        // Both ends are trimmed inward: for '+', 2 to 10 becomes 3 to 9. A window of 4 to 4
        // becomes 5 and 3, which the first > last test below turns away.
        if ((first & 1) != parity)
            ++first;
        if ((last & 1) != parity)
            --last;
    }
    // Provisional for '?', where only the walk learns which side armed; it is corrected after the
    // walk.
    double armLevel = state == SEEK_LOW ? lo : hi;

    const double nan = nullSample();
    armCross = trigCross = nan;
    // A step of 0 would never leave the first sample: no walk, no arming.
    // Counts have no under range (their under code lies above the over code).
    const bool belowRange = !kUnsigned64 && armLevel < underSample();
    // A step of 0 must also be turned away before the division below.
    if (first > last || belowRange || armLevel > overSample() || step == 0) {
        qualOut = QUAL_NO_ARM_CROSS;
        return '?';
    }
    // With first 3, last 9 and step 2, n is 3 and stop is 3 + 4 * 2 = 11, so 3, 5, 7 and 9 are
    // visited. With step -2 the walk starts at 9 and stop is 1.
    const int32_t n = std::abs((last - first) / step);
    // The walk compares against thresholds in the sample type, while the interpolation further
    // down uses the unconverted armLevel and mid.
    Walk<T> w{threshold<T>(lo), threshold<T>(mid), threshold<T>(hi), step, 0, 0, last, minMax, confirm != 0,
              slope, 0, 0, state == SEEK_LOW};
    w.i = step > 0 ? first : last;
    w.stop = w.i + (n + 1) * step;
    const bool nullAware = (fancyFlags & SC_NULL) != 0;
    if (nullAware) {
        if constexpr (kUnsigned64) {
            // Counts have no null test.
            EDGE_ASSERT(0);
            return '?';
        }
        // If the whole window is null, i reaches stop here and the walk returns its seek state at
        // once, which ends as QUAL_NO_ARM_SAMPLE.
        while (w.i != w.stop && is_nullsample(getsampleAt(static_cast<uint32_t>(w.i))))
            w.i += step;
    }
    // The refinement of a window that starts between two samples is left out:
    // its guard admits only an index outside [first, last], which the start
    // above never is.
    const int end_state = nullAware ? edgeWalk<true>(&w, state) : edgeWalk<false>(&w, state);
    if (w.armedLow)
        armLevel = lo;

    auto cross = [&](int32_t index, double at, Qual& q) {
        double x = intrplatXing(index, at, step, first, last, q);
        // Min/max records get a whole sample index, 6.4 becoming 6 and 6.5 becoming 7, but only
        // for qualities in this range; otherwise x passes unchanged.
        if (minMax && q >= QUAL_GOOD && q <= QUAL_CLIP_BOTH)
            x = std::floor(x + 0.5);
        return x;
    };
    switch (end_state) {
    case DONE:
    case CONFIRM_RISE:
    case CONFIRM_FALL: {
        // Each crossing starts from qualIn with its own copy. Only the trigger's quality is
        // reported; an unconfirmed trigger keeps both crossings but counts as none.
        Qual qualA = qualIn, qualT = qualIn;
        armCross = cross(w.armIndex, armLevel, qualA);
        trigCross = cross(w.trigIndex, mid, qualT);
        qualOut = end_state == DONE ? qualT : QUAL_NO_TRIGGER_CROSS;
        break;
    }
    case WAIT_RISE:
    case WAIT_FALL: {
        Qual qualA = qualIn;
        armCross = cross(w.armIndex, armLevel, qualA);
        qualOut = QUAL_NO_TRIGGER_CROSS;
        break;
    }
    case ARMED_LOW:
    case ARMED_HIGH: qualOut = QUAL_NO_ARM_CROSS; break;
    // Still in a seek state: no sample lay beyond the arming threshold.
    default: qualOut = QUAL_NO_ARM_SAMPLE; break;
    }
    // A requested slope is returned even when no edge was found, so the caller has to look at
    // qualOut; for '?' the answer stays '?' if nothing armed.
    return slope == '?' ? w.slope : slope;
}
