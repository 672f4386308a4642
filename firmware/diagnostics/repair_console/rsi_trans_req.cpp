/*
 * Turns console settings into parameter-database transactions in two steps. The rsiSendTransReq
 * functions first translate the current rsiVars values into the shared record dbReq, then
 * rsiDataSender copies the chosen entries into its one message and queues it. A new send blocks on
 * rsiSem until the previous message has completed, and completion arrives through a call-back that
 * empties the message and posts the semaphore. initRsiTMQueue has to run before any of these
 * sends, because it creates the semaphore, the sender and the record.
 */
#include "diagnostics/rsi_trans_req.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "diagnostics/diag_param_ids.h"
#include "diagnostics/rsi_console_vars.h"
#include "paramdb/dbms_records.h"
#include "paramdb/tmgr.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "shellSym.h"

RsiDataSender1* rsiDataSender = nullptr;
RsiTransReq1* dbReq = nullptr;
sem_t rsiSem;

namespace {

// The diagnostics parameters (mvlscope.dbdef) and their enumerators.
using namespace diagparams;


constexpr int32_t OFF = 0x00264004;
constexpr int32_t ON = 0x00268004;
constexpr int32_t ALL = 0x00018004;
constexpr int32_t DIAGsubsystem = 0x00898004;
constexpr int32_t DIAGarea = 0x0087C004;
constexpr int32_t DIAGtest = 0x0089C004;
constexpr int32_t DIAGnoRequest = 0x00888004;
constexpr int32_t DIAGpowerupRequest = 0x00890004;
constexpr int32_t DIAGtestRequest = 0x008A0004;
constexpr int32_t DIAGcalRequest = 0x00880004;
constexpr int32_t DIAGrequest = 0x00894004;
constexpr int32_t DIAGuserMode = 0x00BFC004;
constexpr int32_t DIAGfactoryMode = 0x00BF4004;
constexpr int32_t kChannels[] = {ALL,        0x00448004, 0x0044C004, 0x00450004, 0x00454004,
                                 0x002B8004, 0x002BC004, 0x002C0004, 0x00518004};   // WFMch1..8
// Indexed directly by the console's value, like the channel and request tables: level 2 gives
// DIAGtest, request 3 gives DIAGcalRequest. The order is therefore part of the console's
// numbering.
constexpr int32_t kLevels[] = {DIAGsubsystem, DIAGarea, DIAGtest};
constexpr int32_t kRequests[] = {DIAGnoRequest, DIAGpowerupRequest, DIAGtestRequest, DIAGcalRequest, DIAGrequest};

struct InitialEntry {
    uint32_t paramId;
    int32_t value;
};
// The position in this table is the entry number that entryOf, kTestKeyEntry and the three sets
// below use. Moving a row without changing those would send a value under another parameter's id.
const InitialEntry kInitial[RSI_NUM_TRANS_ENTRIES] = {
    {diag_level, DIAGsubsystem}, {diag_selectSubsystem, 1}, {diag_selectArea, 1},
    {diag_selectTest, 1},        {diag_selectLast, 1},      {diag_failuresClear, OFF},
    {diag_calDiagRequest, DIAGnoRequest}, {diag_controlLoop, OFF}, {diag_controlHalt, OFF},
    {diag_controlGuardBand, OFF}, {diag_controlDebug, OFF}, {diag_controlRSI, OFF},
    {diag_testKey, 0},           {diag_calSubsystem, ALL},  {diag_calChannel, ALL},
    {diag_puMode, DIAGuserMode},
};
constexpr int kTestKeyEntry = 12;

// Console parameter number -> record entry (-1: not in the record).
int entryOf(int32_t number)
{
    // For example, RSI_REQUEST gives 6, and row 6 of kInitial is diag_calDiagRequest.
    switch (number) {
    case RSI_CAL_SUBSYSTEM: return 13;
    case RSI_CAL_CHANNEL: return 14;
    case RSI_TEST_KEY: return kTestKeyEntry;
    case RSI_CLEAR_FAILURES: return 5;
    case RSI_LOOP: return 7;
    case RSI_HALT: return 8;
    case RSI_GUARD_BAND: return 9;
    case RSI_DEBUG: return 10;
    case RSI_CONSOLE: return 11;
    case RSI_PU_MODE: return 15;
    case RSI_LEVEL: return 0;
    case RSI_SEL_SUBSYS: return 1;
    case RSI_SEL_AREA: return 2;
    case RSI_SEL_TEST: return 3;
    case RSI_SEL_LAST: return 4;
    case RSI_REQUEST: return 6;
    default: return -1;
    }
}

// Constantly false, so asserting it always fails; the name states the reason.
const bool unknownConsoleNumber = false;

// Entry numbers in sending order, with the request (6) last in each set, so it follows the
// settings it goes with. The level, the four selections and the calibration subsystem are in none
// of the sets; they are sent only singly, through rsiSendTransReq1.
constexpr int kDiagSet[] = {14, 5, 7, 8, 9, 10, 11, 6};
constexpr int kPowerUpSet[] = {14, 5, 7, 8, 9, 10, 11, 15, 6};
constexpr int kTestSet[] = {12, 7, 10, 6};

// The console's current value of a record number (the test key is sent as text).
intptr_t consoleValue(int32_t number)
{
    switch (number) {
    case RSI_CAL_SUBSYSTEM: return rsiVars.calSubsystem;
    case RSI_CAL_CHANNEL: return rsiVars.calChannel;
    case RSI_CLEAR_FAILURES: return rsiVars.clearFailures;
    case RSI_LOOP: return rsiVars.loop;
    case RSI_HALT: return rsiVars.halt;
    case RSI_GUARD_BAND: return rsiVars.guardBand;
    case RSI_DEBUG: return rsiVars.debug;
    case RSI_CONSOLE: return rsiVars.console;
    case RSI_PU_MODE: return rsiVars.puMode;
    case RSI_LEVEL: return rsiVars.level;
    case RSI_SEL_SUBSYS: return rsiVars.selSubsys;
    case RSI_SEL_AREA: return rsiVars.selArea;
    case RSI_SEL_TEST: return rsiVars.selTest;
    case RSI_SEL_LAST: return rsiVars.selLast;
    case RSI_REQUEST: return rsiVars.request.load();
    default:
        SYS_ASSERT(unknownConsoleNumber);
        return 0;
    }
}

void writeConsoleValue(int32_t number)
{
    // The key is text and has no case in consoleValue, which would assert on its number.
    if (number == RSI_TEST_KEY)
        dbReq->WriteTestKey(rsiVars.testKey);
    else
        dbReq->WriteData(number, consoleValue(number));
}

}  // namespace

