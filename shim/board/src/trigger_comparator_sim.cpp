// The channel trigger comparators' DC model (trigger_comparator_sim.h). Register
// fields and the chips' loads are read before the model's lock is taken: the
// register files and the trigger model have locks of their own.
#include "trigger_comparator_sim.h"

#include <cmath>
#include <limits>
#include <mutex>

#include "cal_source_sim.h"
#include "demux_board.h"
#include "front_end_sim.h"
#include "shellSym.h"
#include "trigger_board.h"

using acqboard::btlField;
using acqboard::FieldPlace;

namespace {

constexpr FieldPlace kMsrc = btlField("MSRC");
constexpr FieldPlace kDtrigSrc = btlField("DTRIGSRC");
constexpr FieldPlace kMisc3 = btlField("MISC3");
constexpr FieldPlace kMevntHsrc = btlField("MEVNTHSRC");
constexpr FieldPlace kMandNand = btlField("MANDNAND");
constexpr FieldPlace kMinput[4] = {btlField("MINPUT1"), btlField("MINPUT2"), btlField("MINPUT3"),
                                   btlField("MINPUT4")};
constexpr FieldPlace kMclkSrcSel[4] = {btlField("MCLKSRCSEL1"), btlField("MCLKSRCSEL2"), btlField("MCLKSRCSEL3"),
                                       btlField("MCLKSRCSEL4")};
constexpr uint32_t kHsrcLogic = 5;   // EVNTBO: the main logic's boolean output

// DAC chain indices: the level DAC of chips 0-3 (main 1/2, delayed 1/2, main 3/4,
// delayed 3/4) and their hysteresis DACs.
constexpr int kLevelDac[4] = {32, 33, 34, 35};
constexpr int kHysteresisDac[4] = {36, 37, 38, 39};
constexpr int kFilters = 4;   // DC, LFR, HFR and the falling edge's extra offset
constexpr unsigned kFilterLfr = 1;

struct Dc {
    std::mutex m;
    bool on = false;
    double gain[4][2];
    double offset[4][2][kFilters];
    double hystGain[4], hystOffset[4];
    double input[4];   // volts; NaN: the calibration reference
    bool output[4];
    bool outputKnown[4];
    bool line[2];      // the selected event line after the last arm or load
    bool latched[2];

