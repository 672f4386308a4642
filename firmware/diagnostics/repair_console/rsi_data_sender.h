// The repair console's data sender: its input queue to the transaction manager
// (client 0, 15 entries, saving) and the completion call-back that wakes the
// sender waiting for its batch.
#pragma once
#include "paramdb/tmgr_input_queue.h"
#include "paramdb/tmgr_request_message.h"
#include "semLib.h"

constexpr uint32_t RSI_DATA_SENDER_CLIENT_ID = 0;

class RsiDataSender {
public:
    // Creates the queue on TmgrPtr.
    RsiDataSender();
    RsiDataSender(const RsiDataSender&) = delete;
    RsiDataSender& operator=(const RsiDataSender&) = delete;

    TmgrInputQueue* queue = nullptr;
    TmgrRequestMessage* message = nullptr;
    SEM_ID transactionDone;   // given by the completion call-back
};

extern RsiDataSender* RsiDataSenderPtr;

// Init phase of the repair console's sender, after TmgrInit. Returns 0.
int rsiDataSenderInit();
// Completion call-back of the sender's queue (argument: the sender).
void rsiDataSenderEndOfTransaction(void* argument);
