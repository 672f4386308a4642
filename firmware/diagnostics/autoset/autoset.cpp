/*
 * Runs an autoset as its own task: it searches the gain and offset of each active channel through
 * repeated acquisitions, places the trigger levels inside the trigger channel's signal, measures
 * the period and derives the time per division. Board access goes through the AutosetPort function
 * table. Settings travel in batches, and a value is read back only after waitApplied. Acquisitions
 * are locked before the search, and each way out of run() unlocks them and reports the autoset
 * done. Requests enter through startAutoset, which is registered as the starter during static
 * initialisation and lets one run exist at a time.
 */
#include "diagnostics/autoset.h"

#include <cmath>
#include <cstdio>

#include "acquisition/acq_eng_params.h"
#include "acquisition/acq_engine.h"
#include "acquisition/acq_engine_core.h"
#include "acquisition/cal_acquire.h"
#include "diagnostics/autoset_changes.h"
#include "diagnostics/autoset_opc_mask.h"
#include "diagnostics/mask_autoset.h"
#include "diagnostics/mask_autoset_params.h"
#include "diagnostics/mask_fields.h"
#include "mapper/db_handshake.h"
#include "mapper/immediate_q_access.h"
#include "mapper/up_data_sender.h"
#include "masks/mask_autoset_flags.h"
#include "masks/mask_selection.h"
#include "paramdb/isdb_facade.h"
#include "platform/sys_log.h"
#include "platform/time_tag.h"
#include "shellSym.h"
#include "taskLib.h"
#include "trigger/trigger_facade.h"
#include "vertical/gain_click.h"
#include "vertical/probe_monitor.h"
#include "vertical/vert_channel_context.h"
#include "waveform/wfm_access.h"

using namespace maskAutosetIds;

namespace {

constexpr int32_t kPriority = 105;
constexpr int32_t kStackBytes = 8080;

constexpr uint32_t horzCmdr_mainDTPos = 0x009D0060;
constexpr uint32_t horzCmdr_mainTimePerDiv = 0x009EC07C;
constexpr uint32_t trigMgr_delayedState = 0x01370070;
constexpr uint32_t trigMgr_delayedTriggerLevel = 0x00D6005C;

// Multiplying a channel's volts per code by this gives its volts per division, the unit of
// scale[].
constexpr double kCodesPerDivision = 6400.0;
constexpr int32_t kAcquireTries = 10;
constexpr int32_t kMaxScaleChanges = 30;
constexpr int32_t kCentreTries = 7;
constexpr int32_t kCoarserSteps = 14;

// Peak divisions by number of active channels.
constexpr int32_t kMaxPeakDivs[5] = {4, 4, 2, 1, 1};

std::atomic<uint32_t> runsDone{0};

// What the last normal run sent (shell: autosetShow).
struct {
    float scale[4];
    float trigWindowLow, trigWindowHigh, mainLevel, delayedLevel;
    double period, timePerDiv;
} shownRun;

// A run that cannot go on (no acquisition, no trigger channel): it ends with the
// settings reached so far, acquisitions unlocked and the autoset reported done.
struct RunEnded {};

// The queue is looked up at each send rather than stored, because the port table is built during
// static initialisation, when the queue may not exist yet.
MapperUpDataSender* immediate() { return UpMapperQueues[UPQ_IMMEDIATE]; }

AutosetPort boardPort()
{
    AutosetPort p{};
    p.openBatch = &openImmediateQ;
    p.sendLong = [](uint32_t id, int32_t v) { immediate()->sendLong(id, v); };
    p.sendFloat = [](uint32_t id, float v) { immediate()->sendFloat(id, v); };
    p.sendFloatAt = [](uint32_t id, int32_t el, float v) { immediate()->sendFloatAt(id, el, v); };
    p.sendDouble = [](uint32_t id, double v) { immediate()->sendDouble(id, v); };
    p.closeBatch = &closeImmediateQ;
    p.waitApplied = &acqWaitForDBComplete;
    p.peakToPeak = &acqPeakToPeak;
    p.codeScale = [](int32_t ch) { return wfmGetExplicitDimensionScale(acqLocalWfmHeader[ch].header, 0, 0); };
    p.channelOffset = [](int32_t ch) { return wfmGetExplicitDimensionOffset(acqLocalWfmHeader[ch].header, 0, 0); };
    // Without a trigger object the period is 0, which normalAutoset answers with its fixed time
    // per division.
    p.measurePeriod = [](uint32_t source) { return trigger != nullptr ? trigger->measurePeriod(source) : 0.0; };
    p.engineIdle = [] { return use_acq_engine == 0 || acqEngineCheckIfDone() != 0; };
    p.delayTicks = [](int32_t ticks) { taskDelay(ticks); };
    p.checkPointEnum = [](uint32_t id) { return dbCheckPoint->getEnum(id, dbErrorAssert, 0); };
    // The result tells the caller whether a hold was taken. Only a true result may be paired with
    // releaseProbes.
    p.holdProbes = [] {
        if (theProbeMonitor == nullptr)
            return false;
        monopolizeProbeCharacteristics();
        return true;
    };
    p.releaseProbes = &relinquishProbeCharacteristics;
    p.offsettable = &offsettableProbe_p;
    p.minProbeOffset = &getMinProbeOffset;
    p.maxProbeOffset = &getMaxProbeOffset;
    p.maskTimingField = [](int32_t mask) { return maskField<uint8_t>(mask, stanFieldTiming); };
    p.maskAutoset = &stanMaskAutosetGatherData;
    // The first call starts the clock and returns nearly 0, so only differences between two calls
    // mean anything.
    p.seconds = [] {
        static const UINT64 start = timetag();
        return tagdelta(start, timetag());
    };
    return p;
}

}  // namespace

