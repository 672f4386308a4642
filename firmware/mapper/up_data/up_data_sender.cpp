#include "mapper/up_data_sender.h"

#include "mapper/mapper_assert.h"
#include "mapper/mapper_up_data.h"
#include "paramdb/dbms_ids.h"
#include "paramdb/dbms_records.h"
#include "paramdb/tmgr_sem_ops.h"
#include "platform/dl_lib.h"
#include "shellSym.h"

MapperUpDataSender* UpMapperQueues[QUEUEQTY] = {};

namespace {

#define SENDER_FILE "../src/mapperRtlClasses.cpp, line "

bool isLongType(uint32_t pID)
{
    const uint32_t t = DBMS_GET_ID_TYPE(pID);
    return t == evalLong || t == evalLongList || t == evalEnumList;
}
bool isFloatType(uint32_t pID)
{
    const uint32_t t = DBMS_GET_ID_TYPE(pID);
    return t == evalFloatList || t == evalFloat;
}
bool isDoubleType(uint32_t pID)
{
    const uint32_t t = DBMS_GET_ID_TYPE(pID);
    return t == evalDoubleList || t == evalDouble;
}
bool isShortType(uint32_t pID)
{
    const uint32_t t = DBMS_GET_ID_TYPE(pID);
    return t == evalShort || t == evalEnumList;
}

void setSignalBlocked(int how)
{
    vx_sigset_t set;
    vx_sigemptyset(&set);
    vx_sigaddset(&set, VX_SIGUSR1);
    vx_sigprocmask(how, &set, nullptr);
}

}  // namespace

#define LONG_TYPES_TEXT                                                                              \
    "(DBMS_GET_ID_TYPE(pID) == evalLong) || (DBMS_GET_ID_TYPE(pID) == evalLongList) || "             \
    "(DBMS_GET_ID_TYPE(pID) == evalEnumList )"
#define FLOAT_TYPES_TEXT "(DBMS_GET_ID_TYPE(pID) == evalFloatList) || (DBMS_GET_ID_TYPE(pID) == evalFloat)"
#define DOUBLE_TYPES_TEXT "(DBMS_GET_ID_TYPE(pID) == evalDoubleList) || (DBMS_GET_ID_TYPE(pID) == evalDouble)"
#define SHORT_TYPES_TEXT "(DBMS_GET_ID_TYPE(pID) == evalShort) || (DBMS_GET_ID_TYPE(pID) == evalEnumList )"

MapperUpDataSender::MapperUpDataSender() : semaphore(vx_sem_open(1))
{
    int retValue = semaphore != nullptr ? 0 : -1;
    MAPPER_ASSERT(0 == retValue, SENDER_FILE "108");
}

MapperUpDataSender::~MapperUpDataSender() { MAPPER_ASSERT_AS(false, "0", SENDER_FILE "276"); }

void MapperUpDataSender::lock(uint8_t blockSignal)
{
    if (blockSignal)
        setSignalBlocked(VX_SIG_BLOCK);
    local_sem_wait(semaphore);
}

void MapperUpDataSender::unlock(uint8_t unblockSignal)
{
    int retValue = vx_sem_post(semaphore);
    MAPPER_ASSERT(0 == retValue, SENDER_FILE "216");
    if (unblockSignal)
        setSignalBlocked(VX_SIG_UNBLOCK);
}

void MapperUpDataSender::registerReceiver(const char* tableName, const char* receiverName)
{
    SYMTAB_ID modid = dlopen(tableName, 0);
    MAPPER_ASSERT(modid, SENDER_FILE "504");
    void* rec = dlsym(modid, receiverName);
    MAPPER_ASSERT(rec, SENDER_FILE "507");
    void* recv = dlsym(modid, "mapperUpDataReceiverReceiveData");
    MAPPER_ASSERT(recv, SENDER_FILE "511");
    void* eot = dlsym(modid, "mapperUpDataReceiverEndOfTransmission");
    MAPPER_ASSERT(eot, SENDER_FILE "517");
    receiverObject = static_cast<MapperUpDataReceiver*>(rec);
    receiveFn = reinterpret_cast<MapperUpReceiveFn>(recv);
    eotFn = reinterpret_cast<MapperUpEotFn>(eot);
}

