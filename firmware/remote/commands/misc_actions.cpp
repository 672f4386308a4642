#include "remote/commands/misc_actions.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "hostlink/gpib/gpib_actions.h"
#include "hostlink/gpib/gpib_service_actions.h"
#include "hostlink/gpib/grammar_stubs.h"
#include "hostlink/gpib/opc_state_machine.h"
#include "paramdb/isdb_facade.h"
#include "platform/hw_account.h"
#include "platform/sys_log.h"
#include "remote/commands/gpib_misc.h"
#include "remote/commands/misc_ids.h"
#include "remote/parser/alias_srun.h"
#include "remote/parser/cp_srun.h"
#include "remote/parser/driver_srun.h"
#include "remote/parser/dto_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "remote/parser/status_handler_srun.h"

namespace {

using namespace miscIds;

// The stored texts the identification reads: 127 characters at most.
constexpr int kStoredTextSize = 128;

// A value of its own, sent as a transaction after whatever is pending.
void writeAlone(uint32_t parameterId, int64_t value, GenericDriverSrun* driver)
{
    gpibSetNumber(parameterId, value, driver, -1, GpibTerminatingSet);
}

// Adds a response; a list that refuses it gets it freed.
void addResponse(DTOListSrun* responses, DTO* response, ParseStatusSrun& status)
{
    response->makeDynamic();
    responses->add(response, status);
    if (!status.isSuccess())
        response->freeSelf();
}

bool argumentIsTrue(DTOListSrun* args)
{
    DTO* arg = args != nullptr ? args->fetch(0) : nullptr;
    BoolDTO* b = arg != nullptr ? arg->asBoolDTO() : nullptr;
    return b != nullptr && b->isTrue();
}

// The text of a string or block argument; false for any other kind.
bool argumentBytes(DTOListSrun* args, const char*& bytes, int32_t& length)
{
    DTO* arg = args != nullptr ? args->fetch(0) : nullptr;
    if (arg == nullptr)
        return false;
    if (StringBufDTO* s = arg->asStringBufDTO()) {
        int n = 0;
        bytes = s->value(n);
        length = n;
        return true;
    }
    if (BlockDTO* b = arg->asBlockDTO()) {
        bytes = b->buffer();
        length = b->dataLength();
        return true;
    }
    return false;
}

void readStored(uint32_t parameterId, char* text)
{
    dbCheckPoint->getString(parameterId, text, kStoredTextSize, dbErrorLog, "");
}

// The three fields of a date or time "nnnn-nn-nn" / "nn:nn:nn": a shorter text is
// 150; digits are checked before the separators (151 each, with their texts).
struct FieldsFormat {
    int32_t length;
    int32_t separatorAt[2];
    char separator;
    const char* scanFormat;
    const char* numericText;
    const char* separatorText;
};

constexpr FieldsFormat kDateFormat = {10, {4, 7}, '-', "%4ld-%2ld-%2ld", "Invalid date numeric",
                                      "Invalid date format separators"};
constexpr FieldsFormat kTimeFormat = {8, {2, 5}, ':', "%2ld:%2ld:%2ld", "Invalid time numeric",
                                      "Invalid time format separators"};

bool readFields(DTOListSrun* args, const FieldsFormat& format, long fields[3], ParseStatusSrun& status)
{
    const char* bytes = nullptr;
    int32_t length = 0;
    if (!argumentBytes(args, bytes, length) || length < format.length) {
        status.setError(150, "String too small", nullptr);
        return false;
    }
    auto isSeparatorPlace = [&](int32_t i) { return i == format.separatorAt[0] || i == format.separatorAt[1]; };
    for (int32_t i = 0; i < format.length; ++i)
        if (!isSeparatorPlace(i) && !std::isdigit(static_cast<unsigned char>(bytes[i]))) {
            status.setError(151, format.numericText, nullptr);
            return false;
        }
    for (int32_t i : format.separatorAt)
        if (bytes[i] != format.separator) {
            status.setError(151, format.separatorText, nullptr);
            return false;
        }
    char text[16] = {};
    std::memcpy(text, bytes, static_cast<size_t>(format.length));
    fields[0] = fields[1] = fields[2] = 0;
    std::sscanf(text, format.scanFormat, &fields[0], &fields[1], &fields[2]);
    return true;
}

// Loads the clock into the time fields, writes three of them and sets the clock
// from them: the fields between travel in one batch.
void setClock(GenericDriverSrun* driver, const uint32_t params[3], const long values[3])
{
    writeAlone(realDateTime_getDateTime, START, driver);
    for (int i = 0; i < 3; ++i)
        gpibSetNumber(params[i], values[i], driver, -1, GpibAddToBatch, GpibNeverEndBatch);
    writeAlone(time_setTimeAndDateNow, START, driver);
}

void answerClock(DTOListSrun* responses, const char* format, ParseStatusSrun& status)
{
    NrfDTO seconds;
    gpibGet(realDateTime_currentLocalTime, &seconds, -1);
    // The board's clock has no time zone: its local time is the plain calendar.
    const time_t t = static_cast<time_t>(seconds.convertToLong());
    struct tm fields = {};
    char text[16] = {};
    if (gmtime_r(&t, &fields) != nullptr)
        std::strftime(text, sizeof text, format, &fields);
    addResponse(responses, new StringBufDTO(text, static_cast<int>(std::strlen(text))), status);
}

// A response switch: the GPIB port's and the virtual GPIB channel's processors
// and the sender's own, then the stored value.
void setSwitch(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, ParseStatusSrun& status,
               int CPSrun::*member, uint32_t parameterId)
{
    const int on = argumentIsTrue(args) ? 1 : 0;
    for (int index = 0; index < 2; ++index)
        if (CPSrun* shared = getCPpointer(index))
            shared->*member = on;
    cp->*member = on;
    writeAlone(parameterId, on != 0 ? DBMStrue : DBMSfalse, driver);
    status.setSuccess();
}

void learnString(CPSrun* cp, GenericDriverSrun* driver, HeaderSrun* header, ParseStatusSrun& status)
{
    // The walk writes every unit under its own header.
    cp->doStarLRN(header, driver, status);
    cp->answerSent = 1;
}

}  // namespace

