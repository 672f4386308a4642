/*
 * Serves the acquisition executor: it reports run status, counts and stop reasons to the database,
 * tells whether to go on acquiring, and fills the headers of waveform slots. Reports pass through
 * an ImmediateReport, whose lifetime is one locked transaction on the immediate queue. Header
 * copies follow a change flag per channel: the user view goes first and marks the flag, the
 * scaling follows and clears it. The run, preview and last-status values are atomics shared by the
 * reports and the timer handler. At the end of a run upMapWhyStop gives the reason, and
 * issueAcqOPC then decides whether a completed sequence is reported too.
 */
#include "acquisition/acq_sdt_lib.h"

#include <atomic>
#include <cstring>

#include "acquisition/acq_engine.h"
#include "acquisition/acq_setup_records.h"
#include "acquisition/horiz_selector.h"
#include "acquisition/move_acq.h"
#include "acquisition/ti_limits.h"
#include "acquisition/time_stamp.h"
#include "acquisition/timebase.h"
#include "diagnostics/autoset_opc_mask.h"
#include "diagnostics/powerup_diags.h"
#include "digitizer/zvh_raster.h"
#include "executive/src/rtl_signal_bridge.h"
#include "mapper/block_mapper_lists.h"
#include "mapper/horiz_map_layer.h"
#include "mapper/up_data_sender.h"
#include "platform/hw/system_stability.h"
#include "platform/sequence_tag.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "shellSym.h"
#include "taskLib.h"
#include "trigger/trigger_facade.h"
#include "trigger/trigger_status.h"
#include "waveform/wfm_facade.h"
#include "waveform/wfm_record_types.h"

