// Histogram and pixmap accumulation and measurement histograms of the typed
// vector strategies; included where the strategies are instantiated.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstring>

#include "mathmeas/compiler/mathmeas_environment_manager.h"
#include "mathmeas/compiler/mathmeas_resource_adaptors.h"
#include "mathmeas/conversions/mathmeas_screen_adaptor.h"
#include "mathmeas/conversions/mathmeas_typed_conversions.h"
#include "mathmeas/runtime/mathmeas_assert.h"
#include "measurements/mathmeas_histogrm.h"
#include "measurements/screen_proxy.h"
#include "platform/time/sequence_tag.h"
#include "waveform/wfm_facade.h"

// Counts waveform samples into screen-sized histograms and pixmaps, and into the bins of
// measurement histograms. For the screen targets, a prepare step settles clearing and turns the
// record into a ScreenAdaptor: a code range, an index range and a signed points-per-column. The
// add step then walks that index range and raises the counts. The two steps share the
// environment's status word, where the done bit stops a record from being added and is set again
// after each completed add. The measurement histograms use neither adaptor nor environment; they
// derive their own bin scale from the minimum and maximum passed in.
#define ACCUM_ASSERT(expr) MATHMEAS_ASSERT("mathmeas/mathmeas_conversions", expr)
// Takes the message text apart from the tested expression, so the reported wording can differ from
// the code. Both branches are void, which lets the macro stand as one statement, also under an if
// constexpr.
#define ACCUM_ASSERT_AS(expr, text)                                                                 \
    ((expr) ? static_cast<void>(0)                                                                  \
            : __assert("Assertion failed: " text ", file mathmeas/mathmeas_conversions, line "      \
                       SYS_ASSERT_STR(__LINE__) "\n"))

namespace accumulation {
// Set when the record needs no adding, either because it was added already or because prepare
// decided to skip it.
constexpr uint32_t kDone = 0x2000;
// Asks for a target that already holds two or more waveforms to be left as it is; with fewer, the
// target is cleared and built anew.
constexpr uint32_t kKeep = 0x1000;
constexpr int32_t kRows = ScreenProxy::kRows;
constexpr int32_t kColumns = ScreenProxy::kColumns;

// Turns a fraction of the screen into an index from 0 to size - 1. With size 500, 0.5 gives 250,
// while 1.0 gives 500 and is pulled back to 499; negative fractions give 0.
inline int32_t clampTo(double fraction, int32_t size)
{
    const auto v = static_cast<int32_t>(fraction * size);
    return v < 0 ? 0 : (v > size - 1 ? size - 1 : v);
}

// The whole word becomes status; a clear bit it keeps does not stamp the clear
// tag again.
inline void putStatus(MathMeas_Environment* env, uint32_t status)
{
    env->setStatusChangeInfo(status & ~env->getStatusChangeInfo(), ~status);
}

// An empty index range and zero points per column mark the adaptor as unusable, and the done bit
// makes the add step return at once. Of the other status bits only keep survives.
inline void skip(MathMeas_Environment* env, ScreenAdaptor* sa)
{
    sa->pointsPerColumn = 0;
    sa->firstIndex = sa->lastIndex = 0;
    putStatus(env, (env->getStatusChangeInfo() & 0x3000) | kDone);
}

// The filled-bin flags of an equivalent-time record, or null when every sample counts.
inline const uint8_t* etFilter(WfmFacade* record, WfmFacade* target, uint32_t& bins)
{
    // The bin count is handed out even when null is returned, but it is a valid divisor only with
    // a non-null result, which guarantees at least 2. A target with no waveform yet gets no
    // filter, so its first record counts in full.
    WfmETBins& et = record->getETBinsFilled(0);
    bins = et.numBins;
    if (bins < 2 || et.binsFilled == nullptr || target->getAccumulatedWfmCnt(0) == 0)
        return nullptr;
    return et.binsFilled;
}

// How much a record adds to the waveform count: the number of its filled bins, or 1 when it has no
// equivalent-time bins to speak of. A binned record with no bin filled adds 0.
inline uint32_t filledBins(WfmFacade* record)
{
    WfmETBins& et = record->getETBinsFilled(0);
    if (et.numBins < 2 || et.binsFilled == nullptr)
        return 1;
    uint32_t n = 0;
    for (uint32_t b = 0; b < et.numBins; ++b)
        n += et.binsFilled[b] != 0;
    return n;
}
}  // namespace accumulation

