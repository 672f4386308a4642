#include "hostlink/gpib/gpib_actions.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <vector>

#include "diagnostics/cal_diag_db.h"
#include "diagnostics/cal_diag_exec.h"
#include "hostlink/gpib/gpib_control_layer.h"
#include "hostlink/gpib/grammar_stubs.h"
#include "paramdb/constraint_manager.h"
#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_interface_lib_ptr.h"
#include "paramdb/dbms_records.h"
#include "paramdb/tmgr_input_queue.h"
#include "paramdb/tmgr_request_message.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "platform/sys_task.h"
#include "remote/commands/gpib_cmd_groups.h"
#include "remote/parser/cp_srun.h"
#include "remote/parser/driver_srun.h"
#include "remote/parser/dto_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "remote/parser/header_srun.h"
#include "shellSym.h"
#include "taskVarLib.h"
#include "tickLib.h"

GpibTVarsType gpibPortTVars;
intptr_t gpibTVars = reinterpret_cast<intptr_t>(&gpibPortTVars);

namespace {

constexpr const char* kChannelSuffixText = "Channel selection must be between 1 and 4";
constexpr const char* kCommandNotFoundText = "Command not found";

// Polls every 10 ms (at least one tick).
void pollDelay()
{
    int ticks = sysClkRateGet() / 100;
    SYS_taskDelay(ticks > 0 ? ticks : 1);
}

int64_t saturate16(int64_t v)
{
    return std::clamp<int64_t>(v, std::numeric_limits<int16_t>::min(),
                               std::numeric_limits<int16_t>::max());
}

NrfDTO* asNumber(DTO* object) { return dynamic_cast<NrfDTO*>(object); }

void addResponse(DTOListSrun* responses, DTO* object)
{
    object->makeDynamic();
    if (responses != nullptr)
        responses->add(object);
    else
        delete object;
}

bool isNumericType(uint32_t type)
{
    return (type >= 20 && type <= 24) || (type >= 28 && type <= 31);
}

}  // namespace

// The processor and driver that raise a channel's events: the action's, kept in
// the channel's request state for the reads that have no driver argument.
void gpibNoteChannel(CPSrun* cp, GenericDriverSrun* driver)
{
    GpibTVarsType* tv = gpibCurrentTVars();
    if (cp != nullptr)
        tv->processor = cp;
    if (driver != nullptr)
        tv->driver = driver;
}

GpibTVarsType* gpibCurrentTVars()
{
    return reinterpret_cast<GpibTVarsType*>(taskVarGet(0, &gpibTVars));
}

int32_t gpibComputeElement(const HeaderSrun* header, int32_t keywordIndex, int32_t rule)
{
    if (keywordIndex == -1)
        return -1;
    switch (rule) {
    case GpibSuffixMinusOne:
        return header != nullptr ? header->suffix(keywordIndex) - 1 : -1;
    case GpibSuffixIsElement:
        return header != nullptr ? header->suffix(keywordIndex) : -1;
    case GpibIndexIsElement:
        return keywordIndex;
    default:
        SYS_ASSERT(!"gpibComputeElement: unknown rule");
        return -1;
    }
}

void gpibReportChannelEvent(GenericDriverSrun* driver, int32_t code, const char* detail)
{
    // The channel that caused the event hears of it, not the GPIB port: the
    // processor registered with the driver, else the one the channel's last action ran on.
    CPSrun* processor = nullptr;
    if (driver != nullptr) {
        gpibLockParserRegistry();
        for (GpibParser* p = gpibGetNextParser(nullptr); p != nullptr; p = gpibGetNextParser(p)) {
            if (p->driver == driver) {
                processor = p->processor;
                break;
            }
        }
        gpibUnlockParserRegistry();
    }
    GpibTVarsType* tv = gpibCurrentTVars();
    if (processor == nullptr) {
        processor = tv->processor;
        if (driver == nullptr)
            driver = tv->driver;
    }
    if (processor == nullptr) {
        processor = gpibPortProcessor();
        if (driver == nullptr)
            driver = gpibPortTVars.driver;
    }
    if (processor == nullptr)
        return;   // no command channel exists yet
    gpibReportEvent(processor, driver, code, detail);
}

