// Mask conversion and hit counting of the typed vector strategies; included
// where the strategies are instantiated.
#pragma once
#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

#include "mathmeas/conversions/mathmeas_typed_conversions.h"
#include "mathmeas/runtime/mathmeas_assert.h"
#include "measurements/mask_proxy.h"
#include "measurements/screen_proxy.h"
#include "waveform/wfm_facade.h"

#define MASK_ASSERT(expr) MATHMEAS_ASSERT("mathmeas/mathmeas_conversions", expr)
#define MASK_ASSERT_AS(expr, text)                                                                  \
    ((expr) ? static_cast<void>(0)                                                                  \
            : __assert("Assertion failed: " text ", file mathmeas/mathmeas_conversions, line "      \
                       SYS_ASSERT_STR(__LINE__) "\n"))

namespace masks {

// One column's limits: a sample s hits when lower <= s <= upper.
template <typename T>
struct Limits {
    // The upper limit comes first: the brace initializers here, and the buffers countHits
    // reinterprets as pairs, rely on that order.
    T upper;
    T lower;
};

// The widest limits a sample type has (the null code lies outside them).
template <typename T>
constexpr T highestLimit()
{
    if constexpr (std::is_floating_point_v<T>)
        return std::numeric_limits<T>::infinity();
    else
        return std::numeric_limits<T>::max();
}
template <typename T>
constexpr T lowestLimit()
{
    // Minus max keeps an integer range symmetric: for a signed 16-bit type it is -32767 to 32767,
    // so -32768 is left out.
    if constexpr (std::is_floating_point_v<T>)
        return -std::numeric_limits<T>::infinity();
    else
        return -std::numeric_limits<T>::max();
}

// An interval no sample satisfies.
template <typename T>
constexpr Limits<T> emptyPair()
{
    // The two limits are swapped, so lower exceeds upper and the hit test fails for any sample,
    // infinities included.
    return {lowestLimit<T>(), highestLimit<T>()};
}

// A limit in the sample type, truncated toward zero and kept within the type's
// limit values.
template <typename T>
T toLimit(double v)
{
    // The range tests come before the cast because converting an out-of-range double to an integer
    // is undefined. For a signed 16-bit type 40000.0 gives 32767, and -12.7 gives -12.
    if (v >= static_cast<double>(highestLimit<T>()))
        return highestLimit<T>();
    if (v <= static_cast<double>(lowestLimit<T>()))
        return lowestLimit<T>();
    if constexpr (std::is_floating_point_v<T>)
        return static_cast<T>(v);
    else
        return static_cast<T>(std::trunc(v));
}

// Samples per column, or minus columns per sample.
inline int32_t decimation(int32_t n, bool samplePerColumnAt500)
{
    // With 500 columns, 2000 samples give 4 per column, and 250 samples give -2, two columns per
    // sample. Exactly 500 gives 1 or -1 depending on the flag, which decides the branch countHits
    // takes. The division drops a remainder: 1250 samples give 2. n must be above zero, since it
    // becomes the divisor.
    if (n > MASK_COLUMNS || (n == MASK_COLUMNS && samplePerColumnAt500))
        return n / MASK_COLUMNS;
    return -(MASK_COLUMNS / n);
}

// The columns of the segment that lie on the screen.
inline void span(const MaskProxy& proxy, int32_t& from, int32_t& to)
{
    // The range is half open and may be empty. A start of -3 with a count of 10 gives from 0 and
    // to 7, so columns 0 to 6.
    from = std::max(proxy.startIndexGet(), 0);
    to = std::min(proxy.startIndexGet() + proxy.indexCountGet(), MASK_COLUMNS);
}

}  // namespace masks

