// Signal path compensation: the calibration command word, its consumer, and the
// sequence that measures every vertical path, digitizer and the trigger against
// the internal references and keeps or discards each channel's new constants.
#pragma once
#include <cstdint>

#include "vertical/calibration/thread_server.h"

// The calibration command word (data item 0x420000): bits 8..10 the command,
// bits 0..7 the channel of a probe calibration.
constexpr uint32_t SPC_CMD_COMPENSATE = 2;
constexpr uint32_t SPC_CMD_PROBECAL = 3;
inline uint32_t spcCommandCode(uint32_t word) { return (word >> 8) & 7u; }
inline uint32_t spcCommandChannel(uint32_t word) { return word & 0xFFu; }

// Priority and stack of a calibration sequence's task.
constexpr int32_t SPC_TASK_PRIORITY = 128;
constexpr int32_t SPC_TASK_STACK = 8080;

// The calibration-constant bank of channels 1..4.
extern const int32_t channelBanks[4];

// The steps in sequence order; the number is also the step's soft-switch bit.
enum SpcStep : uint32_t {
    SPC_STEP_ET_CAL = 0,
    SPC_STEP_A2D_PHASE_1 = 1,
    SPC_STEP_OVERLOAD = 2,
    SPC_STEP_CHAN_PART_1 = 3,
    SPC_STEP_A2D_BIAS_1 = 4,
    SPC_STEP_INTERLEAVE_1 = 5,
    SPC_STEP_A2D_PHASE_2 = 6,
    SPC_STEP_A2D_BIAS_2 = 7,
    SPC_STEP_INTERLEAVE_2 = 8,
    SPC_STEP_A2D_BIAS_3 = 9,
    SPC_STEP_CHAN_PART_2 = 10,
    SPC_STEP_TRIGGER_CAL = 11,
    SPC_STEP_COUNT = 12,
};

// What a step of the sequence runs; each returns the channels that failed
// (a non-zero mask fails the whole step unless the step reports per channel).
// Tests replace entries to watch the order and inject failures.
struct SpcStepHooks {
    int32_t (*etCal)();                         // 1 passed
    uint32_t (*chanCalPart1)(ThreadServer*);    // channel failure mask
    uint32_t (*adcBiasCal)(ThreadServer*, int32_t pass);   // channel failure mask
    uint8_t (*interleaveCal)(int32_t pass);     // 1 passed (through the agent)
    uint32_t (*chanCalPart2)(ThreadServer*);
    uint8_t (*triggerCal)();                    // 1 passed
    uint32_t (*sanityCheck)();                  // channel failure mask
    void (*prepareChannelCal)();                // initForChannelCal
    void (*prepareInterleave)();                // set-up and reference before interleave cal
    void (*publishStatus)(int32_t status);      // 0 running, 2 passed, 3 failed; DONE at the end
};
extern SpcStepHooks spcStepHooks;
// The instrument's steps.
SpcStepHooks spcDefaultStepHooks();

class SPC : public ThreadServer {
public:
    SPC();
    ~SPC() override;
    void run() override;

    // "<name> [part #n ]passed|failed"; a failure writes an event-log entry when it
    // is the first of this compensation and fails every channel.
    void markPassFail(const char* name, bool passed, int32_t part);
    void overloadCal() {}
    static bool doA2DPhaseCal() { return true; }
};

// The channel calibrations' preparation: factory set-up, then the acquisition
// settings the calibrations measure with, the CVR at 0 V.
void initForChannelCal();

// The consumer of the command word (runs in the acquisition executor's task).
void doSPCCommand();
// Starts the command held in word (what doSPCCommand does with the received word).
void spcRunCommand(uint32_t word);
ThreadServer* createSPCSequence();
Spawnable* createProbecalSequence(uint32_t channel);

// The install values of the soft switches: all enabled but A/D phase pass 2,
// interleave pass 2 and A/D bias pass 3.
void vertPostCalRestoreInstall();
// Every channel back to its nominal probe constants and fresh tables.
void coldStartVertCaches();
// Step bit that a soft switch of the sequence disables (1 skip, 0 run).
bool spcStepDisabled(SpcStep step);
// The step's name in the debug lines.
const char* spcStepName(SpcStep step);