// A writable global that the methods below call through. Its entries must be set before an Autoset
// is constructed, since the constructor already uses the probe functions.
AutosetPort autosetPort = boardPort();
AutosetPort autosetBoardPort() { return boardPort(); }

std::atomic<bool> Autoset::isRunning{false};

Autoset::Autoset(const AutosetRequest& request) : Spawnable("Autoset", 1), request_(request)
{
    // Set here rather than in run(), so startAutoset sees the run as active from construction on,
    // even before the new task gets the processor. The destructor clears it.
    isRunning.store(true);
    // One view of the probes: the monitor may be changing a channel's probe.
    const bool held = autosetPort.holdProbes();
    for (int32_t ch = 0; ch < 4; ++ch) {
        lowestOffset[ch] = autosetPort.minProbeOffset(ch);
        highestOffset[ch] = autosetPort.maxProbeOffset(ch);
        if (autosetPort.offsettable(ch))
            offsettableMask |= 1u << ch;
    }
    if (held)
        autosetPort.releaseProbes();
}

Autoset::~Autoset()
{
    // The count rises before the flag falls, so whoever sees isRunning false also finds this run
    // counted.
    runsDone.fetch_add(1);
    isRunning.store(false);
}

float Autoset::nextHighest125Gain(float value)
{
    // Rounds up to a whole coarse step: any fine part moves the value to the next one, and a value
    // already on a step stays. In a 1-2-5 sequence 0.03 becomes 0.05 and 0.05 remains.
    const int32_t click = floatToGainClick(value);
    int32_t coarse = gainClickCoarse(click);
    if (gainClickFine(click) != 0)
        ++coarse;
    return static_cast<float>(gainClickToFloat(makeGainClick(coarse, 0)));
}

float Autoset::setGainOfChannel(int32_t channel, float value)
{
    autosetPort.openBatch();
    autosetPort.sendFloatAt(signalPathMgr_gainReq, channel, value);
    autosetPort.waitApplied();
    // Returns the scale read back from the channel, not the one requested, which may differ. The
    // wait above has to come first, or the old scale would be read.
    return static_cast<float>(autosetPort.codeScale(channel) * kCodesPerDivision);
}