// Turns the envelope's rows into one pair of sample codes per column, in the buffer got from the
// proxy, and records the decimation that countHits later reads back. With limits held as codes,
// counting needs no conversion of each sample to a row.
template <typename T>
void* Typed_Conversions_Strategy<T>::maskConvert(MaskProxy& proxy, const MaskEnvelope* envelope)
{
    using namespace masks;
    if constexpr (kUnsigned64) {
        MASK_ASSERT(0);
        return nullptr;
    } else {
        const int32_t lngth = getRecordLength();
        const int32_t howmany = MASK_COLUMNS;
        auto* pmlDst = static_cast<Limits<T>*>(proxy.limitsMake());
        MASK_ASSERT_AS((lngth > 0) && (howmany > 0) && (pmlDst != nullptr),
                       "(lngth > 0) && (howmany > 0) && (pmlDst != (MaskLimits *) NULL)");
        // Checks that frint rounds to the nearest integer, giving 3 for both; truncation would
        // give 2 and 3 and shift the limits worked out below.
        MASK_ASSERT_AS(FancyPoints::frint(2.7) == FancyPoints::frint(3.2),
                       "FancyPoints::frint(2.7) == FancyPoints::frint(3.2)");
        // A min/max record of 500 samples gets -1 rather than 1, which sends countHits to the
        // branch that tests samples in pairs.
        proxy.cfactorSet(decimation(lngth, getStorageType() != EXPLICIT_MIN_MAX));
        int32_t from, to;
        span(proxy, from, to);
        double topCode, bottomCode, rowsPerCode, rowOffset;
        ScreenProxy::columnAdaptor(this, topCode, bottomCode, rowsPerCode, rowOffset);
        // countHits maps a code to a row as code * rowsPerCode + rowOffset; the limits use the
        // inverse, so rowsPerCode must not be zero.
        const double codesPerRow = 1.0 / rowsPerCode;
        for (int32_t c = 0; c < MASK_COLUMNS; ++c) {
            if (c < from || c >= to) {
                pmlDst[c] = emptyPair<T>();
                continue;
            }
            // The envelope's rows count down from the top row, the codes' up
            // from the bottom one.
            const double bottom = ScreenProxy::kRows - 1 - std::trunc(envelope->column[c].bottom);
            const double top = ScreenProxy::kRows - 1 - std::trunc(envelope->column[c].top);
            // Adding 0.499999 before rounding works almost as a ceiling, and subtracting it as a
            // floor, so a fractional offset widens the interval. With rowOffset 100.3, row 150
            // gives 50 as top and 49 as bottom, before scaling to codes.
            const double u = FancyPoints::frint(top + 0.499999 - rowOffset) * codesPerRow;
            const double l = FancyPoints::frint(bottom - 0.499999 - rowOffset) * codesPerRow;
            // Past the screen's edge the limit takes in the clipped samples;
            // inside it never reaches them.
            T upper, lower;
            if (u >= topCode)
                upper = highestLimit<T>();
            else if (u >= static_cast<double>(overCode))
                upper = overCode - 1;
            else
                upper = toLimit<T>(u);
            if (l < bottomCode)
                lower = lowestLimit<T>();
            else if (l <= static_cast<double>(underCode))
                lower = underCode + 1;
            else
                lower = toLimit<T>(l);
            pmlDst[c] = {upper, lower};
        }
        return pmlDst;
    }
}

// The variant for a display of displayRows rows: the caller provides dst, which must hold
// MASK_COLUMNS pairs, and the envelope's rows are used without the flip maskConvert applies.
template <typename T>
void* Typed_Conversions_Strategy<T>::dsyMaskConvert(void* dst, MaskProxy& proxy, const MaskEnvelope* envelope,
                                                    int32_t& bytesWritten, int32_t displayRows,
                                                    int32_t& displayGeometry)
{
    using namespace masks;
    if constexpr (kUnsigned64) {
        MASK_ASSERT(0);
        return nullptr;
    } else {
        MASK_ASSERT(dst != 0);
        const int32_t lngth = getRecordLength();
        const int32_t howmany = MASK_COLUMNS;
        auto* pmlDst = static_cast<Limits<T>*>(dst);
        MASK_ASSERT_AS((lngth > 0) && (howmany > 0) && (pmlDst != nullptr),
                       "(lngth > 0) && (howmany > 0) && (pmlDst != (MaskLimits *) NULL)");
        MASK_ASSERT_AS(FancyPoints::frint(2.7) == FancyPoints::frint(3.2),
                       "FancyPoints::frint(2.7) == FancyPoints::frint(3.2)");
        // At 500 samples this is 1 even for a min/max record, so countHits then tests each sample
        // in its own column.
        proxy.cfactorSet(decimation(lngth, true));
        int32_t from, to;
        span(proxy, from, to);
        double topCode, bottomCode, rowsPerCode, rowOffset;
        ScreenProxy::columnAdaptor(this, displayGeometry, displayRows, topCode, bottomCode, rowsPerCode, rowOffset);
        topCode = std::min(topCode, 32767.0);
        bottomCode = std::max(bottomCode, -32767.0);
        const double codesPerRow = 1.0 / rowsPerCode;
        auto inside = [&](double v) {
            // (An inverted record's codes run the other way: no std::clamp.)
            v = std::max(std::min(v, topCode), bottomCode);
            // The over and under codes are moved one code inward, so samples holding them do not
            // hit, even where the mask runs past the screen.
            if (v >= static_cast<double>(overCode))
                return static_cast<T>(overCode - 1);
            if (v <= static_cast<double>(underCode))
                return static_cast<T>(underCode + 1);
            return toLimit<T>(v);
        };
        const int32_t lastRow = displayRows - 1;
        for (int32_t c = 0; c < MASK_COLUMNS; ++c) {
            if (c < from || c >= to) {
                pmlDst[c] = emptyPair<T>();
                continue;
            }
            const double bottom = std::trunc(envelope->column[c].bottom) + 1;
            const double top = std::trunc(envelope->column[c].top);
            // Both edges beyond the same side leave nothing to hit. An envelope that crosses an
            // edge goes on and is clamped by inside().
            if ((bottom >= lastRow && top >= lastRow) || (bottom < 0 && top < 0)) {
                pmlDst[c] = emptyPair<T>();
                continue;
            }
            const double u = FancyPoints::frint(top + 0.499999 - rowOffset) * codesPerRow;
            const double l = FancyPoints::frint(bottom - 0.499999 - rowOffset) * codesPerRow;
            pmlDst[c] = {inside(u), inside(l)};
        }
        bytesWritten = static_cast<int32_t>(MASK_COLUMNS * sizeof(Limits<T>));
        return dst;
    }
}

