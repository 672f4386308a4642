#include "hostlink/gpib/gpib_service_actions.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "diagnostics/event_logger.h"
#include "hostlink/gpib/gpib_actions.h"
#include "hostlink/gpib/gpib_control_layer.h"
#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_interface_lib_ptr.h"
#include "paramdb/dbms_records.h"
#include "paramdb/dbms_set_cmd_type.h"
#include "remote/parser/dto_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "remote/parser/header_srun.h"
#include "shellSym.h"
#include "vxfs.h"

namespace {

constexpr const char* kLogEntryError = "event log add entry Error";
constexpr int kLogTextMax = EVENT_LOG_TEXT_BYTES - 1;

// A number argument (any radix the parser reads) as an identifier, element or count.
bool numberArg(DTOListSrun* args, int i, int64_t* out)
{
    auto* n = dynamic_cast<NrfDTO*>(args != nullptr ? args->fetch(i) : nullptr);
    if (n == nullptr)
        return false;
    *out = n->convertToLongLong();
    return true;
}

void addResponse(DTOListSrun* responses, DTO* object)
{
    object->makeDynamic();
    if (responses != nullptr)
        responses->add(object);
    else
        delete object;
}

void answerEntry(DTOListSrun* responses, int (*step)(EventLogger*, EveLogEvent*))
{
    char text[200] = {};
    EveLogEvent event;
    if (EventLoggerPtr != nullptr && step(EventLoggerPtr, &event) == 0)
        EventLoggerPtr->logEntryAsString(event, text, sizeof text);
    auto* s = new StringBufDTO(256, TrueSrun);
    s->setValue(text, static_cast<int32_t>(strnlen(text, sizeof text)), TrueSrun, TrueSrun);
    addResponse(responses, s);
}

}  // namespace

void gpibGetParam(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver,
                  HeaderSrun*, ParseStatusSrun& status, int32_t element)
{
    gpibNoteChannel(cp, driver);
    int64_t id = 0;
    if (!numberArg(args, 0, &id)) {
        status.setError(kEventProgramError, "dbmsGetError", 1);
        return;
    }
    const auto paramId = static_cast<uint32_t>(id);
    dbmsInOutCurrValueDataType v = {};
    if (DbmsInterfaceLibPtr->dbmsGet(kGpibClientPort, paramId, &v, element) != 0) {
        status.setError(kEventProgramError, "dbmsGetError", 1);
        return;
    }
    switch (gpibValueType(paramId)) {
    case 20:
        addResponse(responses, new NrfDTO(static_cast<double>(v.shortValue), IntegerOutputSrun));
        break;
    case 21:
    case 29:
        addResponse(responses, new NrfDTO(static_cast<double>(v.longValue), IntegerOutputSrun));
        break;
    case 22:
        addResponse(responses, new NrfDTO(static_cast<double>(v.llongValue), IntegerOutputSrun));
        break;
    case 23:
    case 30:
        addResponse(responses, new NrfDTO(static_cast<double>(v.floatValue), EngineeringOutputSrun));
        break;
    case 24:
    case 31:
        addResponse(responses, new NrfDTO(v.doubleValue, EngineeringOutputSrun));
        break;
    case 26:
        if (v.stringValue != nullptr) {
            const int32_t n = std::min<int32_t>(std::max<int32_t>(v.stringValue->numChars, 0),
                                                DBMS_NSTRING_MAX_CHARS - 1);
            addResponse(responses, new StringBufDTO(v.stringValue->chars, n));
            std::free(v.stringValue);
        }
        break;
    case 27:
        if (v.blockValue != nullptr) {
            auto* b = new BlockDTO(nullptr, 8192, TrueSrun, TrueSrun);
            gpibStoreBlock(b, reinterpret_cast<const char*>(v.blockValue->data), v.blockValue->length);
            addResponse(responses, b);
            std::free(v.blockValue->data);
            std::free(v.blockValue);
        }
        break;
    case 28:
        addResponse(responses, new NonDecimalDTO(16, v.enumValue));
        break;
    default:
        break;
    }
    status.setSuccess();
}

