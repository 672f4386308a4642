// The trigger model's status words (trigger_status_sim.h). The model's lock is never
// held here while a register is written: the register files take the demux lock.
#include "trigger_status_sim.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "acqboard.h"
#include "acqboard_internal.h"
#include "boardsim.h"
#include "demux_board.h"
#include "front_end_sim.h"
#include "shellSym.h"
#include "sysLib.h"
#include "trigger_board.h"
#include "trigger_sim.h"

using acqboard::btlField;
using acqboard::FieldPlace;

namespace {

constexpr double kUnit = 0.4e-9;      // the board's time unit, seconds
constexpr double kTiClock = 8.0;      // 3.2 ns in units
constexpr uint32_t kDelCounterWord = 0x6B;

constexpr FieldPlace kCounterDiag = btlField("COUNTERDIAG");
constexpr FieldPlace kLsbDelta = btlField("LSBDELTA");
constexpr FieldPlace kMainOrDelay = btlField("MAINORDELAY");
constexpr FieldPlace kPms = btlField("PMS");
constexpr FieldPlace kEptho = btlField("EPTHO");
constexpr FieldPlace kMut = btlField("MUT");
constexpr FieldPlace kDut = btlField("DUT");
constexpr FieldPlace kDenSrc = btlField("DENSRC");
constexpr FieldPlace kDmode = btlField("DMODE");
constexpr uint32_t kDenByTime = 1;   // EODBT
constexpr uint32_t kDmodeRuns = 0;

struct Inputs {
    std::mutex m;
    double period[4] = {0.0, 0.0, 0.0, 0.0};   // units; 0: the board's own
    bool silent[4] = {false, false, false, false};
    int sequences = 0;
    bool armed = false;   // an ACQINIT pulse armed the logic since the reset
    uint16_t triggerDacs[10] = {};   // the trigger DACs at the last chain load
    int stuckEptho = -1, stuckPms = -1;   // -1: working, else the value each keeps
};

Inputs& inputs()
{
    static auto* in = new Inputs;   // board threads may reach it while the process exits
    return *in;
}

using Hold = std::lock_guard<std::mutex>;

// The sequence's ending of the holdoff and its metastability flags (the
// interpolators may set those again, ti_interp_sim.h), unless the back door holds
// them.
void endHoldoff()
{
    int eptho;
    {
        Inputs& in = inputs();
        Hold hold(in.m);
        eptho = in.stuckEptho;
    }
    acqboard::btlFieldSet(kPms, acqboard::triggerStatusPms(0));
    acqboard::btlFieldSet(kEptho, eptho < 0 ? 1 : static_cast<uint32_t>(eptho));
    acqboard::triggerHoldoffState(eptho != 0);
}

}  // namespace

