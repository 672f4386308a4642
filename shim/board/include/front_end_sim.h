// The analog front end of the simulated board's four channels: what the firmware
// loaded into the attenuator relays, the preamplifiers, the DAC chain and the
// co-processor's analog control voltages turns the board's input into A/D codes.
//
// Input. Each channel's probe tip sees the board's sine (demux_acq_sim.h) with an
// amplitude of FRONT_END_SIM_INPUT_VOLTS volts; the input gets it divided by the
// attenuation of the probe plugged into the port (acqproc_sim.h, 1 without one).
//
// Until the firmware programs the front end, i.e. while a channel's attenuator coil
// byte and preamplifier gain/bandwidth byte are both at their power-on values (never
// loaded, or 0x81: DC, 10X, 1 MOhm; 0x16: 50 mV, full bandwidth) and its varigain DAC
// still holds the chain's power-on value 0x800, the channel gives the board's plain
// sine (middle 128, amplitude 96). From then on, in volts and
// divisions (25 codes of 8 bits, 6400 of the firmware's 16-bit codes, a division;
// middle 128; clipped to 0..255):
//   coupling    AC and DC the input; CAL the calibration voltage reference's DC
//               output (cal_source_sim.h); ground's coil byte 0x04 is CAL's at
//               100X (the input relays open, the 100X attenuator in), so ground
//               takes the reference's output through 100X; no path 0;
//   at the offset injection point
//               v = input x termination (1.0) x attenuator (100X 0.01, 10X 0.1, 1X 1)
//                   - coarse x 1.58 - fine x 0.086 - balance x 0.107,
//               each DAC as its fraction of full scale (code - 2048) / 2048: the
//               coarse offset from the co-processor's analog control voltage 1 + ch,
//               the fine offset, balance and varigain from the DAC chain;
//   varigain    g = V((f + 0.67) / 1.2) + varigain error, with f = fraction + bend
//               x (fraction^2 - 1) / 2 (bend 0 by default; f held at 0 above
//               mid-scale when the curve is made flat); V(x) = x from 0.25 to 1.07,
//               below 0.25 it is 0.25 exp((x - 0.25) / 0.25) (towards 0), above 1.07
//               1.07 + 0.05 (1 - exp(-(x - 1.07) / 0.05)): full on (0.99) 1.12;
//   divisions   v x g x invert (+1 or -1) / step sensitivity (1, 2, 5, 10, 20, 50 mV
//               for gain codes 0-4 and 6) x (1 + gain error) + offset error.
// Stage errors (back doors below, none by default) scale the attenuator's and step's
// gains, add volts after the attenuator and divisions after the step, and scale
// each DAC's volts.
// Bandwidth limits and the HF adjust DAC do not change a sine this slow.
// Noise: a programmed channel adds its own input noise to what the converters
// digitise (frontEndLevel), 0.5 code RMS by default, triangular within +/- 1.22
// codes, so that a mean of many samples resolves fractions of a code as on a real
// converter. Each channel draws it from its own generator with a fixed seed, so a
// run repeats; the plain sine and frontEndSample have none.
//
// Wiring (bits are shifted most significant first): the relays take the last 32 bits
// shifted into GTL word 202 (channel 1's coil byte first) when word 192 is stored with
// strobe bit 5 low; the preamplifiers of channels 1 and 3 take the last 16 bits of
// word 203 (channel 3's byte first) when strobe bit 1 rises, channels 2 and 4 on bit
// 2; the preamplifier outputs (invert = bit 3 of each channel's nibble, channel 1 in
// the low nibble) follow the last 16 bits of word 203; the DAC chain takes the last
// 64 bits of word 204 (chip 0's command word first) when strobe bit 6 rises, each
// word carrying the chip channel in bits 15-12 and the chip code in bits 11-0.
#pragma once
#include <cstddef>
#include <cstdint>

#define FRONT_END_SIM_INPUT_VOLTS 0.6

