// The net manager base process type: takes a block through the three start-up
// phases, pulls each batch of changed data from the mapper and hands the changed
// ids to the derived type, registers with the activity coordinator, and stops
// executors with time-outs. Derived types add variables (their struct derives
// from NetManagerVars) and redefine the virtual procedures "initNetMgr",
// "hookupNetMgr", "startupNetMgr", "processChanges" and "processActCoorRequest".
#pragma once
#include <cstdint>
#include <vector>

#include "executive/exec_records.h"
#include "sdt.h"

class CppNetMgr;

struct NetManagerVars {
    int32_t netMgrId;
    CppNetMgr* cppNetMgr;
    RtlDataIdChangedType changedIds;
    int32_t actCoorRequest;
    // The pid cell the block's mapper side posts to: this net manager's pid.
    SDL_PId pidCell;
};

// Parameters of the virtual procedures (copied into their locals).
struct InitNetMgrParams {
    CppNetMgr** cppNetMgr;
};
struct ProcessChangesParams {
    CppNetMgr** cppNetMgr;
    RtlDataIdChangedType changes;
};

constexpr int NETMGR_MAX_EXECS = 50;
struct ExecIdItem {
    SDL_PId execPid = SDL_NULL;
    int32_t execOsTaskId = 0;
    friend bool operator==(const ExecIdItem&, const ExecIdItem&) = default;
};
struct ExecIdList {
    int32_t useBruteForce = 0;
    int32_t execCount = 0;
    ExecIdItem execIds[NETMGR_MAX_EXECS];
    friend bool operator==(const ExecIdList&, const ExecIdList&) = default;
};

constexpr int NETMGR_KILL_FIRST_TICKS = 50;
constexpr int NETMGR_KILL_SECOND_TICKS = 100;
// Ids one changed-id list carries: the transaction id and 199 more; a larger batch
// reaches processChanges in several lists.
constexpr int NETMGR_MAX_CHANGED_IDS = 200;

extern xProcessType netManagerType;
// Debug switch of killExecListWithTimeout; only adds log lines.
extern int32_t killExecListDebug;

// The procedures of the base, for the derived types; each returns when done.
// Ids past the list's room go to overflow (a batch of a full block list holds one
// more); without one they are an assertion.
void getAllRtlData(xPrsNode* self, CppNetMgr* cppNetMgr, RtlDataIdChangedType* changedIds,
                   std::vector<int32_t>* overflow = nullptr);
void killExecutorWithTimeout(xPrsNode* self, SDL_PId executor, int32_t osTaskId);
void killExecListWithTimeout(xPrsNode* self, const ExecIdList& list);
// Tells the activity coordinator that this net manager (its id in the net-manager
// list) is ready for diagnostics.
void netMgrSendDiagReady(xPrsNode* self, int32_t netMgrId);

// A static net manager set: its channels from the system initialisation process's
// gate (the phases), to that process (phaseComplete) and to the activity
// coordinator, and its place in the static table.
void netMgrDeclareStatic(const xInstanceSet* set, const char* sysInitGate);
// The pid cell the block's mapper side posts to.
inline SDL_PId* netMgrPidCell(xPrsNode* self) { return &xVars<NetManagerVars>(self).pidCell; }