namespace accumulation {
// The target's changes and clearing, the column geometry and the skips shared
// by histograms and pixmaps, for the record of any strategy.
template <bool Pixmap>
ScreenAdaptor* prepare(Conversions_Strategy* self, GenericResourceAdaptor* target, MathMeas_Environment* env,
                       ScreenAdaptor* sa, unsigned char force)
{
    // The adaptor must outlive this call: without force its geometry from an earlier call is
    // reused, and only the status and stamps are renewed.
    WfmFacade* wfm = self->getpmwWfmHeader();
    WfmFacade* pwfTarget = target->pwfWfmFacadeGet();
    if constexpr (!Pixmap)
        ACCUM_ASSERT_AS(sa != nullptr, "psaAdaptor != (ScreenAdaptor *)NULL");
    uint32_t status = env->getStatusChangeInfo();
    const uint32_t clearBits = Pixmap ? 0x10000u : 0x80100u;
    auto clear = [&] {
        if constexpr (Pixmap)
            ScreenProxy::clearPixmap(pwfTarget);
        else
            ScreenProxy::clearHistogram(pwfTarget);
    };
    // The dimension update runs only when one of the low eight status bits is set, and it comes
    // before the clear-bit test so that an explicit clear cannot bypass it. Either cause also
    // forces new geometry.
    if (((status & 0xFF) && ScreenProxy::updateTargetDimensionInfo(pwfTarget, wfm)) || (status & clearBits)) {
        clear();
        force = 1;
    } else if (status & kKeep) {
        // Keep with two or more waveforms turns into done, so the add step leaves the counts
        // alone. A target with fewer is cleared, and the record is added afresh.
        if (pwfTarget->getAccumulatedWfmCnt(0) < 2)
            clear();
        else
            status = (status & 0x3000) | kDone;
    }
    putStatus(env, status);
    // Selects the record access before the geometry below asks for the record length and before
    // the base address is tested.
    self->setRecordAccessInfo(0, 0);

    if (force) {
        ScreenProxy::columnAdaptor(self, sa->topCode, sa->bottomCode, sa->rowsPerCode, sa->rowOffset);
        if constexpr (Pixmap) {
            sa->pointsPerColumn = ScreenProxy::rowAdaptor(self, sa->firstIndex, sa->lastIndex, sa->rowFirst,
                                                          sa->rowLast);
            const int32_t p = sa->pointsPerColumn;
            // Rejects a geometry that would run past the grid. Positive values are samples per
            // column, so the last index is divided; negative ones are columns per sample, so at -2
            // with 500 columns a last index above 250 is refused. The early return leaves the
            // target's sub-frame and transaction stamp untouched.
            if ((p > 0 && sa->lastIndex / p > kColumns) || (p < 0 && kColumns / -p < sa->lastIndex)) {
                skip(env, sa);
                return sa;
            }
        } else {
            ACCUM_ASSERT_AS(pwfTarget->getExplicitDimensionFormat(0, 0) == EXPLICIT_UINT64,
                            "pwfTarget->getExplicitDimensionFormat() == (sizeof(Binaccum) == 4 ? EXPLICIT_UINT32 : "
                            "EXPLICIT_UINT64)");
            // The box is measured from the top of the screen, but the code-to-row mapping counts
            // rows from the bottom, hence the flip. A box top of 0 gives the highest row.
            sa->topRow = kRows - 1 - clampTo(env->getBoxTop(), kRows);
            sa->bottomRow = kRows - 1 - clampTo(env->getBoxBottom(), kRows);
            if (sa->bottomRow > sa->topRow)
                sa->bottomRow = sa->topRow;
            // Solves row = code * rowsPerCode + rowOffset for the code at the edge of the box,
            // with just under half a row of slack. Taking the tighter of this and the existing
            // limit keeps the codes on the grid, which the vertical histogram relies on because it
            // does not check its row.
            sa->topCode = std::min(sa->topCode, (sa->topRow + 0.499999 - sa->rowOffset) / sa->rowsPerCode);
            sa->bottomCode = std::max(sa->bottomCode, (sa->bottomRow - 0.499999 - sa->rowOffset) / sa->rowsPerCode);
            sa->leftColumn = clampTo(env->getBoxLeft(), kColumns);
            sa->rightColumn = clampTo(env->getBoxRight(), kColumns);
            if (sa->leftColumn > sa->rightColumn)
                sa->leftColumn = sa->rightColumn;
            const int32_t n = self->getRecordLength();
            const bool minMax = self->getStorageType() == EXPLICIT_MIN_MAX;
            if (n <= 0) {
                // No samples to place: nothing to divide the columns by.
                skip(env, sa);
                return sa;
            }
            // Short records spread each sample over several columns, stored as a negative
            // points-per-column. With n = 250 and a box from column 101 to 200, c is 2, the first
            // index is ceil(50.5) = 51, the count is 100 - 51 + 1 = 50, and the range is 51 up to
            // but not including 101.
            if (n < kColumns || (n == kColumns && minMax)) {
                const int32_t c = kColumns / n;
                sa->pointsPerColumn = -c;
                int32_t first = static_cast<int32_t>(std::ceil(static_cast<double>(sa->leftColumn) / c));
                int32_t count = sa->rightColumn / c - first + 1;
                if (minMax) {
                    // Min and max samples come in pairs starting at an even index. An odd start
                    // moves on to the next pair, and an odd count grows by one so that the last
                    // pair is whole.
                    if (first & 1) {
                        ++first;
                        --count;
                    }
                    if (count & 1)
                        ++count;
                }
                sa->firstIndex = first;
                // When 500 is no multiple of n the columns hold one sample
                // more than the record has.
                sa->lastIndex = std::min(first + count, n);
                // Realigns the left column with the first index after rounding, since the
                // horizontal histogram starts its bin pointer here. In the example above, sample
                // 51 starts at column 102, not 101.
                sa->leftColumn = first * c;
            } else {
                // From here on, d is the number of samples per column; it must be positive because
                // it divides the record length.
                int32_t d = static_cast<int32_t>(wfm->getImplicitDimensionUserViewPointDensity(0, 0));
                if (d <= 0) {
                    skip(env, sa);
                    return sa;
                }
                const WfmDataType type = wfm->getWaveformDataType(0);
                // The factor of ten makes the match fine enough to tell 400 columns from 400.1,
                // and the 64-bit product cannot overflow. With n = 4000 and d = 10, a box starting
                // at column 100 begins at sample 1000 - 500 = 500.
                if (type != WFMDATA_PIXMAP && type != WFMDATA_ZIZIR && static_cast<int64_t>(n) * 10 / d == 4000) {
                    // Shown over the 400 middle columns.
                    sa->firstIndex = d * sa->leftColumn;
                    sa->lastIndex = d * sa->rightColumn;
                    // Samples start at column 50, so a box reaching further left begins at sample
                    // 0. When the box lies wholly left of that column, the last index comes out
                    // negative and nothing is counted.
                    if (sa->leftColumn < 50) {
                        sa->leftColumn = 50;
                        sa->firstIndex = 0;
                    } else
                        sa->firstIndex -= 50 * d;
                    if (sa->rightColumn >= 451) {
                        sa->rightColumn = 450;
                        sa->lastIndex = n;
                    } else
                        sa->lastIndex -= 50 * d;
                } else {
                    // A density that does not fill exactly the whole grid is replaced by the
                    // record's own. As n is at least 500 here, d is at least 1, and the exclusive
                    // end d * (rightColumn + 1) cannot exceed n.
                    if (n / d != kColumns)
                        d = n / kColumns;
                    sa->firstIndex = d * sa->leftColumn;
                    sa->lastIndex = d * (sa->rightColumn + 1);
                }
                const WfmSlotIdType slot = wfm->getWfmSetSlotID();
                // For these slots the range follows the focus point. A focus of 25 with d = 2
                // shifts it by 0.25 * 500 * 2 = 250 samples. Both ends are clamped because the
                // shift may push them outside the record.
                if (slot >= 9 && slot <= 12) {
                    const double focus = wfm->getImplicitDimensionUserViewDsyFocusPoint(0, 0);
                    const auto shift = static_cast<int32_t>((50.0 - focus) / 100.0 * kColumns * d);
                    sa->firstIndex = std::clamp(sa->firstIndex + shift, 0, n);
                    sa->lastIndex = std::clamp(sa->lastIndex + shift, 0, n);
                }
                sa->pointsPerColumn = d;
            }
        }
    }

    status = env->getStatusChangeInfo();
    // A static waveform set has nothing new to offer once the target holds a waveform, so adding
    // it again would only count the same samples twice.
    const bool staticSkip = wfm->isWfmSetStatic() && pwfTarget->getAccumulatedWfmCnt(0) != 0;
    // The zero test matters when geometry is reused: a pixmap adaptor that was skipped earlier
    // still holds zero and stays skipped.
    if (self->getBaseAdrs() == nullptr || (Pixmap && sa->pointsPerColumn == 0) || staticSkip)
        status |= kDone;
    pwfTarget->setSubFrameNum(wfm->getSubFrameNum(0), 0);
    // Only done and keep are carried on; the change and clear bits have been acted on by now and
    // are dropped, so that the next pass does not clear again.
    putStatus(env, status & 0x3000);
    pwfTarget->setTransactionStamp(env->getTransactionStamp());
    return sa;
}
}  // namespace accumulation