// Walks the samples by the proxy's decimation and counts those within their column's limits, so a
// convert method must have set that factor and filled the limits for the same segment.
template <typename T>
int64_t Typed_Conversions_Strategy<T>::countHits(const MaskProxy& proxy, const T* limits, double rowsPerCode,
                                                 double rowOffset, int32_t displayRows,
                                                 void (*highlight)(unsigned short, unsigned short),
                                                 bool doHighlight)
{
    using namespace masks;
    const auto* lim = reinterpret_cast<const Limits<T>*>(limits);
    const T* samples = static_cast<const T*>(getBaseAdrs());
    const int32_t n = getRecordLength();
    int32_t from, to;
    span(proxy, from, to);
    if (from >= to || samples == nullptr || n <= 0)
        return 0;

    // Equivalent time: only the samples of filled bins.
    WfmETBins& et = wfm->getETBinsFilled(0);
    const uint8_t* filled = et.numBins >= 2 ? et.binsFilled : nullptr;
    const uint32_t bins = et.numBins;
    const int32_t etStart = accessMode == 0 ? static_cast<int32_t>(wfm->getNumPreChargePoints(0, 0)) : 0;

    int64_t hits = 0;
    auto test = [&](int32_t i, int32_t column) {
        if (i < 0 || i >= n)
            return;
        // The sample index is shifted by the pre-charge points and wrapped into the bin table: i
        // 95 with etStart 10 and 100 bins reads entry 5.
        if (filled != nullptr && !filled[static_cast<uint32_t>(i + etStart) % bins])
            return;
        const T s = samples[i];
        const Limits<T>& l = lim[column];
        if (codeOf(s) == SC_NULL || !(l.lower <= s && s <= l.upper))
            return;
        ++hits;
        if (doHighlight && highlight != nullptr) {
            const auto row = static_cast<int32_t>(static_cast<double>(s) * rowsPerCode + rowOffset);
            // Rows worked out from codes count up from the bottom, and the callback takes them
            // down from the top: of 400 rows, row 0 is passed as 399.
            highlight(static_cast<unsigned short>(column), static_cast<unsigned short>(displayRows - row - 1));
        }
    };
    const int32_t p = proxy.cfactorGet();
    if (p > 0) {
        // Column c owns samples c * p to c * p + p - 1: with p at 4, column 10 tests samples 40 to
        // 43.
        for (int32_t c = from; c < to; ++c)
            for (int32_t k = 0, i = c * p; k < p; ++k, ++i)
                test(i, c);
    } else {
        const int32_t cols = p < 0 ? -p : 1;
        // Rounds down to a whole sample: from 7 at 5 columns per sample starts with sample 1 at
        // column 5. That column precedes the segment, and the converters leave an empty pair
        // there.
        int32_t i = from / cols;
        int32_t c = i * cols;
        if (getStorageType() == EXPLICIT_MIN_MAX) {
            for (; c < to; i += 2, c += 2 * cols) {
                test(i, c);
                test(i + 1, c);
            }
        } else {
            for (; c < to; ++i, c += cols)
                test(i, c);
        }
    }
    return hits;
}

template <typename T>
int64_t Typed_Conversions_Strategy<T>::maskCount(const MaskProxy& proxy)
{
    if constexpr (kUnsigned64) {
        MASK_ASSERT(0);
        return 0;
    } else {
        // An empty segment returns before the limits are looked at, so they may be null in that
        // case.
        if (proxy.indexCountGet() <= 0)
            return 0;
        const void* limits = proxy.limitsGet();
        MASK_ASSERT(limits != nullptr);
        return countHits(proxy, static_cast<const T*>(limits), 0.0, 0.0, 0, nullptr, false);
    }
}

template <typename T>
int64_t Typed_Conversions_Strategy<T>::maskCount(const MaskProxy& proxy, const void* limits, int32_t displayRows,
                                                 int32_t& displayGeometry,
                                                 void (*highlight)(unsigned short, unsigned short),
                                                 unsigned char doHighlight)
{
    if constexpr (kUnsigned64) {
        MASK_ASSERT(0);
        return 0;
    } else {
        if (proxy.indexCountGet() <= 0)
            return 0;
        MASK_ASSERT(limits != nullptr);
        double topCode, bottomCode, rowsPerCode, rowOffset;
        ScreenProxy::columnAdaptor(this, displayGeometry, displayRows, topCode, bottomCode, rowsPerCode, rowOffset);
        return countHits(proxy, static_cast<const T*>(limits), rowsPerCode, rowOffset, displayRows, highlight,
                         doHighlight != 0);
    }
}