namespace {

// The acqMgr, saveRecallWfm and wfmMgr constants are the ids values are sent to; the ACQ, DBMS,
// DONE and OFF ones are enumerators, sent as values or compared with them.
constexpr uint32_t acqMgr_acqCount = 0x00004058;
constexpr uint32_t acqMgr_acqCountGet = 0x01394070;
constexpr uint32_t acqMgr_stopped = 0x00020070;
constexpr uint32_t acqMgr_runStop = 0x00938070;
constexpr uint32_t acqMgr_acqStatus = 0x009A8070;
constexpr uint32_t acqMgr_sequenceComplete = 0x0114C070;
constexpr uint32_t acqMgr_rollAllowsMathMeasToRun = 0x01360070;
constexpr uint32_t saveRecallWfm_ttOff = 0x0106C05C;
constexpr uint32_t wfmMgr_newTransactionCountToRTL = 0x0169C070;
constexpr uint32_t ACQbuttonStop = 0x00004004;
constexpr uint32_t ACQsingleSeq = 0x00014004;
constexpr uint32_t ACQrun = 0x00660004;
constexpr uint32_t ACQstop = 0x00664004;
constexpr uint32_t ACQzvhing = 0x004E8004;
constexpr uint32_t ACQrolling = 0x006BC004;
constexpr uint32_t ACQrunning = 0x006C4004;
constexpr uint32_t ACQstopped = 0x006C8004;
constexpr uint32_t ACQpreviewing = 0x00BD0004;
constexpr uint32_t ACQtrevanishing = 0x00BCC004;
constexpr uint32_t DBMSfalse = 0x008B0004;
constexpr uint32_t DBMStrue = 0x008B4004;
constexpr uint32_t DONE = 0x000B8004;
constexpr uint32_t OFF = 0x00264004;

constexpr uint32_t kYieldEvery = 32;
constexpr unsigned short kImplicitTime = 0;
constexpr unsigned short kImplicitVert = 1;   // a waveform-database set's vertical axis
constexpr unsigned short kExplicitVert = 0;
constexpr uint32_t kWfm = 0;

// Set by the running reports and cleared by issueAcqOPC. upMapWhyStop leaves it alone, so the
// executor still counts as running between the stop reason and the completion.
std::atomic<uint8_t> acqRunning{0};
// The preview state last reported, which lets upMapAcqPreview send on a change only. The running
// and stop reports clear it, since their status replaces the previewing one.
std::atomic<uint8_t> previewFlag{0};
std::atomic<uint8_t> killPending{0};
// The last status reported apart from previewing. Leaving preview sends it again, so previewing
// itself must not be stored here.
std::atomic<uint32_t> lastAcqStatus{0};
std::atomic<uint32_t> yieldCounter{0};
uint64_t creationTime = 0;

// One report: the immediate queue's lock from the first value to the end of
// transaction, so the values reach the database as one transaction.
class ImmediateReport {
public:
    ImmediateReport() : q(UpMapperQueues[UPQ_IMMEDIATE]) { q->lock(1); }
    ~ImmediateReport()
    {
        // The end of transaction goes out under the lock; after the unlock another sender's values
        // could get in before it.
        q->sendEot();
        q->unlock(1);
    }
    // A copy would end the transaction and release the lock a second time.
    ImmediateReport(const ImmediateReport&) = delete;
    ImmediateReport& operator=(const ImmediateReport&) = delete;
    void send(uint32_t id, uint32_t value) { q->sendLong(id, static_cast<int32_t>(value)); }
    // Before any value: an end with nothing sent waits until the queue's last batch
    // has been applied, and submits nothing.
    void awaitLastBatch() { q->sendEot(); }
    void sendCount() { q->sendLongLong(acqMgr_acqCount, static_cast<int64_t>(acqStats.acqCount)); }
    void sendTtOff(int32_t channel) { q->sendFloatAt(saveRecallWfm_ttOff, channel, acqStats.trigTimeOffset[channel]); }

private:
    MapperUpDataSender* q;
};

// Types without a status of their own, real time among them, report plain running.
uint32_t runningStatusOf(uint32_t acqType)
{
    switch (acqType) {
    case ACQ_TYPE_ZVH:
        return ACQzvhing;
    case ACQ_TYPE_TREVANISH:
        return ACQtrevanishing;
    case ACQ_TYPE_ROLL:
        return ACQrolling;
    default:
        return ACQrunning;
    }
}

// The run state the block's mapping wrote last. It may be newer than mainHorizRunStop,
// which the net manager fills when it hands the block its next batch. Read without the
// list's lock, as the block reads its own items; a list without the item (no mapping
// of its own) leaves mainHorizRunStop.
HorizRunStop lastMappedRunStop()
{
    RtlDataList& list = AcqMapperRtlDataList;
    for (int32_t k = 0; k < list.count(); ++k) {
        const RtlData* item = list.itemAt(k);
        // The size is compared as well as the id, because the copy below takes exactly
        // sizeof(HorizRunStop) bytes from untyped storage.
        if (item->getId() == HORIZ_RUN_STOP_ITEM && item->getSize() == static_cast<int32_t>(sizeof(HorizRunStop))) {
            HorizRunStop r;
            std::memcpy(&r, item->getDataPtr(), sizeof r);
            return r;
        }
    }
    return mainHorizRunStop;
}

// Shared by the two running reports; postRollRun: the start-up form's signal to
// the executor of a single-sequence roll.
void reportRunning(bool postRollRun)
{
    ImmediateReport report;
    acqRunning.store(1);
    // The mapped type decides here, whereas upMapWhyStop goes by the type in acqSetup.
    const uint32_t status = runningStatusOf(getMappedAcquireType());
    if (getMappedAcquireType() == ACQ_TYPE_ROLL) {
        // Withdrawn for the length of a roll; upMapWhyStop sends the matching DBMStrue.
        report.send(acqMgr_rollAllowsMathMeasToRun, DBMSfalse);
        if (postRollRun && acqSetup.singleSequence != 0)
            sendSdlSignal_acqRun();
    }
    // Goes out in the same transaction as the roll permission above, so the database does not see
    // a rolling status with the old permission.
    report.send(acqMgr_acqStatus, status);
    lastAcqStatus.store(status);
    previewFlag.store(0);
}

// Getter and setter are passed as member pointers because implicit and explicit dimensions have
// separate accessors. The fast raster needs the mixed case: explicit vertical units read from the
// local header and written to implicit dimension 1.
void copyUnits(void (WfmFacade::*get)(char*, unsigned short, uint32_t) const, const WfmFacade* from,
               unsigned short fromDim, void (WfmFacade::*set)(const char*, unsigned short, uint32_t), WfmFacade* to,
               unsigned short toDim)
{
    char units[MAX_UNITS_LENGTH] = {};
    (from->*get)(units, fromDim, kWfm);
    // Ends the text even if the getter filled the whole buffer.
    units[MAX_UNITS_LENGTH - 1] = '\0';
    (to->*set)(units, toDim, kWfm);
}

bool isDatabaseSet(const WfmFacade* w) { return w->getWaveformDataType(kWfm) == WFMDATA_ZIZIR; }

// Null until the net manager's start-up has made the templates; the flag cycle goes
// on without copies meanwhile.
WfmFacade* localHeaderOf(int32_t channel)
{
    // Checks the index before the array is used. The null that may follow is a normal result,
    // which callers have to test.
    SYS_ASSERT(channel >= 0 && channel < ACQ_CHANNELS);
    return acqLocalWfmHeader[channel].header;
}

}  // namespace