// Forgets what was loaded (every channel back to the plain sine) and every error.
void frontEndSimReset();
// Back door: errors of channel ch (0-3) while it is programmed. gainError is relative
// (0.02: 2 % more gain), offsetError in divisions at the A/D (positive: up),
// varigainError added to the varigain's gain.
void frontEndSimSetErrors(int ch, double gainError, double offsetError, double varigainError);
// Back door: errors of one stage setting of channel ch, on top of the channel's.
// attenuation 0-2 (100X, 10X, 1X) and step gain code 0-7: gainError relative,
// offsetError in volts at the offset injection point (attenuator) or in divisions
// (step gain).
void frontEndSimSetAttenuatorError(int ch, int attenuation, double gainError, double offsetError);
void frontEndSimSetStepError(int ch, int step, double gainError, double offsetError);
// Back door: the DACs' volts per full scale off nominal (relative: 0.05 is 5 % more;
// -1.0 leaves the DAC without effect, so no search on it can converge).
void frontEndSimSetDacScalingErrors(int ch, double coarse, double fine, double balance);
// Back door: the varigain curve. bend bows the gain curve (0: straight; it stays
// monotonic below 1); flat 1 holds the gain constant over the upper half of the
// DAC, a curve no calibration can make monotonic.
void frontEndSimSetVarigainCurve(int ch, double bend, int flat);
// Test hook: every channel's input noise in 8-bit codes RMS (0 turns it off for
// tests that need exact samples); frontEndSimReset sets half a code again and
// reseeds each channel.
void frontEndSimSetNoise(double rmsCodes);
// Prints channel ch's relay, preamplifier and DAC settings, the calibrator's volts it
// takes and the divisions it gives for no input.
int frontEndSimShow(int ch);
// 1 when channel ch follows the programmed front end, else 0.
int frontEndSimProgrammed(int ch);
// The A/D input of channel ch in divisions from the middle, for an input sine value s
// (-1 to 1); the plain sine's (s x 96 / 25) while not programmed.
double frontEndSimDivisions(int ch, double s);

namespace acqboard {
// From the shift-register ports (under their lock): one bit shifted into a port, and
// a store to the strobe word.
void frontEndPortBit(unsigned word, unsigned bit);
void frontEndStrobeStore(unsigned oldValue, unsigned newValue);
// The 8-bit sample of channel ch for an input sine value s, without noise.
unsigned char frontEndSample(int ch, double s);
// What the converters digitise of channel ch for an input sine value s: in codes of
// 8 bits, not rounded, with the channel's next noise draw, within 0..255.
double frontEndLevel(int ch, double s);
// Channel ch's front end as it is set when the view is taken, for a whole frame:
// the settings, the co-processor's voltages and the probe are read once, so that
// each sample costs only arithmetic. level(s) is frontEndLevel(ch, s), drawing from
// a copy of the channel's noise generator that goes back to the channel when the
// view ends (unless the front end was reset meanwhile). A level is
// noisy(quiet(s)): quiet(s) the input through the stages, the same every time, and
// addNoise(q, n) makes n quiet levels noisy in turn, exactly as n calls of level, so
// that a frame works out each distinct input value's quiet level once. One view per
// channel at a time (a frame's, a roll sample's, a back door's), so that each draws
// on where the last left off; a view needs no board lock.
class FrontEndView {
public:
    explicit FrontEndView(int ch);
    ~FrontEndView();
    FrontEndView(const FrontEndView&) = delete;
    FrontEndView& operator=(const FrontEndView&) = delete;

    bool plain() const { return plain_; }
    double divisions(double s) const;
    double level(double s);
    double quiet(double s) const;
    void addNoise(double* quietLevels, size_t n);
    unsigned char sample(double s) const;   // without noise

private:
    double divisionsOf(double s) const;
    double noisyOf(double quietLevel);

    int ch_;
    bool plain_ = true;
    bool path_ = false, cal_ = false;
    double cvr_ = 0.0, probe_ = 1.0;
    bool compHooked_ = false;
    double compHigh_ = 0.0, compLow_ = 0.0;
    double atten_ = 1.0, attenGain_ = 1.0, attenOffset_ = 0.0, bias_ = 0.0;
    double varigain_ = 1.0, invert_ = 1.0, sensitivity_ = 1.0;
    double gain_ = 1.0, stepGain_ = 1.0, stepOffset_ = 0.0, offset_ = 0.0;
    double noiseRms_ = 0.0;
    uint64_t noise_ = 0;
    unsigned seeding_ = 0;
    bool drew_ = false;
};
// The DAC chain's value at index chip x 16 + chip channel (power-on 0x800).
unsigned short frontEndDacValue(int index);
// Whether channel ch's relays couple it to the calibration voltage reference.
bool frontEndCalCoupled(int ch);
// Channel ch's preamplifier bandwidth code as loaded (bits 3-4 of its gain/bandwidth
// byte: 3 is HFSTEP), -1 while never loaded.
int frontEndPreampBandwidth(int ch);
}  // namespace acqboard