void MapperUpDataSender::sendData(int32_t paramId, int32_t elem, int32_t size, const void* data)
{
    receiveFn(receiverObject, paramId, elem, size, data);
}

void MapperUpDataSender::sendEot() { eotFn(receiverObject); }

void MapperUpDataSender::sendLong(uint32_t pID, int32_t value)
{
    MAPPER_ASSERT_AS(isLongType(pID), LONG_TYPES_TEXT, SENDER_FILE "548");
    sendData(static_cast<int32_t>(pID), -1, sizeof value, &value);
}

void MapperUpDataSender::sendLongAt(uint32_t pID, int32_t elem, int32_t value)
{
    MAPPER_ASSERT_AS(isLongType(pID), LONG_TYPES_TEXT, SENDER_FILE "581");
    sendData(static_cast<int32_t>(pID), elem, sizeof value, &value);
}

void MapperUpDataSender::sendLongLong(uint32_t pID, int64_t value)
{
    MAPPER_ASSERT_AS(DBMS_GET_ID_TYPE(pID) == evalLongLong, "DBMS_GET_ID_TYPE(pID) == evalLongLong",
                     SENDER_FILE "611");
    sendData(static_cast<int32_t>(pID), -1, sizeof value, &value);
}

void MapperUpDataSender::sendLongLongAt(uint32_t pID, int32_t elem, int64_t value)
{
    MAPPER_ASSERT_AS(DBMS_GET_ID_TYPE(pID) == evalLongLong, "DBMS_GET_ID_TYPE(pID) == evalLongLong",
                     SENDER_FILE "642");
    sendData(static_cast<int32_t>(pID), elem, sizeof value, &value);
}

void MapperUpDataSender::sendFloat(uint32_t pID, float value)
{
    MAPPER_ASSERT_AS(isFloatType(pID), FLOAT_TYPES_TEXT, SENDER_FILE "674");
    sendData(static_cast<int32_t>(pID), -1, sizeof value, &value);
}

void MapperUpDataSender::sendFloatAt(uint32_t pID, int32_t elem, float value)
{
    MAPPER_ASSERT_AS(isFloatType(pID), FLOAT_TYPES_TEXT, SENDER_FILE "706");
    sendData(static_cast<int32_t>(pID), elem, sizeof value, &value);
}

void MapperUpDataSender::sendDouble(uint32_t pID, double value)
{
    MAPPER_ASSERT_AS(isDoubleType(pID), DOUBLE_TYPES_TEXT, SENDER_FILE "728");
    sendData(static_cast<int32_t>(pID), -1, sizeof value, &value);
}

void MapperUpDataSender::sendDoubleAt(uint32_t pID, int32_t elem, double value)
{
    MAPPER_ASSERT_AS(isDoubleType(pID), DOUBLE_TYPES_TEXT, SENDER_FILE "760");
    sendData(static_cast<int32_t>(pID), elem, sizeof value, &value);
}

void MapperUpDataSender::sendShort(uint32_t pID, int16_t value)
{
    MAPPER_ASSERT_AS(isShortType(pID), SHORT_TYPES_TEXT, SENDER_FILE "790");
    sendData(static_cast<int32_t>(pID), -1, sizeof value, &value);
}

void MapperUpDataSender::sendShortAt(uint32_t pID, int32_t elem, int16_t value)
{
    MAPPER_ASSERT_AS(isShortType(pID), SHORT_TYPES_TEXT, SENDER_FILE "821");
    sendData(static_cast<int32_t>(pID), elem, sizeof value, &value);
}

void MapperUpDataSender::sendString(uint32_t pID, const char* text) { sendStringAt(pID, -1, text); }

void MapperUpDataSender::sendStringAt(uint32_t pID, int32_t elem, const char* text)
{
    MAPPER_ASSERT_AS(DBMS_GET_ID_TYPE(pID) == evalNString, "(DBMS_GET_ID_TYPE(pID) == evalNString)",
                     SENDER_FILE "1357");
    dbmsNString value{};
    value.fillWith(text);
    sendData(static_cast<int32_t>(pID), elem, sizeof value, &value);
}

