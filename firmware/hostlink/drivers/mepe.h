// The IEEE 488.2 message exchange protocol of one remote channel: the driver
// feeds it signals as bytes arrive, as the parser progresses and as output
// leaves; it answers the protocol errors (query unterminated, interrupted,
// deadlock) that the driver turns into events for its command processor.
#pragma once
#include <cstdint>

#include "hostlink/drivers/driver_abstractions.h"

enum Mepe_States : int32_t {
    MepeIDLE,
    MepeREAD_NOBRQ,
    MepeREAD_BRQ,
    MepeSEND,
    MepeQUERY,
    MepeRESPONSE,
    MepeDONE,
    MepeDEADLOCKED,
};

enum Mepe_Signals : int32_t {
    MepeNEW_DATA,
    MepeGETCH_BLOCKED,
    MepeVALID_QUERY,
    MepeEOM_PARSED,
    MepeRF_BLOCKED,
    MepeBRQ,
    MepeRMT_SENT,
    MepeIB_OVERFLOW,
    MepeDEVCLR,
};

enum Mepe_Errors : int32_t {
    MepeNO_MEPE_ERROR,
    MepeUNTERMINATED,
    MepeINTERRUPTED,
    MepeDEADLOCK,
};

extern const char* const mstates[8];
extern const char* const msignals[9];
extern const char* const merrors[4];

class Mepe {
public:
    // The virtual channel passes its driver and status handler; neither is kept.
    Mepe(void* driver = nullptr, void* statusHandler = nullptr);
    Mepe(const Mepe&) = delete;
    Mepe& operator=(const Mepe&) = delete;

    Mepe_Errors MEPESignal(int32_t signal);
    void MEPESetInputAvail(uint8_t flag);
    void MEPEClearIBOverflow();
    void MEPEGetchNoLongerBlocked();
    void MEPERfNoLongerBlocked();
    void MEPEInit();

    // A consistent copy, for tests and the shell.
    struct Snapshot {
        int32_t state;
        uint8_t getchBlocked, byteRequest, inputAvailable, rfBlocked, ibOverflow;
    };
    Snapshot snapshot();

private:
    Mepe_Errors mEPEunterminatedProtocolError();
    Mepe_Errors mEPEinterruptedProtocolError();
    Mepe_Errors mEPEdeadlockProtocolError();
    Mepe_Errors transition(int32_t signal);

    ExclusiveAccess lock;
    int32_t state = MepeIDLE;
    uint8_t getchBlocked = 0;
    uint8_t byteRequest = 0;
    uint8_t inputAvailable = 0;
    uint8_t rfBlocked = 0;
    uint8_t ibOverflow = 0;
};
