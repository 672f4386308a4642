#include "remote/commands/status_error_actions.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "hostlink/gpib/gpib_actions.h"
#include "hostlink/gpib/gpib_service_actions.h"
#include "hostlink/gpib/opc_state_machine.h"
#include "paramdb/isdb_facade.h"
#include "platform/hw_account.h"
#include "remote/commands/gpib_misc.h"
#include "remote/commands/statusError_ids.h"
#include "remote/parser/cp_srun.h"
#include "remote/parser/driver_srun.h"
#include "remote/parser/dto_srun.h"
#include "remote/parser/ee_info_srun.h"

namespace {

using namespace statusErrorIds;

constexpr int32_t kEventValueError = 222;
constexpr const char* kBit15Text = "Cannot set bit 15 of enable register";
constexpr const char* kRangeText = "Value must be between 0 and 255";
constexpr int32_t kPudMaxBlock = 256;
// The event text's buffer: 127 characters and the terminator.
constexpr int32_t kEventTextSize = 128;

// A value of its own, sent as a transaction after whatever is pending.
void writeAlone(uint32_t parameterId, int64_t value, GenericDriverSrun* driver)
{
    gpibSetNumber(parameterId, value, driver, -1, GpibTerminatingSet);
}

void addResponse(DTOListSrun* responses, DTO* response, ParseStatusSrun& status)
{
    response->makeDynamic();
    responses->add(response, status);
    if (!status.isSuccess())
        response->freeSelf();
}

// The argument rounded to 32 bits.
bool argumentLong(DTOListSrun* args, int32_t& value, ParseStatusSrun& status)
{
    DTO* arg = args != nullptr ? args->fetch(0) : nullptr;
    NrfDTO* number = arg != nullptr ? arg->asNrfDTO() : nullptr;
    if (number == nullptr) {
        status.setError(kEventSyntaxError, nullptr, nullptr);
        return false;
    }
    value = number->convertToLong();
    return true;
}

// Events become readable when the ESR is read; a reader of the count, of the codes
// alone or of the whole queue that finds only unread ones makes them readable itself.
void makeReadable(StatusHandlerSrun* handler, GenericDriverSrun* driver)
{
    if (handler->numEvents() == 0)
        handler->syncQueueSESR(driver);
}

// The next readable event; code 1 while the queued ones wait for *ESR?.
void nextEvent(CPSrun* cp, GenericDriverSrun* driver, EEInfoSrun& info)
{
    cp->getStatusHandler()->getEvent(info, driver);
}

// Waits for operation complete; a high-priority driver event (device clear and
// the like) ends the wait and goes to the status in place of an answer.
bool waitForOperationComplete(GenericDriverSrun* driver, ParseStatusSrun& status)
{
    if (OpcHandler != nullptr) {
        OpcHandler->setOpcEnableQueueEntry(1, driver);
        driver->waitOnOPCSrun();
    }
    DriverMsgSrun event;
    if (driver->checkForHighPriorityEvent(event) == TrueSrun) {
        status.setEvent(event);
        return false;
    }
    status.setSuccess();
    return true;
}

}  // namespace

void outputIntQA(CPSrun*, DTOListSrun*, DTOListSrun* responses, GenericDriverSrun*, HeaderSrun*,
                 ParseStatusSrun& status, int32_t value, int32_t format)
{
    addResponse(responses, new NrfDTO(static_cast<double>(value), static_cast<NumericOutputTypesSrun>(format)),
                status);
}

void outputLongQA(CPSrun*, DTOListSrun*, DTOListSrun* responses, GenericDriverSrun*, HeaderSrun*,
                  ParseStatusSrun& status, int64_t value, int32_t format)
{
    addResponse(responses, new NrfDTO(static_cast<double>(value), static_cast<NumericOutputTypesSrun>(format)),
                status);
}