// ---- Run state ----

// Before the first mapping the horizontal system acquires in real time.
uint32_t getMappedAcquireType() { return mainHorizAcquireType == 0 ? ACQ_TYPE_RT : mainHorizAcquireType; }

// Goes by the copy the net manager handed over, which can be older than what lastMappedRunStop
// finds.
bool getMappedAcquireRunState() { return mainHorizRunStop.runState == ACQrun; }

int32_t getTimebaseRunStopState() { return returnAcquireRunStopState(); }

// 1 from a running report until issueAcqOPC, whatever the user has asked for meanwhile.
int32_t getAcqRunState() { return acqRunning.load(); }

void setAcqExecutorKillPending(bool pending) { killPending.store(pending ? 1 : 0); }

bool isAcqExecutorKillPending() { return killPending.load() != 0; }

uint32_t acqLastAcqStatus() { return lastAcqStatus.load(); }

// ---- Services ----

bool continueAcquisition() { return !(acqSetup.singleSequence != 0 && acqSetup.sequenceComplete != 0); }

// Goes on only in reset state 2 and while no meta transaction is in progress. Finding one in
// progress lowers the state to 1, so later calls answer false at the first test until the state is
// set to 2 again.
bool continueBlockingAcquisition()
{
    if (acqSetup.wfmDBresetState != 2)
        return false;
    if (rtl_meta_inProgress == OFF)
        return true;
    acqSetup.wfmDBresetState = 1;
    return false;
}

void delayAcqProcess()
{
    // fetch_add returns the count before the call, so calls 1, 33, 65 and so on sleep one tick and
    // the others return at once. The counter's wrap keeps this rhythm, as 2^32 is a multiple of
    // 32.
    if (yieldCounter.fetch_add(1) % kYieldEvery == 0)
        taskDelay(1);
}

void acqSdtWaitForStability(int32_t) { waitForStability(); }

void acqWaitForPowerupDiags()
{
    // Tested before logging, so that the message appears only when there is something to wait for.
    // The wait has no time limit and polls every two ticks.
    if (!powerupDiagsHoldAcquisitions())
        return;
    SYS_logMsg("acquisitions held until the power-up diagnostics are over\n");
    while (powerupDiagsHoldAcquisitions())
        taskDelay(2);
}

void acqExecutorAssert(int32_t, int32_t, int32_t, int32_t)
{
    SYS_syncLogMsg("AcqExecutor Assert\n");
    SYS_ASSERT(false);
    // Reached if SYS_ASSERT returns. The loop suspends the task again should somebody resume it,
    // so control never goes back to the caller.
    for (;;)
        taskSuspend(0);
}

void acqFastTimerHandler()
{
    UpMapperQueues[UPQ_FAST]->lock(1);
    UpMapperQueues[UPQ_FAST]->unlock(1);
}

void acqSlowTimerHandler(bool armed)
{
    // A stopped executor may still preview: its status is stopped all the same.
    const uint32_t acqStatus = armed ? lastAcqStatus.load() : ACQstopped;
    // Without a trigger object the status is 0, and the time stamp and the adjustment below still
    // get their turn.
    const int32_t trigStatus = trigger != nullptr ? static_cast<int32_t>(trigger->upMapTriggerStatus(acqStatus)) : 0;
    acqSyncTimeStampEval(trigStatus);
    timeTIadjust();
}

void acqTriggerStatusRunStart()
{
    if (trigger != nullptr)
        triggerStatusReset();
}

// ---- Creation time ----

uint64_t initTimeOfCreation()
{
    creationTime = getSequenceTag(0);
    return creationTime;
}

uint64_t nextTimeOfCreation()
{
    creationTime = newSequenceTag(0);
    return creationTime;
}