// ---- value records

void* gpibMakeNumberRecord(uint32_t parameterId, int64_t longValue, double doubleValue,
                           bool isInteger, uint32_t* size)
{
    const uint32_t type = gpibValueType(parameterId);
    const double d = isInteger ? static_cast<double>(longValue) : doubleValue;
    auto asInt64 = [&]() -> int64_t {
        if (isInteger)
            return longValue;
        NrfDTO n(d, IntegerOutputSrun);
        int64_t rounded = 0;
        n.getLongLongValue(rounded);
        return rounded;
    };
    auto asInt32 = [&]() -> int32_t {
        return static_cast<int32_t>(std::clamp<int64_t>(asInt64(), std::numeric_limits<int32_t>::min(),
                                                        std::numeric_limits<int32_t>::max()));
    };
    switch (type) {
    case 20: {
        // Saturated, so that the database's range check sees a value out of range
        // rather than its low 16 bits.
        auto* r = static_cast<int16_t*>(std::malloc(sizeof(int16_t)));
        *r = static_cast<int16_t>(saturate16(asInt64()));
        *size = sizeof(int16_t);
        return r;
    }
    case 21:
    case 28:
    case 29: {
        auto* r = static_cast<int32_t*>(std::malloc(sizeof(int32_t)));
        *r = asInt32();
        *size = sizeof(int32_t);
        return r;
    }
    case 22: {
        auto* r = static_cast<int64_t*>(std::malloc(sizeof(int64_t)));
        *r = asInt64();
        *size = sizeof(int64_t);
        return r;
    }
    case 23:
    case 30: {
        auto* r = static_cast<float*>(std::malloc(sizeof(float)));
        *r = static_cast<float>(d);
        *size = sizeof(float);
        return r;
    }
    case 24:
    case 31: {
        auto* r = static_cast<double*>(std::malloc(sizeof(double)));
        *r = d;
        *size = sizeof(double);
        return r;
    }
    default:
        *size = 0;
        return nullptr;
    }
}

void* gpibMakeStringRecord(const char* text, int32_t length, uint32_t* size)
{
    auto* r = static_cast<dbmsNString*>(std::calloc(1, sizeof(dbmsNString)));
    const int32_t n = std::clamp<int32_t>(length, 0, kGpibStringMaxChars);
    r->numChars = n;
    if (n > 0 && text != nullptr)
        std::memcpy(r->chars, text, static_cast<size_t>(n));
    r->chars[n] = '\0';
    *size = sizeof(dbmsNString);
    return r;
}

void* gpibMakeBlockRecord(const uint8_t* bytes, int32_t length, uint32_t* size)
{
    auto* r = static_cast<dbmsBlock*>(std::calloc(1, sizeof(dbmsBlock)));
    const int32_t n = std::max<int32_t>(length, 0);
    r->length = n;
    // The record owns its copy: the transaction reads it after the action returned.
    r->data = static_cast<uint8_t*>(std::malloc(n > 0 ? static_cast<size_t>(n) : 1));
    if (n > 0 && bytes != nullptr)
        std::memcpy(r->data, bytes, static_cast<size_t>(n));
    *size = sizeof(dbmsBlock);
    return r;
}

