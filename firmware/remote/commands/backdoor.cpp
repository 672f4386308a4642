#include "remote/commands/backdoor.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "hostlink/gpib/gpib_actions.h"
#include "hostlink/gpib/gpib_enums.h"
#include "hostlink/gpib/gpib_service_actions.h"
#include "paramdb/dbms_logger_names.h"
#include "paramdb/dbms_records.h"
#include "paramdb/tmgr.h"
#include "platform/hw/pelm_reg.h"
#include "platform/nvram_config.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "remote/commands/backdoor_ids.h"
#include "remote/commands/gpib_cmd_groups.h"
#include "remote/commands/gpib_cmd_table.h"
#include "remote/commands/slow_tmgr_tick_seen.h"
#include "remote/parser/dto_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "remote/parser/enum_list_srun.h"
#include "remote/parser/header_srun.h"
#include "semLib.h"
#include "shellLib.h"
#include "shellSym.h"
#include "sysLib.h"
#include "taskLib.h"

uint8_t backdoorPasswordEnabled = 0;
uint8_t userPasswordEnabled = 0;

namespace {

using namespace backdoorIds;

constexpr int32_t kEventUserPassword = 200;

constexpr const char* kRegSpecError = "HW Set Error - INVALID_REGSPEC";
constexpr const char* kSymbolError = "HW Set Error - INVALID_SYMBOL";
constexpr const char* kBadArgType = "bad arg type";

// The settings' texts; a keyword holds at most the parser's 20 characters.
char serviceKeyword[21] = "";
char userAltPassword[257] = "";

// Shell lines.
constexpr int kSysExecPriority = 50;
constexpr int kSysExecStack = 40000;
constexpr int kSysExecWaitTicks = 360;
constexpr size_t kSysExecLineBytes = 128;

// The log task formats a message later: texts it prints are kept in a ring of
// slots, never in a caller's buffer that may be gone by then.
const char* keepForLog(const char* text, size_t length)
{
    constexpr int kSlots = 16;
    static char slots[kSlots][260];
    static std::atomic<unsigned> next{0};
    char* slot = slots[next.fetch_add(1) % kSlots];
    const size_t n = std::min(length, sizeof slots[0] - 1);
    std::memcpy(slot, text, n);
    slot[n] = '\0';
    return slot;
}

void addResponse(DTOListSrun* responses, DTO* object, ParseStatusSrun& status)
{
    object->makeDynamic();
    const int before = responses != nullptr ? responses->count() : 0;
    if (responses != nullptr)
        responses->add(object, status);
    if (responses == nullptr || responses->count() == before)
        delete object;   // nowhere to go (a full list reports it)
}

void answerInteger(DTOListSrun* responses, int64_t value, ParseStatusSrun& status)
{
    addResponse(responses, new NrfDTO(static_cast<double>(value), IntegerOutputSrun), status);
}

// A string argument as a terminated text.
std::string stringArg(DTOListSrun* args, int index, bool* present = nullptr)
{
    auto* s = args != nullptr ? dynamic_cast<StringBufDTO*>(args->fetch(index)) : nullptr;
    if (present != nullptr)
        *present = s != nullptr;
    if (s == nullptr)
        return {};
    int length = 0;
    const char* chars = s->value(length);
    return std::string(chars != nullptr ? chars : "", static_cast<size_t>(std::max(length, 0)));
}

bool numberArg(DTOListSrun* args, int index, int32_t* out)
{
    auto* n = args != nullptr ? dynamic_cast<NrfDTO*>(args->fetch(index)) : nullptr;
    if (n == nullptr)
        return false;
    *out = n->convertToLong();
    return true;
}

// An absolute set of an enumerator or long, sent as a transaction of its own.
void writeOwn(uint32_t parameterId, uint32_t value, int32_t element = -1)
{
    NrfDTO number(static_cast<double>(value), IntegerOutputSrun);
    gpibSet(parameterId, &number, nullptr, element, GpibTerminatingSet, GpibLookAhead);
}

bool isNumberType(uint32_t type)
{
    return (type >= 20 && type <= 24) || (type >= 28 && type <= 31);
}

// Logs the text (a printf format with one %s or none) and gives it as error 280.
void logAndRefuse(ParseStatusSrun& status, const char* format, const std::string& name = {})
{
    char text[300];
    std::snprintf(text, sizeof text, format, name.c_str());
    SYS_logMsg("%s\n", reinterpret_cast<_Vx_usr_arg_t>(keepForLog(text, std::strlen(text))));
    status.setError(kEventProgramError, text, 1);
}

// The identifier of a parameter by its whole, case-sensitive name; 0 when unknown
// (logged and refused).
uint32_t paramByName(const std::string& name, ParseStatusSrun& status)
{
    const uint32_t id = dbmsLoggerParamId(name.c_str());
    if (id == 0)
        logAndRefuse(status, "could not find parameter %s", name);
    return id;
}

// The enumerator of a name in the enumerator-name table, row by row; 0 when unknown.
uint32_t enumByName(const std::string& name)
{
    for (int32_t k = 0; k < loggerNumEnumStrings; ++k)
        if (std::strncmp(loggerEnumStrings[k].name, name.c_str(), sizeof loggerEnumStrings[k].name) == 0 &&
            name.size() < sizeof loggerEnumStrings[k].name)
            return loggerEnumStrings[k].id;
    return 0;
}

void setParamString(DTOListSrun* args, GenericDriverSrun* driver, ParseStatusSrun& status, int32_t element,
                    int valueIndex)
{
    const uint32_t id = paramByName(stringArg(args, 0), status);
    if (id == 0)
        return;
    const uint32_t type = gpibValueType(id);
    DTO* value = args->fetch(valueIndex);
    auto* number = dynamic_cast<NrfDTO*>(value);
    auto* text = dynamic_cast<StringBufDTO*>(value);
    auto* block = dynamic_cast<BlockDTO*>(value);
    // Each kind of value fits its own types only; anything else writes nothing.
    if (number != nullptr && isNumberType(type)) {
        gpibSet(id, number, driver, element, GpibTerminatingSet, GpibLookAhead);
    } else if (text != nullptr && type == 28) {
        const std::string name = stringArg(args, valueIndex);
        const uint32_t enumerator = enumByName(name);
        if (enumerator == 0) {
            logAndRefuse(status, "could not find enum %s", name);
            return;
        }
        writeOwn(id, enumerator, element);
    } else if (text != nullptr && type == 26) {
        gpibSet(id, text, driver, element, GpibTerminatingSet, GpibLookAhead);
    } else if (block != nullptr && type == 27) {
        gpibSet(id, block, driver, element, GpibTerminatingSet, GpibLookAhead);
    } else {
        logAndRefuse(status, kBadArgType);
        return;
    }
    status.setSuccess();
}

void getParamString(DTOListSrun* args, DTOListSrun* responses, ParseStatusSrun& status, int32_t element)
{
    const uint32_t id = paramByName(stringArg(args, 0), status);
    if (id == 0)
        return;
    const uint32_t type = gpibValueType(id);
    if (!isNumberType(type) && type != 26 && type != 27) {
        logAndRefuse(status, "no value form for parameter %s", stringArg(args, 0));
        return;
    }
    dbmsInOutCurrValueDataType v = {};
    if (gpibAddGetToBatch(id, element, &v) != 0) {
        status.setSuccess();   // the read reported its event
        return;
    }
    switch (type) {
    case 20:
        answerInteger(responses, v.shortValue, status);
        break;
    case 21:
    case 29:
        answerInteger(responses, v.longValue, status);
        break;
    case 22:
        answerInteger(responses, v.llongValue, status);
        break;
    case 23:
    case 30:
        addResponse(responses, new NrfDTO(static_cast<double>(v.floatValue), EngineeringOutputSrun), status);
        break;
    case 24:
    case 31:
        addResponse(responses, new NrfDTO(v.doubleValue, EngineeringOutputSrun), status);
        break;
    case 26:
        if (v.stringValue != nullptr) {
            const int32_t n = std::clamp<int32_t>(v.stringValue->numChars, 0, DBMS_NSTRING_MAX_CHARS - 1);
            addResponse(responses, new StringBufDTO(v.stringValue->chars, n), status);
            std::free(v.stringValue);
        }
        break;
    case 27:
        if (v.blockValue != nullptr) {
            auto* b = new BlockDTO(nullptr, 8192, TrueSrun, TrueSrun);
            gpibStoreBlock(b, reinterpret_cast<const char*>(v.blockValue->data),
                           std::min<int32_t>(static_cast<int32_t>(v.blockValue->length), 8192));
            addResponse(responses, b, status);
            std::free(v.blockValue->data);
            std::free(v.blockValue);
        }
        break;
    case 28: {
        const char* name = dbmsLoggerEnumName(v.enumValue);
        if (name == nullptr) {
            char text[64];
            std::snprintf(text, sizeof text, "lkup for enumId index %#lx failed",
                          static_cast<unsigned long>(v.enumValue));
            logAndRefuse(status, "%s", text);
            return;
        }
        addResponse(responses, new StringBufDTO(name, static_cast<int32_t>(strnlen(name, 64))), status);
        break;
    }
    default:
        break;
    }
    status.setSuccess();
}

// One register answer: its value's name as a string when it has one, else the number.
bool answerRegister(const std::string& regName, DTOListSrun* responses, ParseStatusSrun& status)
{
    RaxNamedValue read{};
    const int result = pelmReadReg(regName.c_str(), &read);
    if (result == PELM_REG_BAD_NAME)
        return false;
    SYS_ASSERT(result == PELM_REG_OK);
    if (read.name != nullptr)
        addResponse(responses, new StringBufDTO(read.name, read.value), status);
    else
        answerInteger(responses, read.value, status);
    return true;
}

// The typed parameter of a calibration constant header: its first keyword is one
// of FLOatconst, WORDConst, UWORDConst and LONGConst, in whichever form was sent.
uint32_t constantParameter(const HeaderSrun* header)
{
    const KeywordSrun* first = header != nullptr ? header->keyword(0) : nullptr;
    char text[MAXKWSIZE_SRUN + 8] = {};
    if (first != nullptr)
        first->getUpperCaseForm(text, sizeof text);
    switch (text[0]) {
    case 'F': return calConst_floatConstant;
    case 'W': return calConst_wordConstant;
    case 'U': return calConst_uWordConstant;
    case 'L': return calConst_longConstant;
    default: break;
    }
    SYS_ASSERT(!"calibration constant header");
    return calConst_longConstant;
}

SEM_ID sysExecLock()
{
    // Made once, by whichever line comes first.
    static SEM_ID lock = semBCreate(SEM_Q_PRIORITY, SEM_FULL);
    return lock;
}

}  // namespace