// ---- the record

RsiTransReq1::RsiTransReq1()
{
    // Each entry gets its own heap block, the text entry as well as the words, so the destructor
    // can free them all alike.
    for (int i = 0; i < RSI_NUM_TRANS_ENTRIES; ++i) {
        ParamIdAndDataType& e = entries[i];
        e.paramId = kInitial[i].paramId;
        e.elem = -1;
        e.setInfo = directSet;
        if (i == kTestKeyEntry) {
            e.sizeOfData = RSI_TEST_KEY_BLOCK_BYTES;
            // Zeroed so that the characters behind the key area stay zero: a key that fills its
            // whole area still ends at a zero.
            auto* text = static_cast<dbmsNString*>(std::calloc(1, RSI_TEST_KEY_BLOCK_BYTES));
            SYS_ASSERT(text != nullptr);
            text->numChars = RSI_TEST_KEY_LENGTH_FIELD;
            e.dataPtr = text;
        } else {
            e.sizeOfData = sizeof(int32_t);
            auto* word = static_cast<int32_t*>(std::malloc(sizeof(int32_t)));
            SYS_ASSERT(word != nullptr);
            *word = kInitial[i].value;
            e.dataPtr = word;
        }
    }
}

RsiTransReq1::~RsiTransReq1()
{
    for (ParamIdAndDataType& e : entries) {
        std::free(e.dataPtr);
        e.dataPtr = nullptr;
    }
}