int mapperUpQueuesInit()
{
    static const char* const receiverNames[QUEUEQTY] = {
        "MapperUpReceiverImmediatePtr", "MapperUpReceiverFastPtr", "MapperUpReceiverSlowPtr"};
    for (int32_t q = 0; q < QUEUEQTY; ++q) {
        auto* sender = new MapperUpDataSender();
        sender->registerReceiver("Map_Dll", receiverNames[q]);
        UpMapperQueues[q] = sender;
    }
    return 0;
}

// A negative index is as wrong as a large one.
#define UPQ_SENDER(line)                                                                             \
    (MAPPER_ASSERT_AS(static_cast<uint32_t>(whichQ) < static_cast<uint32_t>(QUEUEQTY),               \
                      "QUEUEQTY > whichQ", SENDER_FILE line),                                        \
     UpMapperQueues[whichQ])

void upQueueLock(int32_t whichQ) { UPQ_SENDER("941")->lock(0); }
void upQueueLockSigUsr1Block(int32_t whichQ) { UPQ_SENDER("966")->lock(1); }
void upQueueUnlock(int32_t whichQ) { UPQ_SENDER("992")->unlock(0); }
void upQueueUnlockSigUsr1Unblock(int32_t whichQ) { UPQ_SENDER("1017")->unlock(1); }
void upQueueLong(int32_t whichQ, uint32_t pID, int32_t value) { UPQ_SENDER("1045")->sendLong(pID, value); }
void upQueueLongAt(int32_t whichQ, uint32_t pID, int32_t elem, int32_t value)
{
    UPQ_SENDER("1075")->sendLongAt(pID, elem, value);
}
void upQueueFloat(int32_t whichQ, uint32_t pID, float value) { UPQ_SENDER("1106")->sendFloat(pID, value); }
void upQueueFloatAt(int32_t whichQ, uint32_t pID, int32_t elem, float value)
{
    UPQ_SENDER("1141")->sendFloatAt(pID, elem, value);
}
void upQueueDouble(int32_t whichQ, uint32_t pID, double value) { UPQ_SENDER("1186")->sendDouble(pID, value); }
void upQueueDoubleAt(int32_t whichQ, uint32_t pID, int32_t elem, double value)
{
    UPQ_SENDER("1221")->sendDoubleAt(pID, elem, value);
}
void upQueueShort(int32_t whichQ, uint32_t pID, int16_t value) { UPQ_SENDER("1255")->sendShort(pID, value); }
void upQueueShortAt(int32_t whichQ, uint32_t pID, int32_t elem, int16_t value)
{
    UPQ_SENDER("1284")->sendShortAt(pID, elem, value);
}
void upQueueString(int32_t whichQ, uint32_t pID, const char* text) { UPQ_SENDER("1312")->sendString(pID, text); }
void upQueueStringAt(int32_t whichQ, uint32_t pID, int32_t elem, const char* text)
{
    UPQ_SENDER("1341")->sendStringAt(pID, elem, text);
}
void upQueueFloatAddress(int32_t whichQ, uint32_t pID, const float* value) { upQueueFloat(whichQ, pID, *value); }
void upQueueFloatAtAddress(int32_t whichQ, uint32_t pID, int32_t elem, const float* value)
{
    upQueueFloatAt(whichQ, pID, elem, *value);
}
void upQueueDoubleAddress(int32_t whichQ, uint32_t pID, const double* value) { upQueueDouble(whichQ, pID, *value); }
void upQueueDoubleAtAddress(int32_t whichQ, uint32_t pID, int32_t elem, const double* value)
{
    upQueueDoubleAt(whichQ, pID, elem, *value);
}

void mapperUpDataSenderSendData(MapperUpDataSender* sender, int32_t paramId, int32_t elem, int32_t size,
                                const void* data)
{
    sender->sendData(paramId, elem, size, data);
}

void mapperUpDataSenderSendEot(MapperUpDataSender* sender) { sender->sendEot(); }

void eotImmediate() { UpMapperQueues[UPQ_IMMEDIATE]->sendEot(); }

SHELL_FUNC(mapperUpQueuesInit);