// Gives the tag stored by the last init or next call without asking for another one; 0 before the
// first.
uint64_t currTimeOfCreation() { return creationTime; }

// ---- Header-change flags ----

int32_t getHeaderChangeFlag(int32_t channel) { return acqLocalWfmHeader[channel].headerChangeFlag; }

void setHeaderChangeFlag(int32_t channel, int32_t value) { acqLocalWfmHeader[channel].headerChangeFlag = value; }

// The flags are ORed together, so the result tells that something is pending, not which state a
// channel is in. Channels that are off are passed over and keep their flags.
int32_t getAnyHeaderChange()
{
    int32_t any = 0;
    for (int ch = 0; ch < ACQ_CHANNELS; ++ch)
        if (activeChannelList[ch] == ACQ_CHANNEL_ON)
            any |= acqLocalWfmHeader[ch].headerChangeFlag;
    return any;
}

// ---- Header pieces ----

void clearAccumAcqCount(WfmFacade* slot) { slot->setAccumulatedWfmCnt(0, kWfm); }

// Used for normal and fast-raster slots alike, since time is implicit dimension 0 in both.
void moveHorizUserViewToSlot(const WfmFacade* local, WfmFacade* slot)
{
    slot->setImplicitDimensionUserViewScale(local->getImplicitDimensionUserViewScale(kImplicitTime, kWfm),
                                            kImplicitTime, kWfm);
    copyUnits(&WfmFacade::getImplicitDimensionUserViewUnits, local, kImplicitTime,
              &WfmFacade::setImplicitDimensionUserViewUnits, slot, kImplicitTime);
    slot->setImplicitDimensionUserViewOffset(local->getImplicitDimensionUserViewOffset(kImplicitTime, kWfm),
                                             kImplicitTime, kWfm);
    slot->setHorizontalReference(local->getHorizontalReference(kImplicitTime, kWfm), kImplicitTime, kWfm);
    slot->setTriggerDelay(local->getTriggerDelay(kImplicitTime, kWfm), kImplicitTime, kWfm);
}

void moveVertUserViewToSlot(const WfmFacade* local, WfmFacade* slot)
{
    // A waveform-database set carries its vertical axis as implicit dimension 1.
    double scale, offset, ref;
    char units[MAX_UNITS_LENGTH] = {};
    // Source and slot are tested separately, with the values held in locals between, so a set can
    // be copied to a plain waveform and the other way round.
    if (isDatabaseSet(local)) {
        scale = local->getImplicitDimensionUserViewScale(kImplicitVert, kWfm);
        local->getImplicitDimensionUserViewUnits(units, kImplicitVert, kWfm);
        offset = local->getImplicitDimensionUserViewOffset(kImplicitVert, kWfm);
        ref = local->getImplicitDimensionReferencePoint(kImplicitVert, kWfm);
    } else {
        scale = local->getExplicitDimensionUserViewScale(kExplicitVert, kWfm);
        local->getExplicitDimensionUserViewUnits(units, kExplicitVert, kWfm);
        offset = local->getExplicitDimensionUserViewOffset(kExplicitVert, kWfm);
        ref = local->getExplicitDimensionReferencePoint(kExplicitVert, kWfm);
    }
    // One terminator serves both branches above, before either setter reads the text.
    units[MAX_UNITS_LENGTH - 1] = '\0';
    if (isDatabaseSet(slot)) {
        slot->setImplicitDimensionUserViewScale(scale, kImplicitVert, kWfm);
        slot->setImplicitDimensionUserViewUnits(units, kImplicitVert, kWfm);
        slot->setImplicitDimensionUserViewOffset(offset, kImplicitVert, kWfm);
        slot->setImplicitDimensionReferencePoint(ref, kImplicitVert, kWfm);
    } else {
        slot->setExplicitDimensionUserViewScale(scale, kExplicitVert, kWfm);
        slot->setExplicitDimensionUserViewUnits(units, kExplicitVert, kWfm);
        slot->setExplicitDimensionUserViewOffset(offset, kExplicitVert, kWfm);
        slot->setExplicitDimensionReferencePoint(ref, kExplicitVert, kWfm);
    }
}

