/*
 * Runs diagnostics rounds as a countdown over a table of registered pids. Registration files each
 * sender under its net manager number, and netAct then carries a request code and a list of
 * numbers. DIAG_START saves the list, the requester and the number of answers due; DIAG_READY
 * counts those answers down; DIAG_DONE walks the saved list, not the one in its own signal. A
 * round therefore needs the registrations first and then the three requests in that order.
 */
#include "executive/src/act_coordinator.h"

#include "executive/exec_records.h"
#include "executive/sdt_platform.h"
#include "executive/signal_ids.h"
#include "mapper/cpp_net_mgr.h"

namespace {

constexpr int kNetMgrs = 4;

// netMgrPids and diagReady are indexed by net manager number, 0 to 3. diagNetMgrs.netMgrs is
// indexed by position and holds such numbers.
struct ActCoordinatorVars {
    SDL_PId netMgrPids[kNetMgrs];
    int32_t diagReady[kNetMgrs];
    NetMgrList diagNetMgrs;
    SDL_PId diagRequester;
    int32_t pendingCount;
    int32_t request;
    NetMgrList requestList;
};

ActCoordinatorVars& vars(xPrsNode* self) { return xVars<ActCoordinatorVars>(self); }

void sendActNet(xPrsNode* self, int32_t request, SDL_PId to)
{
    xSignalNode out = xNewSignal(sig::actNet, 4);
    xPutWord(out, 5, request);
    xOutput(self, &out, to);
}

void actCoorStart(xPrsNode* self, xSignalNode)
{
    vars(self) = ActCoordinatorVars{};
    xNextState(self, "Idle");
}

void onRegister(xPrsNode* self, xSignalNode s)
{
    vars(self).netMgrPids[xGetWord(s, 5)] = self->sender;
}

void onNetAct(xPrsNode* self, xSignalNode s)
{
    ActCoordinatorVars& v = vars(self);
    SignalParamReader reader(xParams(s), xSignalSize(s) - SDT_HEADER_BYTES);
    reader.getInt(&v.request);
    v.requestList = NetMgrList{};
    reader.get(&v.requestList);
    if (v.request == sig::DIAG_START) {
        v.pendingCount = v.requestList.numberOfNetMgrs;
        v.diagNetMgrs = v.requestList;
        v.diagRequester = self->sender;
        for (int32_t k = 0; k < v.diagNetMgrs.numberOfNetMgrs; ++k) {
            const int32_t number = v.diagNetMgrs.netMgrs[k];
            if (v.netMgrPids[number] == SDL_NULL) {
                sdtAssert("ActCoordinator: request for  unregistered NetMgr");
                break;
            }
            sendActNet(self, sig::DIAG_START, v.netMgrPids[number]);
            v.diagReady[number] = 0;
        }
    } else if (v.request == sig::DIAG_READY) {
        const int32_t number = v.requestList.netMgrs[0];
        // The flag keeps a repeated answer from being counted twice. With net managers 0 and 2
        // named, pendingCount starts at 2; the answer of 0 makes it 1, and that of 2 makes it 0
        // and releases DIAG_READY to the requester.
        if (v.diagReady[number] == 0) {
            v.diagReady[number] = 1;
            if (--v.pendingCount < 1)
                sendActNet(self, sig::DIAG_READY, v.diagRequester);
        } else {
            sdtAssert("ActCoordinator: NetMgr ready for Diags:  signal already received");
        }
    } else if (v.request == sig::DIAG_DONE) {
        for (int32_t k = 0; k < v.diagNetMgrs.numberOfNetMgrs; ++k)
            sendActNet(self, sig::DIAG_DONE, v.netMgrPids[v.diagNetMgrs.netMgrs[k]]);
    }
}

}  // namespace

xProcessType actCoordinatorType("ActCoordinator", nullptr, sizeof(ActCoordinatorVars));
const xInstanceSet activityCoordinatorSet("activityCoordinator", &actCoordinatorType);

namespace {

const bool declared = [] {
    actCoordinatorType.start(actCoorStart);
    actCoordinatorType.state("Idle")
        .input(sig::registerWithActCoor, onRegister)
        .input(sig::netAct, onNetAct);
    sdtRegisterStaticProcess(&activityCoordinatorSet);
    return true;
}();

}  // namespace
