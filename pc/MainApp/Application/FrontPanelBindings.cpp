/*
 * Binds the parameters named in two tables and keeps the objects in arrays parallel to those
 * tables, so a table index is also an array index. bindOne makes each object, Bind fills the fixed
 * array, BindModelSpecific fills the ranges that the model's features call for, and Get finds an
 * object by name. Targets go on after binding and come off before Release deletes the objects. Two
 * file-level variables give the rest of the program the latest instance and the completion flag.
 */
#include "FrontPanelBindings.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "UpdateTargets.h"
#include "entry_points.h"
#include "readout.h"
#include "ulvastra.h"

// Order matters twice: Bind works from front to back, and Fixed(k) hands out entries by position,
// so an insertion shifts the later indices. The array size comes from kFixedCount; a shorter list
// would still compile and leave null names at the end, which Get would pass to strcmp.
const char* const CFrontPanelBindings::kFixedNames[kFixedCount] = {
    "hardcopyMgr_toggle", "hardcopyMgr_filename", "hardcopyMgr_path", "trigMgr_uiMainType", "wfmMgr_state",
    "signalPathMgr_gain", "signalPathMgr_UIposition", "tposMgr_mainHRef", "tposMgr_mainDelayMode",
    "horzCmdr_mainDTrigPosition", "horzCmdr_mainTimePerDiv", "horzCmdr_mainRecLength", "acqMgr_zvhState",
    "horzCmdr_acqMode", "signalPathMgr_terminationReq", "signalPathMgr_termination", "trigMgr_UImode",
    "trigMgr_mainEdgeSource", "trigMgr_mainActualCoupling", "trigMgr_mainSlope", "trigMgr_UImainTriggerLevel",
    "trigMgr_mainTriggerInit50", "autosetMgr_autosetInProgress", "preferenceMgr_autosetDisplayUndo",
    "setupMgr_factoryInit", "zoomMgr_state", "cursorMgr_function", "cursorMgr_UISrcSelectorActive",
    "cursorMgr_state", "cursorMgr_trackMode", "acqMgr_mainSampleInterval", "dsyMgr_UIstyle", "dsyMgr_format",
    "dsyMgr_palette", "dsyMgr_gratType", "dsyMgr_interpolationFilter", "acqMgr_zvhMode", "acqMgr_rollMode",
    "acqMgr_UIrepet", "acqMgr_doSingleSequence", "dsyMgr_traceIntensity", "dsyMgr_persistence",
    "acqMgr_FPrunStop", "measMgr_snapshot", "measMgr_UItype", "dsyMgr_trigTState", "utilityMgr_screenSaver",
    "utilityMgr_screenSaverDelay", "dsyMgr_dateTimeState", "realDateTime_currentGMTtime", "realDateTime_timeZone",
    "trigMgr_uiMainAdvanced", "trigMgr_uiStatus", "mathWfmMgr_exprMath", "zoomMgr_selectedAxis",
    "acqMgr_trevanishMode", "acqMgr_runStopIndicator", "acqMgr_singleSeqIndicator", "utilityMgr_frontPanelAccess",
    "measMgr_displayState", "measMgr_statisticMode", "measMgr_UIMeasString", "measMgr_value", "measMgr_UIsource1",
    "measMgr_allDisplayState", "measMgr_UImeasIdxToAnnotate", "measMgr_indicatorDetail", "measMgr_mean",
    "measMgr_min", "measMgr_max", "measMgr_stdDev", "measMgr_snapshot", "measMgr_gating", "diag_puMode",
    "diag_puStatus", "zoomMgr_graticuleSplit", "dsyMgr_showRemote", "hardcopyMgr_layout",
    "extAppMgr_appButtonState",
};

// Communication mask testing (feature 32), then communication triggering (4096).
const char* const CFrontPanelBindings::kModelNames[kModelCount] = {
    "mask_displayMask", "maskCount_testStatus", "maskCount_beepOnFailure", "maskCount_beepOnCompletion",
    "extAppMgr_UIctrlWin", "maskCount_testState", "mask_selection", "mask_marginMode", "mask_marginPercentage",
    "trigMgr_commCode", "trigMgr_UIcommAmiUpperThreshold",
};

namespace {
// Splits kModelNames: entries 0 to 8 belong to mask testing, 9 and 10 to communication triggering.
// It must move with the table when a mask name is added or removed.
constexpr int kMaskCount = 9;
constexpr unsigned long kFeatureCommMask = 32;
constexpr unsigned long kFeatureCommTrigger = 4096;
}  // namespace

namespace {
CFrontPanelBindings* s_current = nullptr;
}

CFrontPanelBindings::CFrontPanelBindings() { s_current = this; }

