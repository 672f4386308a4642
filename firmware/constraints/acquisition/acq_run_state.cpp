// Run state, stop-after mode and the single sequence.
#include <cinttypes>
#include <cstdio>

#include "constraints/acquisition/acq_constraints.h"
#include "constraints/acquisition/acq_ids.h"
#include "constraints/constraint_support.h"
#include "hostlink/gpib/opc_state_machine.h"
#include "paramdb/dbms_records.h"
#include "paramdb/store/dbms_db_object.h"
#include "paramdb/store/dbms_interface_lib_ptr.h"
#include "platform/sys_log.h"

using namespace acqcons;

namespace {

template <typename T>
T& arg(void** args, int i)
{
    return *static_cast<T*>(args[i]);
}

// A client waiting in *OPC? reads the run state next: the completion waits for the
// commit, or it would read the state the transaction is replacing. A new sequence
// armed later in the same transaction cancels it.
bool completionWanted = false;

void completeSingleSequence(intptr_t)
{
    if (!completionWanted)
        return;
    completionWanted = false;
    OpcStateMachineSetOperationComplete(OpcHandler, OPC_OPERATION_SINGLE_SEQUENCE);
}

void completeAfterCommit()
{
    completionWanted = true;
    if (DbmsInterfaceLibPtr != nullptr)
        DbmsInterfaceLibPtr->dbmsAfterCommit(completeSingleSequence, 0);
    else
        completeSingleSequence(0);
}

void armSingleSequence()
{
    completionWanted = false;
    OpcStateMachineSetOperationPending(OpcHandler, OPC_OPERATION_SINGLE_SEQUENCE);
}

}  // namespace

// Outputs: run state, stop-after mode, front-panel Run/Stop request, single-sequence
// request. Force flag: the run state.
int32_t acqMgrSetRunStop(int32_t, void** args)
{
    uint32_t& runState = arg<uint32_t>(args, 2);
    uint32_t& stopAfter = arg<uint32_t>(args, 3);
    uint32_t& frontPanelRequest = arg<uint32_t>(args, 4);
    uint32_t& singleSeqRequest = arg<uint32_t>(args, 5);
    int32_t& forceRunState = arg<int32_t>(args, 6);
    const dbmsParameterChangeNoticeType* notices = cfNotices(args);
    for (int32_t n = 0; n < cfNoticeCount(args); ++n) {
        switch (notices[n].paramId) {
        case kFPrunStop:
            if (frontPanelRequest == kOff)
                break;
            stopAfter = kAcqButtonStop;
            runState = runState == kAcqRun ? kAcqStop : kAcqRun;
            frontPanelRequest = kOff;
            break;
        case kDoSingleSequence:
            if (singleSeqRequest == kOff)
                break;
            stopAfter = kAcqSingleSeq;
            runState = kAcqRun;
            // A new sequence starts even when the state already read run.
            forceRunState = 1;
            singleSeqRequest = kOff;
            break;
        default:
            SYS_logMsg("what the?\n");
            CF_UNEXPECTED_NOTICE();
        }
    }
    return 0;
}

// Output: sequence-complete flag. Inputs: run state, stop-after mode. Force
// notify: the two indicators.
int32_t AcqMgrSetRunStopOpcInfo(int32_t, void** args)
{
    uint32_t& sequenceComplete = arg<uint32_t>(args, 2);
    const uint32_t runState = arg<uint32_t>(args, 3);
    const uint32_t stopAfter = arg<uint32_t>(args, 4);
    const dbmsParameterChangeNoticeType* notices = cfNotices(args);
    for (int32_t n = 0; n < cfNoticeCount(args); ++n) {
        switch (notices[n].paramId) {
        case kStopAfter:
        case kRunStop:
            arg<int32_t>(args, 5) = -9;
            arg<int32_t>(args, 6) = -9;
            if (runState == kAcqRun && stopAfter == kAcqSingleSeq) {
                sequenceComplete = kFalse;
                armSingleSequence();
            } else {
                completeAfterCommit();
            }
            break;
        case kSequenceComplete:
            if (sequenceComplete == kTrue)
                completeAfterCommit();
            break;
        default:
            CF_UNEXPECTED_NOTICE();
        }
    }
    return 0;
}

// Outputs: the count request, its indicator.
int32_t acqMgrAcqCountGet(int32_t, void** args)
{
    arg<uint32_t>(args, 3) = arg<uint32_t>(args, 2) == kStart ? kOn : kOff;
    return 0;
}

// Output: the indicator. Inputs: run state, stop-after mode.
int32_t acqMgrUIRunStopGetPseudo(int32_t, void** args)
{
    const uint32_t runState = arg<uint32_t>(args, 1);
    SYS_ASSERT(runState == kAcqRun || runState == kAcqStop);
    arg<uint32_t>(args, 0) = runState == kAcqRun && arg<uint32_t>(args, 2) != kAcqSingleSeq ? kOn : kOff;
    return 0;
}

int32_t acqMgrUISingleSeqGetPseudo(int32_t, void** args)
{
    const uint32_t runState = arg<uint32_t>(args, 1);
    SYS_ASSERT(runState == kAcqRun || runState == kAcqStop);
    arg<uint32_t>(args, 0) = runState == kAcqRun && arg<uint32_t>(args, 2) != kAcqButtonStop ? kOn : kOff;
    return 0;
}

// Output: the count as text. Input: the 64-bit count, taken unsigned.
int32_t acqMgrUIAcqCountGetPseudo(int32_t, void** args)
{
    dbmsNString& text = arg<dbmsNString>(args, 0);
    char digits[24];
    std::snprintf(digits, sizeof digits, "%" PRIu64, static_cast<uint64_t>(arg<int64_t>(args, 1)));
    text.fillWith(digits);
    return 0;
}

// Output: the user's mode. Input: the stored mode.
int32_t acqMgrUIRepetGetPsd(int32_t, void** args)
{
    arg<uint32_t>(args, 0) = arg<uint32_t>(args, 1);
    return 0;
}

// Outputs: the stored mode, the requested mode. Input: the written value.
int32_t acqMgrUIRepetSetPsd(int32_t, void** args)
{
    const uint32_t written = arg<uint32_t>(args, 2);
    arg<uint32_t>(args, 0) = written;
    arg<uint32_t>(args, 1) = written;
    return 0;
}