namespace acqboard {

bool triggerChannelInput(int channel, double* periodUnits)
{
    Inputs& in = inputs();
    Hold hold(in.m);
    const int ch = channel & 3;
    if (in.silent[ch])
        return false;
    if (in.period[ch] > 0.0)
        *periodUnits = in.period[ch];
    return true;
}

void triggerStatusAcqInit()
{
    bool dcMain = false, dcDelayed = false, dcOwnsMain = false;
    if (triggerCompSimArm(&dcMain, &dcDelayed, &dcOwnsMain)) {
        if (!dcOwnsMain)
            dcMain = triggerSequenceEvents().main;
        // The DC comparators: the new sequence waits for a level to cross.
        {
            Inputs& in = inputs();
            Hold hold(in.m);
            ++in.sequences;
            in.armed = true;
        }
        btlFieldSet(kCounterDiag, btlFieldGet(kCounterDiag) | 0x10);
        endHoldoff();
        btlFieldSet(kMut, dcMain ? 1 : 0);
        btlFieldSet(kDut, dcDelayed ? 1 : 0);
        return;
    }
    const SequenceEvents ev = triggerSequenceEvents();
    if (!ev.main && !ev.delayed) {
        // An idle model leaves the words alone; an active one without a main edge
        // still ends its holdoff.
        if (!triggerSimActive())
            return;
    }
    {
        Inputs& in = inputs();
        Hold hold(in.m);
        ++in.sequences;
        in.armed = true;
    }
    const uint32_t diag = btlFieldGet(kCounterDiag);
    btlFieldSet(kCounterDiag, diag | 0x10);
    endHoldoff();
    btlFieldSet(kMut, ev.main ? 1 : 0);
    btlFieldSet(kDut, ev.delayed ? 1 : 0);
    uint64_t count = 0;
    if (ev.main && ev.delayed && ev.delayedAt > ev.mainAt)
        count = static_cast<uint64_t>(std::llround((ev.delayedAt - ev.mainAt) / kTiClock));
    btlFieldSet(kLsbDelta, static_cast<uint32_t>(count & 0xF));
    btlFieldSet(kMainOrDelay, 0);
    // Plain bus stores: this runs inside the bus window's compare-and-swap of ACQINIT.
    // Bytes 0-2 carry count bits 4-27, bytes 3-5 the multiples of 2^28.
    const uint64_t high = count >> 28;
    const uint32_t bytes[6] = {static_cast<uint32_t>(count >> 4) & 0xFF, static_cast<uint32_t>(count >> 12) & 0xFF,
                               static_cast<uint32_t>(count >> 20) & 0xFF, static_cast<uint32_t>(high) & 0xFF,
                               static_cast<uint32_t>(high >> 8) & 0xFF,   static_cast<uint32_t>(high >> 16) & 0xFF};
    for (uint32_t k = 0; k < 6; ++k)
        sysBusWrite32(ACQBOARD_GTL_BASE + 4 * (kDelCounterWord + k), __builtin_bswap32(bytes[k]));
}

void triggerStatusInitRaised()
{
    if (triggerSimActive())
        triggerHoldoffState(false);
}

uint32_t triggerStatusPms(uint32_t bits)
{
    Inputs& in = inputs();
    Hold hold(in.m);
    return in.stuckPms < 0 ? bits : static_cast<uint32_t>(in.stuckPms);
}

void triggerStatusLevelsChanged()
{
    // Only loads that move a trigger level or hysteresis DAC (chain 28-29, 32-39).
    static const int kTriggerDacs[] = {28, 29, 32, 33, 34, 35, 36, 37, 38, 39};
    uint16_t now[10];
    for (int k = 0; k < 10; ++k)
        now[k] = frontEndDacValue(kTriggerDacs[k]);
    {
        Inputs& in = inputs();
        Hold hold(in.m);
        const bool moved = std::memcmp(now, in.triggerDacs, sizeof now) != 0;
        std::memcpy(in.triggerDacs, now, sizeof now);
        if (!in.armed || !moved)
            return;
    }
    bool dcMain = false, dcDelayed = false, dcOwnsMain = false;
    if (triggerCompSimLevels(&dcMain, &dcDelayed, &dcOwnsMain)) {
        if (!dcOwnsMain)
            dcMain = triggerSequenceEvents().main;
        // A delay by time (DENSRC EODBT) that runs after (DMODE RUNS) ends on its own
        // once the main event has come.
        if (dcMain && btlFieldGet(kDenSrc) == kDenByTime && btlFieldGet(kDmode) == kDmodeRuns)
            dcDelayed = true;
        if (dcMain && btlFieldGet(kMut) == 0)
            btlFieldSet(kMut, 1);
        if (dcDelayed && btlFieldGet(kDut) == 0)
            btlFieldSet(kDut, 1);
        return;
    }
    if (!triggerSimActive())
        return;
    // The armed logic latches an event as soon as the new levels let the source
    // cross them; an event already latched stays.
    const SequenceEvents ev = triggerSequenceEvents();
    if (ev.main && btlFieldGet(kMut) == 0)
        btlFieldSet(kMut, 1);
    if (ev.delayed && btlFieldGet(kDut) == 0)
        btlFieldSet(kDut, 1);
}

}  // namespace acqboard

int triggerStatusSimSetPeriod(int channel, double periodSeconds)
{
    if (channel < 0 || channel > 3)
        return -1;
    Inputs& in = inputs();
    Hold hold(in.m);
    in.period[channel] = periodSeconds > 0.0 ? periodSeconds / kUnit : 0.0;
    return 0;
}

int triggerStatusSimSilence(int channel, int on)
{
    if (channel < 0 || channel > 3)
        return -1;
    Inputs& in = inputs();
    Hold hold(in.m);
    in.silent[channel] = on != 0;
    return 0;
}

int triggerStatusSimSequences()
{
    Inputs& in = inputs();
    Hold hold(in.m);
    return in.sequences;
}

int triggerStatusSimStick(int eptho, int pms)
{
    {
        Inputs& in = inputs();
        Hold hold(in.m);
        in.stuckEptho = eptho < 0 ? -1 : (eptho != 0 ? 1 : 0);
        in.stuckPms = pms < 0 ? -1 : (pms & 7);
    }
    // Stuck from now on, not only from the next sequence.
    if (eptho >= 0) {
        acqboard::btlFieldSet(kEptho, eptho != 0 ? 1 : 0);
        acqboard::triggerHoldoffState(eptho != 0);
    }
    if (pms >= 0)
        acqboard::btlFieldSet(kPms, static_cast<uint32_t>(pms & 7));
    return 0;
}

void triggerStatusSimReset()
{
    Inputs& in = inputs();
    Hold hold(in.m);
    in.stuckEptho = in.stuckPms = -1;
    for (int k = 0; k < 4; ++k) {
        in.period[k] = 0.0;
        in.silent[k] = false;
    }
    in.sequences = 0;
    in.armed = false;
}

SHELL_FUNC(triggerStatusSimSetPeriod);
SHELL_FUNC(triggerStatusSimSilence);
SHELL_FUNC(triggerStatusSimSequences);
SHELL_FUNC(triggerStatusSimStick);
SHELL_FUNC(triggerStatusSimReset);