void Autoset::acquireMinMax(int32_t channel, const char* caller)
{
    float lo = 0.0f, hi = 0.0f;
    // Starting with the no-acquisition bit set makes the loop run at least once, and the first
    // status without that bit ends it.
    int32_t status = CAL_PKPK_NO_ACQ;
    for (int32_t tries = 0; tries < kAcquireTries && (status & CAL_PKPK_NO_ACQ) != 0; ++tries)
        status = autosetPort.peakToPeak(channel, &lo, &hi);
    if ((status & CAL_PKPK_NO_ACQ) != 0) {
        // Ten failures in a row: the board acquires nothing.
        SYS_logMsg("Autoset::acquireMinMax(%s): no acquisition of channel %d in %d tries\n",
                   reinterpret_cast<_Vx_usr_arg_t>(caller),
                   static_cast<_Vx_usr_arg_t>(channel + 1), static_cast<_Vx_usr_arg_t>(kAcquireTries));
        throw RunEnded{};
    }
    // The results are left in members, so the next call overwrites them. Any other status bits are
    // kept for normalAutoset, which stops a channel's search on them. Extremes are stored relative
    // to the channel offset: 1.8 and 2.2 V at offset 2 V become -0.2 and 0.2.
    acqStatus = status;
    channelOffset = autosetPort.channelOffset(channel);
    minimum = static_cast<float>(lo - channelOffset);
    maximum = static_cast<float>(hi - channelOffset);
}

void Autoset::lockAcquisitions()
{
    autosetPort.openBatch();
    autosetPort.sendLong(acqMgr_lockAcquisitions, static_cast<int32_t>(DBMStrue));
    autosetPort.waitApplied();
    // The lock has to be applied before this poll; otherwise another acquisition could begin after
    // the engine was found idle.
    while (!autosetPort.engineIdle())
        autosetPort.delayTicks(1);
}

// Only sends the value, so the caller must have a batch open and must close it.
void Autoset::unlockAcquisitions() { autosetPort.sendLong(acqMgr_lockAcquisitions, static_cast<int32_t>(DBMSfalse)); }

void Autoset::finish()
{
    autosetPort.openBatch();
    unlockAcquisitions();
    autosetPort.sendLong(autosetMgr_autosetInProgress, static_cast<int32_t>(AUTOSETrtlDone));
    autosetPort.closeBatch();
}

// Needs the trigger window and scale[] that normalAutoset has set. Offset and gain are changed
// just for the measurement and put back before returning.
double Autoset::getTriggerPeriod(int32_t channel)
{
    if (channel < 0 || channel > 3) {
        SYS_logMsg("Autoset::getTriggerPeriod: the trigger source is no channel\n");
        throw RunEnded{};
    }
    const bool offsettable = (offsettableMask >> channel & 1u) != 0;
    const float present = scale[channel];
    const float centre = (trigWindowLow + trigWindowHigh) / 2.0f;
    bool moved = false;
    const float offsetBefore = static_cast<float>(autosetPort.channelOffset(channel));
    // The signal is recentred only when the window's middle is more than 0.2 division from zero:
    // at 1 V per division a centre of 0.5 V is moved and 0.1 V is not. The previous offset is read
    // beforehand so it can be restored.
    if (offsettable && std::fabs(centre / present) > 0.2f) {
        autosetPort.openBatch();
        autosetPort.sendFloatAt(signalPathMgr_offsetReq, channel, centre);
        autosetPort.waitApplied();
        moved = true;
    }
    acquireMinMax(channel, "getTriggerPeriod");
    const double offsetThen = channelOffset;
    // Picks a scale that puts the larger extreme within 4 divisions. A peak of 1 V gives 0.25,
    // rounded up to 0.5 V per division in a 1-2-5 sequence.
    float G = nextHighest125Gain(std::fmax(std::fabs(minimum), std::fabs(maximum)) / 4.0f);
    if (G != present) {
        setGainOfChannel(channel, G);
        // On a channel whose offset cannot be set, a gain change may shift the offset by itself.
        // Coarser scales are tried until the shift is at most 0.2 division, with kCoarserSteps as
        // the limit.
        for (int32_t step = 0; !offsettable && step < kCoarserSteps &&
                               std::fabs(offsetThen - autosetPort.channelOffset(channel)) / G > 0.2;
             ++step) {
            // The extra 1 percent pushes the value just past its own step; without it the rounding
            // would return the same scale and the loop would make no progress.
            G = nextHighest125Gain(G * 1.01f);
            setGainOfChannel(channel, G);
        }
    }
    triggerPeriod = autosetPort.measurePeriod(kChannelSources[channel]);
    if (G != present)
        setGainOfChannel(channel, present);
    if (moved) {
        // Back to the offset the run centred the signal with: 0 would leave a
        // signal on an offset off the screen.
        autosetPort.openBatch();
        autosetPort.sendFloatAt(signalPathMgr_offsetReq, channel, offsetBefore);
        autosetPort.waitApplied();
    }
    return triggerPeriod;
}