CFrontPanelBindings::~CFrontPanelBindings()
{
    Release();
    // Only the instance made last is current. With A made before B, destroying A leaves B in
    // place, while destroying B leaves null and does not bring A back.
    if (s_current == this)
        s_current = nullptr;
}

CFrontPanelBindings* CFrontPanelBindings::Current() { return s_current; }

int CFrontPanelBindings::AddErrorTarget()
{
    // The leading :: is needed, because inside this class the plain name finds the member itself.
    return ::AddErrorTarget(&errorTarget, "");
}

CParamBase* CFrontPanelBindings::bindOne(const char* name)
{
    // Test hook: the one name that binds as if the instrument did not know it.
    const char* refused = std::getenv("MVL_MAINAPP_UNBOUND_PARAM");
    if (refused && std::strcmp(refused, name) == 0)
        return nullptr;
    // CreateParam can return an object that is not connected. Such an object is deleted here, so a
    // non-null result means connected, and the caller owns it.
    CParamBase* p = CreateParam(name, "", 3);
    if (p && !p->IsConnected()) {
        delete p;
        p = nullptr;
    }
    return p;
}

// Stops at the first failure and keeps what is already bound, so Get may return null for later
// names. A further call skips the filled slots and goes on with the empty ones.
bool CFrontPanelBindings::Bind()
{
    gainRequest.Connect("signalPathMgr_gainReq", LocalHostName(), 1, 3);
    if (!gainRequest.IsConnected())
        return false;
    for (int k = 0; k < kFixedCount; ++k) {
        if (m_fixed[k])
            continue;
        m_fixed[k] = bindOne(kFixedNames[k]);
        if (!m_fixed[k])
            return false;
    }
    return true;
}

bool CFrontPanelBindings::BindModelSpecific()
{
    // Binds the half-open range [from, to) of the model table, passing over slots that are already
    // filled.
    auto bindRange = [this](int from, int to) {
        for (int k = from; k < to; ++k) {
            if (!m_model[k])
                m_model[k] = bindOne(kModelNames[k]);
            if (!m_model[k])
                return false;
            // Entry 0 is the mask display parameter. Its target goes on as soon as that one object
            // exists, even if a later name in the range then fails.
            if (k == 0)
                AttachMaskDisplayTarget(*this);
        }
        return true;
    };
    // An absent feature is not a failure: its range stays null and the result can still be true. A
    // failure in the mask range returns before the trigger range is tried.
    if (CUIModelSpecificFeatures::TestFeature(kFeatureCommMask) && !bindRange(0, kMaskCount))
        return false;
    if (CUIModelSpecificFeatures::TestFeature(kFeatureCommTrigger) && !bindRange(kMaskCount, kModelCount))
        return false;
    return true;
}

void CFrontPanelBindings::AttachTargets()
{
    AttachFrontPanelTargets(*this);
    targetsAttached = true;
}

void CFrontPanelBindings::DetachTargets()
{
    if (!targetsAttached)
        return;
    // The targets must go while the parameter objects still exist, so this has to run before
    // Release.
    DetachFrontPanelTargets(*this);
    targetsAttached = false;
    RemoveErrorTarget(&errorTarget, "");
}

void CFrontPanelBindings::Release()
{
    // gainRequest is a member object, so it is disconnected but not deleted, unlike the heap
    // objects in the arrays.
    gainRequest.Disconnect();
    for (auto* list : {&m_fixed[0], &m_model[0]}) {
        // Both arrays decay to the same pointer type, so the length is chosen by comparing the
        // start address: 79 for the fixed array, 11 for the model's.
        const int n = list == &m_fixed[0] ? kFixedCount : kModelCount;
        for (int k = 0; k < n; ++k) {
            if (list[k]) {
                list[k]->Disconnect();
                delete list[k];
                // Clearing the slot lets Release run twice, as it does when the application
                // releases at shutdown and the destructor calls it again.
                list[k] = nullptr;
            }
        }
    }
}

CParamBase* CFrontPanelBindings::Get(const char* name) const
{
    // The fixed table is searched first and the first match wins, so the second "measMgr_snapshot"
    // object can be reached only through Fixed. An unknown name and a known but unbound one both
    // give null.
    for (int k = 0; k < kFixedCount; ++k)
        if (std::strcmp(kFixedNames[k], name) == 0)
            return m_fixed[k];
    for (int k = 0; k < kModelCount; ++k)
        if (std::strcmp(kModelNames[k], name) == 0)
            return m_model[k];
    return nullptr;
}

namespace {
// Atomic, so that a thread other than the one that sets the flag can read it without a lock.
std::atomic<bool> s_programBindingsComplete{false};
}

bool ProgramBindingsComplete() { return s_programBindingsComplete; }
void SetProgramBindingsComplete(bool complete) { s_programBindingsComplete = complete; }
