// The trigger system as the acquisition block starts it: the facade is made at
// the block's init, hooks up its receivers, then starts. The edge path's items
// go to the trigger models (trigger/trigger_factory.h); the other items' receivers
// keep what arrived, for the shell and the tests, as do copies of the models'.
#pragma once
#include <cstdint>

#include "trigger/trigger_ipc.h"

class TriggerFacade {
public:
    // Records itself in trigger, then initialize: a new factory and a new graph,
    // replacing every global reference of an earlier facade.
    TriggerFacade();
    // The facade held from the firmware object's load: it runs inside the loader,
    // before the block's mapper helper exists, so it builds nothing and leaves the
    // globals alone; the block's init makes the facade in use.
    enum AtLoad { atLoad };
    explicit TriggerFacade(AtLoad) {}
    TriggerFacade(const TriggerFacade&) = delete;
    TriggerFacade& operator=(const TriggerFacade&) = delete;

    // triggerFactory := makeTriggerFactory(), then its initialize and
    // makeTriggerSystems.
    void initialize();
    // The trigger hardware at its power-on defaults (initializeTriggerHW).
    void initializeHW();
    // The factory's hookup (receivers, then the graph's subscriptions); the shell's
    // copies of what arrives follow.
    void hookup();
    // The factory's startup: the trigger system on.
    void startup();
    // Not supported: an assertion failure (the trigger diagnostics run elsewhere).
    int32_t runDiagnostics();
    // The period of a trigger source's signal in seconds (autoset).
    double measurePeriod(uint32_t source);
    // The active system off and on again.
    void refresh();
    // Logs the current skew, in ms beyond 0.9 s or below -1 ms, else in ns.
    void displaySkew();
    // The communication trigger's source type (TRIGdata, TRIGclock, TRIGrecovered).
    uint32_t getSourceType() const;

    // Trigger status enumerators.
    static constexpr uint32_t TRIGauto = 0x002DC004u;
    static constexpr uint32_t TRIGtriggered = 0x00AB0004u;
    static constexpr uint32_t TRIGsave = 0x00C38004u;
    // The status last computed by upMapTriggerStatus (TRIGarmed at first).
    uint32_t getLastStatus() const;
    // The trigger system's status for the acquisition status, sent as trigMgr_status
    // on the slow up-data queue and returned (trigger/trigger_system.h).
    uint32_t upMapTriggerStatus(uint32_t acqStatus);
    // The trigger system's time skew in seconds and the time interpolator that
    // measures the trigger (0 main, 1 delayed).
    double timeSkew() const;
    int32_t timeInterpolator() const;
    // Before a set-level-to-50% request of a client: the request masks the
    // communication thresholds unless changeLevels is ON.
    static void beginInit50(uint32_t changeLevels);
    // 1 once the request's search has finished; then the range below is its own.
    static uint32_t isInit50Complete();
    static float getMinTriggerLevel();
    static float getMaxTriggerLevel();
    // The trigger's part of the compensation: the trigger calibrator's run with
    // the calibration reference at level volts a division; 1 passed, 0 failed (or
    // no calibrator yet).
    static uint8_t selfCalibrate(float level);
};
// Runs of selfCalibrate since start and the level of the last one.
uint32_t trigSelfCalRuns();
float trigLastSelfCalLevel();

// The set-level-to-50% handshake (trigger/trigger_ipc.h): beginInit50 sets the mask
// request ON and change-levels as asked; the trigger event sets change-levels OFF
// after its init-50 and, after a mask request, marks the level range ready (1) and
// clears the request. The level searches read both.
constexpr uint32_t TRIG_IPC_ON = 0x00268004u;
constexpr uint32_t TRIG_IPC_OFF = 0x00264004u;

// Made by the acquisition block's init; null before.
extern TriggerFacade* trigger;
// Shell: the facade's displaySkew.
void displaySkew();

// Keeps copies of the auxiliary output's setting record (item 0x380000) as it is
// delivered; the output's own hookup (rtlAuxTrigHookup) calls it.
void trigObserveAuxOutput(const void* record);
// The output's hookup (supervisor/aux_trig_out.h), run by the net manager's hookup.
void rtlAuxTrigHookup();

// What the trigger system last received of an item: copies the record (at most
// size bytes) and returns the number of passes that brought it, -1 for an item
// without a receiver.
int32_t triggerItemReceived(int32_t identifier, void* record, int32_t size);
// Shell: an item's deliveries and its record's words, in hex and read as floats.
void trigShowItem(int32_t identifier);