// The local header has the vertical axis as its explicit dimension, the raster slot as implicit
// dimension 1. The values go across unchanged; the factor for raster rows belongs to the scaling,
// not to the view.
void moveZvhVertUserViewToSlot(const WfmFacade* local, WfmFacade* slot)
{
    slot->setImplicitDimensionUserViewScale(local->getExplicitDimensionUserViewScale(kExplicitVert, kWfm),
                                            kImplicitVert, kWfm);
    copyUnits(&WfmFacade::getExplicitDimensionUserViewUnits, local, kExplicitVert,
              &WfmFacade::setImplicitDimensionUserViewUnits, slot, kImplicitVert);
    slot->setImplicitDimensionUserViewOffset(local->getExplicitDimensionUserViewOffset(kExplicitVert, kWfm),
                                             kImplicitVert, kWfm);
    slot->setImplicitDimensionReferencePoint(local->getExplicitDimensionReferencePoint(kExplicitVert, kWfm),
                                             kImplicitVert, kWfm);
}

// Copies the time axis one to one. The dimension's size is not among the values, so the slot keeps
// its own record length.
void moveHorizScalingInfoToSlot(const WfmFacade* local, WfmFacade* slot)
{
    const unsigned short d = kImplicitTime;
    slot->setImplicitDimensionType(local->getImplicitDimensionType(d, kWfm), d, kWfm);
    slot->setImplicitDimensionScale(local->getImplicitDimensionScale(d, kWfm), d, kWfm);
    slot->setImplicitDimensionOffset(local->getImplicitDimensionOffset(d, kWfm), d, kWfm);
    copyUnits(&WfmFacade::getImplicitDimensionUnits, local, d, &WfmFacade::setImplicitDimensionUnits, slot, d);
    slot->setImplicitDimensionMinExtent(local->getImplicitDimensionMinExtent(d, kWfm), d, kWfm);
    slot->setImplicitDimensionMaxExtent(local->getImplicitDimensionMaxExtent(d, kWfm), d, kWfm);
    slot->setImplicitDimensionResolution(local->getImplicitDimensionResolution(d, kWfm), d, kWfm);
    slot->setImplicitDimensionReferencePoint(local->getImplicitDimensionReferencePoint(d, kWfm), d, kWfm);
    slot->setDataSpacing(local->getDataSpacing(d, kWfm), d, kWfm);
    slot->setImpDimUserViewPointDensity(local->getImplicitDimensionUserViewPointDensity(d, kWfm), d, kWfm);
}

void moveVertScalingInfoToSlot(const WfmFacade* local, WfmFacade* slot, int32_t bitResolution)
{
    // Taken only when both sides are database sets, and then just scale, offset and units are
    // copied. Any other pair goes through the explicit dimension below.
    if (isDatabaseSet(local) && isDatabaseSet(slot)) {
        const unsigned short d = kImplicitVert;
        slot->setImplicitDimensionScale(local->getImplicitDimensionScale(d, kWfm), d, kWfm);
        slot->setImplicitDimensionOffset(local->getImplicitDimensionOffset(d, kWfm), d, kWfm);
        copyUnits(&WfmFacade::getImplicitDimensionUnits, local, d, &WfmFacade::setImplicitDimensionUnits, slot, d);
        return;
    }
    const unsigned short d = kExplicitVert;
    const double scale = local->getExplicitDimensionScale(d, kWfm);
    slot->setExplicitDimensionType(local->getExplicitDimensionType(d, kWfm), d, kWfm);
    slot->setExplicitDimensionScale(scale, d, kWfm);
    slot->setExplicitDimensionOffset(local->getExplicitDimensionOffset(d, kWfm), d, kWfm);
    copyUnits(&WfmFacade::getExplicitDimensionUnits, local, d, &WfmFacade::setExplicitDimensionUnits, slot, d);
    slot->setExplicitDimensionMinExtent(local->wfmExplicitDimensionMinExtentGet(d, kWfm), d, kWfm);
    slot->setExplicitDimensionMaxExtent(local->wfmExplicitDimensionMaxExtentGet(d, kWfm), d, kWfm);
    // The samples are 16-bit words whatever the digitizers deliver.
    SYS_ASSERT(bitResolution >= 1 && bitResolution <= 16);
    // One digitizer step expressed in word steps: 8 bits give 1 << 8, so 256 times the scale, and
    // 16 bits give the scale itself. The asserted range keeps the shift between 0 and 15.
    slot->setExplicitDimensionResolution(scale * static_cast<double>(1 << (16 - bitResolution)), d, kWfm);
    slot->setExplicitDimensionFormat(local->getExplicitDimensionFormat(d, kWfm), d, kWfm);
}