void Autoset::run()
{
    if (request_.channelCount == 0) {
        // Nothing to show: the run ends without touching a setting.
        SYS_logMsg("Autoset::run: No channels on!\n");
        finish();
        return;
    }
    if (request_.trigChannel > 3) {
        SYS_logMsg("Autoset::run: the trigger source is no channel\n");
        finish();
        return;
    }
    lockAcquisitions();
    // All four channels are read, so channels outside the mask also have a scale to show at the
    // end.
    for (int32_t n = 0; n < 4; ++n)
        scale[n] = static_cast<float>(autosetPort.codeScale(n) * kCodesPerDivision);
    if (doing_mask_autoset != 0) {
        maskAutosetRun();
        return;
    }
    // RunEnded is thrown only at points where the preceding batch has already been waited for,
    // which matters because finish() opens a batch of its own.
    try {
        normalAutoset();
    } catch (const RunEnded&) {
        finish();
    }
}

void Autoset::maskAutosetRun()
{
    // Read before the mask autoset sends its settings, and used only once it is over.
    const uint32_t oneAutofit = autosetPort.checkPointEnum(maskAutoset_oneAutofit);
    if (autosetPort.maskTimingField(maskEnumIdForAutoset) != 0)
        maskAutoset_ignore_AcqOPC = 1;
    // The mask autoset opens and waits for its own batches; one held open across
    // them would be ended by its first wait.
    autosetPort.maskAutoset(request_.trigChannel, offsettableMask, lowestOffset, highestOffset);
    autosetPort.openBatch();
    unlockAcquisitions();
    autosetPort.sendLong(autosetMgr_autosetInProgress, static_cast<int32_t>(AUTOSETrtlDone));
    autosetPort.closeBatch();
    if (oneAutofit != ON)
        return;
    waitingForAutofitOnce = 1;
    const double start = autosetPort.seconds();
    // Ends when another part of the program clears the flag or after 10 seconds. Either way
    // meta_inProgress is then switched off.
    while (waitingForAutofitOnce != 0 && autosetPort.seconds() - start <= 10.0)
        autosetPort.delayTicks(2);
    autosetPort.openBatch();
    autosetPort.sendLong(meta_inProgress, static_cast<int32_t>(OFF));
    autosetPort.closeBatch();
}