void RsiTransReq1::writeWord(int entry, int32_t word) { *static_cast<int32_t*>(entries[entry].dataPtr) = word; }

// The value is an intptr_t because for the test key it carries a pointer to the text; for the
// other numbers it is a plain integer. An unknown number leaves entry at -1, but no case that uses
// entry is reached then.
void RsiTransReq1::WriteData(int32_t number, intptr_t value)
{
    const int entry = entryOf(number);
    switch (number) {
    case RSI_CAL_SUBSYSTEM:
        SYS_ASSERT(value == 0);
        writeWord(entry, ALL);
        break;
    case RSI_CAL_CHANNEL:
        SYS_ASSERT(value >= 0 && value <= 8);
        // The range is tested again after the assertion so that the index stays inside the table
        // even if execution continues; an outside value then counts as 0, ALL. Channel 5 gives
        // 0x002B8004.
        writeWord(entry, kChannels[value >= 0 && value <= 8 ? value : 0]);
        break;
    case RSI_CLEAR_FAILURES:
    case RSI_LOOP:
    case RSI_HALT:
    case RSI_GUARD_BAND:
    case RSI_DEBUG:
    case RSI_CONSOLE:
        // Only the low byte decides: 1 and 0x80 give ON, 0x100 gives OFF.
        writeWord(entry, (value & 0xFF) != 0 ? ON : OFF);
        break;
    case RSI_PU_MODE:
        SYS_ASSERT(value == 0 || value == 1);
        writeWord(entry, value == 0 ? DIAGfactoryMode : DIAGuserMode);
        break;
    case RSI_LEVEL:
        SYS_ASSERT(value >= 0 && value <= 2);
        writeWord(entry, kLevels[value >= 0 && value <= 2 ? value : 0]);
        break;
    case RSI_SEL_SUBSYS:
    case RSI_SEL_AREA:
    case RSI_SEL_TEST:
    case RSI_SEL_LAST:
        writeWord(entry, static_cast<int32_t>(value));
        break;
    case RSI_REQUEST:
        SYS_ASSERT(value >= 0 && value <= 4);
        writeWord(entry, kRequests[value >= 0 && value <= 4 ? value : 0]);
        break;
    case RSI_TEST_KEY:
        WriteTestKey(reinterpret_cast<const char*>(value));
        break;
    default:
        SYS_ASSERT(unknownConsoleNumber);
        break;
    }
}

void RsiTransReq1::WriteTestKey(const char* key)
{
    // The length field stays what it is: the key ends at its first zero.
    auto* text = static_cast<dbmsNString*>(entries[kTestKeyEntry].dataPtr);
    std::memset(text->chars, 0, RSI_TEST_KEY_LEN);
    std::strncpy(text->chars, key, RSI_TEST_KEY_LEN);
}

ParamIdAndDataType* RsiTransReq1::getData(int32_t number)
{
    const int entry = entryOf(number);
    SYS_ASSERT(entry >= 0);
    // Null for an unknown number. In sendTransReq1 this ends the list at once, so nothing is sent
    // and the semaphore is given back.
    return entry >= 0 ? &entries[entry] : nullptr;
}

void RsiTransReq1::fill(const int* order, int count, ParamIdAndDataType** out)
{
    for (int i = 0; i < count; ++i)
        out[i] = &entries[order[i]];
    // The null entry is what stops sendList. The longest set, power-up, has 9 entries and so fills
    // 10 places.
    out[count] = nullptr;
}

