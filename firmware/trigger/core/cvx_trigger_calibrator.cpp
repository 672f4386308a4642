/*
 * Runs setup, calibrate and restore in that order, and returns the verdict that calibrate reached
 * before restore starts. The verdict travels through passingFlag: calibrate raises it, fail()
 * lowers it during the run, and it then chooses between saving and reloading the bank. The scale
 * is stored first because setCvrToDivs multiplies by it.
 */
#include "trigger/cvx_trigger_calibrator.h"

#include "diagnostics/cal_statuses.h"
#include "mapper/up_data/db_handshake.h"
#include "mapper/up_data/immediate_q_access.h"
#include "platform/log/sys_log.h"
#include "trigger/cvx_comparator.h"
#include "trigger/cvx_comparator_warehouse.h"
#include "trigger/trig_counters.h"
#include "trigger/trig_status.h"
#include "trigger/trigger_system.h"
#include "vertical/calibration/cvr_driver.h"

ITriggerCalibrator* triggerCalibrator = nullptr;

namespace {

constexpr int32_t kTriggerBank = 17;
constexpr int32_t kDelayedLogic = 55;
constexpr int32_t kCalibrationUsage = 670;

}  // namespace

bool CvxTriggerCalibrator::selfCalibrate(float scale)
{
    if (trigComparatorDebug != 0)
        SYS_logMsg("starting CvxTriggerCalibrator::selfCalibrate()\n");
    cvrScale = scale;
    setup();
    const bool result = calibrate();
    restore();
    return result;
}

// With a scale of 0.5, a request for 2 divisions asks setCVR for 1 V.
float CvxTriggerCalibrator::setCvrToDivs(float divisions) { return setCVR(divisions * cvrScale); }

void CvxTriggerCalibrator::setup()
{
    if (triggerSystem != nullptr)
        triggerSystem->deactivate();
    openImmediateQ();
    acqWaitForDBComplete();
    setMinimumHoldoff();
    setAutoTrigger(TRIG_AUTO_OFF);
    selectDelayTrigTypeUsage(kDelayedLogic, kCalibrationUsage);
}

bool CvxTriggerCalibrator::calibrate()
{
    // Raised before the comparators run because fail() only lowers it, so one failed step decides
    // for the whole bank.
    passingFlag = 1;
    if (trigComparatorWarehouse != nullptr)
        trigComparatorWarehouse->calibrateComparators();
    if (passingFlag != 0)
        cc_saveIDBank(kTriggerBank);
    else
        cc_restoreIDBank(kTriggerBank);
    return passingFlag != 0;
}

void CvxTriggerCalibrator::restore()
{
    if (trigComparatorDebug != 0)
        SYS_logMsg("CvxTriggerCalibrator::restore()\n");
    // Replaces the usage chosen in setup before the trigger system is activated again.
    selectDelayTrigTypeUsage(trigcode::TRIGdelayByTime, trigcode::TRIGafterTime);
    openImmediateQ();
    if (triggerSystem != nullptr)
        triggerSystem->activate();
    acqWaitForDBComplete();
}