void statusConditionQ(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver,
                      HeaderSrun* header, ParseStatusSrun& status, RegisterNameSrun reg)
{
    StatusHandlerSrun* handler = cp->getStatusHandler();
    if (reg == SESRRegSrun)
        handler->syncQueueSESR(driver);
    outputIntQA(cp, args, responses, driver, header, status, handler->registerCondition(reg, driver),
                IntegerOutputSrun);
}

void statusEnableC(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun*, ParseStatusSrun& status,
                   RegisterNameSrun reg)
{
    int32_t value = 0;
    if (!argumentLong(args, value, status))
        return;
    // Bit 15 first: every negative value has it.
    if ((static_cast<uint32_t>(value) & 0x8000u) != 0) {
        status.setError(kEventValueError, kBit15Text, nullptr);
        return;
    }
    if (value > 255) {
        status.setError(kEventValueError, kRangeText, nullptr);
        return;
    }
    // With the driver: the status byte and service request follow the mask.
    cp->getStatusHandler()->setRegisterEnableMask(reg, value, driver);
    writeAlone(reg == SESRRegSrun ? utilityMgr_eser : utilityMgr_srer, value, driver);
    status.setSuccess();
}

void statusEnableQ(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver,
                   HeaderSrun* header, ParseStatusSrun& status, RegisterNameSrun reg)
{
    outputIntQA(cp, args, responses, driver, header, status, cp->getStatusHandler()->registerEnableMask(reg),
                IntegerOutputSrun);
}

int32_t gpibEventText(const EEInfoSrun& info, char* text, int32_t size)
{
    const int32_t limit = size < kEventTextSize ? size : kEventTextSize;
    int32_t n = 0;
    auto append = [&](const char* s, int32_t length) {
        for (int32_t i = 0; i < length && n < limit - 1; ++i)
            text[n++] = s[i];
    };
    const char* primary = info.primaryString() != nullptr ? info.primaryString() : "";
    append(primary, static_cast<int32_t>(std::strlen(primary)));
    if (const char* secondary = info.secondaryString()) {
        append("; ", 2);
        append(secondary, static_cast<int32_t>(std::strlen(secondary)));
    }
    if (info.ternaryLength() > 0) {
        append("; ", 2);
        const char* history = info.ternaryString();
        for (int32_t i = 0; i < info.ternaryLength(); ++i) {
            const auto c = static_cast<unsigned char>(history[i]);
            const int32_t left = limit - n;
            // A line feed would end the answer early on a line-terminated
            // channel: it is escaped like a control byte.
            if (c != '\n' && (std::isalnum(c) || std::isspace(c) || std::ispunct(c))) {
                if (left < 3)
                    break;
                text[n++] = static_cast<char>(c);
            } else {
                // An escape is written whole or not at all.
                if (left < 5)
                    break;
                std::snprintf(text + n, 4, "\\%02X", c);
                n += 3;
            }
        }
    }
    text[n] = '\0';
    return n;
}

void formatNextEvent(CPSrun* cp, DTOListSrun* responses, GenericDriverSrun* driver, ParseStatusSrun& status)
{
    EEInfoSrun info;
    nextEvent(cp, driver, info);
    char text[kEventTextSize];
    const int32_t length = gpibEventText(info, text, sizeof text);
    addResponse(responses, new NrfDTO(static_cast<double>(info.errorCode()), IntegerOutputSrun), status);
    if (!status.isSuccess())
        return;
    addResponse(responses, new StringBufDTO(text, length), status);
}

void eseCA(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header, ParseStatusSrun& status)
{
    statusEnableC(cp, args, driver, header, status, SESRRegSrun);
}

void eseQA(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver, HeaderSrun* header,
           ParseStatusSrun& status)
{
    statusEnableQ(cp, args, responses, driver, header, status, SESRRegSrun);
}

void sreCA(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header, ParseStatusSrun& status)
{
    statusEnableC(cp, args, driver, header, status, SBRegSrun);
}

