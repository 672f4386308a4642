/*
 * Turns the 48-bit hardware counter of a frame into GMT seconds plus a fraction, and formats
 * absolute stamps and differences as text. acqSyncTimeStamp stores one counter reading together
 * with the clock time in trevanishAcqData, and calcTimeStamp measures a frame's distance from that
 * pair, so its dates mean something only once a pair has been taken. acqSyncTimeStampEval requests
 * a new pair when the old one has aged; the next acqSyncTimeStamp call takes it.
 */
#include "acquisition/time_stamp.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "acquisition/acq_trig_pos.h"
#include "acquisition/start_sample.h"
#include "digitizer/trevanish_records.h"
#include "platform/time_tag.h"
#include "shellSym.h"
#include "waveform/wfm_facade.h"

int32_t acqSyncRequestSec = 86400;

namespace {

constexpr int64_t COUNTER_WRAP = int64_t{1} << 48;
// At the same rate the full 2^48 counts last about 208 days.
constexpr int64_t HALF_WRAP_WINDOW = 162000000000000;   // 120 days of counts
const char NOT_AVAILABLE[] = "timestamp not available";

// The sum is formed in 64 bits and cut to 32, so passing the int32 range wraps around instead of
// being a signed overflow.
int32_t wrapAdd(int32_t a, int64_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a + b)); }

int32_t gmtNow(int32_t ppcOffset)
{
    return wrapAdd(static_cast<int32_t>(realTimeSeconds()), ppcOffset);
}

// A NaN fraction marks a stamp that has no time; both text converters test for it first.
bool fractionMissing(double f) { return std::isnan(static_cast<float>(f)); }

// The fraction "%0.12f" into w (rounding may give "1.000000000000"); true when the
// whole seconds take the carry.
bool fractionText(char (&w)[32], double f)
{
    std::snprintf(w, sizeof w, "%0.12f", f);
    return w[0] == '1';
}

// Digits come in groups of three, cut and not rounded: for w "0.123456789012", digits 1 to 3 give
// ".123" and 4 to 6 give ".123 456". Zero or anything above 9 prints all twelve. The character
// before the point is skipped, because the caller has already moved a carry into the seconds.
int appendFraction(char* buf, int len, const char* w, unsigned digits)
{
    char* at = buf + len;
    const size_t room = static_cast<size_t>(TIME_STAMP_TEXT_SIZE - len);
    int n;
    if (digits >= 1 && digits <= 3)
        n = std::snprintf(at, room, "%.4s", w + 1);
    else if (digits >= 4 && digits <= 6)
        n = std::snprintf(at, room, "%.4s %.3s", w + 1, w + 5);
    else if (digits >= 7 && digits <= 9)
        n = std::snprintf(at, room, "%.4s %.3s %.3s", w + 1, w + 5, w + 8);
    else
        n = std::snprintf(at, room, "%.4s %.3s %.3s %.3s", w + 1, w + 5, w + 8, w + 11);
    return len + n;
}

}  // namespace

// The lowest word comes first: words {1, 2, 0} give 2 * 65536 + 1 = 131073.
uint64_t timeStampCounter(const AcqTrigPosRecord* record)
{
    return static_cast<uint64_t>(record->timeStamp[2]) << 32 | static_cast<uint64_t>(record->timeStamp[1]) << 16 |
           record->timeStamp[0];
}

void acqSyncTimeStamp(int32_t frames)
{
    if (trevanishAcqData.syncRequest == 0)
        return;
    // Clock and counter are read one right after the other, because any delay between them becomes
    // a constant error in every stamp computed from this pair.
    const int32_t now = gmtNow(trevanishAcqData.ppcOffset);
    AcqTrigPosRecord record{};
    trigHwRead(frames, &record);
    trevanishAcqData.syncGmtSec = now;
    trevanishAcqData.syncCounter = timeStampCounter(&record);
    trevanishAcqData.syncRequest = 0;
}

void acqSyncTimeStampEval(int32_t)
{
    if (trevanishAcqData.syncRequest == 1)
        return;
    const int64_t age = static_cast<int64_t>(gmtNow(trevanishAcqData.ppcOffset)) - trevanishAcqData.syncGmtSec;
    // With the default of 86400 an age of exactly one day does not yet ask, 86401 s does.
    if (age > acqSyncRequestSec)
        trevanishAcqData.syncRequest = 1;
}