void auxOutSetSource(CPSrun*, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun*, ParseStatusSrun& status)
{
    EnumDTO* keyword = args->fetch(0) != nullptr ? args->fetch(0)->asEnumDTO() : nullptr;
    uint32_t source = AUXmain;
    if (keyword != nullptr && (keyword->isMatch("BTRIGger") || keyword->isMatch("DELayed")))
        source = AUXdelayed;
    else if (keyword != nullptr && keyword->isMatch("EVENT"))
        source = AUXswPulse;
    gpibSetNumber(auxOutMgr_auxSrc, source, driver, -1, GpibAddToBatch, GpibLookAhead);
    status.setSuccess();
}

void setBatchingEnable(CPSrun*, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun*, ParseStatusSrun& status)
{
    const uint32_t value = argumentIsTrue(args) ? DBMStrue : DBMSfalse;
    writeAlone(utilityMgr_batchingEnabled, value, driver);
    gpibCurrentTVars()->batching = value != DBMSfalse ? 1 : 0;
    status.setSuccess();
}

void getBatchingEnable(CPSrun*, DTOListSrun*, DTOListSrun* responses, GenericDriverSrun*, HeaderSrun*,
                       ParseStatusSrun& status)
{
    addResponse(responses, new BoolDTO(gpibCurrentTVars()->batching != 0 ? TrueSrun : FalseSrun), status);
}

void dateSet(CPSrun*, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun*, ParseStatusSrun& status)
{
    long ymd[3];
    if (!readFields(args, kDateFormat, ymd, status))
        return;
    const uint32_t params[3] = {time_day, time_month, time_year};
    const long values[3] = {ymd[2], ymd[1], ymd[0]};
    setClock(driver, params, values);
    status.setSuccess();
}