void backdoorLoadSettings()
{
    const char* keyword = std::getenv("MVL_SERVICE_KEYWORD");
    if (keyword == nullptr)
        keyword = "MELVOK";
    const size_t n = std::strlen(keyword);
    const bool valid = n > 0 && n < sizeof serviceKeyword &&
                       std::all_of(keyword, keyword + n, [](char c) { return c >= 'A' && c <= 'Z'; });
    if (valid) {
        std::memcpy(serviceKeyword, keyword, n + 1);
    } else {
        serviceKeyword[0] = '\0';
        if (n > 0)
            SYS_logMsg("MVL_SERVICE_KEYWORD is not 1 to 20 upper-case letters: no service keyword\n");
    }
    const char* alternative = std::getenv("MVL_USER_ALT_PASSWORD");
    if (alternative == nullptr)
        alternative = "QWOMP";
    std::snprintf(userAltPassword, sizeof userAltPassword, "%s", alternative);
}

const char* backdoorServiceKeyword() { return serviceKeyword; }
const char* backdoorUserAltPassword() { return userAltPassword; }

void gpibPasswordAttempt(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun*,
                         ParseStatusSrun& status)
{
    gpibNoteChannel(cp, driver);
    DTO* first = args != nullptr && args->count() > 0 ? args->fetch(0) : nullptr;
    if (first == nullptr) {
        writeOwn(utilityMgr_backDoorActive, DBMSfalse);
        userPasswordEnabled = 0;
        backdoorPasswordEnabled = 0;
        status.setSuccess();
        return;
    }
    if (EnumDTO* word = first->asEnumDTO()) {
        // Only the service keyword opens access; without one nothing does.
        char typed[sizeof serviceKeyword + 8] = {};
        word->getValue(typed, sizeof typed);
        if (serviceKeyword[0] == '\0' || std::strcmp(typed, serviceKeyword) != 0) {
            status.setError(kEventUserPassword, "User Password not Enabled", 1);
            return;
        }
        writeOwn(utilityMgr_backDoorActive, DBMStrue);
        backdoorPasswordEnabled = 1;
        status.setSuccess();
        return;
    }
    const std::string given = stringArg(args, 0);
    StringBufDTO current(256, TrueSrun);
    const bool read = gpibGet(utilityMgr_password, &current, -1) == 0;
    int length = 0;
    const char* chars = current.value(length);
    const bool isUserPassword = read && given == std::string(chars != nullptr ? chars : "", static_cast<size_t>(length));
    const bool isAlternative = userAltPassword[0] != '\0' && given == userAltPassword;
    // The stored password is empty until one is set: an empty text opens nothing.
    if (!given.empty() && (isUserPassword || isAlternative)) {
        userPasswordEnabled = 1;
        status.setSuccess();
        return;
    }
    status.setError(kEventUserPassword, "User Password not Enabled", 1);
}