namespace {

void freeRecord(uint32_t parameterId, void* record)
{
    if (record == nullptr)
        return;
    if (gpibValueType(parameterId) == 27)
        std::free(static_cast<dbmsBlock*>(record)->data);
    std::free(record);
}

// Appends one set: 0, or 1 when the list was full (the record freed).
int32_t appendSet(GpibTVarsType* tv, uint32_t parameterId, int32_t element, uint32_t size,
                  void* record, int32_t setCommandType)
{
    SYS_ASSERT(tv->message != nullptr);
    if (tv->message->addRequest(parameterId, element, size, record,
                                static_cast<DbmsSetCmdType>(setCommandType)) != 0) {
        freeRecord(parameterId, record);
        return 1;
    }
    return 0;
}

// What the constraints of a parameter element write, read once from the
// definition's tables (constant while the firmware runs) and kept.
struct ConstraintOutput {
    uint32_t paramId;
    int32_t elem;
};

const std::vector<ConstraintOutput>& constraintOutputs(uint32_t paramId, int32_t elem)
{
    static std::mutex lock;
    static std::map<std::pair<uint32_t, int32_t>, std::vector<ConstraintOutput>> known;
    std::lock_guard<std::mutex> guard(lock);
    const auto key = std::make_pair(paramId, elem);
    auto found = known.find(key);
    if (found != known.end())
        return found->second;
    std::vector<ConstraintOutput>& outputs = known[key];
    uint32_t constraintId = 0;
    if (DbmsInterfaceLibPtr == nullptr ||
        dbmsGetConstraintId(DbmsInterfaceLibPtr, paramId, &constraintId, elem) != 0 || constraintId == 0)
        return outputs;
    for (int32_t nodeClass = 0; nodeClass <= 1; ++nodeClass) {
        int32_t position = 0;
        for (;;) {
            ConstraintQueueNode* node = nullptr;
            dbmsGetConstraintNode(DbmsInterfaceLibPtr, constraintId, &position, &node, nodeClass);
            if (node == nullptr)
                break;
            for (int32_t i = 0; i < node->numSets; ++i)
                outputs.push_back({node->sets[i].paramId, node->sets[i].elem});
            for (int32_t i = 0; i < node->numInputs; ++i)
                std::free(node->inputs[i].constData);
            std::free(node->inputs);
            std::free(node->sets);
            std::free(node->forceSets);
            std::free(node);
        }
    }
    return outputs;
}

bool sameElement(int32_t a, int32_t b) { return a == -1 || b == -1 || a == b; }

// A set the constraints of a pending set of the batch write: in one transaction
// those constraints run after every set of the list and would overwrite it, so
// the later command would not act after the earlier one.
bool overwrittenInBatch(const TmgrRequestMessage& message, uint32_t paramId, int32_t elem)
{
    for (int32_t i = 0; i < message.getCurrentListSize(); ++i) {
        const ParamIdAndDataType& pending = message.entry(i);
        if (pending.paramId == paramId)
            continue;   // the later of two sets of one setting wins in the list too
        for (const ConstraintOutput& out : constraintOutputs(pending.paramId, pending.elem))
            if (out.paramId == paramId && sameElement(out.elem, elem))
                return true;
    }
    return false;
}

}  // namespace

// ---- batches

void gpibSendRequest()
{
    GpibTVarsType* tv = gpibCurrentTVars();
    SYS_ASSERT(tv->queue != nullptr && tv->message != nullptr);
    if (tv->message->getCurrentListSize() == 0) {
        tv->idle = 1;
        return;   // the manager treats an empty list as a fault
    }
    if (diagsAreRunning()) {
        calDiagSetAbortFlag(1);
        while (diagsAreRunning())
            pollDelay();
    }
    tv->message->setRequestType(setReq);
    tv->queue->setTransRequest(tv->message);
    tv->queue->lockQueue(lockWait);
    if (tv->owedEndOfTransaction) {
        tv->owedEndOfTransaction = 0;
        vx_sem_wait(tv->endOfTransaction);
    }
    tv->queue->sendTransRequest();
    ++tv->transactions;
    if (GpibDiagsStarting) {
        GpibDiagsStarting = 0;
        while (!diagsAreRunning())
            pollDelay();
        tv->owedEndOfTransaction = 1;
    } else {
        vx_sem_wait(tv->endOfTransaction);
    }
    tv->message->clearList(true);
    tv->idle = 1;
    tv->holdingSets = 0;
}