void Autoset::normalAutoset()
{
    constexpr float L = 4.0f;
    constexpr float K = L * 0.5f;
    autosetPort.openBatch();
    // The search runs with this position; the final batch sets it to 0.0.
    autosetPort.sendDouble(horzCmdr_mainDTPos, 0.006);
    autosetPort.waitApplied();

    const int32_t trigChannel = request_.trigChannel;
    // One bit for each channel still searching. Each round of the outer loop advances those
    // channels by one step, and a channel leaves by clearing its bit. The change limit guarantees
    // that each bit is cleared in the end.
    uint32_t working = request_.channelMask & 0xFu;
    bool visited[4] = {};
    float previous[4] = {};
    float result[4] = {};
    int32_t changes[4] = {};
    while (working != 0) {
        for (int32_t n = 3; n >= 0; --n) {
            if ((working >> n & 1u) == 0)
                continue;
            if (!visited[n]) {
                visited[n] = true;
                // A request far beyond any real scale selects the coarsest gain, so the search
                // starts with the signal as small as possible. The value stored is the scale
                // actually reached.
                scale[n] = setGainOfChannel(n, 9e20f);
                previous[n] = scale[n] * 100.0f;   // never matches
                result[n] = 9e20f;
            }
            acquireMinMax(n, "run");
            if ((offsettableMask >> n & 1u) != 0) {
                int32_t limited = 0;
                for (int32_t t = 0; t < kCentreTries && std::fabs((minimum + maximum) / 2.0f / scale[n]) > 0.2f; ++t) {
                    // The midpoint is relative to the present offset, so the two are added: offset
                    // 1.0 with extremes -0.1 and 0.5 gives 1.2.
                    float offset = static_cast<float>(channelOffset + (minimum + maximum) / 2.0f);
                    if (offset < lowestOffset[n] || offset > highestOffset[n]) {
                        offset = std::fmin(std::fmax(offset, lowestOffset[n]), highestOffset[n]);
                        // An offset beyond the probe's range is sent once at the limit. Needing
                        // the limit a second time means that more tries cannot centre the signal.
                        if (++limited == 2)
                            break;
                    }
                    autosetPort.openBatch();
                    autosetPort.sendFloatAt(signalPathMgr_offsetReq, n, offset);
                    autosetPort.waitApplied();
                    acquireMinMax(n, "run");
                }
            }
            // The window is kept in absolute volts, so the channel offset is added back. It is
            // refreshed on each pass, and before the status test, so a clipped trigger channel
            // still supplies one.
            if (n == trigChannel) {
                trigWindowLow = static_cast<float>(minimum + channelOffset + 0.05 * scale[n]);
                trigWindowHigh = static_cast<float>(maximum + channelOffset + 0.05 * scale[n]);
            }
            if (acqStatus != 0) {
                working &= ~(1u << n);   // clipped: the scale reached so far stays
                continue;
            }
            const float P = std::fmax(std::fabs(minimum), std::fabs(maximum));
            const float D = P / scale[n];
            float S = nextHighest125Gain(P / L);
            // One round goes at most ten times finer, because a small signal is measured only
            // roughly on a coarse scale: from 10 V per division with S at 0.1, the next scale is
            // 1.
            if (scale[n] / S > 10.0f)
                S = scale[n] / 10.0f;
            if (K <= D && D <= L && P / S > L) {
                result[n] = scale[n];
                working &= ~(1u << n);
                continue;
            }
            const float set = setGainOfChannel(n, S);
            // This also detects a settled channel, one round late. With scales 1, 0.2, 0.2 the
            // third request matches only the scale before 0.2, so it is stored again; the fourth
            // finds 0.2 in previous and ends the search.
            if (set == previous[n]) {
                result[n] = S;   // swinging between two scales
                working &= ~(1u << n);
                continue;
            }
            previous[n] = scale[n];
            scale[n] = set;
            if (++changes[n] > kMaxScaleChanges)
                working &= ~(1u << n);   // no end to the search: the result stays
        }
    }

    // The count is capped so that it stays inside the table. More channels get fewer peak
    // divisions each: with two channels M is 2, so a result of 0.2 becomes 0.4 and is rounded up
    // to 0.5. With M equal to 4 the scales found stay as they are.
    const int32_t M = kMaxPeakDivs[request_.channelCount > 4 ? 4 : request_.channelCount];
    if (M != 4)
        for (int32_t n = 0; n < 4; ++n)
            if ((request_.channelMask >> n & 1u) != 0)
                scale[n] = setGainOfChannel(n, nextHighest125Gain(result[n] * 4.0f / static_cast<float>(M)));

    // The delayed trigger is switched on and applied before its level is sent, then switched off
    // in the batch that carries the level.
    autosetPort.openBatch();
    autosetPort.sendLong(trigMgr_delayedState, static_cast<int32_t>(ON));
    autosetPort.waitApplied();
    shownRun.trigWindowLow = trigWindowLow;
    shownRun.trigWindowHigh = trigWindowHigh;
    // Both levels sit near the middle of the window, a little apart: for a window of 0 to 1 V they
    // are 0.53 and 0.47 V.
    shownRun.mainLevel = 0.53f * trigWindowHigh + 0.47f * trigWindowLow;
    shownRun.delayedLevel = 0.47f * trigWindowHigh + 0.53f * trigWindowLow;
    autosetPort.openBatch();
    autosetPort.sendFloat(trigMgr_mainTriggerLevel, shownRun.mainLevel);
    autosetPort.sendFloat(trigMgr_delayedTriggerLevel, shownRun.delayedLevel);
    autosetPort.sendLong(trigMgr_delayedState, static_cast<int32_t>(OFF));
    autosetPort.waitApplied();

    // The levels must be applied by now, since the period is measured with the trigger they set
    // up.
    const double period = getTriggerPeriod(trigChannel);
    // A division covers 0.3 of a period, so 1 ms gives 0.3 ms per division. A period of zero or
    // less selects the fixed 2e-10.
    const double perDivision = period > 0.0 ? period * 0.3 : 2e-10;
    for (int32_t n = 0; n < 4; ++n)
        shownRun.scale[n] = scale[n];
    shownRun.period = period;
    shownRun.timePerDiv = perDivision;
    autosetPort.openBatch();
    unlockAcquisitions();
    autosetPort.sendDouble(horzCmdr_mainTimePerDiv, perDivision);
    autosetPort.sendDouble(horzCmdr_mainDTPos, 0.0);
    autosetPort.sendLong(autosetMgr_autosetInProgress, static_cast<int32_t>(AUTOSETrtlDone));
    autosetPort.closeBatch();
}