void gpibSlowTmgrSet(CPSrun*, DTOListSrun* args, GenericDriverSrun*, HeaderSrun*, ParseStatusSrun& status)
{
    int32_t ticks = 0;
    numberArg(args, 0, &ticks);
    slowTmgrTickCount = ticks;
    slowTmgrTickSeen = 1;
    status.setSuccess();
}

void gpibSlowTmgrGet(CPSrun*, DTOListSrun*, DTOListSrun* responses, GenericDriverSrun*, HeaderSrun*,
                     ParseStatusSrun& status)
{
    answerInteger(responses, slowTmgrTickCount, status);
}

void gpibSetParamString(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun*,
                        ParseStatusSrun& status)
{
    gpibNoteChannel(cp, driver);
    setParamString(args, driver, status, -1, 1);
}

void gpibGetParamString(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver,
                        HeaderSrun*, ParseStatusSrun& status)
{
    gpibNoteChannel(cp, driver);
    getParamString(args, responses, status, -1);
}

void gpibSetParamStringElem(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun*,
                            ParseStatusSrun& status)
{
    gpibNoteChannel(cp, driver);
    int32_t element = -1;
    numberArg(args, 1, &element);
    setParamString(args, driver, status, element, 2);
}

void gpibGetParamStringElem(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver,
                            HeaderSrun*, ParseStatusSrun& status)
{
    gpibNoteChannel(cp, driver);
    int32_t element = -1;
    numberArg(args, 1, &element);
    getParamString(args, responses, status, element);
}