void gpibEndOfTransaction(void*)
{
    if (gpibPortTVars.endOfTransaction != nullptr)
        vx_sem_post(gpibPortTVars.endOfTransaction);
}

int32_t gpibAddSetToBatch(uint32_t parameterId, int32_t element, uint32_t size, void* record,
                          GenericDriverSrun* driver, int32_t mode)
{
    GpibTVarsType* tv = gpibCurrentTVars();
    // A set that a pending set's constraints write goes after that set's
    // transaction, so that every command acts on what the commands before it did;
    // the sets of one action stay together.
    if (!tv->holdingSets && tv->message != nullptr && tv->message->getCurrentListSize() > 0 &&
        overwrittenInBatch(*tv->message, parameterId, element))
        gpibSendRequest();
    tv->idle = 0;
    tv->holdingSets = mode == GpibNeverEndBatch ? 1 : 0;
    int32_t refused = appendSet(tv, parameterId, element, size, record, 0);
    if (refused)
        gpibReportChannelEvent(driver, kEventProgramError, kBatchFullText);
    if (mode == GpibNeverEndBatch)
        return refused;
    if (!tv->batching) {
        gpibSendRequest();
        return refused;
    }
    if (driver == nullptr)
        return refused;
    // Look ahead: the end of the program message ends the batch.
    driver->skipWhiteSpace();
    DriverMsgSrun msg;
    driver->peek(msg);
    if (msg.isPMT()) {
        gpibSendRequest();
    } else if (msg.isChar(';')) {
        const DriverMsgSrun first = msg;
        driver->consumeMsg();
        for (;;) {
            driver->skipWhiteSpace();
            driver->peek(msg);
            if (!msg.isChar(';'))
                break;
            driver->consumeMsg();
        }
        if (msg.isPMT())
            gpibSendRequest();
        else
            driver->unGetMsg(first);   // the parser's separator
    }
    return refused;
}

int32_t gpibAddTerminToBatch(uint32_t parameterId, int32_t element, uint32_t size, void* record)
{
    GpibTVarsType* tv = gpibCurrentTVars();
    if (tv->message->getCurrentListSize() > 0)
        gpibSendRequest();
    tv->idle = 0;
    int32_t refused = appendSet(tv, parameterId, element, size, record, 0);
    SYS_ASSERT(refused == 0);
    gpibSendRequest();
    return 0;
}

int32_t gpibAddAndSend(uint32_t parameterId, int32_t element, uint32_t size, void* record,
                       int32_t setCommandType)
{
    GpibTVarsType* tv = gpibCurrentTVars();
    if (appendSet(tv, parameterId, element, size, record, setCommandType) != 0)
        return 1;
    tv->idle = 0;
    gpibSendRequest();
    return 0;
}

int32_t gpibAddGetToBatch(uint32_t parameterId, int32_t element, void* out)
{
    GpibTVarsType* tv = gpibCurrentTVars();
    if (tv->message != nullptr && tv->message->getCurrentListSize() > 0)
        gpibSendRequest();
    int32_t status = DbmsInterfaceLibPtr->dbmsGet(
        kGpibClientPort, parameterId, static_cast<dbmsInOutCurrValueDataType*>(out), element);
    if (status != 0)
        gpibReportChannelEvent(nullptr, kEventParameterError, nullptr);
    return status;
}

int32_t gpibAddGetAllToBatch(uint32_t parameterId, int32_t element, void* out)
{
    GpibTVarsType* tv = gpibCurrentTVars();
    if (tv->message != nullptr && tv->message->getCurrentListSize() > 0)
        gpibSendRequest();
    int32_t status = DbmsInterfaceLibPtr->dbmsGetAll(
        kGpibClientPort, parameterId, static_cast<dbmsInOutAllDataType*>(out), element, 0);
    if (status != 0)
        gpibReportChannelEvent(nullptr, kEventParameterError, nullptr);
    return status;
}

