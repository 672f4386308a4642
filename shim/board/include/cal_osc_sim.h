// The simulated board's internal calibration oscillator (GTL OSCON) as the
// interleave calibration sees it. While OSCON is set, every A/D converter samples
// the oscillator's sine (CAL_OSC_SIM_HZ, amplitude CAL_OSC_SIM_CODES 8-bit codes
// around 128, fed to the converters ahead of the front end, so the channels'
// coupling and gain do not change it) instead of its channel.
//
// Pipes. A channel digitized by n demultiplexers is sampled by p = 2n pipes in
// turn, 800 / p ps apart. The record a transfer delivers (the words of the
// demultiplexer windows opened together, in the order they are read) is that
// sine: word m is pipe m mod p's sample at m x 800 / p ps plus the pipe's delay,
// in the word's high byte as the memory stores a code (top bit inverted). Pipe j of the mode's i-th channel (counting from
// channel 1) is wired to the phase DAC slot (DigPhase element)
//   p = 2: 1, 0, 5, 4, 3, 2, 7, 6   p = 4: 1, 3, 0, 2, 5, 7, 4, 6
//   p = 8: 1, 5, 3, 7, 0, 4, 2, 6   (index p x i + j),
// and samples late by the slot's hidden timing error less (DAC code - 0x800) / 4.5
// ps: the DAC moves the pipe by -4.5 counts per ps of error. The hidden errors have
// defaults of a few ps; the back door sets them. Quantisation and a small dither
// (a fixed pseudo-random sequence) are the only noise.
#pragma once

#define CAL_OSC_SIM_HZ 97.3e6
#define CAL_OSC_SIM_CODES 100.0
#define CAL_OSC_SIM_COUNTS_PER_PS 4.5

// Back door: the hidden timing error of phase DAC slot 0-7 (-1: all) in ps.
void calOscSimSetTimingError(int slot, double ps);
double calOscSimHiddenError(int slot);
// How late slot 0-7 samples now: its hidden error moved by its DigPhase DAC.
double calOscSimPipeDelay(int slot);
// The hidden errors back to their defaults.
void calOscSimReset();
// 1 while GTL OSCON is set.
int calOscSimOn();

namespace acqboard {
// One channel's view of the oscillator for one frame fill (under the demux lock).
struct CalOscView {
    bool on = false;
    int pipes = 2;
    double samplePs = 400.0;
    double delayPs[8] = {};   // by pipe
    // The 8-bit code of pipe `index` mod pipes at time sample t.
    unsigned char sample(unsigned index, long long t) const;
};
// The view of channel ch given which channel each demultiplexer digitizes.
CalOscView calOscViewOf(const int channelOf[4], int ch);
}  // namespace acqboard