void gpibAcqBoardId(CPSrun*, DTOListSrun*, DTOListSrun* responses, GenericDriverSrun*, HeaderSrun*,
                    ParseStatusSrun& status)
{
    if (!answerRegister("GTL/BRDID", responses, status)) {
        status.setError(kEventProgramError, kRegSpecError, 1);
        return;
    }
    status.setSuccess();
}

void gpibDIPswitch(CPSrun*, DTOListSrun*, DTOListSrun* responses, GenericDriverSrun*, HeaderSrun*,
                   ParseStatusSrun& status)
{
    // A 16-bit register, answered widened with its sign.
    const auto bits = static_cast<int16_t>(sysBusRead16(kBackdoorDipSwitchAddress));
    addResponse(responses, new NonDecimalDTO(16, static_cast<uint32_t>(static_cast<int32_t>(bits))), status);
    status.setSuccess();
}

void gpibWriteToHardware(CPSrun*, DTOListSrun* args, GenericDriverSrun*, HeaderSrun*, ParseStatusSrun& status)
{
    const int count = args != nullptr ? args->count() : 0;
    if (count % 2 != 0) {
        status.setError(kEventProgramError, "HW Set Error - must have EVEN number of args", 1);
        return;
    }
    status.setSuccess();
    for (int k = 0; k + 1 < count; k += 2) {
        const std::string regName = stringArg(args, k);
        bool named = false;
        const std::string symbol = stringArg(args, k + 1, &named);
        RaxNamedValue setting{nullptr, 0};
        if (named)
            setting.name = symbol.c_str();
        else
            numberArg(args, k + 1, &setting.value);
        const int result = pelmWriteReg(regName.c_str(), setting);
        if (result == PELM_REG_BAD_NAME)
            status.setError(kEventProgramError, kRegSpecError, 1);
        else if (result == PELM_REG_BAD_SYMBOL)
            status.setError(kEventProgramError, kSymbolError, 1);
        else
            SYS_ASSERT(result == PELM_REG_OK);
    }
}