template <typename T>
ScreenAdaptor* Typed_Conversions_Strategy<T>::prepForHistogram(GenericResourceAdaptor* target,
                                                               MathMeas_Environment* env, ScreenAdaptor* sa,
                                                               unsigned char force)
{
    return accumulation::prepare<false>(this, target, env, sa, force);
}

template <typename T>
ScreenAdaptor* Typed_Conversions_Strategy<T>::prepForPixmap(GenericResourceAdaptor* target,
                                                            MathMeas_Environment* env, ScreenAdaptor* sa,
                                                            unsigned char force)
{
    return accumulation::prepare<true>(this, target, env, sa, force);
}

// Adds one record to the bins already in the target. Without an adaptor it prepares one on the
// stack with force set, because there is no earlier geometry to reuse.
template <typename T>
void Typed_Conversions_Strategy<T>::addToHistogram(GenericResourceAdaptor* target, MathMeas_Environment* env,
                                                   ScreenAdaptor* sa)
{
    using namespace accumulation;
    // The null code must lie outside the span from under to over code. The range test in counts
    // then rejects null samples without a test of their own.
    ACCUM_ASSERT_AS(!((oversample() >= nullsample()) && (nullsample() >= undersample())),
                    "!((oversample() >= nullsample()) && (nullsample() >= undersample()))");
    ScreenAdaptor local;
    if (sa == nullptr)
        sa = prepForHistogram(target, env, &local, 1);
    if (env->getStatusChangeInfo() & kDone)
        return;
    WfmFacade* pwfTarget = target->pwfWfmFacadeGet();
    // Limits are narrowed to the clip codes while still double, before the cast to the sample
    // type.
    const T top = static_cast<T>(std::min(sa->topCode, static_cast<double>(overCode)));
    const T bottom = static_cast<T>(std::max(sa->bottomCode, static_cast<double>(underCode)));
    auto* bins = static_cast<uint64_t*>(target->pvBaseAddressGet());
    const T* samples = static_cast<const T*>(getBaseAdrs());
    uint32_t etBins = 0;
    const uint8_t* filled = etFilter(wfm, pwfTarget, etBins);
    // In access mode 0 the precharge points are added to the index before it is mapped to a bin.
    // With etStart = 6 and 4 bins, sample 3 belongs to bin 9 % 4 = 1.
    const int32_t etStart = accessMode == 0 ? static_cast<int32_t>(wfm->getNumPreChargePoints(0, 0)) : 0;
    auto counts = [&](int32_t i) {
        if (filled != nullptr && !filled[static_cast<uint32_t>(i + etStart) % etBins])
            return false;
        const T s = samples[i];
        return bottom <= s && s <= top;
    };
    int32_t binCount;
    switch (pwfTarget->getExplicitDimensionStorageType(0, 0)) {
    case EXPLICIT_VERT_HIST:
        binCount = kRows;
        for (int32_t i = sa->firstIndex; i < sa->lastIndex; ++i)
            if (counts(i)) {
                const auto row = static_cast<int32_t>(static_cast<double>(samples[i]) * sa->rowsPerCode + sa->rowOffset);
                // Bin 0 is the top row of the screen, so the row counted from the bottom is
                // flipped.
                ++bins[kRows - 1 - row];
            }
        break;
    case EXPLICIT_HOR_HIST: {
        binCount = kColumns;
        uint64_t* bin = bins + sa->leftColumn;
        const int32_t p = sa->pointsPerColumn;
        int32_t i = sa->firstIndex;
        if (p > 0) {
            while (i < sa->lastIndex) {
                // Each group of p samples shares one bin, and the bin advances even if none of
                // them counted. The inner bound stops a last, partial group at the end of the
                // range.
                for (int32_t k = 0; k < p && i < sa->lastIndex; ++k, ++i)
                    if (counts(i))
                        ++*bin;
                ++bin;
            }
        } else if (getStorageType() == EXPLICIT_MIN_MAX) {
            // p is negative here, so the step is forward: both samples of a pair go to the same
            // bin, and the next pair lies twice the columns per sample further on.
            for (; i < sa->lastIndex; i += 2, bin += -2 * p) {
                if (counts(i))
                    ++*bin;
                if (i + 1 < sa->lastIndex && counts(i + 1))
                    ++*bin;
            }
        } else {
            // One sample per bin, with the bins between two samples left untouched. At p = -2 only
            // every second bin is raised.
            for (; i < sa->lastIndex; ++i, bin += -p)
                if (counts(i))
                    ++*bin;
        }
        break;
    }
    default: ACCUM_ASSERT(0); return;
    }
    // Summed over the whole target rather than this record, so the counter also covers what
    // earlier records left in the bins.
    uint64_t sum = 0;
    for (int32_t b = 0; b < binCount; ++b)
        sum += bins[b];
    pwfTarget->setGeneralPurposeCounter(sum, 0);
    pwfTarget->setAcquisitionCounter(newSequenceTag(2));
    // Raised only after counting, since a zero count is what tells etFilter to accept every sample
    // of the first record.
    pwfTarget->setAccumulatedWfmCnt(pwfTarget->getAccumulatedWfmCnt(0) + filledBins(wfm), 0);
    putStatus(env, env->getStatusChangeInfo() | kDone);
}

