// The simulated board's trigger model: what the firmware programmed into the trigger
// window (BTL words 0-31, GTL words 0x40 and up at 0x80101000), the trigger
// comparators (DTC chips, loaded through GTL word 200 on strobe DSTRB0), the level DACs
// of the DAC chain and the extended trigger logic decides where each acquisition
// triggers, and the back door below observes it.
//
// Sources. BTL MSRC (main) and DTRIGSRC (delayed) with bit 2 set select an event line:
// EVNT1/EVNT3 from chips 0/2 (main), EVNT2/EVNT4 from chips 1/3 (delayed), bit 1 the
// inverted line (falling edges). A chip's OutputSource picks channel 1 or 2 (chips 0,
// 1) or 3 or 4 (chips 2, 3); OFF gives no events. Without bit 2, MEVNTHSRC/DEVNTHSRC
// AUX/NOTAUX and LINE/NOTLINE select the aux or line input. With MISC3 set an event-line
// source is the GTL's fast-edge generator: a square wave of 80 ns (FEDGESEL REFOSC/8) or
// 160 ns (REFOSC/16), its pulses half a period wide, none while FEDGESEL is LOW or
// FEDGEWR. MEVNTHSRC RUNT and TQRUNT take runts between the main comparator (the low
// threshold) and the delayed one on the same channel (the high threshold): a positive
// runt (MENRUNTPOS) fires where the signal falls back through the low threshold
// without having reached the high one, a negative one (MENRUNTNEG) where it comes back
// through the high one without having reached the low one; TQRUNT only those wider
// than timer 1 (positive) or timer 2 (negative) of the extended logic
// (trigger_pulse_sim.h). MEVNTHSRC SLEWRATE without MSRC's edge bit takes transitions
// between the same two comparators: the rise from low to high (MENEDGEPOS) fires where
// it reaches the high threshold, the fall (MENEDGENEG) where it reaches the low one,
// when faster (the extended logic's byte 0x02) or slower (0x0A) than timer 1 (with
// both polarities the fall against timer 2).
// The logic classes take the four event lines EVNT1-EVNT4 (chips 0-3, the main chips
// comparing with TrigLevel 0/1, the delayed ones with TrigDelayLevel 0/1). Each line n
// with MCLKSRCSELn ENABLE takes part, inverted when MINPUTn is NOTEVNTn; the lines are
// ANDed, MANDNAND NAND inverts the result. MEVNTHSRC EVNTBO (pattern): the main event
// where the result becomes true. STATE/NOTSTATE: the clock line (EVNT4, EVNT3 with
// MCLKSRC34) leaves the logic; the event on its rising/falling edge while the others'
// result just before it is true. EVNTE with the extended logic's byte 2 or 10: the
// result true for less or more than timer 1, the event where it becomes false. EVNTE
// with 0xF1 and EVENTD SLIVERD (setup and hold): the main line clocks (MSRC bit 1 its
// slope), each edge of the delayed line is a data change; one less than the setup time
// (timer 1 less the hold time) before a clock edge or less than the hold time (timer 2
// less the logic's 3.2 ns clock-to-data delay) after it fires the event at the end of
// the hold time. The lines must repeat in a common period of at most 2^24 units
// (6.7 ms), else no event fires. Any other source fires nothing: such frames trigger
// as auto triggers. (The DC comparator model, trigger_comparator_sim.h, takes
// the pattern logic's status for DC inputs.)
// With MEVNTHSRC EVNTE the extended trigger logic qualifies the source's pulses
// (trigger_pulse_sim.h).
//
// Levels. Chip 0/2 compare with TrigLevel 0/1, chips 1/3 with TrigDelayLevel 0/1: code
// c puts the level at (c / 4095 - 0.5 - offset) / gain divisions of the channel's A/D
// input (front_end_sim.h), with the chip's gain (power-on 0.036 of full scale a
// division) and offsets of the DC model (trigger_comparator_sim.h), taken to the nearest A/D code (25 codes a division), so the
// power-on 2048 and the firmware's 2047 both sit on the signal's middle. A chip with
// Filter LFR (AC or low-frequency reject) compares without the signal's offset. The
// aux input compares in volts with TrigLevel 2 inverted (level fraction (4095 - c) /
// 4095, 1 V a division). The line comparator compares the line sample (a sine of
// 0.05 of full scale about AuxBias x 392 / 512 / 4095) with TrigLevel 3 / 4095: the
// firmware's line level 392 with its bias 512 fires at the line's zero crossings, a
// level beyond the sample's peaks never.
//
// Timing, in the board's 0.4 ns units. The main-event logic runs freely: it fires on
// a source edge at least the holdoff (HOBT count x 3.2 ns) after its previous event,
// so a holdoff longer than the source's period skips edges. An acquisition takes the
// first main event once armed; the next one is armed a frame (its bytes at its
// sampling interval) after its trigger. With RUNMSRC RUND the delayed event triggers
// the acquisition: DENSRC EODBE fires on the N-th delayed-source edge after the main
// event (N = DBEX3 + DBECNTR x 16, at least 1); otherwise the delay is 16 ns + (DBTX +
// DBTCNTR x 16) x 3.2 ns, after which DMODE RUNS fires at once and TRIGGERABLE on the
// next delayed-source edge. Each frame's input starts every channel's sine in phase at
// the main source's reference crossing before the main event; the acquisition's
// trigger sample is the sample at or before its trigger, the fraction the rest. With
// the power-on routing, a level on the middle and the positive slope that is where
// the board has always triggered.
//
// The model takes over from the first comparator load after the reset; until then
// (and for frames whose trigger point or random phase a test set, or whose source
// channel carries a pattern) frames trigger as before. FTRIGREG (GTL 0xEE) written with
// bit 0 set completes the armed frame at once as a forced trigger; TRIGLITRES (GTL
// 0x79) clears the bits it is written with from the latched status (GTL 0x44:
// MTRIGPK, DTRIGPK, MTIDONE, DTIDONE, MTRIG, DTRIG set by the events, EPTHOPK by the
// end of the holdoff); EPTHO, the holdoff's state (trigger_status_sim.h), it leaves.
#pragma once
#include <cstdint>