void gpibReadFromHardware(CPSrun*, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun*, HeaderSrun*,
                          ParseStatusSrun& status)
{
    const int count = args != nullptr ? args->count() : 0;
    bool refused = false;
    for (int k = 0; k < count; ++k)
        if (!answerRegister(stringArg(args, k), responses, status))
            refused = true;
    if (refused)
        status.setError(kEventProgramError, kRegSpecError, 1);
    else
        status.setSuccess();
}

void gpibSerialNumberSet(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header,
                         ParseStatusSrun& status)
{
    gpibVerifyBackdoorAccess(header, status, 1);
    if (status.state() != ParseStatusSrun::SuccessSrun)
        return;
    gpibNoteChannel(cp, driver);
    auto* serial = args != nullptr ? dynamic_cast<StringBufDTO*>(args->fetch(0)) : nullptr;
    if (serial == nullptr) {
        status.setError(kEventProgramError, kBadArgType, 1);
        return;
    }
    gpibSet(hwAccount_Scope_serial, serial, driver, -1, GpibAddToBatch, GpibLookAhead);
    // NVRAM keeps the first 16 characters.
    int length = 0;
    const char* chars = serial->value(length);
    dbmsNString record = {};
    record.numChars = std::clamp<int32_t>(length, 0, NVRAM_SERIAL_MAX);
    if (record.numChars > 0)
        std::memcpy(record.chars, chars, static_cast<size_t>(record.numChars));
    nvramConfigCommitValue(hwAccount_Scope_serial, &record);
    status.setSuccess();
}

void mvlSysExec(CPSrun*, DTOListSrun* args, GenericDriverSrun*, HeaderSrun*, ParseStatusSrun& status)
{
    const std::string text = stringArg(args, 0);
    auto* line = static_cast<char*>(std::calloc(1, kSysExecLineBytes));
    std::memcpy(line, text.data(), std::min(text.size(), kSysExecLineBytes - 1));
    const TASK_ID task = taskSpawn("sysExecTask", kSysExecPriority, 0, kSysExecStack, &sysExecTask,
                                   reinterpret_cast<_Vx_usr_arg_t>(line));
    if (task == ERROR) {
        std::free(line);
        status.setError(kEventProgramError, "sysExecTask could not be started", 1);
        return;
    }
    status.setSuccess();
}

int sysExecTask(char* line)
{
    SEM_ID lock = sysExecLock();
    if (semTake(lock, kSysExecWaitTicks) != OK) {
        std::free(line);
        return -1;
    }
    SYS_logMsg("sysExecTask executing :%s:\n",
               reinterpret_cast<_Vx_usr_arg_t>(keepForLog(line, std::strlen(line))));
    shellLock(TRUE);
    const char* start = line;
    while (*start == ' ' || *start == '\t')
        ++start;
    if (*start != '\0' && *start != '#')
        execute(start);
    shellLock(FALSE);
    std::free(line);
    semGive(lock);
    return 0;
}

