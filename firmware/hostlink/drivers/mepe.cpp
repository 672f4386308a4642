/*
 * Runs one channel's message exchange as a state machine driven by signals. MEPESignal takes the
 * lock and calls transition, which first latches the signal into the shared flags, then tests for
 * deadlock, then moves by state. A protocol error is returned once to the caller, with the state
 * already moved on to recover from it. The blocked, overflow and input flags are lowered through
 * separate setters, so callers must report when each condition ends or later signals are judged on
 * stale flags.
 */
#include "mepe.h"

// Indexed by the enum values, so the order here must follow Mepe_States; the next two tables
// follow their enums likewise.
const char* const mstates[8] = {"MepeIDLE",     "MepeREAD_NOBRQ", "MepeREAD_BRQ",
                                "MepeSEND",     "MepeQUERY",      "MepeRESPONSE",
                                "MepeDONE",     "MepeDEADLOCKED"};
const char* const msignals[9] = {"MepeNEW_DATA",    "MepeGETCH_BLOCKED", "MepeVALID_QUERY",
                                 "MepeEOM_PARSED",  "MepeRF_BLOCKED",    "MepeBRQ",
                                 "MepeRMT_SENT",    "MepeIB_OVERFLOW",   "MepeDEVCLR"};
const char* const merrors[4] = {"MepeNO_MEPE_ERROR", "MepeUNTERMINATED", "MepeINTERRUPTED",
                                "MepeDEADLOCK"};

Mepe::Mepe(void*, void*) { MEPEInit(); }

// Takes no lock, because transition calls it for MepeDEVCLR with the lock already held.
void Mepe::MEPEInit()
{
    state = MepeIDLE;
    getchBlocked = byteRequest = inputAvailable = rfBlocked = ibOverflow = 0;
}

Mepe_Errors Mepe::mEPEunterminatedProtocolError()
{
    byteRequest = 0;
    state = MepeDONE;
    return MepeUNTERMINATED;
}

// Goes to MepeREAD_NOBRQ, not MepeDONE, since the input that interrupted the response is itself a
// message still to be parsed.
Mepe_Errors Mepe::mEPEinterruptedProtocolError()
{
    byteRequest = 0;
    state = MepeREAD_NOBRQ;
    return MepeINTERRUPTED;
}

// Leaves the flags as they are; the state alone keeps the deadlock from being reported again
// before MepeEOM_PARSED.
Mepe_Errors Mepe::mEPEdeadlockProtocolError()
{
    state = MepeDEADLOCKED;
    return MepeDEADLOCK;
}

Mepe_Errors Mepe::MEPESignal(int32_t signal)
{
    lock.BeginExclusiveAccess();
    Mepe_Errors error = transition(signal);
    lock.EndExclusiveAccess();
    return error;
}

Mepe_Errors Mepe::transition(int32_t signal)
{
    if (signal < MepeNEW_DATA || signal > MepeDEVCLR || state < MepeIDLE || state > MepeDEADLOCKED)
        return MepeNO_MEPE_ERROR;
    switch (signal) {
    // New input cancels a pending read before the state is examined.
    case MepeNEW_DATA: byteRequest = 0; break;
    case MepeGETCH_BLOCKED: getchBlocked = 1; break;
    case MepeRF_BLOCKED: rfBlocked = 1; break;
    case MepeBRQ: byteRequest = 1; break;
    case MepeIB_OVERFLOW: ibOverflow = 1; break;
    case MepeDEVCLR: MEPEInit(); return MepeNO_MEPE_ERROR;
    default: break;
    }
    // Both sides blocked on full buffers, with no read asked for, is a deadlock in
    // any state: an error in the middle of a message (a read that found the query
    // unterminated) leaves the machine out of QUERY while the rest of the message's
    // queries still fill the output.
    if (((signal == MepeRF_BLOCKED && ibOverflow) || (signal == MepeIB_OVERFLOW && rfBlocked)) && !byteRequest &&
        state != MepeDEADLOCKED)
        return mEPEdeadlockProtocolError();
    // A plain query with the read arriving early goes READ_NOBRQ, READ_BRQ, SEND, RESPONSE, DONE;
    // with the read arriving after the query is parsed, QUERY replaces READ_BRQ.
    switch (state) {
    case MepeIDLE:
        if (signal == MepeNEW_DATA) state = MepeREAD_NOBRQ;
        else if (signal == MepeBRQ) return mEPEunterminatedProtocolError();
        break;
    case MepeREAD_NOBRQ:
        if (signal == MepeVALID_QUERY) state = MepeQUERY;
        else if (signal == MepeEOM_PARSED && !inputAvailable) state = MepeIDLE;
        else if (signal == MepeBRQ) {
            if (getchBlocked) return mEPEunterminatedProtocolError();
            state = MepeREAD_BRQ;
        }
        break;
    case MepeREAD_BRQ:
        if (signal == MepeNEW_DATA || signal == MepeGETCH_BLOCKED)
            return mEPEunterminatedProtocolError();
        if (signal == MepeVALID_QUERY) state = MepeSEND;
        break;
    case MepeSEND:
        if (signal == MepeNEW_DATA) return mEPEinterruptedProtocolError();
        if (signal == MepeGETCH_BLOCKED) return mEPEunterminatedProtocolError();
        if (signal == MepeEOM_PARSED) {
            if (inputAvailable) return mEPEinterruptedProtocolError();
            state = MepeRESPONSE;
        }
        break;
    // MepeNEW_DATA is no error here: the rest of the message may still be arriving, so leftover
    // input is judged only at MepeEOM_PARSED.
    case MepeQUERY:
        if (signal == MepeEOM_PARSED) {
            if (inputAvailable) return mEPEinterruptedProtocolError();
            state = MepeRESPONSE;
        } else if (signal == MepeBRQ) {
            if (getchBlocked) return mEPEunterminatedProtocolError();
            state = MepeSEND;
        }
        break;
    case MepeRESPONSE:
        if (signal == MepeNEW_DATA) return mEPEinterruptedProtocolError();
        if (signal == MepeRMT_SENT) {
            state = MepeDONE;
            byteRequest = 0;
        }
        break;
    case MepeDONE:
        if (signal == MepeNEW_DATA) state = MepeREAD_NOBRQ;
        break;
    case MepeDEADLOCKED:
        if (signal == MepeEOM_PARSED)
            state = inputAvailable ? MepeREAD_NOBRQ : byteRequest ? MepeDONE : MepeIDLE;
        break;
    }
    return MepeNO_MEPE_ERROR;
}

// Causes no transition itself; the flag counts at the next MepeEOM_PARSED, so it must be current
// before that signal.
void Mepe::MEPESetInputAvail(uint8_t flag)
{
    lock.BeginExclusiveAccess();
    inputAvailable = flag;
    lock.EndExclusiveAccess();
}

void Mepe::MEPEClearIBOverflow()
{
    lock.BeginExclusiveAccess();
    ibOverflow = 0;
    lock.EndExclusiveAccess();
}

void Mepe::MEPEGetchNoLongerBlocked()
{
    lock.BeginExclusiveAccess();
    getchBlocked = 0;
    lock.EndExclusiveAccess();
}

void Mepe::MEPERfNoLongerBlocked()
{
    lock.BeginExclusiveAccess();
    rfBlocked = 0;
    lock.EndExclusiveAccess();
}

Mepe::Snapshot Mepe::snapshot()
{
    lock.BeginExclusiveAccess();
    Snapshot s{state, getchBlocked, byteRequest, inputAvailable, rfBlocked, ibOverflow};
    lock.EndExclusiveAccess();
    return s;
}