void RsiTransReq1::getTransactionData(ParamIdAndDataType** out) { fill(kDiagSet, std::size(kDiagSet), out); }
void RsiTransReq1::getTransactionData_PU(ParamIdAndDataType** out) { fill(kPowerUpSet, std::size(kPowerUpSet), out); }
void RsiTransReq1::getTransactionData_Test(ParamIdAndDataType** out) { fill(kTestSet, std::size(kTestSet), out); }

// ---- the sender

RsiDataSender1::RsiDataSender1()
{
    SYS_ASSERT(TmgrPtr != nullptr);
    // The manager keeps this object's address as the call-back's argument, and the call hands back
    // the queue and the message used for every later transaction. The object must therefore stay
    // in place as long as the queue can complete a transaction.
    const int32_t retVal = TmgrPtr->createInputQueue(RSI_DATA_SENDER_CLIENT_ID, TMGR_REPAIR_CONSOLE_QUEUE_SIZE,
                                                     rsiDataSenderEndOfTransaction, this, &queue, &message, 1);
    SYS_ASSERT(0 == retVal);
    message->clearList(true);
    message->setRequestType(setReq);
}

// The queue and its message belong to the manager's queue table, which frees them.
RsiDataSender1::~RsiDataSender1() = default;

void RsiDataSender1::beginTransaction()
{
    // A signal can interrupt the wait without the semaphore having been taken, so it is repeated;
    // going on would alter a message still in flight.
    while (sem_wait(&rsiSem) != 0 && errno == EINTR) {
    }
}

void RsiDataSender1::receiveData(const ParamIdAndDataType* entry)
{
    // The message gets its own copy because the record is rewritten before the semaphore is taken:
    // the next command may change dbReq while this transaction is still under way.
    void* copy = std::malloc(entry->sizeOfData);
    SYS_ASSERT(copy != nullptr);
    std::memcpy(copy, entry->dataPtr, entry->sizeOfData);
    if (message->addRequest(entry->paramId, entry->elem, entry->sizeOfData, copy, directSet) != 0) {
        // A refused entry was not taken over by the message, so the copy is still owned here.
        std::free(copy);
        SYS_logMsg("Request List Overrun\n");
        const bool requestListOverrun = false;
        SYS_ASSERT(requestListOverrun);
    }
}

void RsiDataSender1::endOfTransmission()
{
    // With an empty message nothing is queued and no completion will follow. The semaphore taken
    // in beginTransaction is returned here, or the next send would wait forever.
    if (message->getCurrentListSize() == 0) {
        sem_post(&rsiSem);
        return;
    }
    queue->lockQueue(lockWait);
    message->setRequestType(setReq);
    queue->sendTransRequest();
}

void RsiDataSender1::endOfTransaction()
{
    // The list is emptied before the post: a waiting sender may run as soon as the semaphore is
    // free and starts adding to this same message.
    message->clearList(true);
    sem_post(&rsiSem);
}

void RsiDataSender1::sendList(ParamIdAndDataType** list)
{
    beginTransaction();
    for (ParamIdAndDataType** e = list; *e != nullptr; ++e)
        receiveData(*e);
    endOfTransmission();
}

void RsiDataSender1::sendTransReq1(RsiTransReq1* record, int32_t number)
{
    ParamIdAndDataType* list[2] = {record->getData(number), nullptr};
    sendList(list);
}

void RsiDataSender1::sendTransReq2(RsiTransReq1* record)
{
    ParamIdAndDataType* list[RSI_NUM_TRANS_ENTRIES + 1];
    record->getTransactionData(list);
    sendList(list);
}

void RsiDataSender1::sendTransReq_PU(RsiTransReq1* record)
{
    ParamIdAndDataType* list[RSI_NUM_TRANS_ENTRIES + 1];
    record->getTransactionData_PU(list);
    sendList(list);
}

void RsiDataSender1::sendTransReq_Test(RsiTransReq1* record)
{
    ParamIdAndDataType* list[RSI_NUM_TRANS_ENTRIES + 1];
    record->getTransactionData_Test(list);
    sendList(list);
}