// Builds the histogram from this record alone. The clear happens before addToHistogram tests the
// done bit, so with that bit set the old counts go and no new ones are added.
template <typename T>
void Typed_Conversions_Strategy<T>::makeHistogram(GenericResourceAdaptor* target, MathMeas_Environment* env,
                                                  ScreenAdaptor* sa)
{
    ScreenProxy::clearHistogram(target->pwfWfmFacadeGet());
    addToHistogram(target, env, sa);
}

// Adds one record to a grid of hit counts, one cell per column and row. Unlike the histogram it
// applies no box and raises the waveform count by at most 1 per record.
template <typename T>
void Typed_Conversions_Strategy<T>::addToPixmap(GenericResourceAdaptor* target, MathMeas_Environment* env,
                                                ScreenAdaptor* sa)
{
    using namespace accumulation;
    ScreenAdaptor local;
    if (sa == nullptr)
        sa = prepForPixmap(target, env, &local, 1);
    uint32_t status = env->getStatusChangeInfo();
    if (status & kDone)
        return;
    if (sa->pointsPerColumn == 0) {
        putStatus(env, status | kDone);
        return;
    }
    WfmFacade* pwfTarget = target->pwfWfmFacadeGet();
    const ExpFormatType format = pwfTarget->getExplicitDimensionFormat(0, 0);
    if (format != EXPLICIT_UINT32)
        ACCUM_ASSERT_AS(format == EXPLICIT_INT16, "pwfTarget->getExplicitDimensionFormat() == EXPLICIT_INT16");
    void* counts = target->pvBaseAddressGet();
    // Starts from the stored maximum, so the result covers earlier records as well as this one.
    uint64_t max = pwfTarget->getPixMapMaxValue(0);
    uint64_t seen = 0;
    const T* samples = static_cast<const T*>(getBaseAdrs());
    const int32_t p = sa->pointsPerColumn;
    const bool minMax = getStorageType() == EXPLICIT_MIN_MAX;
    auto hit = [&](int32_t column, T s) {
        if constexpr (kUnsigned64) {
            // The 64-bit counts have no null test of their own.
            ACCUM_ASSERT(0);
        }
        if (codeOf(s) == SC_NULL)
            return;
        // Counted before the row test: samples above or below the grid are part of the total
        // although they mark no cell.
        ++seen;
        // The cast truncates toward zero, so a position less than one row above the top edge still
        // lands in row 0.
        const auto row = static_cast<int32_t>(ScreenProxy::kRows - 1 -
                                              (static_cast<double>(s) * sa->rowsPerCode + sa->rowOffset));
        if (row < 0 || row >= kRows)
            return;
        // Cells are stored column by column, kRows to each; the sample's row selects the cell
        // within its column.
        const size_t at = static_cast<size_t>(column) * kRows + row;
        uint64_t now;
        if (format == EXPLICIT_UINT32)
            now = ++static_cast<uint32_t*>(counts)[at];
        else
            now = ++static_cast<uint16_t*>(counts)[at];
        max = std::max(max, now);
    };
    // The range is inclusive; a column past the grid is never written.
    int32_t column = 0;
    int32_t i = sa->firstIndex;
    if (p > 0) {
        while (i <= sa->lastIndex && column < kColumns) {
            for (int32_t k = 0; k < p && i <= sa->lastIndex; ++k, ++i)
                hit(column, samples[i]);
            ++column;
        }
    } else if (minMax) {
        // Both samples of a pair mark the same column. The second is tested against the end first,
        // because an inclusive range may stop between the two.
        for (; i <= sa->lastIndex && column < kColumns; i += 2, column += -2 * p) {
            hit(column, samples[i]);
            if (i + 1 <= sa->lastIndex)
                hit(column, samples[i + 1]);
        }
    } else {
        for (; i <= sa->lastIndex && column < kColumns; ++i, column += -p)
            hit(column, samples[i]);
    }
    // A record made up of nulls only does not count as accumulated, though the target still gets a
    // new acquisition stamp.
    if (seen != 0) {
        pwfTarget->setGeneralPurposeCounter(pwfTarget->getGeneralPurposeCounter(0) + seen, 0);
        pwfTarget->setAccumulatedWfmCnt(pwfTarget->getAccumulatedWfmCnt(0) + 1, 0);
    }
    pwfTarget->setPixMapMaxValue(max, 0);
    pwfTarget->setAcquisitionCounter(newSequenceTag(2));
    putStatus(env, env->getStatusChangeInfo() | kDone);
}