    Dc() { reset(); }
    void reset()
    {
        on = false;
        for (int c = 0; c < 4; ++c) {
            for (int k = 0; k < 2; ++k) {
                gain[c][k] = 0.036;
                for (double& o : offset[c][k])
                    o = 0.0;
            }
            hystGain[c] = hystOffset[c] = 0.0;
            input[c] = std::numeric_limits<double>::quiet_NaN();
            output[c] = outputKnown[c] = false;
        }
        line[0] = line[1] = latched[0] = latched[1] = false;
    }
};

Dc& dc()
{
    static auto* d = new Dc;   // board threads may reach it while the process exits
    return *d;
}

using Hold = std::lock_guard<std::mutex>;

// One chip as the registers and the DAC chain have it now.
struct ChipNow {
    bool valid = false;
    int input = 0;         // 0: channel 1/3, 1: channel 2/4
    unsigned filter = 0;
    double level = 0.0;    // fraction of full scale
    double band = 0.0;     // hysteresis, fractions of full scale
    double reference = 0.0;
    int hystCode = 0;
};

ChipNow readChip(int chip)
{
    ChipNow c;
    unsigned output = 0, filter = 0;
    if (!acqboard::triggerChipState(chip, &output, &filter) || output == 0)
        return c;
    c.valid = true;
    c.input = output == 2 ? 1 : 0;
    c.filter = filter;
    c.level = acqboard::frontEndDacValue(kLevelDac[chip]) / 4095.0;
    c.hystCode = acqboard::frontEndDacValue(kHysteresisDac[chip]);
    c.reference = cvrSimVolts();
    return c;
}

// The chip's comparison value (fraction of full scale) for the input it serves.
double compared(const Dc& d, int chip, const ChipNow& c, bool falling)
{
    const int ch = (chip >= 2 ? 2 : 0) + c.input;
    const double volts = std::isnan(d.input[ch]) ? c.reference : d.input[ch];
    const double x = c.filter == kFilterLfr ? 0.0 : volts / TRIG_COMP_SIM_VOLTS_PER_DIV;
    const unsigned f = c.filter < 3 ? c.filter : 0;
    double v = d.gain[chip][c.input] * x + d.offset[chip][c.input][f] + 0.5;
    if (falling)
        v += d.offset[chip][c.input][3];
    return v;
}

// The chip's output after the comparison, switching at the far side of its band.
bool updateOutput(Dc& d, int chip, const ChipNow& c, bool falling)
{
    const double v = compared(d, chip, c, falling);
    const double half = std::max(0.0, d.hystGain[chip] * c.hystCode + d.hystOffset[chip]) / 2.0;
    bool out;
    if (!d.outputKnown[chip])
        out = v > c.level;
    else if (d.output[chip])
        out = !(v < c.level - half);
    else
        out = v > c.level + half;
    d.output[chip] = out;
    d.outputKnown[chip] = true;
    return out;
}

// One event's source: an event line of one chip, or (main event, MSRC without the
// event-line bit, MEVNTHSRC EVNTBO) the pattern logic over the four event lines
// EVNT1-EVNT4, which are the outputs of chips 0-3.
struct EventNow {
    bool valid = false;
    int chip = 0;
    bool falling = false;
    ChipNow c;
    bool logic = false;
    bool nand = false;
    bool enabled[4] = {};   // MCLKSRCSELn ENABLE: the input takes part
    bool invert[4] = {};    // MINPUTn NOTEVNTn
    ChipNow in[4];
};

int channelOf(int chip, const ChipNow& c) { return (chip >= 2 ? 2 : 0) + c.input; }

EventNow readEvent(int event)
{
    EventNow e;
    const uint32_t src = acqboard::btlFieldGet(event == 0 ? kMsrc : kDtrigSrc);
    if (acqboard::btlFieldGet(kMisc3) != 0)
        return e;
    if ((src & 4) == 0) {
        if (event != 0 || acqboard::btlFieldGet(kMevntHsrc) != kHsrcLogic)
            return e;
        e.logic = true;
        e.nand = acqboard::btlFieldGet(kMandNand) != 0;
        for (int n = 0; n < 4; ++n) {
            e.enabled[n] = acqboard::btlFieldGet(kMclkSrcSel[n]) == 0;
            e.invert[n] = acqboard::btlFieldGet(kMinput[n]) != 0;
            if (e.enabled[n])
                e.in[n] = readChip(n);
            e.valid = e.valid || (e.enabled[n] && e.in[n].valid);
        }
        return e;
    }
    e.chip = event + ((src & 1) ? 2 : 0);
    e.falling = (src & 2) != 0;
    e.c = readChip(e.chip);
    e.valid = e.c.valid;
    return e;
}

// The event line (inverted for the falling edge) of each event now. The pattern
// logic ANDs its enabled inputs (a chip whose output is off holds its line low) and
// NAND inverts the result.
void eventLines(Dc& d, const EventNow (&ev)[2], bool (&lines)[2], bool (&valid)[2])
{
    for (int k = 0; k < 2; ++k) {
        valid[k] = ev[k].valid;
        if (!valid[k])
            continue;
        if (ev[k].logic) {
            bool all = true;
            for (int n = 0; n < 4; ++n) {
                if (!ev[k].enabled[n])
                    continue;
                const bool line = ev[k].in[n].valid && updateOutput(d, n, ev[k].in[n], false);
                all = all && (line != ev[k].invert[n]);
            }
            lines[k] = all != ev[k].nand;
            continue;
        }
        const bool out = updateOutput(d, ev[k].chip, ev[k].c, ev[k].falling);
        lines[k] = ev[k].falling ? !out : out;
    }
}

// The model decides while the back door has it on, and on its own while an event's
// channel is coupled to the calibration reference (a DC input the sine model does
// not know).
bool engaged(const EventNow (&ev)[2])
{
    {
        Dc& d = dc();
        Hold hold(d.m);
        if (d.on)
            return true;
    }
    for (const EventNow& e : ev) {
        if (!e.valid)
            continue;
        if (!e.logic && acqboard::frontEndCalCoupled(channelOf(e.chip, e.c)))
            return true;
        for (int n = 0; n < 4; ++n)
            if (e.logic && e.enabled[n] && e.in[n].valid && acqboard::frontEndCalCoupled(channelOf(n, e.in[n])))
                return true;
    }
    return false;
}

}  // namespace

