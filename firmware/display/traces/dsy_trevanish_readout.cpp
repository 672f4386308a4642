#include "display/dsy_trevanish_readout.h"

#include <algorithm>

#include "display/dsy_exec_settings.h"
#include "display/dsy_timers.h"
#include "display/dsy_work_list.h"
#include "display/records/dsy_acq_mode_record.h"
#include "mapper/up_data_sender.h"
#include "platform/log/sys_assert.h"
#include "shellSym.h"
#include "waveform/wfm_access.h"
#include "waveform/wfm_facade.h"
#include "waveform/wfm_slot_interface.h"

TrevanishTSreadOutData dsyTrevanishTSreadOut;
int32_t dsyTrevanishReadOutUpdateNeeded = 0;
double dsyTrevanishReadOutValue[2] = {0.0, 0.0};

namespace {

constexpr uint32_t ACQtrevanish = 0x006B4004;
constexpr uint32_t trevanish_selTSgmtSec = 0x01510054;
constexpr uint32_t trevanish_refTSgmtSec = 0x01508054;
constexpr uint32_t trevanish_selTSfracSec = 0x0150C060;
constexpr uint32_t trevanish_refTSfracSec = 0x01504060;
constexpr int32_t kJobSelected = 3, kJobReference = 4;

bool segmented() { return dsyExecAM()->acqType == ACQtrevanish; }

// Frames acquired in a segmented set; none in any other (a read-out armed in
// segmented acquisition may meet the pixmap of the waveform database after a mode
// change, which counts no frames).
int32_t acquiredFrames(const WfmFacade* waveform)
{
    if (!segmented() || waveform->getWaveformSetType() != WFMSET_TREVANISH)
        return 0;
    return static_cast<int32_t>(wfmGetNumberOfAcquiredTrevanishs(waveform));
}
uint32_t wfmEnumOf(const WfmFacade* waveform) { return slotIdToDbWfmEnum(wfmGetSlotID(waveform)); }

}  // namespace

uint16_t dsyTrevanishNumber(const WfmFacade* waveform)
{
    const int32_t frames = acquiredFrames(waveform);
    if (frames <= 0)
        return 0;
    const DsyAcqModeRecord* am = dsyExecAM();
    const int32_t selected = wfmIsSlotAReference(waveform) ? am->selFrameRef : am->selFrameLive;
    return static_cast<uint16_t>(std::clamp(selected, 0, frames - 1));
}

void dsySyncTrevanishTSreadOut() { dsyTrevanishReadOutUpdateNeeded = 1; }

void dsyTrevanishArmReadOuts()
{
    if (dsyTrevanishReadOutUpdateNeeded == 0)
        return;
    const uint32_t* flag = DsyAddToWorkList.flag;
    const bool pending = flag[DSY_WL_SW_TIME_STAMP1] != 0 || flag[DSY_WL_SW_TIME_STAMP2] != 0;
    if (!pending || dsyTrevanishReadOutSyncNecessary == 0) {
        DsyAddToWorkList.flag[DSY_WL_SW_TIME_STAMP1] = 1;
        DsyAddToWorkList.flag[DSY_WL_SW_TIME_STAMP2] = 1;
    }
}

void dsyTrevanishROWorkListAddsHook(DsyWorkList* list, const WfmFacade* waveform)
{
    const uint32_t wfm = wfmEnumOf(waveform);
    const DsyAcqModeRecord* am = dsyExecAM();
    if (DsyAddToWorkList.flag[DSY_WL_SW_TIME_STAMP1] != 0 && wfm == am->selWfm)
        dsyWLAppend(list, DSY_WL_TIME_STAMP1);
    if (DsyAddToWorkList.flag[DSY_WL_SW_TIME_STAMP2] != 0 && wfm == am->refWfm)
        dsyWLAppend(list, DSY_WL_TIME_STAMP2);
}

void dsyGetTrevanishTimestamp(const WfmFacade* waveform, int32_t job)
{
    const DsyAcqModeRecord* am = dsyExecAM();
    if (job == kJobSelected) {
        SYS_ASSERT(slotIdToDbWfmEnum(waveform->getWfmSetSlotID()) == am->selWfm);
        const uint32_t f = dsyTrevanishNumber(waveform);
        dsyTrevanishTSreadOut.selGmtSeconds = waveform->getTimeStampGmtSeconds(f, 0);
        dsyTrevanishTSreadOut.selFracSeconds = waveform->getTimeStampFractionalSeconds(f, 0);
        return;
    }
    SYS_ASSERT(slotIdToDbWfmEnum(waveform->getWfmSetSlotID()) == am->refWfm);
    int32_t n = acquiredFrames(waveform);
    if (n > 0)
        --n;
    const uint32_t f = static_cast<uint32_t>(am->refFrame < n ? std::max(am->refFrame, 0) : n);
    dsyTrevanishTSreadOut.refGmtSeconds = waveform->getTimeStampGmtSeconds(f, 0);
    dsyTrevanishTSreadOut.refFracSeconds = waveform->getTimeStampFractionalSeconds(f, 0);
}

void dsyCondUpmapTrevanishTSreadOut(const WfmFacade* waveform, int32_t job)
{
    SYS_ASSERT(job == kJobSelected || job == kJobReference);
    const int own = job == kJobSelected ? DSY_WL_SW_TIME_STAMP1 : DSY_WL_SW_TIME_STAMP2;
    const int other = job == kJobSelected ? DSY_WL_SW_TIME_STAMP2 : DSY_WL_SW_TIME_STAMP1;
    dsyGetTrevanishTimestamp(waveform, job);
    DsyAddToWorkList.flag[own] = 0;
    // The second job of a pair that goes together sends both.
    if (DsyAddToWorkList.flag[other] != 0 && dsyTrevanishReadOutSyncNecessary != 0)
        return;
    dsyTrevanishReadOutUpdateNeeded = 0;
    dsyUpmapTrevanishTSreadOut();
}

void dsyUpmapTrevanishTSreadOut()
{
    if (!segmented())
        return;
    const TrevanishTSreadOutData& d = dsyTrevanishTSreadOut;
    upQueueLock(UPQ_FAST);
    upQueueLong(UPQ_FAST, trevanish_selTSgmtSec, d.selGmtSeconds);
    upQueueLong(UPQ_FAST, trevanish_refTSgmtSec, d.refGmtSeconds);
    upQueueDouble(UPQ_FAST, trevanish_selTSfracSec, d.selFracSeconds);
    upQueueDouble(UPQ_FAST, trevanish_refTSfracSec, d.refFracSeconds);
    upQueueUnlock(UPQ_FAST);
}

void dsyTrevanishReset()
{
    dsyTrevanishTSreadOut = TrevanishTSreadOutData{};
    dsyTrevanishReadOutUpdateNeeded = 0;
    dsyTrevanishReadOutValue[0] = dsyTrevanishReadOutValue[1] = 0.0;
}

SHELL_VAR(dsyTrevanishReadOutUpdateNeeded);