void gpibGetParamElem(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses,
                      GenericDriverSrun* driver, HeaderSrun* header, ParseStatusSrun& status)
{
    int64_t element = -1;
    numberArg(args, 1, &element);
    gpibGetParam(cp, args, responses, driver, header, status, static_cast<int32_t>(element));
}

void gpibSetParam(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun*,
                  ParseStatusSrun& status, int32_t element)
{
    gpibNoteChannel(cp, driver);
    int64_t id = 0;
    DTO* valueArg = args != nullptr ? args->fetch(element == -1 ? 1 : 2) : nullptr;
    if (!numberArg(args, 0, &id) || valueArg == nullptr) {
        status.setError(kEventProgramError, "gpibGetUnits Error", 1);
        return;
    }
    const auto paramId = static_cast<uint32_t>(id);
    const uint32_t type = gpibValueType(paramId);
    auto* number = dynamic_cast<NrfDTO*>(valueArg);
    auto* text = dynamic_cast<StringBufDTO*>(valueArg);
    auto* block = dynamic_cast<BlockDTO*>(valueArg);
    if (number == nullptr && text == nullptr && block == nullptr) {
        status.setError(kEventProgramError, "gpibGetUnits Error", 1);
        return;
    }
    // Each record builder takes its own kind of value: a value that does not fit
    // the parameter's type, or a type without a record, writes nothing.
    void* record = nullptr;
    uint32_t size = 0;
    if (type == 26) {
        if (text != nullptr) {
            int length = 0;
            const char* chars = text->value(length);
            record = gpibMakeStringRecord(chars, length, &size);
        }
    } else if (type == 27) {
        if (block != nullptr)
            record = gpibMakeBlockRecord(reinterpret_cast<const uint8_t*>(block->buffer()),
                                         block->dataLength(), &size);
    } else if (number != nullptr) {
        const bool isFloat = type == 23 || type == 24 || type == 30 || type == 31;
        record = gpibMakeNumberRecord(paramId, isFloat ? 0 : number->convertToLongLong(),
                                      number->fetchValue(), !isFloat, &size);
    }
    if (record == nullptr) {
        status.setError(kEventProgramError, "Value does not fit the parameter's type", 1);
        return;
    }
    if (gpibAddAndSend(paramId, element, size, record, directSet) != 0) {
        status.setError(kEventProgramError, kBatchFullText, 1);
        return;
    }
    status.setSuccess();
}

void gpibSetParamElem(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header,
                      ParseStatusSrun& status)
{
    int64_t element = -1;
    if (!numberArg(args, 1, &element) || element < 0) {
        // -1 would take the element for the value's place.
        status.setError(kEventProgramError, "gpibGetUnits Error", 1);
        return;
    }
    gpibSetParam(cp, args, driver, header, status, static_cast<int32_t>(element));
}

void gpibSetRelative(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun*,
                     ParseStatusSrun& status, int32_t setCommandType)
{
    gpibNoteChannel(cp, driver);
    int64_t id = 0;
    int64_t step = 0;
    int64_t element = -1;
    if (!numberArg(args, 0, &id) || !numberArg(args, 1, &step)) {
        status.setError(kEventProgramError, "gpibSetRelative Error", 1);
        return;
    }
    if (args->count() >= 3)
        numberArg(args, 2, &element);
    auto* record = static_cast<int32_t*>(std::malloc(sizeof(int32_t)));
    *record = static_cast<int32_t>(std::clamp<int64_t>(step, INT32_MIN, INT32_MAX));
    if (gpibAddAndSend(static_cast<uint32_t>(id), static_cast<int32_t>(element), sizeof(int32_t),
                       record, setCommandType) != 0) {
        status.setError(kEventProgramError, kBatchFullText, 1);
        return;
    }
    status.setSuccess();
}