namespace acqboard {

bool triggerCompSimArm(bool* mainEvent, bool* delayedEvent, bool* mainOwned)
{
    const EventNow ev[2] = {readEvent(0), readEvent(1)};
    if (!engaged(ev))
        return false;
    *mainOwned = ev[0].valid;
    Dc& d = dc();
    Hold hold(d.m);
    bool lines[2] = {false, false}, valid[2] = {false, false};
    eventLines(d, ev, lines, valid);
    for (int k = 0; k < 2; ++k) {
        d.line[k] = lines[k];
        d.latched[k] = false;
    }
    *mainEvent = *delayedEvent = false;
    return true;
}

bool triggerCompSimLevels(bool* mainEvent, bool* delayedEvent, bool* mainOwned)
{
    const EventNow ev[2] = {readEvent(0), readEvent(1)};
    if (!engaged(ev))
        return false;
    *mainOwned = ev[0].valid;
    Dc& d = dc();
    Hold hold(d.m);
    bool lines[2] = {false, false}, valid[2] = {false, false};
    eventLines(d, ev, lines, valid);
    for (int k = 0; k < 2; ++k) {
        if (!valid[k])
            continue;
        // A rising event line after the arm is the edge the logic latches.
        if (!d.line[k] && lines[k])
            d.latched[k] = true;
        d.line[k] = lines[k];
    }
    *mainEvent = d.latched[0];
    *delayedEvent = d.latched[1];
    return true;
}

double triggerCompLevelDivisions(int chip, int input, unsigned filter, bool falling, double levelFraction)
{
    Dc& d = dc();
    Hold hold(d.m);
    const int c = chip & 3, k = input & 1;
    const unsigned f = filter < 3 ? filter : 0;
    double offset = d.offset[c][k][f];
    if (falling)
        offset += d.offset[c][k][3];
    const double gain = d.gain[c][k];
    if (gain <= 0.0)
        return levelFraction - 0.5 - offset >= 0.0 ? 1e9 : -1e9;   // a dead chip never switches
    return (levelFraction - 0.5 - offset) / gain;
}

}  // namespace acqboard

int trigCompSimEnable(int on)
{
    Dc& d = dc();
    Hold hold(d.m);
    d.on = on != 0;
    for (bool& known : d.outputKnown)
        known = false;
    return 0;
}

int trigCompSimSetGain(int chip, int input, double fractionPerDivision)
{
    if (chip < 0 || chip > 3 || input < 0 || input > 1)
        return -1;
    Dc& d = dc();
    Hold hold(d.m);
    d.gain[chip][input] = fractionPerDivision;
    return 0;
}

int trigCompSimSetOffset(int chip, int input, int filter, double fraction)
{
    if (chip < 0 || chip > 3 || input < 0 || input > 1 || filter < 0 || filter >= kFilters)
        return -1;
    Dc& d = dc();
    Hold hold(d.m);
    d.offset[chip][input][filter] = fraction;
    return 0;
}

int trigCompSimSetHysteresis(int chip, double fractionPerCode, double offsetFraction)
{
    if (chip < 0 || chip > 3)
        return -1;
    Dc& d = dc();
    Hold hold(d.m);
    d.hystGain[chip] = fractionPerCode;
    d.hystOffset[chip] = offsetFraction;
    return 0;
}

int trigCompSimSetInput(int channel, double volts)
{
    if (channel < 0 || channel > 3)
        return -1;
    Dc& d = dc();
    Hold hold(d.m);
    d.input[channel] = volts;
    return 0;
}

void trigCompSimReset()
{
    Dc& d = dc();
    Hold hold(d.m);
    d.reset();
}

double trigCompSimDivisions(int chip)
{
    const ChipNow c = readChip(chip & 3);
    Dc& d = dc();
    Hold hold(d.m);
    if (!c.valid)
        return 0.0;
    const int ch = ((chip & 3) >= 2 ? 2 : 0) + c.input;
    const double volts = std::isnan(d.input[ch]) ? c.reference : d.input[ch];
    return c.filter == kFilterLfr ? 0.0 : volts / TRIG_COMP_SIM_VOLTS_PER_DIV;
}

int trigCompSimOutput(int chip)
{
    Dc& d = dc();
    Hold hold(d.m);
    return d.output[chip & 3] ? 1 : 0;
}

SHELL_FUNC(trigCompSimEnable);
SHELL_FUNC(trigCompSimSetGain);
SHELL_FUNC(trigCompSimSetOffset);
SHELL_FUNC(trigCompSimSetHysteresis);
SHELL_FUNC(trigCompSimSetInput);
SHELL_FUNC(trigCompSimReset);
SHELL_FUNC(trigCompSimOutput);