// Bins integer samples with widths that are powers of two, so a shift replaces a multiplication
// for each sample. Counts are added to what h already holds, and both first and last are included.
template <typename T>
void IntConversions_WithFancyPoints<T>::makeHistogram(Mathmeas_Histogram& h, int32_t fancyFlags, int32_t first,
                                                      int32_t last, double min, double max)
{
    // Aims at one bin per two samples. The number only picks the bin width; the bins really used
    // are firstBin to lastBin.
    int32_t nbins = (last - first + 1) / 2;
    if (nbins > h.histoSize - 32)
        nbins = h.histoSize - 32;
    else if (nbins < 64)
        nbins = 64;
    const SampleCode minCode = conversionsFpCode(min), maxCode = conversionsFpCode(max);
    int32_t k = 2;
    if (minCode == SC_VALID && maxCode == SC_VALID) {
        // Equal limits would take the logarithm of zero, so they keep the smallest shift, 2. For
        // 1000 samples from 0 to 8000, nbins is 500 and 8000 / 500 = 16, giving k = 4.
        if (min != max) {
            const double width = std::floor(std::log2((max - min) / nbins));
            if (width > 1)
                k = static_cast<int32_t>(width);
        }
    } else if (!(minCode == SC_NULL && maxCode == SC_NULL)) {
        ACCUM_ASSERT(0);
        return;
    }
    // A bin spans 2^(k+1) codes: with k = 4 that is 32, so a range of 8000 takes about 250 bins.
    h.binScale = 1.0 / std::ldexp(1.0, k + 1);
    // Centres the data between the two range bins. The offset is kept as a whole number c of half
    // bins, which is what allows the shift in binOf to be exact. If the range bins add up to 511,
    // then 511 - 8000 / 32 = 261 and the offset is 130.5.
    const auto c = static_cast<int64_t>(std::lround((h.overRangeBin + h.underRangeBin) - (min + max) * h.binScale));
    h.binOffset = c / 2.0;
    h.unitsPerBin = this->unitsPerSample / h.binScale;
    // Code 0 falls at bin position binOffset; stepping back that many bins gives the value at bin
    // 0, so a bin's value is unitsAtBinZero + bin * unitsPerBin.
    h.unitsAtBinZero = this->samplesToUnits(0.0) - h.binOffset * h.unitsPerBin;
    h.sampleTotal = static_cast<uint64_t>(last - first + 1);
    h.firstBin = static_cast<int32_t>(min * h.binScale + h.binOffset);
    // Limiting the first bin also sets the under flag, which rules out the fast loop below; the
    // over side works the same way.
    if (h.firstBin < h.underRangeBin) {
        h.firstBin = h.underRangeBin;
        fancyFlags |= SC_UNDER;
    }
    h.lastBin = static_cast<int32_t>(max * h.binScale + h.binOffset);
    if (h.lastBin > h.overRangeBin) {
        h.lastBin = h.overRangeBin;
        fancyFlags |= SC_OVER;
    }
    // The clip codes' own bins, unclamped: with narrow bins they lie outside.
    auto rawBin = [&h](double code) {
        // Compared as double before the cast, because converting a value outside the int32 range
        // is undefined.
        const double b = std::trunc(code * h.binScale + h.binOffset);
        return b < INT32_MIN ? INT32_MIN : (b > INT32_MAX ? INT32_MAX : static_cast<int32_t>(b));
    };
    h.underCodeBin = rawBin(static_cast<double>(this->underCode));
    h.overCodeBin = rawBin(static_cast<double>(this->overCode));
    h.startIndex = first;
    h.endIndex = last;
    // A null minimum gets this far only together with a null maximum, so the whole range goes to
    // the null bin without reading a sample.
    if (minCode == SC_NULL) {
        h.counts[h.nullBin] += h.sampleTotal;
        return;
    }
    // A shift and an add per sample.
    auto binOf = [&](T s) {
        // The shift yields half bins and the floor of the halved sum gives the bin. With k = 4 and
        // c = 261, code 8000 gives (500 + 261) / 2 = 380, the same as 8000 / 32 + 130.5 rounded
        // down.
        return static_cast<int32_t>(std::floor((static_cast<double>(s >> k) + static_cast<double>(c)) / 2));
    };
    const T* samples = static_cast<const T*>(this->getBaseAdrs());
    // Without any flag the samples are binned unclassified, so the flags must report every kind of
    // special code that occurs in the range.
    if (!(fancyFlags & (SC_UNDER | SC_OVER | SC_NULL))) {
        for (int32_t i = first; i <= last; ++i)
            ++h.counts[binOf(samples[i])];
    } else {
        for (int32_t i = first; i <= last; ++i) {
            const T s = samples[i];
            switch (this->codeOf(s)) {
            case SC_VALID: ++h.counts[binOf(s)]; break;
            case SC_OVER: ++h.counts[h.overRangeBin]; break;
            case SC_UNDER: ++h.counts[h.underRangeBin]; break;
            case SC_NULL:
                // Nulls are accepted only if the caller announced them. Otherwise the assertion
                // fires and the function returns with the samples before this one already counted.
                if (fancyFlags & SC_NULL) {
                    ++h.counts[h.nullBin];
                    break;
                }
                [[fallthrough]];
            default: ACCUM_ASSERT(0); return;
            }
        }
    }
}