void sreQA(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver, HeaderSrun* header,
           ParseStatusSrun& status)
{
    statusEnableQ(cp, args, responses, driver, header, status, SBRegSrun);
}

void esrQA(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver, HeaderSrun* header,
           ParseStatusSrun& status)
{
    statusConditionQ(cp, args, responses, driver, header, status, SESRRegSrun);
}

void stbQA(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver, HeaderSrun* header,
           ParseStatusSrun& status)
{
    statusConditionQ(cp, args, responses, driver, header, status, SBRegSrun);
}

void deseCA(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun*, ParseStatusSrun& status)
{
    int32_t value = 0;
    if (!argumentLong(args, value, status))
        return;
    if (static_cast<uint32_t>(value) > 255) {
        status.setError(kEventValueError, kRangeText, nullptr);
        return;
    }
    cp->getStatusHandler()->deviceEventEnable = static_cast<uint16_t>(value);
    writeAlone(utilityMgr_deser, value, driver);
    status.setSuccess();
}

void deseQA(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver, HeaderSrun* header,
            ParseStatusSrun& status)
{
    outputIntQA(cp, args, responses, driver, header, status, cp->getStatusHandler()->deviceEventEnable,
                IntegerOutputSrun);
}

void evqtyQA(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver, HeaderSrun* header,
             ParseStatusSrun& status)
{
    StatusHandlerSrun* handler = cp->getStatusHandler();
    makeReadable(handler, driver);
    outputIntQA(cp, args, responses, driver, header, status, handler->numEvents(), IntegerOutputSrun);
}

void eventQA(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver, HeaderSrun* header,
             ParseStatusSrun& status)
{
    EEInfoSrun info;
    makeReadable(cp->getStatusHandler(), driver);
    nextEvent(cp, driver, info);
    outputIntQA(cp, args, responses, driver, header, status, info.errorCode(), IntegerOutputSrun);
}

void statusQueueNextQ(CPSrun* cp, DTOListSrun*, DTOListSrun* responses, GenericDriverSrun* driver, HeaderSrun*,
                      ParseStatusSrun& status)
{
    formatNextEvent(cp, responses, driver, status);
}

void alleventQA(CPSrun* cp, DTOListSrun*, DTOListSrun* responses, GenericDriverSrun* driver, HeaderSrun*,
                ParseStatusSrun& status)
{
    StatusHandlerSrun* handler = cp->getStatusHandler();
    makeReadable(handler, driver);
    // At least one entry: the no-events entry of an empty queue.
    const int count = handler->numEvents() > 0 ? handler->numEvents() : 1;
    for (int i = 0; i < count; ++i) {
        formatNextEvent(cp, responses, driver, status);
        if (!status.isSuccess())
            return;
    }
}

void gpibEnableOpcCA(CPSrun*, DTOListSrun*, GenericDriverSrun*, HeaderSrun*, ParseStatusSrun& status)
{
    if (OpcHandler != nullptr)
        OpcHandler->setOpcEnableStatusBit(1);
    status.setSuccess();
}

void gpibEnableOpcQA(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver,
                     HeaderSrun* header, ParseStatusSrun& status)
{
    if (waitForOperationComplete(driver, status))
        outputIntQA(cp, args, responses, driver, header, status, 1, IntegerOutputSrun);
}

void gpibWaitCmd(CPSrun*, DTOListSrun*, GenericDriverSrun* driver, HeaderSrun*, ParseStatusSrun& status)
{
    waitForOperationComplete(driver, status);
}

void gpibBusyCmd(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver,
                 HeaderSrun* header, ParseStatusSrun& status)
{
    const bool busy = OpcHandler != nullptr && !OpcHandler->allOperationsComplete();
    outputIntQA(cp, args, responses, driver, header, status, busy ? 1 : 0, IntegerOutputSrun);
}