void calcTimeStamp(const AcqTrigPosRecord* record, TimeStamp* out, double offset)
{
    // Signed, because a frame may be older than the synchronisation.
    int64_t counts = static_cast<int64_t>(timeStampCounter(record)) - static_cast<int64_t>(trevanishAcqData.syncCounter);
    // Further apart than 120 days: the counter wrapped between the frame and the
    // synchronisation.
    if (counts > HALF_WRAP_WINDOW)
        counts -= COUNTER_WRAP;
    else if (counts < -HALF_WRAP_WINDOW)
        counts += COUNTER_WRAP;
    const double d = static_cast<double>(counts);
    // Truncation goes toward zero, so m and rest share their sign: a frame 1.5 s before the
    // synchronisation gives m = -1 and a rest worth -0.5 s. With offset 0 the borrow below then
    // yields syncGmtSec - 2 and fraction 0.5.
    const int32_t m = static_cast<int32_t>(std::trunc(d * TIME_STAMP_SECONDS_PER_COUNT));
    const double rest = d - m / TIME_STAMP_SECONDS_PER_COUNT;
    const int32_t k = static_cast<int32_t>(std::trunc(offset));
    int32_t gmtSec = wrapAdd(trevanishAcqData.syncGmtSec, static_cast<int64_t>(m) - k);
    // The offset is subtracted in two parts, k from the whole seconds and the remainder here. A
    // rest of 0.9 s with offset -0.3 gives 1.2, which carries to 0.2 and one more second.
    double fracSec = rest * TIME_STAMP_SECONDS_PER_COUNT - (offset - k);
    if (fracSec < 0) {
        fracSec += 1;
        gmtSec = wrapAdd(gmtSec, -1);
    } else if (fracSec >= 1) {   // a negative trigger-point time can carry upwards
        fracSec -= 1;
        gmtSec = wrapAdd(gmtSec, 1);
    }
    out->gmtSec = gmtSec;
    out->fracSec = fracSec;
}

void wfmSetTimeStamp(WfmFacade* wfm, const TimeStamp* ts, unsigned short frame)
{
    wfm->setTimeStampGmtSeconds(ts->gmtSec, frame, 0);
    wfm->setTimeStampFractionalSeconds(ts->fracSec, frame, 0);
}

void wfmGetTimeStamp(WfmFacade* wfm, TimeStamp* out, unsigned short frame)
{
    out->gmtSec = wfm->getTimeStampGmtSeconds(frame, 0);
    out->fracSec = wfm->getTimeStampFractionalSeconds(frame, 0);
}

void calcTtimeStampGmtToLocal(const TimeStamp* src, TimeStamp* dst, int32_t offset)
{
    // Copied first, so src and dst may be the same stamp.
    const TimeStamp s = *src;
    dst->gmtSec = wrapAdd(s.gmtSec, offset);
    dst->fracSec = s.fracSec;
}

void calcTtimeStampLocalToGmt(const TimeStamp* src, TimeStamp* dst, int32_t offset)
{
    const TimeStamp s = *src;
    // Widened before the negation, since the most negative int32 has no positive counterpart.
    dst->gmtSec = wrapAdd(s.gmtSec, -static_cast<int64_t>(offset));
    dst->fracSec = s.fracSec;
}

void calcTimeStampDelta(const TimeStamp* a, const TimeStamp* b, TimeStamp* d)
{
    int32_t s = wrapAdd(a->gmtSec, -static_cast<int64_t>(b->gmtSec));
    double f = a->fracSec - b->fracSec;
    // Gives both parts the same sign: 10.2 - 8.5 arrives as 2 and -0.3 and leaves as 1 and 0.7,
    // while 8.5 - 10.2 leaves as -1 and -0.7. With zero whole seconds the fraction alone carries
    // the sign. A NaN fraction fails both tests and passes through.
    if (f < 0 && s > 0) {
        f += 1;
        s -= 1;
    } else if (f > 0 && s < 0) {
        f -= 1;
        s += 1;
    }
    d->gmtSec = s;
    d->fracSec = f;
}

