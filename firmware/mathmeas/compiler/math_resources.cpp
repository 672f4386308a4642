/*
 * Calculates how long a record, or how many frames, the waveform memory can hold. Both
 * calculations first subtract what is fixed (reserved memory, references, static maths, spectral
 * extras) and sum the bytes that each further point costs. They divide the rest by that cost, then
 * hand back in up to two passes what maths with fewer frames leave unused. Settings come from the
 * database through dbDirty, while activity and sources come from the caller's states and resource
 * table. A negative result means that memory is short.
 */
#include "mathmeas/compiler/math_resources.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>

#include "mathmeas/compiler/resource_table_dump.h"
#include "paramdb/isdb_facade.h"
#include "waveform/wfm_facade.h"

namespace {

constexpr int kChannelFirst = 0;
constexpr int kMathFirst = 4;
constexpr int kRefFirst = 8;
constexpr int kTemporaryRow = 26;   // rows 26-28: a math column's temporary count, low byte first
constexpr int kExprChars = 275;     // of a math's definition text

constexpr uint32_t kHorzPreCharge = 0x001A40D0u, kHorzPostCharge = 0x001A00D0u;
constexpr uint32_t kRefPreCharge = 0x00B10050u, kRefPostCharge = 0x00B0C050u;
constexpr uint32_t kRefRecordLength = 0x00B14054u, kRefFrames = 0x00E5C0D4u, kRefFormat = 0x00B8C070u;
constexpr uint32_t kMathFrames = 0x00E58054u, kMathRecordLength = 0x00BF8054u;
constexpr uint32_t kMathExpr = 0x01658068u, kFftLength = 0x010880D4u;

constexpr uint32_t kFmtInt16 = 0x00754004u, kFmtFP32 = 0x00748004u, kFmtInt32 = 0x00758004u,
                   kFmtUInt32 = 0x00768004u, kFmtFP64 = 0x0074C004u, kFmtUInt64 = 0x0076C004u;

// A cell of the table; a block too short for the table reads as empty.
uint8_t cell(const dbmsBlock* table, int row, int column)
{
    const int offset = row * FIRST_Column_Size + column;
    if (table == nullptr || table->data == nullptr || table->length <= offset)
        return 0;
    return table->data[offset];
}

// Puts three table bytes together: 2, 1 and 0 give 2 + 1 * 256 = 258.
int32_t temporaries(const dbmsBlock* table, int math)
{
    return cell(table, kTemporaryRow, math) | cell(table, kTemporaryRow + 1, math) << 8 |
           cell(table, kTemporaryRow + 2, math) << 16;
}

int64_t atLeastOne(int64_t frames) { return frames < 1 ? 1 : frames; }

// Clamps instead of wrapping, so a large shortage stays negative and a large surplus stays
// positive.
int32_t toLong(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

int64_t sampleBytes(uint32_t format)
{
    switch (format) {
    case kFmtInt16: return 2;
    case kFmtFP32: case kFmtInt32: case kFmtUInt32: return 4;
    case kFmtFP64: case kFmtUInt64: return 8;
    // An unlisted format counts no sample bytes, which leaves such a reference with its frame
    // headers alone.
    default: return 0;
    }
}

// The pre- and post-charge points every frame of a record carries.
int64_t chargePoints()
{
    return int64_t{dbDirty->getShort(kHorzPreCharge, dbErrorAssert, 0)} +
           dbDirty->getShort(kHorzPostCharge, dbErrorAssert, 0);
}

int64_t refFrames(int k) { return atLeastOne(dbDirty->getLongAt(kRefFrames, k, dbErrorAssert, 0)); }

// What both calculations count before the length or the frame count is known.
struct Budget {
    // Bytes left after the fixed parts; below zero the calculation stops and returns this value.
    int64_t remaining = 0;
    // Shares of 2 bytes per point: the active channels plus one for each spectral math with
    // temporaries.
    int32_t channels = 0;
    // Shares of 4 bytes per point: the maths that are not static, and the temporaries of all
    // active maths.
    int32_t liveAndTemps = 0;
    // Maths that are not static; together with the channels they pay for frame headers.
    int32_t liveMath = 0;
    int64_t maxMathLength = 0;
    bool active[4] = {};
    bool isStatic[4] = {};
    int64_t temps[4] = {};
    int64_t mathFrames[4] = {};
    // Shortest reference the math reads directly, or MATH_MEMORY_UNLIMITED if it reads none.
    int64_t minRefLength[4] = {};
    int64_t bytesPerPoint = 0;
};

// Negative leaves the shortage in remaining. Unlimited means that nothing active grows with the
// record, so there is no cost to divide by.
enum class FixedPart { Counted, Negative, Unlimited };

// framesCap: the record length's frame count, which bounds each math's own; 0
// for the frame-count calculation.
FixedPart countFixedPart(Budget& b, int32_t available, const dbmsBlock* table, const int16_t* states,
                         int64_t framesCap, bool ignoreTemps)
{
    const int64_t H = WfmFacade::getExtraHeaderSizePerTrevanish();
    int64_t used = 0;
    for (int k = 0; k < 4; ++k) {
        if (states[kRefFirst + k] == 0)
            continue;
        const int64_t f = refFrames(k);
        const int64_t points = int64_t{dbDirty->getShortAt(kRefPreCharge, k, dbErrorAssert, 0)} +
                               dbDirty->getShortAt(kRefPostCharge, k, dbErrorAssert, 0) +
                               dbDirty->getLongAt(kRefRecordLength, k, dbErrorAssert, 0);
        // Two frames of 1032 points in a 2-byte format take 1032 * 2 * 2 = 4128 bytes plus one
        // header, since the first frame's header is not charged.
        used += points * f * sampleBytes(dbDirty->getEnumAt(kRefFormat, k, dbErrorAssert, 0)) + (f - 1) * H;
    }
    b.remaining = int64_t{available} - MATH_MEMORY_RESERVED - used;
    if (b.remaining < 0)
        return FixedPart::Negative;
    for (int ch = 0; ch < 4; ++ch)
        b.channels += states[kChannelFirst + ch] != 0;

    for (int m = 0; m < 4; ++m) {
        if (states[kMathFirst + m] == 0)
            continue;
        b.active[m] = true;
        int32_t temps = ignoreTemps ? 0 : temporaries(table, m);
        // May change the temporaries, the remaining bytes and the channel count together, so it
        // has to run before temps is added to the sums.
        memAdjustForSpectralTemps(m, temps, b.remaining, b.channels);
        if (b.remaining < 0)
            return FixedPart::Negative;
        b.temps[m] = temps;
        b.liveAndTemps += 1 + temps;
        b.mathFrames[m] = atLeastOne(dbDirty->getLongAt(kMathFrames, m, dbErrorAssert, 0));
        if (framesCap > 0)
            b.mathFrames[m] = std::min(b.mathFrames[m], framesCap);
        b.minRefLength[m] = MATH_MEMORY_UNLIMITED;
        for (int k = 0; k < 4; ++k) {
            if (cell(table, kRefFirst + k, m) == 0)
                continue;
            b.minRefLength[m] =
                std::min<int64_t>(b.minRefLength[m], dbDirty->getLongAt(kRefRecordLength, k, dbErrorAssert, 0));
            // A math cannot have more frames than the shortest-framed reference it reads.
            b.mathFrames[m] = std::min(b.mathFrames[m], refFrames(k));
        }
        bool visiting[4] = {};
        // The reference test is needed because a math without any sources also passes as static. A
        // math that reads references only through another math counts as live.
        if (b.minRefLength[m] < MATH_MEMORY_UNLIMITED && isThisMathStatic(m, visiting, false, table)) {
            // A static math has a fixed size, so it is paid for here at 4 bytes per point and
            // taken out of the cost per point. Its temporaries stay in.
            b.remaining -= 4 * b.minRefLength[m];
            if (b.remaining < 0)
                return FixedPart::Negative;
            b.liveAndTemps -= 1;
            b.isStatic[m] = true;
        } else {
            b.liveMath += 1;
        }
        b.maxMathLength =
            std::max<int64_t>(b.maxMathLength, dbDirty->getLongAt(kMathRecordLength, m, dbErrorAssert, 0));
    }
    if (b.channels == 0 && b.liveAndTemps == 0)
        return FixedPart::Unlimited;
    // Two channels and one live math with one temporary cost 2 * 2 + 4 * 2 = 12 bytes per point.
    b.bytesPerPoint = 2 * int64_t{b.channels} + 4 * int64_t{b.liveAndTemps};
    return FixedPart::Counted;
}

// Math waveforms with fewer frames than the record need less than a full share:
// gives back what they leave unused. frames and length are the calculation's
// (the frame count and the record length). *counted: the math that use every frame.
int64_t unusedByShortMath(const Budget& b, int64_t frames, int64_t length, int32_t* counted)
{
    const int64_t H = WfmFacade::getExtraHeaderSizePerTrevanish();
    int64_t extra = 0;
    *counted = 0;
    for (int m = 0; m < 4; ++m) {
        // Static maths were settled as a fixed amount and have no share to give back.
        if (!b.active[m] || b.isStatic[m])
            continue;
        const int64_t g = std::min(frames, b.mathFrames[m]);
        if (length <= b.minRefLength[m] && frames <= b.mathFrames[m])
            ++*counted;
        else
            extra += (frames - g) * (4 * length * (b.temps[m] + 1) + H);
    }
    return extra;
}

}  // namespace

// Replaces the table's temporary count for a spectral math, whose intermediate results have sizes
// of their own. All three reference arguments are updated; other maths, and those without
// temporaries, leave them untouched.
void memAdjustForSpectralTemps(int32_t mathIndex, int32_t& temps, int64_t& remaining, int32_t& channels)
{
    if (temps <= 0)
        return;
    char text[kExprChars + 1] = {};
    dbDirty->getStringAt(kMathExpr, static_cast<uint32_t>(mathIndex), text, sizeof text, dbErrorAssert, "");
    // Upper case makes the searches below independent of how the expression was typed.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (std::strstr(text, "SPECTRAL") == nullptr)
        return;
    channels += 1;
    // Saved first, because the subtraction below needs the count from the table and not the new
    // one.
    const int64_t old = temps;
    temps = std::strstr(text, "AVG") != nullptr ? 3 : 1;
    // Both products are subtracted. Three old temporaries, a record of 1000 and an FFT length of
    // 2000 take 2 * 4 * 1000 + 5 * 2000 = 18000 bytes.
    remaining -= (old - 1) * 4 * dbDirty->getLongAt(kMathRecordLength, mathIndex, dbErrorAssert, 0) +
                 5 * int64_t{dbDirty->getLongAt(kFftLength, mathIndex, dbErrorAssert, 0)};
}

// A math is static when no channel feeds it, directly or through other maths. The first call
// passes recursing false and a cleared visiting array. Maths that read each other in a circle come
// back to a marked one and count as not static, which also ends the recursion.
bool isThisMathStatic(int32_t m, bool visiting[4], bool recursing, const dbmsBlock* table)
{
    if (recursing && visiting[m])
        return false;
    for (int ch = 0; ch < 4; ++ch) {
        if (cell(table, kChannelFirst + ch, m) != 0)
            return false;
    }
    for (int j = 0; j < 4; ++j) {
        if (cell(table, kMathFirst + j, m) == 0)
            continue;
        visiting[m] = true;
        if (!isThisMathStatic(j, visiting, true, table))
            return false;
        // Unmarked on the way back, so a math reached by two separate routes is not mistaken for a
        // circle.
        visiting[m] = false;
    }
    return true;
}

int32_t calculateMaxPossibleRecordLength(int32_t available, const dbmsBlock* table, const int16_t* states,
                                         int32_t frames)
{
    return xBool_calculateMaxPossibleRecordLength(available, table, states, frames, false);
}

int32_t xBool_calculateMaxPossibleRecordLength(int32_t available, const dbmsBlock* table,
                                               const int16_t* states, int32_t frames, bool ignoreTemps)
{
    // No frames at all divides by zero below; one frame is what is acquired then.
    const int64_t F = atLeastOne(frames);
    Budget b;
    switch (countFixedPart(b, available, table, states, F, ignoreTemps)) {
    case FixedPart::Negative: return toLong(b.remaining);
    case FixedPart::Unlimited: return MATH_MEMORY_UNLIMITED;
    case FixedPart::Counted: break;
    }
    const int64_t H = WfmFacade::getExtraHeaderSizePerTrevanish();
    const int64_t charge = chargePoints();
    // Never zero: the unlimited case has returned and F is at least 1.
    const int64_t perFrame = F * b.bytesPerPoint;
    // Headers of all frames but the first and the charge points come off before dividing. One
    // channel, one frame, 1000000 bytes and 32 charge points give (1000000 - 64) / 2 = 499968.
    int64_t RL = (b.remaining - (F - 1) * H * (b.channels + b.liveMath) - F * charge * b.bytesPerPoint) / perFrame;
    if (b.liveAndTemps != 0) {
        for (int pass = 0; pass < 2; ++pass) {
            int32_t counted = 0;
            const int64_t extra = unusedByShortMath(b, F, RL, &counted);
            // With no channel and no math using every frame, nothing would gain from a longer
            // record.
            if (b.channels == 0 && counted == 0)
                break;
            const int64_t delta = extra / perFrame;
            RL += delta;
            // A longer record changes what short maths leave over, hence the second pass, but a
            // gain of at most 99 points is not worth one.
            if (delta <= 99)
                break;
        }
    }
    return toLong(RL);
}

// The counterpart for a given record length. The cap of 0 passed on leaves each math's frame count
// bounded by its own setting and its references alone.
int32_t calculateMaxPossibleTrevanishcount(int32_t available, const dbmsBlock* table, const int16_t* states,
                                           int32_t recordLength)
{
    Budget b;
    switch (countFixedPart(b, available, table, states, 0, false)) {
    case FixedPart::Negative: return toLong(b.remaining);
    case FixedPart::Unlimited: return MATH_MEMORY_UNLIMITED;
    case FixedPart::Counted: break;
    }
    const int64_t H = WfmFacade::getExtraHeaderSizePerTrevanish();
    const int64_t charge = chargePoints();
    // A record of no points still takes a point per frame of every waveform.
    const int64_t L = std::max<int64_t>(int64_t{recordLength} + charge, 1);
    const int64_t header = H * (b.channels + b.liveMath);
    // A math longer than the acquired record sets the size of a frame.
    const int64_t perFrame = std::max(L, b.maxMathLength) * b.bytesPerPoint;
    // The first frame carries no header, so one is added back before dividing. With 100000 bytes,
    // headers of 100 and frames of 4900, 100100 / 5000 gives 20 frames, which take 98000 + 1900
    // bytes.
    int64_t FF = (b.remaining + header) / (perFrame + header);
    if (b.liveAndTemps != 0) {
        for (int pass = 0; pass < 2; ++pass) {
            int32_t counted = 0;
            const int64_t extra = unusedByShortMath(b, FF, L, &counted);
            if (b.channels == 0 && counted == 0)
                break;
            // Unlike the record length, an extra frame also costs its headers, so they belong in
            // the divisor.
            const int64_t delta = extra / (perFrame + header);
            FF += delta;
            if (delta <= 4)
                break;
        }
    }
    return toLong(FF);
}