// Bins floating-point samples by scaling minimum to maximum onto firstBin to lastBin. The range
// bins on either side are kept for clipped samples, and counts are added to what h already holds.
template <typename T>
void FpConversions_WithFancyPoints<T>::makeHistogram(Mathmeas_Histogram& h, int32_t fancyFlags, int32_t first,
                                                     int32_t last, double min, double max)
{
    h.startIndex = first;
    h.endIndex = last;
    const int32_t count = last - first + 1;
    h.sampleTotal = static_cast<uint64_t>(count);
    const int32_t fb = h.underRangeBin + 1;
    // Half as many bins as samples, but at least 64, while the samples fit between the range bins;
    // otherwise all bins between them. With fb = 1 and 200 samples, lb is 1 + 100 - 1 = 100.
    int32_t lb = count <= (h.overRangeBin - h.underRangeBin) - 2 ? fb + std::max(count / 2, 64) - 1
                                                                 : h.overRangeBin - 1;
    if (lb > 512)
        lb = 512;
    h.firstBin = h.underCodeBin = fb;
    h.lastBin = h.overCodeBin = lb;
    // Stays 1 when minimum and maximum are equal, which avoids a division by zero here and in
    // unitsPerBin.
    h.binScale = 1.0;
    const SampleCode minCode = conversionsFpCode(min), maxCode = conversionsFpCode(max);
    bool allNull = false;
    if (minCode == SC_VALID && maxCode == SC_VALID) {
        if (max != min)
            h.binScale = (lb - fb) / (max - min);
        // Places the minimum at fb + 0.499 and the maximum at lb + 0.499, so truncation gives fb
        // and lb even with small rounding errors. With fb = 1, lb = 100 and a range of 0 to 1, the
        // sample 0.5 gives 49.5 + 1.499 = 50.999, bin 50.
        h.binOffset = fb + 0.499 - min * h.binScale;
    } else if (minCode == SC_OVER && maxCode == SC_OVER)
        h.binOffset = fb + 0.499 - min * h.binScale;
    else if (minCode == SC_UNDER && maxCode == SC_UNDER)
        h.binOffset = fb + 0.499 - max * h.binScale;
    else if ((minCode == SC_UNDER && maxCode == SC_OVER) || (minCode == SC_OVER && maxCode == SC_UNDER))
        h.binOffset = 0;
    else if (minCode == SC_NULL && maxCode == SC_NULL) {
        h.binOffset = 0;
        allNull = true;
    }
    h.unitsPerBin = this->unitsPerSample / h.binScale;
    h.unitsAtBinZero = this->samplesToUnits(0.0) - h.binOffset * h.unitsPerBin;
    if (allNull) {
        h.counts[h.nullBin] += h.sampleTotal;
        return;
    }
    const T* samples = static_cast<const T*>(this->getBaseAdrs());
    auto binOf = [&](double s) {
        const auto b = static_cast<int32_t>(s * h.binScale + h.binOffset);
        // Clamping keeps valid samples out of the range bins, even those slightly beyond the given
        // minimum or maximum.
        return b < fb ? fb : (b > lb ? lb : b);
    };
    const bool fancy = fancyFlags & (SC_UNDER | SC_OVER | SC_NULL);
    for (int32_t i = first; i <= last; ++i) {
        const double s = samples[i];
        if (!fancy) {
            ++h.counts[binOf(s)];
            continue;
        }
        switch (conversionsFpCode(s)) {
        case SC_VALID: ++h.counts[binOf(s)]; break;
        case SC_OVER: ++h.counts[h.overRangeBin]; break;
        case SC_UNDER: ++h.counts[h.underRangeBin]; break;
        // Everything that is neither valid nor clipped counts as null; unlike the integer version,
        // this needs no null flag from the caller.
        default: ++h.counts[h.nullBin]; break;
        }
    }
}