int convertTimeStampAbsToASCII(char* buf, const TimeStamp* ts, unsigned digits)
{
    if (fractionMissing(ts->fracSec))
        return std::snprintf(buf, TIME_STAMP_TEXT_SIZE, "%s", NOT_AVAILABLE);
    char w[32];
    // The carry has to enter before the calendar conversion, so that 0.9999999999996 at 23:59:59
    // also advances the date.
    const std::time_t s = static_cast<std::time_t>(ts->gmtSec) + (fractionText(w, ts->fracSec) ? 1 : 0);
    char t[23] = "";
    std::tm local{};
    if (localtime_r(&s, &local) == nullptr || std::strftime(t, sizeof t, "%d %b %Y %H:%M:%S", &local) == 0)
        t[0] = '\0';
    // A library that writes the month in capitals: only its first letter stays so.
    if (std::strlen(t) > 5 && t[4] <= 0x60) {
        // 0x20 is the ASCII distance from a capital to its small letter: "05 JAN" becomes "05
        // Jan".
        t[4] = static_cast<char>(t[4] + 0x20);
        t[5] = static_cast<char>(t[5] + 0x20);
    }
    const int len = std::snprintf(buf, TIME_STAMP_TEXT_SIZE, "%s", t);
    return appendFraction(buf, len, w, digits);
}

int convertTimeStampDeltaToASCII(char* buf, const TimeStamp* ts, short style, unsigned digits)
{
    if (fractionMissing(ts->fracSec))
        return std::snprintf(buf, TIME_STAMP_TEXT_SIZE, "%s", NOT_AVAILABLE);
    const char* sign = "";
    // Held in 64 bits so that the most negative int32 can be negated.
    int64_t s = ts->gmtSec;
    if (s < 0) {
        sign = "-";
        s = -s;
    }
    double f = ts->fracSec;
    // A difference below one second has zero whole seconds, so its sign is found only here.
    if (f < 0) {
        sign = "-";
        f = -f;
    }
    char w[32];
    if (fractionText(w, f))
        s += 1;
    int len;
    // 360000 s is 100 hours, where two digits for the hours run out. The carry is already in s, so
    // a value rounding up to the limit takes the long form.
    if (style != 1 && s < 360000) {
        const int64_t hours = s / 3600;
        const int64_t minutes = (s - 3600 * hours) / 60;
        const int64_t seconds = s - 3600 * hours - 60 * minutes;
        len = std::snprintf(buf, TIME_STAMP_TEXT_SIZE, "%s%02d:%02d:%02d", sign, static_cast<int>(hours),
                            static_cast<int>(minutes), static_cast<int>(seconds));
    } else {
        // A year counts as 365 days, without leap days: 360000 s prints as "000:004 04:00:00"
        // before the fraction.
        const int16_t years = static_cast<int16_t>(s / 31536000);
        int64_t r = s - int64_t{31536000} * years;
        const int16_t days = static_cast<int16_t>(r / 86400);
        r -= int64_t{86400} * days;
        const int16_t hours = static_cast<int16_t>(r / 3600);
        r -= int64_t{3600} * hours;
        const int16_t minutes = static_cast<int16_t>(r / 60);
        const int seconds = static_cast<int>(r - 60 * minutes);
        len = std::snprintf(buf, TIME_STAMP_TEXT_SIZE, "%s%03d:%03d %02d:%02d:%02d", sign, years, days, hours,
                            minutes, seconds);
    }
    return appendFraction(buf, len, w, digits);
}

void showTimeStampSync()
{
    std::printf("ppcOffset %d syncGmtSec %d syncCounter %llu syncRequest %d acqSyncRequestSec %d\n",
                static_cast<int>(trevanishAcqData.ppcOffset), static_cast<int>(trevanishAcqData.syncGmtSec),
                static_cast<unsigned long long>(trevanishAcqData.syncCounter),
                static_cast<int>(trevanishAcqData.syncRequest), static_cast<int>(acqSyncRequestSec));
}

void showTimeStamp(int32_t gmtSec, double fracSec, int32_t digits)
{
    char text[TIME_STAMP_TEXT_SIZE];
    const TimeStamp ts{gmtSec, fracSec};
    // A negative digits value becomes a large unsigned one and so prints all twelve digits.
    convertTimeStampAbsToASCII(text, &ts, static_cast<unsigned>(digits));
    std::printf("%s\n", text);
}

void showTimeStampDelta(int32_t gmtSec, double fracSec, int32_t style, int32_t digits)
{
    char text[TIME_STAMP_TEXT_SIZE];
    const TimeStamp ts{gmtSec, fracSec};
    convertTimeStampDeltaToASCII(text, &ts, static_cast<short>(style), static_cast<unsigned>(digits));
    std::printf("%s\n", text);
}

SHELL_FUNC(acqSyncTimeStamp);
SHELL_FUNC(acqSyncTimeStampEval);
SHELL_FUNC(showTimeStampSync);
SHELL_FUNC(showTimeStamp);
SHELL_FUNC(showTimeStampDelta);
SHELL_VAR(acqSyncRequestSec);