void clsCmd(CPSrun* cp, DTOListSrun*, GenericDriverSrun* driver, HeaderSrun*, ParseStatusSrun& status)
{
    StatusHandlerSrun* handler = cp->getStatusHandler();
    handler->syncQueueSESR(driver);
    handler->clear(driver);
    if (OpcHandler != nullptr)
        OpcHandler->setAllOperationsComplete();
    status.setSuccess();
}

void rstCA(CPSrun* cp, DTOListSrun*, GenericDriverSrun* driver, HeaderSrun*, ParseStatusSrun& status)
{
    writeAlone(setupMgr_factoryInit, START, driver);
    gpibDdtClear();
    cp->aliasFlag = 0;
    status.setSuccess();
}

void pscCA(CPSrun*, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun*, ParseStatusSrun& status)
{
    DTO* arg = args != nullptr ? args->fetch(0) : nullptr;
    BoolDTO* on = arg != nullptr ? arg->asBoolDTO() : nullptr;
    writeAlone(utilityMgr_psc, on != nullptr && on->isTrue() ? DBMStrue : DBMSfalse, driver);
    status.setSuccess();
}

void pscQA(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver, HeaderSrun* header,
           ParseStatusSrun& status)
{
    NrfDTO value;
    gpibGet(utilityMgr_psc, &value, -1);
    const bool clears = static_cast<uint32_t>(value.convertToLongLong()) != DBMSfalse;
    outputIntQA(cp, args, responses, driver, header, status, clears ? 1 : 0, IntegerOutputSrun);
}

void pudCA(CPSrun*, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun*, ParseStatusSrun& status)
{
    if (!userPasswordEnabled) {
        status.setError(200, "User Password not Enabled", nullptr);
        return;
    }
    DTO* arg = args != nullptr ? args->fetch(0) : nullptr;
    if (StringBufDTO* text = arg != nullptr ? arg->asStringBufDTO() : nullptr) {
        gpibSet(utilityMgr_pud, text, driver, -1, GpibTerminatingSet, GpibLookAhead);
        status.setSuccess();
        return;
    }
    BlockDTO* block = arg != nullptr ? arg->asBlockDTO() : nullptr;
    if (block == nullptr) {
        status.setError(kEventSyntaxError, nullptr, nullptr);
        return;
    }
    if (block->dataLength() >= kPudMaxBlock) {
        status.setError(100, "*PUD command too long", nullptr);
        return;
    }
    // The block's bytes as the text of the string setting.
    StringBufDTO text(block->buffer(), block->dataLength());
    gpibSet(utilityMgr_pud, &text, driver, -1, GpibTerminatingSet, GpibLookAhead);
    status.setSuccess();
}

void pudQA(CPSrun*, DTOListSrun*, DTOListSrun* responses, GenericDriverSrun*, HeaderSrun*, ParseStatusSrun& status)
{
    auto* data = new BlockDTO(nullptr, 0, FalseSrun, FalseSrun);
    gpibGet(utilityMgr_pud, data, -1);
    addResponse(responses, data, status);
}

void idQA(CPSrun* cp, DTOListSrun*, DTOListSrun* responses, GenericDriverSrun* driver, HeaderSrun*,
          ParseStatusSrun& status)
{
    char version[128];
    dbCheckPoint->getString(hwAccount_Scope_version, version, sizeof version, dbErrorLog, "");
    char text[256];
    const int n = std::snprintf(text, sizeof text, "ID MVL/%s,CF:91.1CT,FV:%s", hwAccount.Scope_config, version);
    const int32_t length = n < 0 ? 0 : (n >= static_cast<int>(sizeof text) ? static_cast<int32_t>(sizeof text) - 1 : n);
    addResponse(responses, new ArbAsciiDTO(text, length, TrueSrun, TrueSrun), status);
    if (!status.isSuccess())
        return;
    // Never under a header, also with headers on: the answer goes out here
    // without one.
    cp->outputHeaderAndParameters(nullptr, nullptr, responses, driver, status, FalseSrun);
    cp->answerSent = 1;
}