void gpibTerminateBatch(HeaderSrun* header, ParseStatusSrun& status)
{
    if (header != nullptr && !header->selfCheck(status))
        return;
    GpibTVarsType* tv = gpibCurrentTVars();
    if (tv->batching && tv->message != nullptr && tv->message->getCurrentListSize() > 0)
        gpibSendRequest();
    status.setSuccess();
}

// ---- reads into objects

int32_t gpibGet(uint32_t parameterId, NrfDTO* value, int32_t element)
{
    dbmsInOutCurrValueDataType v = {};
    int32_t status = gpibAddGetToBatch(parameterId, element, &v);
    if (status != 0)
        return status;
    switch (gpibValueType(parameterId)) {
    case 20:
        value->setLongValue(static_cast<int32_t>(v.shortValue));
        value->setOutputFormat(IntegerOutputSrun);
        break;
    case 21:
    case 29:
        value->setLongValue(v.longValue);
        value->setOutputFormat(IntegerOutputSrun);
        break;
    case 28:
        value->setLongLongValue(static_cast<int64_t>(v.enumValue));
        value->setOutputFormat(IntegerOutputSrun);
        break;
    case 22:
        value->setLongLongValue(v.llongValue);
        value->setOutputFormat(IntegerOutputSrun);
        break;
    case 23:
    case 30:
        value->setFloatValue(v.floatValue);
        value->setOutputFormat(EngineeringOutputSrun);
        break;
    case 24:
    case 31:
        value->setDoubleValue(v.doubleValue);
        value->setOutputFormat(EngineeringOutputSrun);
        break;
    default:
        break;
    }
    return 0;
}

int32_t gpibGet(uint32_t parameterId, StringBufDTO* value, int32_t element)
{
    SYS_ASSERT(gpibValueType(parameterId) == 26);
    dbmsInOutCurrValueDataType v = {};
    int32_t status = gpibAddGetToBatch(parameterId, element, &v);
    if (status != 0)
        return status;
    if (v.stringValue != nullptr) {
        const size_t n = strnlen(v.stringValue->chars, sizeof v.stringValue->chars);
        value->setValue(v.stringValue->chars, static_cast<int32_t>(n), TrueSrun, TrueSrun);
        std::free(v.stringValue);
    }
    return 0;
}

int32_t gpibGet(uint32_t parameterId, BlockDTO* value, int32_t element)
{
    const uint32_t type = gpibValueType(parameterId);
    SYS_ASSERT(type == 26 || type == 27);
    dbmsInOutCurrValueDataType v = {};
    int32_t status = gpibAddGetToBatch(parameterId, element, &v);
    if (status != 0)
        return status;
    if (type == 27 && v.blockValue != nullptr) {
        gpibStoreBlock(value, reinterpret_cast<const char*>(v.blockValue->data), v.blockValue->length);
        std::free(v.blockValue->data);
        std::free(v.blockValue);
    } else if (type == 26 && v.stringValue != nullptr) {
        const size_t n = strnlen(v.stringValue->chars, sizeof v.stringValue->chars);
        gpibStoreBlock(value, v.stringValue->chars, static_cast<int32_t>(n));
        std::free(v.stringValue);
    }
    return 0;
}

void gpibStoreBlock(BlockDTO* block, const char* bytes, int32_t length)
{
    SYS_ASSERT(block != nullptr && bytes != nullptr && length >= 0);
    if (length <= block->size()) {
        block->setValue(const_cast<char*>(bytes), length, TrueSrun, TrueSrun);
        return;
    }
    // Larger than the buffer: the object takes a buffer of its own of that size.
    char* own = new char[static_cast<size_t>(length)];
    std::memcpy(own, bytes, static_cast<size_t>(length));
    block->setValue(own, length, FalseSrun, TrueSrun);
}

// ---- sets from objects