void gpibVerifyBackdoorAccess(HeaderSrun* header, ParseStatusSrun& status, int32_t terminateFirst)
{
    if (terminateFirst == 1)
        gpibTerminateBatch(header, status);
    if (backdoorPasswordEnabled == 1)
        status.setSuccess();
    else
        status.setError(kEventUndefinedHeader, "Command not found", 1);
}

void gpibEveLogClearLog(CPSrun*, DTOListSrun*, GenericDriverSrun*, HeaderSrun*,
                        ParseStatusSrun& status)
{
    if (EventLoggerPtr != nullptr)
        EventLoggerPtr->clearLog();
    status.setSuccess();
}

void gpibEveLogGetNumEntries(CPSrun*, DTOListSrun*, DTOListSrun* responses, GenericDriverSrun*,
                             HeaderSrun*, ParseStatusSrun& status)
{
    const int n = EventLoggerPtr != nullptr ? EventLoggerPtr->numberOfLogEntries() : 0;
    addResponse(responses, new NrfDTO(static_cast<double>(n), IntegerOutputSrun));
    status.setSuccess();
}

void gpibEveLogGetFirstEntry(CPSrun*, DTOListSrun*, DTOListSrun* responses, GenericDriverSrun*,
                             HeaderSrun*, ParseStatusSrun& status)
{
    answerEntry(responses, EveLogFirstLogEntry);
    status.setSuccess();
}

void gpibEveLogGetNextEntry(CPSrun*, DTOListSrun*, DTOListSrun* responses, GenericDriverSrun*,
                            HeaderSrun*, ParseStatusSrun& status)
{
    answerEntry(responses, EveLogNextLogEntry);
    status.setSuccess();
}

void gpibEveLogAddLogEntry(CPSrun*, DTOListSrun* args, GenericDriverSrun*, HeaderSrun*,
                           ParseStatusSrun& status)
{
    int64_t client = 0;
    int64_t code = 0;
    auto* text = dynamic_cast<StringBufDTO*>(args != nullptr ? args->fetch(2) : nullptr);
    // The client number is parsed but not used: a remote sender is not trusted to
    // write entries that read as system or diagnostics events.
    if (!numberArg(args, 0, &client) || !numberArg(args, 1, &code) || text == nullptr) {
        status.setError(kEventProgramError, kLogEntryError, 1);
        return;
    }
    int length = 0;
    const char* chars = text->value(length);
    if (length > kLogTextMax) {
        status.setError(kEventCharacterDataTooLong, kLogEntryError, 1);
        return;
    }
    char buffer[EVENT_LOG_TEXT_BYTES] = {};
    std::memcpy(buffer, chars, static_cast<size_t>(length));
    const int refused =
        EventLoggerPtr == nullptr ||
        EventLoggerPtr->addLogEntry(kGpibEventLogClient, static_cast<UINT16>(code & 0xFFFF),
                                    buffer) != 0;
    if (refused) {
        status.setError(kEventProgramError, kLogEntryError, 1);
        return;
    }
    status.setSuccess();
}

int gpibFormatFilePath(const char* name, const char* directory, char* out, size_t outSize)
{
    if (out == nullptr || outSize == 0)
        return -1;
    out[0] = '\0';
    if (name == nullptr)
        name = "";
    if (directory == nullptr)
        directory = "";
    std::string path;
    if (std::strchr(name, ':') != nullptr) {
        path = name;   // a drive name is used as given
    } else if (std::strpbrk(name, "\\/") != nullptr) {
        path = "C:\\";
        path += (name[0] == '\\' || name[0] == '/') ? name + 1 : name;
    } else if (name[0] == '\0') {
        path = std::string(directory) + "untitled";
    } else {
        path = std::string(directory) + name;
    }
    // Remote names stay on the instrument's disks: an unmapped drive, a path on no
    // disk or a ".." above a drive root is refused.
    if (path.size() + 1 > outSize || !vxfsOnDisk(path.c_str()))
        return -1;
    std::memcpy(out, path.c_str(), path.size() + 1);
    return 0;
}

SHELL_FUNC(gpibFormatFilePath);
