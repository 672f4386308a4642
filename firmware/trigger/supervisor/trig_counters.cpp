/*
 * Converts times and event counts into the split register values of the trigger counters, and sets
 * the mode bits that decide what the delayed event waits for. A setter turns its double into a
 * high and a low part, cuts these into small pieces, and either writes them directly or fills a
 * set struct whose load flag tells a HwAction function to send it. Register sequences run under
 * TrigSupervisorLock, and several functions call others while holding it, so the same task must be
 * able to take the lock again. A holdoff change ends with a load pulse, and
 * selectDelayTriggerSetup loads its counter before it sets BTL_RUNMSRC.
 */
#include "trigger/trig_counters.h"

#include <cmath>
#include <cstring>

#include "platform/hw/device_table_btl.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/rax_access.h"
#include "shellSym.h"
#include "trigger/trig_sup_lock.h"
#include "trigger/trig_supervisor.h"

using namespace trigcode;

namespace {

constexpr double kTwo24 = 16777216.0;
constexpr double kTwo28 = 268435456.0;
constexpr double kSaturationTime = 2.814e14;
constexpr double kMinimumHoldoff = 250e-9;
constexpr int kRows = 6;
constexpr int kRowBytes = 6;

const RaxRegister* btl(BtlRegisterIndex index) { return btlRegister(index); }
const RaxRegister* gtl(GtlRegisterIndex index) { return gtlRegister(index); }

void writeBtl(BtlRegisterIndex index, int32_t value) { raxWrite(btl(index), 0, 0, value, nullptr); }

// Conversions saturate: a count out of range (or NaN) never reaches the
// hardware as an undefined value.
uint32_t toUnsigned32(double x)
{
    // The negated test also catches NaN, for which any comparison is false; zero and negative
    // values give 0 as well.
    if (!(x > 0.0))
        return 0;
    if (x >= 4294967295.0)
        return 0xFFFFFFFFu;
    return static_cast<uint32_t>(x);
}

int32_t toSigned32(double x)
{
    // NaN would pass both range tests below and reach the cast, which is undefined for it, so it
    // is caught first.
    if (std::isnan(x))
        return 0;
    if (x >= 2147483647.0)
        return 0x7FFFFFFF;
    if (x <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(x);
}

// Time to a 48-bit count high x 2^24 + low, rounded half up.
void timeToCount(double seconds, double period, uint32_t* high, uint32_t* low)
{
    if (seconds > kSaturationTime) {
        *high = 0xFFFF;
        *low = 0xFFFFFFFFu;
        return;
    }
    // Adding half a period before truncating rounds to the nearest count: 250 ns at 3.2 ns gives
    // 251.6 / 3.2 = 78.625, so low is 78 and high is 0. On this path low stays below 2^24, whereas
    // the saturated result above fills 32 low bits.
    const double n = (seconds + period / 2) / period;
    const double h = std::trunc(n / kTwo24);
    *high = toUnsigned32(h);
    *low = toUnsigned32(std::trunc(n - h * kTwo24));
}

// Maps one row of LongCounterSet to its registers. Where a flag is false the index beside it is
// just a filler and is not used, as in rows 2 and 3.
struct LongCounterRow {
    bool hasNibble;
    BtlRegisterIndex nibble;
    bool hasBytes;
    GtlRegisterIndex bytes;
};
constexpr LongCounterRow kLongRows[kRows] = {
    {true, BTL_DBTX, true, GTL_DBTCNTR},
    {true, BTL_DBEX3, true, GTL_DBECNTR},
    {false, BTL_DBTX, false, GTL_DBTCNTR},
    {false, BTL_DBTX, false, GTL_DBTCNTR},
    {true, BTL_HOBEX, true, GTL_ABENTR},
    {true, BTL_LSBDELTA, true, GTL_DELCNTR},   // read-only nibble: the layer refuses it
};

}  // namespace

void setHoldoffTime(double seconds)
{
    uint32_t high, low;
    timeToCount(seconds, TRIG_TI_CLOCK_PERIOD, &high, &low);
    // The lock spans both halves and the load pulse, so another task that takes it cannot load a
    // half-written count.
    TrigSupervisorLock hold;
    // Elements 0 to 3 step through the low part 6 bits at a time, elements 4 to 7 through the high
    // part. For 78 counts, element 0 is passed 78 and element 1 is passed 78 >> 6 = 1; the shifted
    // value is not masked here.
    for (int k = 0; k < 4; ++k)
        raxWrite(btl(BTL_HOBT), 0, k, static_cast<int32_t>(low >> (6 * k)), nullptr);
    for (int k = 0; k < 4; ++k)
        raxWrite(btl(BTL_HOBT), 0, 4 + k, static_cast<int32_t>(high >> (6 * k)), nullptr);
    loadHoldoffCounter();
}

void setMinimumHoldoff() { setHoldoffTime(kMinimumHoldoff); }
void restoreHoldoff(double seconds) { setHoldoffTime(seconds); }

void loadHoldoffCounter()
{
    TrigSupervisorLock hold;
    // The register returns to its earlier value after the 3, 0 pulse, so a force setting already
    // in place survives a holdoff change. forceHOLoad, in contrast, leaves it at 0.
    const int32_t previous = raxRead(btl(BTL_FORCEHOLOAD), 0, 0);
    writeBtl(BTL_FORCEHOLOAD, 3);
    writeBtl(BTL_FORCEHOLOAD, 0);
    writeBtl(BTL_FORCEHOLOAD, previous);
}

void forceHOLoad()
{
    TrigSupervisorLock hold;
    writeBtl(BTL_FORCEHOLOAD, 3);
    writeBtl(BTL_FORCEHOLOAD, 0);
}

void selectTrigHoldoffType(int32_t code)
{
    constexpr int kWord = 8;
    constexpr uint16_t kMhobtabe = 0x20;
    TrigSupervisorLock hold;
    BtlData set;
    clearBtlData(&set);
    // A code other than HOLDOFF_BY_EVENTS clears the bit; no code is rejected.
    setBtlBits(kWord, kMhobtabe, code == HOLDOFF_BY_EVENTS ? kMhobtabe : 0, &set);
    btlChangesHwAction(&set);
    // Word 8 changed: the GTL's copy must follow or its own forced triggers
    // would put the old holdoff source back.
    shadowUpdate(12, static_cast<uint32_t>(raxRead(btl(BTL_MTRIGCTRL), 0, 0)));
    loadHoldoffCounter();
}

void setTimeForPreTrigger(double seconds, double period)
{
    uint32_t high, low;
    timeToCount(seconds, period, &high, &low);
    PreTriggerSet set{};
    // timeToCount splits at 24 bits, so each part supplies three bytes, least significant first.
    // At a 3.2 ns period, 2 us gives 625 counts = 0x271, hence bytes 0x71, 0x02 and four zeros.
    for (int k = 0; k < 3; ++k)
        set.bytes[k] = static_cast<uint16_t>((low >> (8 * k)) & 0xFF);
    for (int k = 3; k < 6; ++k)
        set.bytes[k] = static_cast<uint16_t>((high >> (8 * (k - 3))) & 0xFF);
    set.load = 1;
    preTriggerHwAction(&set);
}

void preTriggerHwAction(PreTriggerSet* set)
{
    // load makes the write one-shot: it is cleared after the bytes are sent, so passing the same
    // set again does nothing until the caller sets it.
    if (set->load == 0)
        return;
    TrigSupervisorLock hold;
    for (int k = 0; k < 6; ++k)
        raxWrite(gtl(GTL_PRECNTR), 0, k, set->bytes[k] & 0xFF, nullptr);
    set->load = 0;
}

void ReadPretrigger(uint32_t* low, uint32_t* high)
{
    TrigSupervisorLock hold;
    // The count is read with the acquisition-init bit held at 1, and the bit drops to 0
    // afterwards. That is a full init pulse, so reading the counter ends a frame in progress and
    // arms the next.
    raxWrite(gtl(GTL_ACQINIT), 0, 0, 1, nullptr);
    uint32_t l = 0;
    for (int k = 0; k < 4; ++k)
        l |= (static_cast<uint32_t>(raxRead(gtl(GTL_PRECNTR), 0, k)) & 0xFF) << (8 * k);
    const uint32_t h = (static_cast<uint32_t>(raxRead(gtl(GTL_PRECNTR), 0, 4)) & 0xFF) |
                       (static_cast<uint32_t>(raxRead(gtl(GTL_PRECNTR), 0, 5)) & 0xFF) << 8;
    raxWrite(gtl(GTL_ACQINIT), 0, 0, 0, nullptr);
    *low = l;
    *high = h;
}

// Uses the 32/16-bit split that ReadPretrigger returns, not the 24/24 split of timeToCount, so a
// value read can be written back unchanged. Bits of high above the lower 16 are dropped.
void WritePretrigger(uint32_t low, uint32_t high)
{
    TrigSupervisorLock hold;
    for (int k = 0; k < 4; ++k)
        raxWrite(gtl(GTL_PRECNTR), 0, k, static_cast<int32_t>((low >> (8 * k)) & 0xFF), nullptr);
    raxWrite(gtl(GTL_PRECNTR), 0, 4, static_cast<int32_t>(high & 0xFF), nullptr);
    raxWrite(gtl(GTL_PRECNTR), 0, 5, static_cast<int32_t>((high >> 8) & 0xFF), nullptr);
}

void breakIntoLongs(int32_t* high, int32_t* low, double value, double unit)
{
    // The split is at 28 bits because the low part has to fill one nibble and three bytes, 4 + 24
    // bits. Truncation drops any fraction of a unit.
    const double q = value / unit;
    *high = toSigned32(std::trunc(q / kTwo28));
    *low = toSigned32(std::trunc(q - static_cast<double>(*high) * kTwo28));
}

// bytes needs room for six entries. A count of 1000 = 0x3E8 gives nibble 8 and bytes[0] 0x3E, with
// the rest 0; bits of high above 24 are lost.
void setGtlAndBtlLongCounterBits(int32_t high, int32_t low, uint16_t* nibble, uint16_t* bytes)
{
    *nibble = static_cast<uint16_t>(low & 0xF);
    bytes[0] = static_cast<uint16_t>((low >> 4) & 0xFF);
    bytes[1] = static_cast<uint16_t>((low >> 12) & 0xFF);
    bytes[2] = static_cast<uint16_t>((low >> 20) & 0xFF);
    bytes[3] = static_cast<uint16_t>(high & 0xFF);
    bytes[4] = static_cast<uint16_t>((high >> 8) & 0xFF);
    bytes[5] = static_cast<uint16_t>((high >> 16) & 0xFF);
}

void loadLongCountersHwAction(LongCounterSet* set)
{
    if (set->load == 0)
        return;
    TrigSupervisorLock hold;
    for (int r = 0; r < kRows; ++r) {
        // Rows that are not enabled keep what the hardware already holds; any nonzero enable value
        // counts.
        if (set->enable[r] == 0)
            continue;
        const LongCounterRow& row = kLongRows[r];
        if (row.hasNibble)
            raxWrite(btl(row.nibble), 0, 0, set->nibble[r], nullptr);
        if (row.hasBytes)
            for (int k = 0; k < kRowBytes; ++k)
                raxWrite(gtl(row.bytes), 0, k, set->bytes[r][k], nullptr);
    }
    set->load = 0;
}

void setupLongCounterUsing(int32_t row, int32_t first, double value)
{
    // A row or byte index off the table would write outside the set.
    if (row < 0 || row >= kRows || first < 0 || first > kRows * kRowBytes - kRowBytes)
        return;
    LongCounterSet set;
    std::memset(&set, 0, sizeof set);
    int32_t high, low;
    breakIntoLongs(&high, &low, value, 1.0);
    // The loader sends the bytes of the enabled row, so a first other than 6 x row would put some
    // or all of them in a row that is not sent.
    setGtlAndBtlLongCounterBits(high, low, &set.nibble[row], &set.bytes[0][0] + first);
    set.enable[row] = 15;
    set.load = 1;
    loadLongCountersHwAction(&set);
}

void setDelayTime(double seconds)
{
    LongCounterSet set;
    std::memset(&set, 0, sizeof set);
    set.enable[0] = 15;
    // Shorter delays are raised to the pipeline delay, which gives count 0. For 1 us, x is 984.5
    // ns and 984.5 / 3.2 = 307.66, so the count is 307 = 0x133: nibble 3, first byte 0x13.
    if (!(seconds >= TRIG_MIN_DELAY))   // NaN too
        seconds = TRIG_MIN_DELAY;
    // The count is the delay past the pipeline, truncated after adding 0.5 ns.
    const double x = seconds - TRIG_MIN_DELAY + 0.5e-9;
    int32_t high, low;
    breakIntoLongs(&high, &low, x, TRIG_TI_CLOCK_PERIOD);
    setGtlAndBtlLongCounterBits(high, low, &set.nibble[0], set.bytes[0]);
    set.load = 1;
    loadLongCountersHwAction(&set);
}

void setDelayEventCount(double count) { setupLongCounterUsing(1, 6, count); }

void selectDelayTrigTypeUsage(int32_t type, int32_t usage)
{
    TrigSupervisorLock hold;
    // Calibration wins over the type. The by-events branch leaves BTL_DENSRC alone, which is why
    // selectDelayTriggerSetup writes it afterwards; an unknown type writes nothing.
    if (usage == USAGE_CALIBRATION) {
        writeBtl(BTL_DENSRC, 3);
        writeBtl(BTL_DMODE, 1);
    } else if (type == TRIGdelayByEvents) {
        writeBtl(BTL_EVENTD, 1);
        writeBtl(BTL_DBESRC, 0);
        writeBtl(BTL_DBECLKSRC, 0);
        writeBtl(BTL_DMODE, 0);
        writeBtl(BTL_DPTENSRC, 1);
    } else if (type == TRIGdelayByTime) {
        writeBtl(BTL_DBTX4, 0);
        writeBtl(BTL_DENSRC, 1);
        writeBtl(BTL_DMODE, 1);
        writeBtl(BTL_DPTENSRC, 1);
    }
}

// Unlike selectDelayTrigTypeUsage, this sets BTL_DENSRC for events too, and leaves BTL_DPTENSRC
// unchanged for delay by time.
void selectDelayTrigType(int32_t type, int32_t ignored)
{
    (void)ignored;
    TrigSupervisorLock hold;
    if (type == TRIGdelayByEvents) {
        writeBtl(BTL_EVENTD, 1);
        writeBtl(BTL_DBESRC, 0);
        writeBtl(BTL_DBECLKSRC, 0);
        writeBtl(BTL_DENSRC, 2);
        writeBtl(BTL_DMODE, 0);
        writeBtl(BTL_DPTENSRC, 1);
    } else if (type == TRIGdelayByTime) {
        writeBtl(BTL_DBTX4, 0);
        writeBtl(BTL_DENSRC, 1);
        writeBtl(BTL_DMODE, 1);
    }
}

void selectDelayTrigUsage(int32_t usage)
{
    // Bits are gathered in a local set and applied in one call at the end, so an unknown usage
    // returns with the hardware untouched.
    BtlData set;
    clearBtlData(&set);
    if (usage == USAGE_DELAY_SETUP) {
        setBtlBits(9, 0x20, 0x20, &set);
        setBtlBits(6, 0x20, 0x00, &set);
        setBtlBits(9, 0x03, 0x01, &set);
        setBtlBits(13, 0x20, 0x20, &set);
    } else if (usage == USAGE_CALIBRATION) {
        setBtlBits(9, 0x03, 0x03, &set);
        setBtlBits(9, 0x20, 0x20, &set);
    } else if (usage == TRIGafterTime) {
        setBtlBits(13, 0x20, 0x00, &set);
        setBtlBits(6, 0x20, 0x20, &set);
        setBtlBits(9, 0x03, 0x00, &set);
        setBtlBits(9, 0x20, 0x00, &set);
    } else {
        return;
    }
    btlChangesHwAction(&set);
}

void selectDelayTriggerSetup(int32_t events, int32_t type, double seconds)
{
    TrigSupervisorLock hold;
    if (type == TRIGdelayByEvents) {
        selectDelayTrigTypeUsage(TRIGdelayByEvents, USAGE_DELAY_SETUP);
        // The counter is loaded while BTL_DENSRC and BTL_RUNMSRC still hold their old values; they
        // are switched over after the new count is in place.
        setDelayEventCount(events);
        writeBtl(BTL_DENSRC, 2);
        writeBtl(BTL_RUNMSRC, 1);
    } else if (type == TRIGdelayByTime) {
        selectDelayTrigTypeUsage(TRIGdelayByTime, USAGE_DELAY_SETUP);
        setDelayTime(seconds);
        writeBtl(BTL_RUNMSRC, 1);
        writeBtl(BTL_EVENTD, 1);
        writeBtl(BTL_DINPUT4, 0);
    }
}

// This pair changes BTL_RUNMSRC alone. The delay count and mode bits stay, so turnOnDelayTrigger
// can resume a set-up that mainTriggerOnly put aside.
void mainTriggerOnly() { writeBtl(BTL_RUNMSRC, 0); }
void turnOnDelayTrigger() { writeBtl(BTL_RUNMSRC, 1); }

SHELL_FUNC(setHoldoffTime);
SHELL_FUNC(setMinimumHoldoff);
SHELL_FUNC(restoreHoldoff);
SHELL_FUNC(loadHoldoffCounter);
SHELL_FUNC(forceHOLoad);
SHELL_FUNC(selectTrigHoldoffType);
SHELL_FUNC(setTimeForPreTrigger);
SHELL_FUNC(ReadPretrigger);
SHELL_FUNC(WritePretrigger);
SHELL_FUNC(setDelayTime);
SHELL_FUNC(setDelayEventCount);
SHELL_FUNC(setupLongCounterUsing);
SHELL_FUNC(selectDelayTrigType);
SHELL_FUNC(selectDelayTrigTypeUsage);
SHELL_FUNC(selectDelayTrigUsage);
SHELL_FUNC(selectDelayTriggerSetup);
SHELL_FUNC(mainTriggerOnly);
SHELL_FUNC(turnOnDelayTrigger);