void startAutoset()
{
    // Gives a run that is just ending ten ticks to go away. The wait relies on the Autoset being
    // destroyed after its task ends, since only the destructor clears the flag.
    for (int32_t tick = 0; Autoset::isRunning.load(); ++tick) {
        if (tick >= 10)
            return;   // one at a time: the request is dropped
        taskDelay(1);
    }
    (new Autoset(autosetRequestReceived().request))->start(kPriority, kStackBytes);
}

uint32_t autosetRuns() { return runsDone.load(); }

// Prints zeros until a normal run has stored its values, because shownRun has static storage.
int autosetShow()
{
    std::printf("autoset: scales %g %g %g %g V/div\n", static_cast<double>(shownRun.scale[0]),
                   static_cast<double>(shownRun.scale[1]), static_cast<double>(shownRun.scale[2]),
                   static_cast<double>(shownRun.scale[3]));
    std::printf("trigger window %g to %g V, levels %g and %g V\n", static_cast<double>(shownRun.trigWindowLow),
                   static_cast<double>(shownRun.trigWindowHigh), static_cast<double>(shownRun.mainLevel),
                   static_cast<double>(shownRun.delayedLevel));
    std::printf("period %g s, time per division sent %g s\n", shownRun.period, shownRun.timePerDiv);
    return 0;
}

namespace {
// The variable exists for the side effect of its initialiser, which installs startAutoset during
// static initialisation.
const bool starterRegistered = [] {
    autosetSetStarter(&startAutoset);
    return true;
}();
}  // namespace

SHELL_FUNC(autosetRuns);
SHELL_FUNC(autosetShow);