void moveZvhHorizScalingInfoToSlot(const WfmFacade* local, WfmFacade* slot)
{
    const unsigned short d = kImplicitTime;
    slot->setImplicitDimensionType(local->getImplicitDimensionType(d, kWfm), d, kWfm);
    // A raster is 500 columns wide whatever the record length.
    const uint32_t size = local->getImplicitDimensionSize(d, kWfm);
    // Spreads the record's whole span over the columns: 5000 points of 1 ns make 10 ns a column.
    // The product is formed in double before the division, so 1250 points give 2.5 times the
    // scale, not 2.
    slot->setImplicitDimensionScale(local->getImplicitDimensionScale(d, kWfm) * size / 500, d, kWfm);
    slot->setImplicitDimensionOffset(local->getImplicitDimensionOffset(d, kWfm), d, kWfm);
    copyUnits(&WfmFacade::getImplicitDimensionUnits, local, d, &WfmFacade::setImplicitDimensionUnits, slot, d);
    slot->setImplicitDimensionMinExtent(local->getImplicitDimensionMinExtent(d, kWfm), d, kWfm);
    slot->setImplicitDimensionMaxExtent(local->getImplicitDimensionMaxExtent(d, kWfm), d, kWfm);
    slot->setImplicitDimensionResolution(local->getImplicitDimensionResolution(d, kWfm), d, kWfm);
    slot->setImplicitDimensionReferencePoint(local->getImplicitDimensionReferencePoint(d, kWfm), d, kWfm);
    slot->setDataSpacing(local->getDataSpacing(d, kWfm), d, kWfm);
    slot->setImpDimUserViewPointDensity(local->getImplicitDimensionUserViewPointDensity(d, kWfm), d, kWfm);
}

void moveZvhVertScalingInfoToSlot(const WfmFacade* local, const WfmFacade* zvh, WfmFacade* slot)
{
    const double scale = local->getExplicitDimensionScale(kExplicitVert, kWfm);
    const double offset = local->getExplicitDimensionOffset(kExplicitVert, kWfm);
    slot->setExplicitDimensionType(local->getExplicitDimensionType(kExplicitVert, kWfm), kExplicitVert, kWfm);
    // A row covers 256 word steps, and the minus sign makes the value fall as the row number
    // rises.
    slot->setImplicitDimensionScale(scale * -256.0, kImplicitVert, kWfm);
    // The constant is 25344 word steps, which is 99 rows of 256. With value = offset + scale *
    // row, row 0 therefore lies 25344 steps from the local offset and row 99 falls exactly on it.
    // The factor above and this term have to change together.
    slot->setImplicitDimensionOffset(offset + scale * 6400 * 3.96, kImplicitVert, kWfm);
    copyUnits(&WfmFacade::getExplicitDimensionUnits, local, kExplicitVert, &WfmFacade::setImplicitDimensionUnits, slot,
              kImplicitVert);
    slot->setImplicitDimensionMinExtent(local->wfmExplicitDimensionMinExtentGet(kExplicitVert, kWfm), kImplicitVert,
                                        kWfm);
    slot->setImplicitDimensionMaxExtent(local->wfmExplicitDimensionMaxExtentGet(kExplicitVert, kWfm), kImplicitVert,
                                        kWfm);
    slot->setImplicitDimensionResolution(local->getExplicitDimensionResolution(kExplicitVert, kWfm), kImplicitVert,
                                         kWfm);
    // The one value taken from the raster's own header, because the slot's data has that header's
    // format and not the local one's.
    slot->setExplicitDimensionFormat(zvh->getExplicitDimensionFormat(kExplicitVert, kWfm), kExplicitVert, kWfm);
}

