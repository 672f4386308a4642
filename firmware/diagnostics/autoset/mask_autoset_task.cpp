// The autoset task for a standard-mask autoset: started by the autoset request's
// consumer in the acquisition block when the autoset executor chose a standard
// mask; locks acquisitions, runs the mask autoset on the mask source channel and
// reports the autoset done.
#include <atomic>

#include "acquisition/acq_eng_params.h"
#include "acquisition/acq_engine_core.h"
#include "diagnostics/autoset_changes.h"
#include "diagnostics/autoset_opc_mask.h"
#include "diagnostics/autoset_request.h"
#include "diagnostics/mask_autoset.h"
#include "diagnostics/mask_autoset_params.h"
#include "diagnostics/mask_autoset_task.h"
#include "diagnostics/mask_fields.h"
#include "mapper/acq_rtl_data.h"
#include "mapper/db_handshake.h"
#include "mapper/immediate_q_access.h"
#include "mapper/up_data_sender.h"
#include "masks/mask_selection.h"
#include "paramdb/isdb_facade.h"
#include "platform/sys_log.h"
#include "platform/spawnable.h"
#include "platform/time_tag.h"
#include "shellSym.h"
#include "taskLib.h"
#include "vertical/vert_channel_context.h"

using namespace maskAutosetIds;

namespace {

constexpr int32_t kPriority = 105;
constexpr int32_t kStackBytes = 8080;
constexpr SchedPriority kConsumerPriority = 4;

// Set by startMaskAutoset before the object is built and cleared by its destructor, so a request
// that comes before the new task has begun to run already finds it set.
std::atomic<bool> taskRunning{false};
std::atomic<uint32_t> runsDone{0};

MapperUpDataSender* immediate() { return UpMapperQueues[UPQ_IMMEDIATE]; }

// Returns once the lock batch has been waited for and, with use_acq_engine non-zero, the engine
// reports done. The one-tick delay lets other tasks run between looks; the loop itself has no time
// limit.
void lockAcquisitions()
{
    openImmediateQ();
    immediate()->sendLong(acqMgr_lockAcquisitions, static_cast<int32_t>(DBMStrue));
    closeImmediateQ();
    acqWaitForDBComplete();
    if (use_acq_engine != 0)
        while (acqEngineCheckIfDone() == 0)
            taskDelay(1);
}

class MaskAutoset : public Spawnable {
public:
    // Runs in the caller of startMaskAutoset, not in the new task, so the probe limits are those
    // found before the task starts.
    explicit MaskAutoset(const AutosetRequest& r) : Spawnable("Autoset", 1), request(r)
    {
        for (int32_t ch = 0; ch < 4; ++ch) {
            lowest[ch] = getMinProbeOffset(ch);
            highest[ch] = getMaxProbeOffset(ch);
            // Bit ch stands for channel ch: probes that take an offset on channels 0, 2 and 3 give
            // 1 + 4 + 8 = 0xD.
            if (offsettableProbe_p(ch))
                offsettable |= 1u << ch;
        }
    }
    ~MaskAutoset() override
    {
        // The count rises before the flag falls, so whoever sees the flag clear after a run also
        // sees that run counted.
        runsDone.fetch_add(1);
        taskRunning.store(false);
    }

    void run() override
    {
        if (request.channelCount == 0)
            SYS_logMsg("Autoset::run: No channels on!\n", 0, 0, 0, 0, 0, 0);
        lockAcquisitions();
        // Read once before the data is gathered, so a change of the setting meanwhile does not
        // affect this run.
        const uint32_t oneAutofit = dbCheckPoint->getEnum(maskAutoset_oneAutofit, dbErrorAssert, 0);
        // The mask autoset opens and ends its own batches.
        if (maskField<uint8_t>(maskEnumIdForAutoset, stanFieldTiming) != 0)
            maskAutoset_ignore_AcqOPC = 1;
        stanMaskAutosetGatherData(request.trigChannel, offsettable, lowest, highest);
        // The unlock and the done report share one batch, closed before the autofit wait below, so
        // that wait does not keep acquisitions locked.
        openImmediateQ();
        immediate()->sendLong(acqMgr_lockAcquisitions, static_cast<int32_t>(DBMSfalse));
        immediate()->sendLong(autosetMgr_autosetInProgress, static_cast<int32_t>(AUTOSETrtlDone));
        closeImmediateQ();
        if (oneAutofit != ON)
            return;
        // Nothing in this task clears the flag again: the loop looks every two ticks and gives up
        // once tagdelta exceeds 10.0. A time-out leaves the flag at 1, and the batch after the
        // loop goes out either way.
        waitingForAutofitOnce = 1;
        const UINT64 start = timetag();
        while (waitingForAutofitOnce != 0 && tagdelta(start, timetag()) <= 10.0)
            taskDelay(2);
        openImmediateQ();
        immediate()->sendLong(meta_inProgress, static_cast<int32_t>(OFF));
        closeImmediateQ();
    }

private:
    AutosetRequest request;
    float lowest[4] = {};
    float highest[4] = {};
    uint32_t offsettable = 0;
};

void startMaskAutoset()
{
    if (doing_mask_autoset == 0)
        return;   // the plain autoset's task is not ours
    // This wait holds up the consumer itself, for at most ten one-tick delays; the look at tick 10
    // gives up.
    for (int32_t tick = 0; taskRunning.load(); ++tick) {
        if (tick >= 10)
            return;   // one at a time: the request is dropped
        taskDelay(1);
    }
    taskRunning.store(true);
    (new MaskAutoset(autosetRequestReceived().request))->start(kPriority, kStackBytes);
}

}  // namespace

void rtlMaskAutosetHookup()
{
    TheAcqConsFuncDataDispatcher.addConsFunc(kConsumerPriority, AUTOSET_REQUEST_ITEM,
                                             new ConsFuncObject(&startMaskAutoset));
}

uint32_t maskAutosetRuns() { return runsDone.load(); }
bool maskAutosetRunning() { return taskRunning.load(); }

SHELL_FUNC(rtlMaskAutosetHookup);
SHELL_FUNC(maskAutosetRuns);