int32_t gpibSet(uint32_t parameterId, NrfDTO* value, GenericDriverSrun* driver, int32_t element,
                int32_t termination, int32_t mode)
{
    uint32_t size = 0;
    const uint32_t type = gpibValueType(parameterId);
    const bool integer = type != 23 && type != 24 && type != 30 && type != 31;
    void* record = gpibMakeNumberRecord(parameterId, integer ? value->convertToLongLong() : 0,
                                        value->fetchValue(), integer, &size);
    SYS_ASSERT(record != nullptr);
    if (termination == GpibTerminatingSet)
        return gpibAddTerminToBatch(parameterId, element, size, record);
    return gpibAddSetToBatch(parameterId, element, size, record, driver, mode);
}

int32_t gpibSet(uint32_t parameterId, StringBufDTO* value, GenericDriverSrun* driver,
                int32_t element, int32_t termination, int32_t mode)
{
    SYS_ASSERT(gpibValueType(parameterId) == 26);
    uint32_t size = 0;
    int length = 0;
    const char* text = value->value(length);
    void* record = gpibMakeStringRecord(text, length, &size);
    if (termination == GpibTerminatingSet)
        return gpibAddTerminToBatch(parameterId, element, size, record);
    return gpibAddSetToBatch(parameterId, element, size, record, driver, mode);
}

int32_t gpibSet(uint32_t parameterId, BlockDTO* value, GenericDriverSrun* driver, int32_t element,
                int32_t termination, int32_t mode)
{
    SYS_ASSERT(gpibValueType(parameterId) == 27);
    uint32_t size = 0;
    void* record = gpibMakeBlockRecord(reinterpret_cast<const uint8_t*>(value->buffer()),
                                       value->dataLength(), &size);
    if (termination == GpibTerminatingSet)
        return gpibAddTerminToBatch(parameterId, element, size, record);
    return gpibAddSetToBatch(parameterId, element, size, record, driver, mode);
}

int64_t gpibGetNumber(uint32_t parameterId, int32_t element)
{
    NrfDTO value;
    gpibGet(parameterId, &value, element);
    return value.convertToLongLong();
}

int32_t gpibSetNumber(uint32_t parameterId, int64_t value, GenericDriverSrun* driver, int32_t element,
                      int32_t termination, int32_t mode)
{
    NrfDTO number;
    number.setLongLongValue(value);
    return gpibSet(parameterId, &number, driver, element, termination, mode);
}

// ---- generic actions

void gpibSimpleGet(CPSrun* cp, DTOListSrun*, DTOListSrun* responses, GenericDriverSrun* driver,
                   HeaderSrun* header, ParseStatusSrun& status, uint32_t parameterId,
                   int32_t keywordIndex, int32_t rule)
{
    gpibNoteChannel(cp, driver);
    const int32_t element = gpibComputeElement(header, keywordIndex, rule);
    const uint32_t type = gpibValueType(parameterId);
    if (type == 26) {
        auto* s = new StringBufDTO(256, TrueSrun);
        gpibGet(parameterId, s, element);
        addResponse(responses, s);
    } else if (type == 27) {
        auto* b = new BlockDTO(nullptr, 8192, TrueSrun, TrueSrun);
        gpibGet(parameterId, b, element);
        addResponse(responses, b);
    } else {
        SYS_ASSERT(isNumericType(type));
        auto* n = new NrfDTO();
        n->setOutputFormat((type >= 23 && type <= 24) || type >= 30 ? EngineeringOutputSrun : IntegerOutputSrun);
        gpibGet(parameterId, n, element);
        addResponse(responses, n);
    }
    status.setSuccess();
}