// In an XY display the horizontal axis is a channel's amplitude as well, so that channel's
// vertical scaling goes into dimension 0. The factors equal those of moveZvhVertScalingInfoToSlot,
// which gives both axes the same 256 steps per position and puts the offset at position 99.
void moveZvhXYHorizScalingInfoToSlot(const WfmFacade* local, WfmFacade* slot)
{
    const double scale = local->getExplicitDimensionScale(kExplicitVert, kWfm);
    const double offset = local->getExplicitDimensionOffset(kExplicitVert, kWfm);
    slot->setImplicitDimensionScale(scale * -256.0, kImplicitTime, kWfm);
    slot->setImplicitDimensionOffset(offset + scale * 6400 * 3.96, kImplicitTime, kWfm);
    copyUnits(&WfmFacade::getExplicitDimensionUnits, local, kExplicitVert, &WfmFacade::setImplicitDimensionUnits, slot,
              kImplicitTime);
    slot->setImplicitDimensionMinExtent(local->wfmExplicitDimensionMinExtentGet(kExplicitVert, kWfm), kImplicitTime,
                                        kWfm);
    slot->setImplicitDimensionMaxExtent(local->wfmExplicitDimensionMaxExtentGet(kExplicitVert, kWfm), kImplicitTime,
                                        kWfm);
    slot->setImplicitDimensionResolution(local->getExplicitDimensionResolution(kExplicitVert, kWfm), kImplicitTime,
                                         kWfm);
    // The vertical axis gets its reference point with the user view, in moveZvhVertUserViewToSlot;
    // dimension 0 gets it here.
    slot->setImplicitDimensionReferencePoint(local->getExplicitDimensionReferencePoint(kExplicitVert, kWfm),
                                             kImplicitTime, kWfm);
}

// ---- Header copies ----

void moveUserViewToSlot(int32_t channel, WfmFacade* waveform)
{
    AcqLocalWfmHeader& entry = acqLocalWfmHeader[channel];
    // An unchanged header leaves the slot as it is, accumulated count included.
    if (entry.headerChangeFlag == ACQ_HEADER_UNCHANGED)
        return;
    // Done before the local header is looked up, so the accumulation starts anew after a change
    // even while there is nothing to copy.
    clearAccumAcqCount(waveform);
    if (const WfmFacade* local = localHeaderOf(channel)) {
        moveHorizUserViewToSlot(local, waveform);
        moveVertUserViewToSlot(local, waveform);
    }
    // Marks the first half as done but not the change as finished: moveScalingInfoToSlot still has
    // to find the flag different from unchanged.
    entry.headerChangeFlag = ACQ_HEADER_VIEW_WRITTEN;
}

// The second half of a header copy. Run before moveUserViewToSlot it would clear the flag, and the
// user view of that change would never be written.
void moveScalingInfoToSlot(int32_t channel, WfmFacade* waveform)
{
    AcqLocalWfmHeader& entry = acqLocalWfmHeader[channel];
    if (const WfmFacade* local = localHeaderOf(channel); local && entry.headerChangeFlag != ACQ_HEADER_UNCHANGED) {
        moveHorizScalingInfoToSlot(local, waveform);
        moveVertScalingInfoToSlot(local, waveform, TheTimebase.getBitResolution());
    }
    // Cleared with or without a local header, which completes the flag's cycle.
    entry.headerChangeFlag = ACQ_HEADER_UNCHANGED;
}

// The raster form of moveUserViewToSlot, sharing its flag and order. It does not touch the slot's
// accumulated count.
void moveZvhUserViewToSlot(int32_t channel, WfmFacade* waveform)
{
    AcqLocalWfmHeader& entry = acqLocalWfmHeader[channel];
    if (entry.headerChangeFlag == ACQ_HEADER_UNCHANGED)
        return;
    if (const WfmFacade* local = localHeaderOf(channel)) {
        moveHorizUserViewToSlot(local, waveform);
        moveZvhVertUserViewToSlot(local, waveform);
    }
    entry.headerChangeFlag = ACQ_HEADER_VIEW_WRITTEN;
}

void moveZvhScalingInfoToSlot(int32_t channel, WfmFacade* waveform)
{
    AcqLocalWfmHeader& entry = acqLocalWfmHeader[channel];
    if (const WfmFacade* local = localHeaderOf(channel); local && entry.headerChangeFlag != ACQ_HEADER_UNCHANGED) {
        const WfmFacade* zvh = zvhLocalWfmHeader[channel];
        // Once the net manager has made the local header, the raster's header for the channel has
        // to exist too; its format is needed below.
        SYS_ASSERT(zvh != nullptr);
        moveZvhHorizScalingInfoToSlot(local, waveform);
        moveZvhVertScalingInfoToSlot(local, zvh, waveform);
    }
    entry.headerChangeFlag = ACQ_HEADER_UNCHANGED;
}

// ---- Status up-maps ----

