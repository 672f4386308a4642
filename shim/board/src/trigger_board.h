// Internal: how the trigger model (trigger_sim.cpp) meets the shift-register ports and
// the acquisition side of the board simulation.
#pragma once
#include <cstdint>

namespace acqboard {

// From the shift-register ports, under their lock: a bit shifted into a port, a
// store to the strobe word.
void triggerPortBit(unsigned word, unsigned bit);
void triggerStrobeStore(unsigned oldValue, unsigned newValue);

// Where a completing frame triggers, decided by the trigger model.
struct TriggerPlacement {
    bool modelled = false;        // false: the board's own placement
    bool autoTriggered = false;   // no trigger found: an auto trigger at the own placement
    double time = 0.0;            // trigger time after the input's origin, 0.4 ns units
};
// Asked once per completing frame, with the demux lock held. `unit` is the sampling
// interval (0.4 ns units), `frameBytes` the frame's length, `patterned` the channels
// (bit k) whose input a pattern replaces.
TriggerPlacement triggerPlaceFrame(double unit, uint32_t frameBytes, unsigned patterned);
// Whether the frame that completes next would find no trigger (an auto trigger, when
// the auto trigger is enabled), counting nothing; false for a forced frame and while
// the board places the trigger itself.
bool triggerFrameFindsNoTrigger(unsigned patterned);
// A store of FORCETRIG waits to complete the next frame.
bool triggerForcePending();

// The events of one trigger sequence as the model sees them now, counting nothing
// (trigger_status_sim.cpp): the main event's and the delayed event's times (0.4 ns
// units), each only when it comes.
struct SequenceEvents {
    bool main = false, delayed = false;
    double mainAt = 0.0, delayedAt = 0.0;
};
SequenceEvents triggerSequenceEvents();
// The period (0.4 ns units) of channel 0-3 as the trigger logic sees it: the board's
// own when no period was set through the back door; false for a channel set never to
// trigger.
bool triggerChannelInput(int channel, double* periodUnits);
// What comparator chip 0-3 was loaded with: OutputSource (0 OFF, 1 INPUT1, 2 INPUT2)
// and Filter (0 DC, 1 LFR, 2 HFR); false while never loaded.
bool triggerChipState(int chip, unsigned* output, unsigned* filter);
// The DC comparator model (trigger_comparator_sim.h): false while it is off; else
// whether the main and the delayed event are latched after an ACQINIT pulse (arm)
// or a load of the DAC chain (levels moved), and whether the main event's source is
// one it models (a channel's event line or the pattern logic over them; the line,
// aux and fast-edge sources are the sine model's).
bool triggerCompSimArm(bool* mainEvent, bool* delayedEvent, bool* mainOwned);
bool triggerCompSimLevels(bool* mainEvent, bool* delayedEvent, bool* mainOwned);
// The end of an ACQINIT pulse: a new trigger sequence (trigger_status_sim.cpp).
void triggerStatusAcqInit();
// The init line raised: the trigger logic is held reset, its holdoff not ended.
void triggerStatusInitRaised();
// The GTL's view of the holdoff (status word 0x44): ended sets EPTHO and its latch
// EPTHOPK, not ended clears EPTHO (trigger_sim.cpp).
void triggerHoldoffState(bool ended);
// The metastability flags (BTL PMS) to store for `bits`: the back door's stuck value
// while it holds one (trigger_status_sim.h).
uint32_t triggerStatusPms(uint32_t bits);
// A load of the DAC chain (levels, hysteresis) after the logic was armed: the main
// and delayed events the new levels let come are latched (trigger_status_sim.cpp).
void triggerStatusLevelsChanged();

// Test mode (trigger_test_mode_sim.cpp): while GTL TSTEN is DIAGEN the end of an
// ACQINIT pulse only clears the interpolator counts (no trigger sequence runs), and
// each store to TSTCLKREG (word 0x7D) is a test clock: both interpolator counts go
// up by 0x220, the five down-counters (PRECNTR, DPTCNTR, MPTCNTR, DBECNTR, DBTCNTR)
// count down by one and the delta counter DELCNTR up by one.
bool triggerTestMode();
void triggerTestModeRearm();
void triggerTestModeInstall();

// Puts the model's GTL words (status, latch reset, force) on the bus (once).
void triggerSimInstall();

// The level (A/D divisions of the chip's input) at which channel chip 0-3 switches
// for a level-DAC fraction: the chip's true gain and offsets of the DC model
// (trigger_comparator_sim.h) undone, so the sine and DC models are one comparator.
double triggerCompLevelDivisions(int chip, int input, unsigned filter, bool falling, double levelFraction);

}  // namespace acqboard