void timeSet(CPSrun*, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun*, ParseStatusSrun& status)
{
    long hms[3];
    if (!readFields(args, kTimeFormat, hms, status))
        return;
    const uint32_t params[3] = {time_hour, time_minute, time_second};
    setClock(driver, params, hms);
    status.setSuccess();
}

void dateGet(CPSrun*, DTOListSrun*, DTOListSrun* responses, GenericDriverSrun*, HeaderSrun*, ParseStatusSrun& status)
{
    answerClock(responses, "%Y-%m-%d", status);
}

void timeGet(CPSrun*, DTOListSrun*, DTOListSrun* responses, GenericDriverSrun*, HeaderSrun*, ParseStatusSrun& status)
{
    answerClock(responses, "%H:%M:%S", status);
}

void ddtCA(CPSrun*, DTOListSrun* args, GenericDriverSrun*, HeaderSrun*, ParseStatusSrun& status)
{
    const char* bytes = nullptr;
    int32_t length = 0;
    if (!argumentBytes(args, bytes, length)) {
        status.setError(kEventSyntaxError, nullptr, nullptr);
        return;
    }
    // An indefinite block's final line feed ends the program message, not the macro.
    if (BlockDTO* block = args->fetch(0)->asBlockDTO();
        block != nullptr && block->getFormat() == IndefiniteBlockSrun && length > 0 && bytes[length - 1] == '\n')
        --length;
    if (length >= kDdtCmdSize) {
        status.setError(100, "*DDT command too long", nullptr);
        return;
    }
    gpibDdtStore(bytes, length);
    status.setSuccess();
}

void ddtQA(CPSrun*, DTOListSrun*, DTOListSrun* responses, GenericDriverSrun*, HeaderSrun*, ParseStatusSrun& status)
{
    char text[kDdtCmdSize];
    const int32_t length = gpibDdtCopy(text);
    addResponse(responses, new BlockDTO(text, length, TrueSrun, TrueSrun), status);
}

void trgCA(CPSrun* cp, DTOListSrun*, GenericDriverSrun* driver, HeaderSrun*, ParseStatusSrun& status)
{
    // The trigger run queues its own error; the command itself has succeeded.
    GETActionSrun(cp, driver, status);
    status.setSuccess();
}

void initToFactory(CPSrun* cp, DTOListSrun*, GenericDriverSrun* driver, HeaderSrun*, ParseStatusSrun& status)
{
    if (OpcHandler != nullptr) {
        OpcHandler->setOpcEnableQueueEntry(0, driver);
        OpcHandler->setOpcEnableStatusBit(0);
    }
    writeAlone(setupMgr_factoryInit, START, driver);
    StatusHandlerSrun* handler = cp->getStatusHandler();
    handler->setRegisterEnableMask(SESRRegSrun, 0, driver);
    handler->setRegisterEnableMask(SBRegSrun, 0, driver);
    handler->deviceEventEnable = 255;
    cp->getAliases()->deleteAll();
    cp->aliasFlag = 0;
    cp->headerFlag = 1;
    gpibDdtClear();
    status.setSuccess();
}

void headerCA(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun*, ParseStatusSrun& status)
{
    setSwitch(cp, args, driver, status, &CPSrun::headerFlag, utilityMgr_header);
}

void verboseCA(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun*, ParseStatusSrun& status)
{
    setSwitch(cp, args, driver, status, &CPSrun::verboseFlag, utilityMgr_verbose);
}

void GpibGetBool(CPSrun*, DTOListSrun*, DTOListSrun* responses, GenericDriverSrun*, HeaderSrun*,
                 ParseStatusSrun& status, int32_t value)
{
    auto* answer = new BoolDTO(value != 0 ? TrueSrun : FalseSrun);
    answer->makeDynamic();
    responses->add(answer, status);
    if (!status.isSuccess()) {
        SYS_logMsg("San Demus!  is there a pulse out there!!!\n");
        answer->freeSelf();
    }
}