void rsiDataSenderEndOfTransaction(void* sender)
{
    SYS_ASSERT(sender != nullptr);
    static_cast<RsiDataSender1*>(sender)->endOfTransaction();
}

int initRsiTMQueue()
{
    // The sender pointer marks the set-up as done. A second pass would initialise a semaphore that
    // may be in use and replace the sender registered with the manager.
    if (rsiDataSender != nullptr)
        return 0;
    const int status = sem_init(&rsiSem, 0, 0);
    SYS_ASSERT(status == 0);
    // Raises the count from 0 to 1, the single slot for a transaction; without it the first send
    // would block.
    sem_post(&rsiSem);
    rsiDataSender = new RsiDataSender1();
    dbReq = new RsiTransReq1();
    return 0;
}

// ---- the console's entries

void rsiSendTransReq1(int32_t number)
{
    SYS_ASSERT(rsiDataSender != nullptr);
    // Only this one entry is refreshed and sent; the rest of the record keeps what was last
    // written.
    writeConsoleValue(number);
    rsiDataSender->sendTransReq1(dbReq, number);
}

namespace {

// Refreshes the entries listed in kDiagSet; the two must be changed together, or a set would send
// stale values.
void writeDiagSet()
{
    writeConsoleValue(RSI_CAL_CHANNEL);
    // Relies on the numbers from RSI_CLEAR_FAILURES to RSI_CONSOLE being consecutive and all known
    // to consoleValue; a foreign number in between would assert.
    for (int32_t n = RSI_CLEAR_FAILURES; n <= RSI_CONSOLE; ++n)
        writeConsoleValue(n);
    writeConsoleValue(RSI_REQUEST);
}

}  // namespace

void rsiSendTransReq2()
{
    SYS_ASSERT(rsiDataSender != nullptr);
    writeDiagSet();
    rsiDataSender->sendTransReq2(dbReq);
}

void rsiSendTransReq_PU()
{
    SYS_ASSERT(rsiDataSender != nullptr);
    writeDiagSet();
    // The mode is the one entry the power-up set has beyond the diagnostics set.
    writeConsoleValue(RSI_PU_MODE);
    rsiDataSender->sendTransReq_PU(dbReq);
}

void rsiSendTransReq_Test()
{
    SYS_ASSERT(rsiDataSender != nullptr);
    // These four match kTestSet; halt, guard band and the other settings are neither refreshed nor
    // sent with a test request.
    writeConsoleValue(RSI_TEST_KEY);
    writeConsoleValue(RSI_LOOP);
    writeConsoleValue(RSI_DEBUG);
    writeConsoleValue(RSI_REQUEST);
    rsiDataSender->sendTransReq_Test(dbReq);
}

void rsiSendTransReq()
{
    // Needs the record only, and never waits on the semaphore, so it can run while a transaction
    // is in flight.
    SYS_ASSERT(dbReq != nullptr);
    for (int32_t n : {RSI_CAL_SUBSYSTEM, RSI_CAL_CHANNEL, RSI_TEST_KEY, RSI_CLEAR_FAILURES, RSI_LOOP, RSI_HALT,
                      RSI_GUARD_BAND, RSI_DEBUG, RSI_CONSOLE, RSI_PU_MODE, RSI_LEVEL, RSI_SEL_SUBSYS, RSI_SEL_AREA,
                      RSI_SEL_TEST, RSI_SEL_LAST, RSI_REQUEST})
        writeConsoleValue(n);
}

SHELL_FUNC(initRsiTMQueue);
SHELL_FUNC(rsiSendTransReq1);
SHELL_FUNC(rsiSendTransReq2);
SHELL_FUNC(rsiSendTransReq_PU);
SHELL_FUNC(rsiSendTransReq_Test);
SHELL_FUNC(rsiSendTransReq);