void upMapAcqRunning() { reportRunning(false); }

void upMapAcqRunningForInit() { reportRunning(true); }

// byUser picks the reason: nonzero for the stop button, 0 for a finished single sequence. Reason,
// status, offsets and count reach the database as one transaction.
void upMapWhyStop(int32_t byUser)
{
    ImmediateReport report;
    report.send(acqMgr_stopped, byUser != 0 ? ACQbuttonStop : ACQsingleSeq);
    report.send(acqMgr_acqStatus, ACQstopped);
    if (acqSetup.acqType == ACQ_TYPE_ROLL) {
        report.send(acqMgr_rollAllowsMathMeasToRun, DBMStrue);
        // A stopped roll counts as one acquisition. Set before sendCount below, which reads it.
        acqStats.acqCount = 1;
    }
    // A channel without a first demultiplexer was not acquired and has no trigger offset to send.
    for (int ch = 0; ch < ACQ_CHANNELS; ++ch)
        if (tSetup.chanDemuxIds[ch][0] != 0)
            report.sendTtOff(ch);
    report.sendCount();
    // Kept so that a preview ended after the stop goes back to stopped, not to the running status
    // before it.
    lastAcqStatus.store(ACQstopped);
    previewFlag.store(0);
}

void upMapAcqPreview(bool preview)
{
    const uint8_t value = preview ? 1 : 0;
    // Calls that change nothing leave before the queue is locked. Fast-raster acquisitions report
    // no preview at all.
    if (acqSetup.acqType == ACQ_TYPE_ZVH || previewFlag.load() == value)
        return;
    previewFlag.store(value);
    ImmediateReport report;
    // Entering sends previewing; leaving sends the status from before, which the preview did not
    // overwrite.
    report.send(acqMgr_acqStatus, value != 0 ? ACQpreviewing : lastAcqStatus.load());
    // The count starts at 0 again on entering and on leaving.
    acqStats.acqCount = 0;
    report.sendCount();
}

// The count precedes DONE in one transaction, so whoever waits for DONE finds the new count in
// place.
void upMapAcqCount()
{
    ImmediateReport report;
    report.sendCount();
    report.send(acqMgr_acqCountGet, DONE);
}

void resetToZeroAndUpmapAcqCount()
{
    acqStats.acqCount = 0;
    upMapAcqCount();
}

void issueAcqOPC()
{
    // Cleared ahead of the returns below, so the executor reads as not running even when no
    // completion is reported.
    acqRunning.store(0);
    // Works once: it swallows this completion and clears itself, and the next one is treated
    // normally.
    if (maskAutoset_ignore_AcqOPC != 0) {
        maskAutoset_ignore_AcqOPC = 0;
        return;
    }
    if (getTimebaseRunStopState() == 0)
        return;   // the user stopped: the stop is already known
    // Only a single sequence ends by itself. Otherwise the time base reads run because
    // the user ran again before this stop was taken (a stop followed at once by *RST
    // or a run), and a stop reported now would override that run.
    if (acqSetup.singleSequence == 0)
        return;
    // A *RST or a run may have been committed as the sequence ended, its batch still on
    // its way to this block: a stop reported now would reach the database after that
    // run and override it. The stop reason went up just before; once it is applied, a
    // run the transaction manager was applying meanwhile has been mapped.
    ImmediateReport report;
    // Has to come before the run state is read, since a run mapped during the wait would otherwise
    // be missed.
    report.awaitLastBatch();
    const HorizRunStop mapped = lastMappedRunStop();
    // A run that stops after a single sequence is the one that has just ended, so its stop is
    // reported. A run with another stop-after mode is newer and must stand. On this return the
    // report closes without values.
    if (mapped.runState == ACQrun && mapped.stopAfter != ACQsingleSeq)
        return;
    // Completion and stop share one transaction, so the database does not hold a complete sequence
    // that still reads as running.
    report.send(acqMgr_sequenceComplete, DBMStrue);
    report.send(acqMgr_runStop, ACQstop);
}

void acqUpmapWfmMgr_newTransactionCountToRTL()
{
    ImmediateReport report;
    report.send(wfmMgr_newTransactionCountToRTL, DBMStrue);
}

SHELL_FUNC(getMappedAcquireType);
SHELL_FUNC(getAcqRunState);
SHELL_FUNC(currTimeOfCreation);