void gpibSimpleSet(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header,
                   ParseStatusSrun& status, uint32_t parameterId, int32_t keywordIndex, int32_t rule,
                   int32_t termination)
{
    gpibNoteChannel(cp, driver);
    const int32_t element = gpibComputeElement(header, keywordIndex, rule);
    const uint32_t type = gpibValueType(parameterId);
    DTO* arg = args != nullptr ? args->fetch(0) : nullptr;
    if (type == 26) {
        auto* s = dynamic_cast<StringBufDTO*>(arg);
        SYS_ASSERT(s != nullptr);
        gpibSet(parameterId, s, driver, element, termination, GpibLookAhead);
    } else if (type == 27) {
        auto* b = dynamic_cast<BlockDTO*>(arg);
        SYS_ASSERT(b != nullptr);
        gpibSet(parameterId, b, driver, element, termination, GpibLookAhead);
    } else {
        SYS_ASSERT(isNumericType(type));
        NrfDTO* n = asNumber(arg);
        SYS_ASSERT(n != nullptr);
        gpibSet(parameterId, n, driver, element, termination, GpibLookAhead);
    }
    status.setSuccess();
}

void gpibGetOnOff(CPSrun* cp, DTOListSrun*, DTOListSrun* responses, GenericDriverSrun* driver,
                  HeaderSrun* header, ParseStatusSrun& status, uint32_t parameterId,
                  int32_t keywordIndex, int32_t rule)
{
    gpibNoteChannel(cp, driver);
    const int32_t element = gpibComputeElement(header, keywordIndex, rule);
    NrfDTO n;
    gpibGet(parameterId, &n, element);
    const bool on = static_cast<uint32_t>(n.convertToLongLong()) != kEnumOFF;
    addResponse(responses, new BoolDTO(on ? TrueSrun : FalseSrun));
    status.setSuccess();
}

void gpibSetOnOff(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header,
                  ParseStatusSrun& status, uint32_t parameterId, int32_t keywordIndex, int32_t rule,
                  int32_t termination)
{
    gpibNoteChannel(cp, driver);
    const int32_t element = gpibComputeElement(header, keywordIndex, rule);
    DTO* arg = args != nullptr ? args->fetch(0) : nullptr;
    bool on = false;
    if (auto* b = dynamic_cast<BoolDTO*>(arg))
        on = b->isTrue();
    else if (NrfDTO* n = asNumber(arg))
        on = n->fetchValue() != 0.0;
    else
        SYS_ASSERT(!"gpibSetOnOff: argument is not a boolean");
    NrfDTO value;
    value.setLongLongValue(static_cast<int64_t>(on ? kEnumON : kEnumOFF));
    gpibSet(parameterId, &value, driver, element, termination, GpibLookAhead);
    status.setSuccess();
}

void gpibSetEclTtl(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header,
                   ParseStatusSrun& status, uint32_t parameterId, int32_t keywordIndex, int32_t rule)
{
    gpibNoteChannel(cp, driver);
    const int32_t element = gpibComputeElement(header, keywordIndex, rule);
    DTO* arg = args != nullptr ? args->fetch(0) : nullptr;
    NrfDTO value;
    if (auto* e = dynamic_cast<EnumDTO*>(arg)) {
        if (e->isMatch("ECL"))
            value.setFloatValue(-1.3f);
        else if (e->isMatch("TTL"))
            value.setFloatValue(1.4f);
        else
            SYS_ASSERT(!"gpibSetEclTtl: keyword");
    } else if (NrfDTO* n = asNumber(arg)) {
        value.setDoubleValue(n->fetchValue());
    } else {
        SYS_ASSERT(!"gpibSetEclTtl: argument");
    }
    gpibSet(parameterId, &value, driver, element, GpibAddToBatch, GpibLookAhead);
    status.setSuccess();
}

void gpibWfmLabelAttrGet(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses,
                         GenericDriverSrun* driver, HeaderSrun* header, ParseStatusSrun& status,
                         uint32_t parameterId, int32_t baseElement, int32_t keywordIndex)
{
    const int32_t element = baseElement + (header != nullptr ? header->suffix(keywordIndex) : 1) - 1;
    gpibSimpleGet(cp, args, responses, driver, header, status, parameterId, element,
                  GpibIndexIsElement);
}

