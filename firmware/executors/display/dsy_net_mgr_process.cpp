/*
 * Fills in the virtual procedures of the display's net manager process and declares its instance
 * to the system start-up. Start-up creates the executor and waits for its updated signal. Each
 * batch then goes to that executor, and other signals are saved until updated or actNet arrives.
 * DIAG_START has the executor killed, and DIAG_DONE calls the start-up procedure again, which
 * creates a new one. executorPid and the last actNet word pass between the procedures in the
 * process variables.
 */
#include "executors/display/dsy_net_mgr_process.h"
#include "acquisition/acq_sdt_lib.h"

#include "display/dsy_cursors.h"
#include "display/dsy_draw.h"
#include "display/dsy_timers.h"
#include "display/dsy_net_mgr.h"
#include "display/dsy_palette_sync.h"
#include "executive/signal_ids.h"
#include "executive/src/system_init_proc.h"
#include "executors/display/dsy_executor.h"
#include "mapper/cpp_net_mgr.h"

void dsyNetMgrApplyOwnChanges(int32_t* ids, int32_t count)
{
    // Entries are handled in list order, repeated ids included. A list of {0x300001, 0x100019, 7}
    // leaves as {0, 0x100019, 7}; a count of zero leaves the list untouched.
    for (int32_t k = 0; k < count; ++k) {
        if (ids[k] == DSY_CURSOR_POS_ID) {
            dsyRepositionCursors();
            ids[k] = 0;
        } else if (ids[k] == DSY_UPDATE_USER_COLORS_ID) {
            dsyUpdateUserPaletteColors();   // stays in the list: the executor has no sync for it
        }
    }
}

