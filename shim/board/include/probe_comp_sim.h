// A probe of the simulated board whose tip the user hooked onto the probe
// compensation output (cal_source_sim.h), as for a probe calibration.
//
// While channel ch's probe is hooked, an AC or DC coupled path of that channel takes
// at its input, instead of the board's sine divided by the probe:
//   out = T x (gain x (tip - offsetScale x correction x f) + imbalance)
// with tip the compensation output (the CVR's volts x 1.016, the output buffer's gain,
// while ProbeComp selects it, else
// the 1 kHz square, high while the board's sine is positive), f the probe offset
// DAC's fraction of full scale (co-processor analog control voltage 5 + ch, (code -
// 2048) / 2048), and T the termination response: a probe built for 50 Ohm gives 1
// into 50 Ohm and 2 into 1 MOhm (it is back-terminated); a high-impedance probe gives
// 1 into 1 MOhm and 0.02 into 50 Ohm (loaded down). The termination is bit 0x20 of
// the channel's relay coil byte (front_end_sim.h), set for 50 Ohm.
//
// The front end asks once per frame, without its own lock; the calls here take only
// this module's lock and the co-processor's (acqproc_sim.h), never the front end's.
#pragma once

// Back door: hooks channel ch's (0-3) probe onto the compensation output. gain is the
// probe's output volts per tip volt (0.1 for a 10X probe), imbalance its output volts
// with the tip at 0 V, offsetScale the tip volts of its offset DAC's full scale (0:
// the probe has no offset DAC), correction that DAC's real scaling (nominally 1.7),
// wants50Ohm 1 for a probe built for a 50 Ohm input, 0 for a high-impedance one.
void probeCompSimHook(int ch, double gain, double imbalance, double offsetScale, double correction,
                      int wants50Ohm);
// Takes channel ch's probe off the compensation output (the board's sine again).
void probeCompSimUnhook(int ch);
// 1 while channel ch's probe is hooked onto the compensation output.
int probeCompSimHooked(int ch);
// Unhooks every probe.
void probeCompSimReset();

// The front end's input of channel ch: coupling as the front end decoded it from
// coils (1 AC, 2 DC; anything else leaves the input alone), coils the relay byte, s
// the board's sine value (-1 to 1), input what the front end takes otherwise.
double probeCompSimInput(int ch, int coupling, unsigned coils, double s, double input);
// The same for a whole frame of values: a hooked probe's output depends on s only
// through the square's level (s > 0), so both levels are taken at once.
struct ProbeCompInputs {
    bool hooked = false;   // else the input passes
    double high = 0.0;     // s > 0
    double low = 0.0;
    double of(double s, double input) const { return !hooked ? input : s > 0.0 ? high : low; }
};
ProbeCompInputs probeCompSimInputs(int ch, int coupling, unsigned coils);