void gpibWfmLabelAttrSet(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver,
                         HeaderSrun* header, ParseStatusSrun& status, uint32_t parameterId,
                         int32_t baseElement, int32_t keywordIndex)
{
    const int32_t element = baseElement + (header != nullptr ? header->suffix(keywordIndex) : 1) - 1;
    gpibSimpleSet(cp, args, driver, header, status, parameterId, element, GpibIndexIsElement,
                  GpibAddToBatch);
}

void gpibGetUnits(CPSrun* cp, DTOListSrun*, DTOListSrun* responses, GenericDriverSrun* driver,
                  HeaderSrun* header, ParseStatusSrun& status, uint32_t parameterId,
                  int32_t keywordIndex, int32_t rule)
{
    gpibNoteChannel(cp, driver);
    const int32_t element = gpibComputeElement(header, keywordIndex, rule);
    const uint32_t type = gpibValueType(parameterId);
    SYS_ASSERT((type >= 20 && type <= 24) || (type >= 29 && type <= 31));
    auto* all = static_cast<dbmsInOutAllDataType*>(std::calloc(1, sizeof(dbmsInOutAllDataType)));
    auto* s = new StringBufDTO(256, TrueSrun);
    if (gpibAddGetAllToBatch(parameterId, element, all) == 0) {
        const char* units = "";
        switch (type) {
        case 20: units = all->shortData.units; break;
        case 21: units = all->longData.units; break;
        case 22: units = all->llongData.units; break;
        case 23: units = all->floatData.units; break;
        case 24: units = all->doubleData.units; break;
        case 29: units = all->longListData.units; break;
        case 30: units = all->floatListData.units; break;
        default: units = all->doubleListData.units; break;
        }
        s->setValue(units, static_cast<int32_t>(strnlen(units, DBMS_UNITS_LEN + 1)), TrueSrun, TrueSrun);
    }
    std::free(all);
    addResponse(responses, s);
    status.setSuccess();
}

void gpibIgnoreGetCmd(CPSrun*, DTOListSrun*, DTOListSrun*, GenericDriverSrun*, HeaderSrun* header,
                      ParseStatusSrun& status)
{
    if (header != nullptr)
        header->init();
    status.setSuccess();
}

void gpibIgnoreSetCmd(CPSrun*, DTOListSrun*, GenericDriverSrun*, HeaderSrun*, ParseStatusSrun& status)
{
    status.setSuccess();
}

// ---- suffixes

void gpibVerifyChannelSuffix(HeaderSrun* header, ParseStatusSrun& status, int32_t keywordIndex)
{
    const int32_t suffix = header != nullptr ? header->suffix(keywordIndex) : 0;
    if (suffix >= 1 && suffix <= 4)
        status.setSuccess();
    else
        status.setError(kEventSuffixError, kChannelSuffixText, 1);
}

void gpibVerifySingleSuffix(HeaderSrun* header, ParseStatusSrun& status, int32_t keywordIndex,
                            int32_t value)
{
    const int32_t suffix = header != nullptr ? header->suffix(keywordIndex) : 0;
    if (suffix == value)
        status.setSuccess();
    else
        status.setError(kEventUndefinedHeader, kCommandNotFoundText, 1);
}

void gpibGenerateChannelSuffix(HeaderSrun* header, int32_t* count, int countOnly,
                               ParseStatusSrun& status, int32_t keywordIndex)
{
    if (countOnly) {
        *count = 4;
    } else if (header != nullptr && header->keyword(keywordIndex) != nullptr) {
        header->keyword(keywordIndex)->setSuffix(*count);
    }
    status.setSuccess();
}

void gpibGenerateSingleSuffix(HeaderSrun* header, int32_t* count, int countOnly,
                              ParseStatusSrun& status, int32_t keywordIndex, int32_t suffix)
{
    if (countOnly) {
        *count = 1;
    } else if (header != nullptr && header->keyword(keywordIndex) != nullptr) {
        header->keyword(keywordIndex)->setSuffix(suffix);
    }
    status.setSuccess();
}

int gpibPortTransactions() { return static_cast<int>(gpibPortTVars.transactions); }

SHELL_FUNC(gpibPortTransactions);
