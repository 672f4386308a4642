// The GPIB system's input queue to the transaction manager (client 0x8000, 500
// entries, saving) and its change-notification registration.
#pragma once
#include "paramdb/tmgr_input_queue.h"
#include "paramdb/tmgr_request_message.h"
#include "semLib.h"

struct GpibTmgrClient {
    TmgrInputQueue* queue = nullptr;
    TmgrRequestMessage* message = nullptr;
    SEM_ID transactionDone = nullptr;   // given by gpibEndOfTransaction
};

extern GpibTmgrClient GpibSystemTmgrClient;

// Init phase of the GPIB system, after TmgrInit: creates the queue and registers
// gpibChangeNotify. Returns 0.
int gpibInit();