namespace {

DsyNetMgrVars& vars(xPrsNode* self) { return xVars<DsyNetMgrVars>(self); }

// ---- Phases ----
void init(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    DsyNetMgrVars& v = vars(self);
    // The address of ownPid is handed on below, so it has to be a process variable: a local would
    // be gone when this procedure returns.
    v.ownPid = self->self;
    v.netMgrId = sig::NETMGR_DSY;
    *xLocals<InitNetMgrParams>(frame).cppNetMgr = dsyCppNetMgrInit(&v.ownPid);
}

void hookup(xPrsNode*, xPrdNode*, xSignalNode) { dsyCppNetMgrHookup(); }

void startup(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    DsyNetMgrVars& v = vars(self);
    // This procedure runs again after diagnostics. The flag limits dsyCppNetMgrStartup to the
    // first pass, while the executor is created on each one.
    if (!v.startupDone) {
        v.startupDone = true;
        dsyCppNetMgrStartup();
    }
    v.executorPid = xCreate(self, &aDsyExecutorSet);
    xPrdNextState(frame, "waitForUpdated");
}

void startupUpdated(xPrsNode*, xPrdNode* frame, xSignalNode) { xReturn(frame); }

// ---- processChanges ----
void changesStart(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    DsyNetMgrVars& v = vars(self);
    ProcessChangesParams& p = xLocals<ProcessChangesParams>(frame);
    // The boot's power-up sequence ends by initialising the display controller
    // again: what the batches draw comes after it.
    acqWaitForPowerupDiags();
    // Has to come before the batch is packed: the cursor entry is zeroed in p.changes itself, and
    // the signal must carry that zero.
    dsyNetMgrApplyOwnChanges(&p.changes.dataId[0], p.changes.changeCount);
    xSignalNode out = xNewSignal(sig::updateSettings, RtlDataIdChangedType::kBytes);
    SignalParamWriter w(xParams(out), RtlDataIdChangedType::kBytes);
    w.put(p.changes);
    xOutput(self, &out, v.executorPid);
    dsyPreviewStartTimer();
    xPrdNextState(frame, "waitForUpdatedExecutor");
}

void changesUpdated(xPrsNode*, xPrdNode* frame, xSignalNode) { xReturn(frame); }

// Diagnostics start while the executor holds the batch: it finishes the batch, the
// kill ignores its updated, and the batch ends with diagnostics.
void changesActNet(xPrsNode* self, xPrdNode* frame, xSignalNode s)
{
    vars(self).actCoorRequest = xGetWord(s, 5);
    xCallVirtual(self, "processActCoorRequest");
    xReturn(frame);
}

// ---- processActCoorRequest ----
void sendDiagReady(xPrsNode* self) { netMgrSendDiagReady(self, sig::NETMGR_DSY); }

void actStart(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    DsyNetMgrVars& v = vars(self);
    if (v.actCoorRequest != sig::DIAG_START) {
        sdtAssert("dsyNetMgr: ActNet signal received: NOT DIAG_START");
        return;
    }
    // The kill precedes the ready message, so diagnostics are not reported ready while the
    // executor is still to be stopped.
    killExecutorWithTimeout(self, v.executorPid, 0);
    sendDiagReady(self);
    xPrdNextState(frame, "waitForDiagToFinish");
}

void actNetDuringDiag(xPrsNode* self, xPrdNode* frame, xSignalNode s)
{
    DsyNetMgrVars& v = vars(self);
    v.actCoorRequest = xGetWord(s, 5);
    if (v.actCoorRequest == sig::DIAG_DONE)
        xCallVirtual(self, "startupNetMgr");
    else
        sdtAssert("dsyNetMgr: ActNet signal received: NOT DIAG_DONE");
    xReturn(frame);
}

// A late answer of the stopped executor.
void updatedDuringDiag(xPrsNode*, xPrdNode*, xSignalNode) {}

xProcedureType initProc("initNetMgr", sizeof(InitNetMgrParams), init);
xProcedureType hookupProc("hookupNetMgr", 0, hookup);
xProcedureType startupProc("startupNetMgr", 0, startup);
xProcedureType changesProc("processChanges", sizeof(ProcessChangesParams), changesStart);
xProcedureType actProc("processActCoorRequest", 0, actStart);

void netMgrStart(xPrsNode* self, xSignalNode sig)
{
    DsyNetMgrVars& v = vars(self);
    // This type's own variables are filled before the inherited start takes over, so whatever that
    // start runs finds them set.
    v.executorPid = SDL_NULL;
    v.ownPid = self->self;
    v.startupDone = false;
    xSuperStart(self, sig, &dsyNetMgrType);
}

}  // namespace

xProcessType dsyNetMgrType("dsyNetMgr", &netManagerType, sizeof(DsyNetMgrVars));
const xInstanceSet aDsyNetMgrSet("aDsyNetMgr", &dsyNetMgrType);

namespace {

// Runs during static initialisation, after the types and procedures defined above it. Moved ahead
// of them, it would use objects that are not yet constructed.
const bool declared = [] {
    dsyNetMgrType.start(netMgrStart)
        .virtualProcedure("initNetMgr", &initProc)
        .virtualProcedure("hookupNetMgr", &hookupProc)
        .virtualProcedure("startupNetMgr", &startupProc)
        .virtualProcedure("processChanges", &changesProc)
        .virtualProcedure("processActCoorRequest", &actProc);
    // A signal that arrives before the new executor has reported is saved, so it is handled after
    // start-up has returned.
    startupProc.state("waitForUpdated").input(sig::updated, startupUpdated).saveOthers();
    changesProc.state("waitForUpdatedExecutor")
        .input(sig::updated, changesUpdated)
        .input(sig::actNet, changesActNet)
        .saveOthers();
    actProc.state("waitForDiagToFinish")
        .input(sig::actNet, actNetDuringDiag)
        .input(sig::updated, updatedDuringDiag)
        .saveOthers();
    netMgrDeclareStatic(&aDsyNetMgrSet, SYSINIT_DSY_GATE);
    return true;
}();

}  // namespace