// Sources of the back door.
#define TRIGGER_SIM_AUX 4
#define TRIGGER_SIM_LINE 5

// Power-on state: no comparator loaded (the model idle), counters 0, status clear, the
// aux input without signal, the line at 50 Hz.
void triggerSimReset();
// Input of the aux (4) or line (5) source: a sine of that period (seconds), amplitude
// and offset (volts; for the line fractions of the line comparator's full scale, the
// offset added to the middle its bias gives: power-on 0.05 and 0). Channels 0-3
// carry the board's sine through their front end (demux_acq_sim.h, front_end_sim.h);
// for them the call returns -1 and changes nothing, else 0.
int triggerSimSetInput(int source, double periodSeconds, double amplitude, double offset);
// The channel comparators' hysteresis: a window of gain x hysteresis DAC code +
// offset divisions (DAC chain 36-39 for chips 0-3; none below 0) centred on the
// level. An edge switches at the window's far side and re-arms only once the signal
// has left its near side, so the extremes a level search finds close in by half the
// window each. The reset sets both to 0 (no hysteresis); returns 0.
int triggerSimSetHysteresis(double divisionsPerCode, double offsetDivisions);
// Back door: the fast-edge generator's period at REFOSC/8 (seconds; REFOSC/16 twice
// it, the pulses half a period wide), as a reference or divider off its value would
// give; 0 the reference's 80 ns again, as the reset does. Returns 0, -1 for a
// negative period.
int triggerSimSetFastEdgePeriod(double seconds);
// Any trigger-window word (BTL 0-31, GTL 0x40-0xFF) in register bit order, read and
// written as the processor does.
uint32_t triggerSimRegister(int word);
void triggerSimSetRegister(int word, uint32_t value);
// Back door: sets bits of the latched status (GTL 0x44: EPTHOPK 0, MTRIGPK 1,
// DTRIGPK 2, MTIDONE 3, DTIDONE 4, EPTHO 5, MTRIG 6, DTRIG 7) as the trigger logic
// would; TRIGLITRES clears them again. Returns the status word.
int triggerSimSetStatus(uint32_t bits);
// What comparator chip 0-3 was loaded with: Schmitt bit 0, Filter bits 1-2,
// OutputSource bits 3-4; -1 while never loaded.
int triggerSimComparator(int chip);
// The DAC chain's value at its index (chip x 16 + chip channel).
int triggerSimDac(int chainIndex);
// The last byte shifted into the extended trigger logic (GTL word 205), -1: none.
int triggerSimExtl();
// 1 once the model places the triggers.
int triggerSimActive();
// Main events fired, and edges of the main source seen (taken or held off), since
// the reset; the time between the last two main events (seconds; 0 before two).
int64_t triggerSimMainEvents();
int64_t triggerSimMainSourceEdges();
// Both counters taken together, printed as "main events N, source edges M" (the
// acquisition keeps placing frames between two separate reads); returns 0.
int triggerSimShowMainCounts();
double triggerSimMainInterval();
// Phase of the main source at the last main event, in thousandths of its period
// (-250 to 749: 0 the rising middle crossing, 500 the falling one).
int triggerSimMainPhase();
// Delayed events fired since the reset; of the last one, the time after its main
// event (seconds) and the delayed-source edges from the main event to it.
int64_t triggerSimDelayedEvents();
double triggerSimLastDelay();
int64_t triggerSimLastDelayEdges();
// Frames the model triggered, frames it found no trigger for (auto triggers), and
// forced triggers, since the reset.
int64_t triggerSimAcqTriggers();
int64_t triggerSimAutoTriggers();
int64_t triggerSimForcedTriggers();