void coldstart(CPSrun* cp, DTOListSrun*, GenericDriverSrun* driver, HeaderSrun*, ParseStatusSrun& status)
{
    gpibNoteChannel(cp, driver);
    writeOwn(utilityMgr_coldStart, START);
    status.setSuccess();
}

void calConstSet(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header,
                 ParseStatusSrun& status)
{
    gpibNoteChannel(cp, driver);
    auto* name = dynamic_cast<StringBufDTO*>(args->fetch(0));
    auto* value = dynamic_cast<NrfDTO*>(args->fetch(1));
    SYS_ASSERT(name != nullptr && value != nullptr);
    gpibSet(calConst_calConstString, name, driver, -1, GpibAddToBatch, GpibLookAhead);
    gpibSet(constantParameter(header), value, driver, -1, GpibTerminatingSet, GpibLookAhead);
    status.setSuccess();
}

void calConstGet(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver,
                 HeaderSrun* header, ParseStatusSrun& status)
{
    gpibNoteChannel(cp, driver);
    auto* name = dynamic_cast<StringBufDTO*>(args->fetch(0));
    SYS_ASSERT(name != nullptr);
    gpibSet(calConst_calConstString, name, driver, -1, GpibAddToBatch, GpibLookAhead);
    auto* answer = new NrfDTO();
    gpibGet(constantParameter(header), answer, -1);
    addResponse(responses, answer, status);
    status.setSuccess();
}

void calConstSetBlock(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun*,
                      ParseStatusSrun& status)
{
    gpibNoteChannel(cp, driver);
    auto* name = dynamic_cast<StringBufDTO*>(args->fetch(0));
    auto* value = dynamic_cast<BlockDTO*>(args->fetch(1));
    SYS_ASSERT(name != nullptr && value != nullptr);
    gpibSet(calConst_calConstString, name, driver, -1, GpibAddToBatch, GpibLookAhead);
    gpibSet(calConst_blockConstant, value, driver, -1, GpibTerminatingSet, GpibLookAhead);
    status.setSuccess();
}

void calConstGetBlock(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver,
                      HeaderSrun*, ParseStatusSrun& status)
{
    gpibNoteChannel(cp, driver);
    auto* name = dynamic_cast<StringBufDTO*>(args->fetch(0));
    SYS_ASSERT(name != nullptr);
    gpibSet(calConst_calConstString, name, driver, -1, GpibAddToBatch, GpibLookAhead);
    auto* answer = new BlockDTO(nullptr, 512, TrueSrun, TrueSrun);
    gpibGet(calConst_blockConstant, answer, -1);
    addResponse(responses, answer, status);
    status.setSuccess();
}

void gpibSetParam(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header,
                  ParseStatusSrun& status)
{
    gpibSetParam(cp, args, driver, header, status, -1);
}

void gpibGetParam(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver,
                  HeaderSrun* header, ParseStatusSrun& status)
{
    gpibGetParam(cp, args, responses, driver, header, status, -1);
}

void gpibBackdoorCmds(ParseTreeSrun* tree, int32_t package, PTErrorSrun* error)
{
    backdoorLoadSettings();
    // One list per keyword, kept for good: a processor may be building an argument
    // on the list the pointer held before.
    static auto* lists = new std::map<std::string, EnumListSrun*>;
    static std::mutex listsLock;
    {
        std::lock_guard<std::mutex> hold(listsLock);
        EnumListSrun*& list = (*lists)[serviceKeyword];
        if (list == nullptr) {
            list = new EnumListSrun();
            if (serviceKeyword[0] != '\0')
                list->addEnum(serviceKeyword);
        }
        EnumsServiceKeyword = list;
    }
    gpibLoadCmdTable(gpibBackdoorTableCmdsTable, tree, package, error);
}

EnumListSrun* EnumsServiceKeyword = nullptr;

SHELL_VAR(backdoorPasswordEnabled);
SHELL_VAR(userPasswordEnabled);