void headerQA(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver, HeaderSrun* header,
              ParseStatusSrun& status)
{
    GpibGetBool(cp, args, responses, driver, header, status, cp->headerFlag);
}

void verboseQA(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver,
               HeaderSrun* header, ParseStatusSrun& status)
{
    GpibGetBool(cp, args, responses, driver, header, status, cp->verboseFlag);
}

void idnQA(CPSrun*, DTOListSrun*, DTOListSrun* responses, GenericDriverSrun*, HeaderSrun*, ParseStatusSrun& status)
{
    char serial[kStoredTextSize];
    char version[kStoredTextSize];
    readStored(hwAccount_Scope_serial, serial);
    readStored(hwAccount_Scope_version, version);
    if (serial[0] == '\0' || std::strcmp(serial, "-") == 0)
        std::strcpy(serial, "0");
    char text[kGpibIdnSize];
    const int32_t length = gpibIdnBuild(hwAccount.Scope_config, serial, version, text);
    // Arbitrary ASCII: unquoted, and the last item of the response.
    addResponse(responses, new ArbAsciiDTO(text, length, TrueSrun, TrueSrun), status);
}

void lrnQA(CPSrun* cp, DTOListSrun*, DTOListSrun*, GenericDriverSrun* driver, HeaderSrun* header,
           ParseStatusSrun& status)
{
    learnString(cp, driver, header, status);
}

void setQA(CPSrun* cp, DTOListSrun*, DTOListSrun*, GenericDriverSrun* driver, HeaderSrun* header,
           ParseStatusSrun& status)
{
    // Never under a ":SET" header: the walk's units carry their own headers and
    // this query writes none of its own.
    learnString(cp, driver, header, status);
}

void tstQA(CPSrun*, DTOListSrun*, DTOListSrun* responses, GenericDriverSrun*, HeaderSrun*, ParseStatusSrun& status)
{
    addResponse(responses, new NrfDTO(0.0, IntegerOutputSrun), status);
}

void userPasswordSet(CPSrun*, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun*, ParseStatusSrun& status)
{
    if (!userPasswordEnabled) {
        status.setError(200, "User Password not Enabled", nullptr);
        return;
    }
    StringBufDTO* text = args->fetch(0) != nullptr ? args->fetch(0)->asStringBufDTO() : nullptr;
    if (text == nullptr) {
        status.setError(kEventSyntaxError, nullptr, nullptr);
        return;
    }
    gpibSet(utilityMgr_password, text, driver, -1, GpibTerminatingSet, GpibLookAhead);
    status.setSuccess();
}

void remStatement(CPSrun*, DTOListSrun*, GenericDriverSrun*, HeaderSrun*, ParseStatusSrun& status)
{
    status.setSuccess();
}

void mvlSecure(CPSrun*, DTOListSrun*, GenericDriverSrun* driver, HeaderSrun*, ParseStatusSrun& status)
{
    writeAlone(mvlSecureMgr_makeScopeSecure, START, driver);
    status.setSuccess();
}

void unlockFrontPanel(CPSrun*, DTOListSrun*, GenericDriverSrun* driver, HeaderSrun*, ParseStatusSrun& status)
{
    writeAlone(utilityMgr_frontPanelAccess, UNLOCK, driver);
    status.setSuccess();
}

void gpibVerifyExtRefAvail(HeaderSrun*, ParseStatusSrun& status)
{
    if (hwAccount.Scope_allowsExtRef != 0)
        status.setSuccess();
    else
        status.setError(kEventUndefinedHeader, "Command not found", nullptr);
}

BoolSrun gpibIsExtRefAvail(HeaderSrun*, CPSrun*)
{
    return hwAccount.Scope_allowsExtRef != 0 ? TrueSrun : FalseSrun;
}
