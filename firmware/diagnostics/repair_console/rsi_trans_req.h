// The repair console's settings as transactions: a fixed record of the sixteen
// diagnostics parameters the console sets, the console's values translated into
// parameter values, and a sender that hands one entry or a fixed set of them to the
// transaction manager as one transaction, with at most one of the console's
// transactions in flight (a semaphore, returned only by the completion call-back).
#pragma once
#include <semaphore.h>

#include <cstdint>

#include "paramdb/tmgr_input_queue.h"
#include "paramdb/tmgr_request_message.h"

constexpr uint32_t RSI_DATA_SENDER_CLIENT_ID = 0;
constexpr int RSI_NUM_TRANS_ENTRIES = 16;
constexpr uint32_t RSI_TEST_KEY_BLOCK_BYTES = 132;   // a string value: length and 128 characters
constexpr int32_t RSI_TEST_KEY_LENGTH_FIELD = 3;

class RsiTransReq1 {
public:
    RsiTransReq1();
    ~RsiTransReq1();
    RsiTransReq1(const RsiTransReq1&) = delete;
    RsiTransReq1& operator=(const RsiTransReq1&) = delete;

    // The console value of that parameter number, translated into its entry; a
    // number or value outside the tables is an assertion.
    void WriteData(int32_t number, intptr_t value);
    // The key text (number 3), at most 8 characters, zero-padded.
    void WriteTestKey(const char* key);
    ParamIdAndDataType* getData(int32_t number);
    // The sets' entries in sending order, ended by a null entry (out: at least 10).
    void getTransactionData(ParamIdAndDataType** out);
    void getTransactionData_PU(ParamIdAndDataType** out);
    void getTransactionData_Test(ParamIdAndDataType** out);

    ParamIdAndDataType entries[RSI_NUM_TRANS_ENTRIES];

private:
    void writeWord(int entry, int32_t word);
    void fill(const int* order, int count, ParamIdAndDataType** out);
};

class RsiDataSender1 {
public:
    // Creates the input queue on TmgrPtr.
    RsiDataSender1();
    ~RsiDataSender1();
    RsiDataSender1(const RsiDataSender1&) = delete;
    RsiDataSender1& operator=(const RsiDataSender1&) = delete;

    void sendTransReq1(RsiTransReq1* record, int32_t number);
    void sendTransReq2(RsiTransReq1* record);
    void sendTransReq_PU(RsiTransReq1* record);
    void sendTransReq_Test(RsiTransReq1* record);

    // Waits until no console transaction is in flight.
    void beginTransaction();
    // A copy of the entry's value into the message.
    void receiveData(const ParamIdAndDataType* entry);
    // The message to the transaction manager, when it holds entries.
    void endOfTransmission();
    // From the completion call-back: the copies go, the next transaction may start.
    void endOfTransaction();

    TmgrInputQueue* queue = nullptr;
    TmgrRequestMessage* message = nullptr;

private:
    void sendList(ParamIdAndDataType** list);
};

extern RsiDataSender1* rsiDataSender;
extern RsiTransReq1* dbReq;
extern sem_t rsiSem;

// Once per load (the start-up script, after TmgrInit): the semaphore, the sender
// and the record; later calls do nothing. Returns 0.
int initRsiTMQueue();
void rsiDataSenderEndOfTransaction(void* sender);

// The console's entries: read the console value(s), write the record, send.
void rsiSendTransReq1(int32_t number);
void rsiSendTransReq2();
void rsiSendTransReq_PU();
void rsiSendTransReq_Test();
// Copies every console value into the record and sends nothing.
void rsiSendTransReq();
