#include "diagnostics/rsi_monitor.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "diagnostics/cal_diag_db.h"
#include "diagnostics/cal_diag_mgr.h"
#include "diagnostics/diag_err_log.h"
#include "diagnostics/event_logger.h"
#include "diagnostics/rsi_console_vars.h"
#include "diagnostics/rsi_trans_req.h"
#include "fioLib.h"
#include "paramdb/isdb_facade.h"
#include "platform/sys_assert.h"
#include "shellSym.h"
#include "sysLib.h"
#include "tickLib.h"
#include "taskLib.h"
#include "vxfs.h"

int32_t rsiISDBDiagModeControl = 0;
int32_t rsiCalDiagMgrDelay = 30;
int32_t rsiAutoMenuUpdate = 1;

namespace {

constexpr uint32_t kDiagMode = 0x00CB00F0;   // diag_mode
constexpr uint32_t kOn = 0x00268004;
constexpr uint32_t kOff = 0x00264004;

constexpr int kMainLineBytes = 8;       // seven characters
constexpr int kMonitorLineBytes = 101;  // a hundred

char logFileName[DIAG_MAX_LOG_FILE_NAME + 1] = "";
std::FILE* logFile = nullptr;

const bool unknownConsoleParam = false;

void out(const char* format, ...) __attribute__((format(printf, 1, 2)));
void out(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vfprintf(stdout, format, args);
    va_end(args);
    std::fflush(stdout);
}

// One console line; false at end of input.
bool readLine(char* line, int bytes) { return fioRdString(STD_IN, line, bytes) != EOF; }

void printTable(const char* const* lines)
{
    for (const char* const* l = lines; **l != '\0'; ++l)
        out("%s\n", *l);
}

const char* onOff(int flag) { return flag ? "ON" : "OFF"; }

long errorLogEntries() { return EventLoggerPtr != nullptr ? EveLogNumberOfLogEntries(EventLoggerPtr) : 0; }

void copyName(char* to, const void* from)
{
    const char* strPtr = static_cast<const char*>(from);
    SYS_ASSERT(strlen(strPtr) < DIAG_MAX_NAME_LEN);
    std::snprintf(to, DIAG_MAX_NAME_LEN + 1, "%s", strPtr);
}

void copyResultId(char* to, const void* from)
{
    const char* strPtr = static_cast<const char*>(from);
    SYS_ASSERT(strlen(strPtr) < DIAG_MAX_RSLTID_LEN);
    std::snprintf(to, DIAG_MAX_RSLTID_LEN, "%s", strPtr);
}

void copyResultMsg(char* to, const void* from)
{
    const char* strPtr = static_cast<const char*>(from);
    SYS_ASSERT(strlen(strPtr) < DIAG_MAX_RSLTMSG_LEN);
    std::snprintf(to, DIAG_MAX_RSLTMSG_LEN, "%s", strPtr);
}

void checkElement(int32_t index)
{
    SYS_ASSERT(index >= 0);
    SYS_ASSERT(index < DIAG_MAX_ITEMS);
}

void setU8(uint8_t& field, const void* source) { field = *static_cast<const uint8_t*>(source); }

void sendRequest(int32_t request)
{
    switch (request) {
    case CAL_DIAG_POWERUP_REQUEST:
        rsiSendTransReq_PU();
        break;
    case CAL_DIAG_TEST_REQUEST:
        rsiSendTransReq_Test();
        break;
    case CAL_DIAG_CAL_REQUEST:
    case CAL_DIAG_DIAG_REQUEST:
        rsiSendTransReq2();
        break;
    default:
        break;
    }
}

void setWord(int32_t number, uint32_t value) { rsiSetParam(number, &value, 0); }

uint32_t selectedAtLevel()
{
    switch (rsiVars.level) {
    case RSI_LEVEL_SUBSYSTEM: return rsiVars.selSubsys;
    case RSI_LEVEL_AREA: return rsiVars.selArea;
    default: return rsiVars.selTest;
    }
}

int32_t selectNumberAtLevel()
{
    return rsiVars.level == RSI_LEVEL_SUBSYSTEM ? RSI_SEL_SUBSYS
           : rsiVars.level == RSI_LEVEL_AREA    ? RSI_SEL_AREA
                                                : RSI_SEL_TEST;
}

void displayOperationResults()
{
    out("\nRESULT MSG:  %s", rsiVars.resultMsg);
    out("\nRESULT  ID:  %s\n", rsiVars.resultId);
}

void printLoopsLine()
{
    if (logFileName[0] != '\0')
        out("  #LOOPS:  %lu    LOG FILE: %s   ERROR LOG: %ld\n", static_cast<unsigned long>(rsiVars.numLoops),
            logFileName, errorLogEntries());
    else
        out("  #LOOPS:  %lu    LOG FILE: <none>   ERROR LOG: %ld\n", static_cast<unsigned long>(rsiVars.numLoops),
            errorLogEntries());
}

// Sends the request and waits for its end, with the log file open meanwhile. Outside
// diagnostic mode the utility block drops a request, and the console would wait for
// good: it says so and sends nothing.
bool runRequest(int32_t request)
{
    if (dbCheckPoint == nullptr || dbCheckPoint->getEnum(kDiagMode, dbErrorSilent, kOff) != kOn) {
        out("\n  Not in diagnostic mode: nothing was run.\n");
        return false;
    }
    rsiOpenDebugFile();
    setWord(RSI_REQUEST, static_cast<uint32_t>(request));
    rsiCalDiagManagerExecute();
    rsiCloseDebugFile();
    return true;
}

bool eventLogCommand(const char* line)
{
    if (std::strcmp(line, "A") == 0) {
        cvxErrorLogPrintAll();
        return true;
    }
    if (std::strcmp(line, "X") == 0) {
        cvxErrorLogClear();
        return true;
    }
    return false;
}

bool helpCommand(const char* line) { return std::strcmp(line, "?") == 0 || std::strcmp(line, "h") == 0; }

void invalidCommand() { out("  Invalid command. Try again or get help with '?'.\n"); }

// ---- diagnostic monitor

const char* const kDiagHelp[] = {
    " ", "COMMANDS:", "     ?,h    This help message", "      q     Exit (quit) the Diagnostic monitor", " ",
    "   Menus:", "   -----", "      s     Go to Subsystem menu", "      a     Go to Area menu",
    "      t     Go to Test menu", "      u     Go up a menu level", "      d     Go down a menu level",
    "      m     (Re)display menu", "      M     Toggle automatic menu updates", " ", "   Selection:",
    "   ---------", "      #     Select single item (by number)", "     #-#    Select multiple items (number-number)",
    "      *     Select all items", " ", "   Controls:", "   --------",
    "      r     Execute, i.e. run, the selected items", "      L     Turn looping on or off (toggle)",
    "      H     Turn halt-on-failure on or off (toggle)", "      G     Turn guardbanding on or off (toggle)",
    "      D     Turn debug on or off (toggle)", "      A     Show error log (all only)",
    "      X     Clear error log", "    F<file> Log to file (closes at end of sequence); disable",
    "              logging by entering F<cr>", ""};

void diagDisplayMenu()
{
    static const char* const kHeaders[] = {"       SUBSYSTEM MENU               RESULT          FAILURES",
                                           "         AREA MENU                  RESULT          FAILURES",
                                           "         TEST MENU                  RESULT          FAILURES"};
    const uint32_t level = rsiVars.level <= RSI_LEVEL_TEST ? rsiVars.level : RSI_LEVEL_SUBSYSTEM;
    out("\n\n%s\n%s\n", kHeaders[level], "       --------------               ------          --------");
    const uint32_t first = selectedAtLevel();
    for (uint32_t i = 0; i < rsiVars.numItems && i < static_cast<uint32_t>(DIAG_MAX_ITEMS); ++i) {
        const bool marked = i + 1 >= first && i + 1 <= rsiVars.selLast;
        out("%s%3lu) %-*.*s", marked ? "->" : "  ", static_cast<unsigned long>(i), 30, DIAG_MAX_NAME_LEN,
            rsiVars.itemNames[i]);
        out("%-*.*s", 10, DIAG_MAX_RSLTID_LEN, rsiVars.itemResultIds[i]);
        if (rsiVars.itemFailures[i] != 0)
            out("%13lu\n", static_cast<unsigned long>(rsiVars.itemFailures[i]));
        else
            out("\n");
    }
    static const char* const kSelected[] = {"\nSELECTED:  (SUBSYS):%s  Area:%s  Test:%s\n",
                                            "\nSELECTED:  Subsys:%s  (AREA):%s  Test:%s\n",
                                            "\nSELECTED:  Subsys:%s  Area:%s  (TEST):%s\n"};
    out(kSelected[level], rsiVars.selSubsysName, rsiVars.selAreaName, rsiVars.selTestName);
    out("CONTROLS:  ");
    out("Loop(%s)  Halt-on-Failure(%s)  Debug(%s) \n", onOff(rsiVars.loop), onOff(rsiVars.halt), onOff(rsiVars.debug));
    printLoopsLine();
}

void diagAutoMenu()
{
    if (rsiAutoMenuUpdate)
        diagDisplayMenu();
}

// "n", "n-m" or "*": the selected item and the last one; false when invalid.
bool diagSelect(const char* line)
{
    const unsigned long count = rsiVars.numItems;
    unsigned long first = 0, last = 0;
    if (std::strcmp(line, "*") == 0) {
        if (count == 0)
            return false;
        first = 0;
        last = count - 1;
    } else {
        char dash = '\0';
        const int fields = std::sscanf(line, "%lu%c%lu", &first, &dash, &last);
        if (fields == 1)
            last = first;
        else if (fields != 3 || dash != '-')
            return false;
        if (first >= count || last >= count || last < first)
            return false;
    }
    setWord(selectNumberAtLevel(), static_cast<uint32_t>(first + 1));
    setWord(RSI_SEL_LAST, static_cast<uint32_t>(last + 1));
    return true;
}

void diagRun()
{
    // One item runs with its failures cleared; a range with the controls as they are.
    if (rsiVars.selLast == selectedAtLevel())
        rsiVars.clearFailures = 1;
    if (runRequest(CAL_DIAG_DIAG_REQUEST))
        displayOperationResults();
}

void diagMonitor()
{
    rsiVars.request.store(CAL_DIAG_DIAG_REQUEST);
    rsiVars.clearFailures = 1;
    rsiVars.loop = 0;
    rsiVars.halt = 0;
    rsiVars.guardBand = 0;
    rsiVars.debug = 0;
    rsiVars.console = 1;
    setWord(RSI_SEL_SUBSYS, 1);
    setWord(RSI_LEVEL, RSI_LEVEL_SUBSYSTEM);
    diagDisplayMenu();
    char line[kMonitorLineBytes];
    for (;;) {
        out("\nEnter command ==> ");
        if (!readLine(line, sizeof line))
            return;
        if (std::strcmp(line, "q") == 0)
            return;
        if (helpCommand(line)) {
            printTable(kDiagHelp);
        } else if (std::strcmp(line, "s") == 0 || std::strcmp(line, "a") == 0 || std::strcmp(line, "t") == 0) {
            setWord(RSI_LEVEL, line[0] == 's' ? RSI_LEVEL_SUBSYSTEM : line[0] == 'a' ? RSI_LEVEL_AREA : RSI_LEVEL_TEST);
            diagDisplayMenu();
        } else if (std::strcmp(line, "u") == 0) {
            if (rsiVars.level == RSI_LEVEL_SUBSYSTEM) {
                out("  Can't go up any further\n");
            } else {
                setWord(RSI_LEVEL, rsiVars.level - 1);
                diagAutoMenu();
            }
        } else if (std::strcmp(line, "d") == 0) {
            if (rsiVars.level == RSI_LEVEL_TEST) {
                out("  Can't go down any further\n");
            } else {
                setWord(RSI_LEVEL, rsiVars.level + 1);
                diagAutoMenu();
            }
        } else if (std::strcmp(line, "m") == 0) {
            diagDisplayMenu();
        } else if (std::strcmp(line, "M") == 0) {
            rsiAutoMenuUpdate = !rsiAutoMenuUpdate;
        } else if (std::strcmp(line, "L") == 0 || std::strcmp(line, "H") == 0 || std::strcmp(line, "G") == 0 ||
                   std::strcmp(line, "D") == 0) {
            uint8_t& flag = line[0] == 'L' ? rsiVars.loop
                            : line[0] == 'H' ? rsiVars.halt
                            : line[0] == 'G' ? rsiVars.guardBand
                                             : rsiVars.debug;
            flag = !flag;
            diagAutoMenu();
        } else if (eventLogCommand(line)) {
        } else if (line[0] == 'F') {
            rsiSetDebugFileName(line);
            diagAutoMenu();
        } else if (std::strcmp(line, "r") == 0) {
            diagRun();
            diagAutoMenu();
        } else if (diagSelect(line)) {
            diagDisplayMenu();
        } else {
            invalidCommand();
        }
    }
}

// ---- power-up monitor

const char* const kPowerUpHelp[] = {
    " ", "COMMANDS:", "     ?,h    This help message", "      m     (Re)display menu",
    "      q     Exit (quit) the PowerUp monitor", " ", "   Selection/Execution:", "   -------------------",
    "      #     Power-up sequence to execute", " ", "   Controls:", "   --------",
    "      C     Turn cycle mode, i.e. looping, on or off (toggle)", "      D     Turn debug on or off (toggle)",
    "      A     Show error log (all only)", "      X     Clear error log",
    "    F<file> Log to file (closes at end of sequence); disable", "              logging by entering F<cr>", ""};

void powerupDisplayMenu()
{
    out("\n\n");
    out("POWERUP MENU:\n");
    out("  1) User\n");
    out("  2) Factory\n");
    out("\nCONTROLS:  ");
    out("CycleMode(%s)  Debug(%s) \n", onOff(rsiVars.hwSwitchOptions & RSI_SWITCH_CYCLE_MODE), onOff(rsiVars.debug));
    printLoopsLine();
}

void powerupRun()
{
    rsiVars.clearFailures = 1;
    if (runRequest(CAL_DIAG_POWERUP_REQUEST))
        displayOperationResults();
    powerupDisplayMenu();
}

void powerupMonitor()
{
    rsiVars.debug = 0;
    rsiVars.console = 1;
    powerupDisplayMenu();
    char line[kMonitorLineBytes];
    for (;;) {
        out("\nEnter command ==> ");
        if (!readLine(line, sizeof line))
            return;
        if (std::strcmp(line, "q") == 0)
            return;
        if (std::strcmp(line, "1") == 0) {
            rsiVars.hwSwitchOptions &= static_cast<uint8_t>(~RSI_SWITCH_FACTORY);
            rsiVars.puMode = 1;
            powerupRun();
        } else if (std::strcmp(line, "2") == 0) {
            rsiVars.hwSwitchOptions |= RSI_SWITCH_FACTORY;
            rsiVars.puMode = 0;
            powerupRun();
        } else if (std::strcmp(line, "C") == 0) {
            rsiVars.hwSwitchOptions ^= RSI_SWITCH_CYCLE_MODE;
            rsiVars.loop = !rsiVars.loop;
            powerupDisplayMenu();
        } else if (std::strcmp(line, "D") == 0) {
            rsiVars.debug = !rsiVars.debug;
            powerupDisplayMenu();
        } else if (line[0] == 'F') {
            rsiSetDebugFileName(line);
            powerupDisplayMenu();
        } else if (std::strcmp(line, "m") == 0) {
            powerupDisplayMenu();
        } else if (eventLogCommand(line)) {
        } else if (helpCommand(line)) {
            printTable(kPowerUpHelp);
        } else {
            invalidCommand();
        }
    }
}

// ---- test monitor

const char* const kTestHelp[] = {
    " ", "COMMANDS:", "     ?,h    This help message", "      m     (Re)display menu",
    "      q     Exit (quit) the Test monitor", " ", "   Selection/Execution:", "   -------------------",
    "     [SubsystemKey[AreaKey[TestKey]]", "        - Area & Test keys optional (specifiy level of testing)",
    "        - Subsystem Key of '0' (zero) selects all subsystems", " ", "   Controls:", "   --------",
    "      D     Turn debug on or off (toggle)", "      A     Show error log (all only)",
    "      X     Clear error log", "    F<file> Log to file (closes at end of sequence); disable",
    "              logging by entering F<cr>", ""};

void testDisplayMenu()
{
    out("\n\n");
    out("TEST MENU: (no menu)\n");
    out("\nCONTROLS:  ");
    out("Debug(%s)\n", onOff(rsiVars.debug));
    if (logFileName[0] != '\0')
        out("LOG FILE: %s   ERROR LOG: %ld\n", logFileName, errorLogEntries());
    else
        out("LOG FILE:  <none>   ERROR LOG: %ld\n", errorLogEntries());
}

void testMonitor()
{
    rsiVars.debug = 0;
    rsiVars.console = 1;
    rsiVars.loop = 0;
    testDisplayMenu();
    char line[kMonitorLineBytes];
    for (;;) {
        out("\nEnter command or Test Key ==> ");
        if (!readLine(line, sizeof line))
            return;
        if (std::strcmp(line, "q") == 0)
            return;
        if (helpCommand(line)) {
            printTable(kTestHelp);
        } else if (eventLogCommand(line)) {
        } else if (std::strcmp(line, "D") == 0) {
            rsiVars.debug = !rsiVars.debug;
        } else if (std::strcmp(line, "G") == 0) {
            rsiVars.guardBand = !rsiVars.guardBand;
        } else if (line[0] == 'F') {
            rsiSetDebugFileName(line);
        } else if (std::strcmp(line, "m") == 0) {
            testDisplayMenu();
        } else if (std::strlen(line) < static_cast<size_t>(RSI_TEST_KEY_LEN) && rsiCalDiagISDBvalidateTestKey(line)) {
            std::memset(rsiVars.testKey, 0, sizeof rsiVars.testKey);
            std::memcpy(rsiVars.testKey, line, std::strlen(line));
            if (runRequest(CAL_DIAG_TEST_REQUEST))
                displayOperationResults();
        } else {
            invalidCommand();
        }
    }
}

// ---- event-log monitor

const char* const kErrorLogHelp[] = {" ",
                                     "COMMANDS:",
                                     "     ?,h    This help message",
                                     "      m     (Re)display menu",
                                     "      q     Exit (quit) the Error Log monitor",
                                     " ",
                                     "      A     Show entire error log",
                                     "      X     Clear error log",
                                     ""};
const char* const kErrorLogMenu[] = {" ",
                                     "COMMANDS:",
                                     "      f     first ten entries",
                                     "      n     next ten entries",
                                     "      l     last ten entries",
                                     "      A     Show entire error log",
                                     "      X     Clear error log",
                                     "      q     Exit (quit) the ErrorLog monitor",
                                     ""};

void errorLogDisplayMenu(bool copying)
{
    out("\n\n");
    out("ERROR LOG MENU:\n");
    diagErrLog_processReq('t');
    printTable(kErrorLogMenu);
    if (copying && logFileName[0] != '\0')
        out("\nSAVE TO FILE: %s\n", logFileName);
    else
        out("\nSAVE TO FILE:  <off>\n");
}

void errorLogMonitor()
{
    bool copying = false;
    diagErrMsgOut("");
    errorLogDisplayMenu(copying);
    char line[kMonitorLineBytes];
    for (;;) {
        out("\nEnter command ==> ");
        if (!readLine(line, sizeof line) || std::strcmp(line, "q") == 0)
            break;
        if (std::strcmp(line, "f") == 0 || std::strcmp(line, "n") == 0 || std::strcmp(line, "l") == 0 ||
            std::strcmp(line, "A") == 0 || std::strcmp(line, "X") == 0) {
            diagErrLog_processReq(line[0]);
        } else if (line[0] == 'F') {
            rsiSetDebugFileName(line);
            copying = logFileName[0] != '\0';
            diagErrMsgOut(logFileName);
            errorLogDisplayMenu(copying);
        } else if (std::strcmp(line, "m") == 0) {
            errorLogDisplayMenu(copying);
        } else if (helpCommand(line)) {
            printTable(kErrorLogHelp);
        } else {
            invalidCommand();
        }
    }
    diagErrMsgOut("");
}

}  // namespace

// ---- the console's variables

void rsiGetParam(int32_t number, void* destination, int32_t element)
{
    auto put = [destination](const void* from, size_t bytes) { std::memcpy(destination, from, bytes); };
    switch (number) {
    case RSI_RUN_STATE: {
        const int32_t v = rsiVars.runState.load();
        put(&v, sizeof v);
        break;
    }
    case RSI_CAL_SUBSYSTEM: put(&rsiVars.calSubsystem, sizeof(int32_t)); break;
    case RSI_CAL_CHANNEL: put(&rsiVars.calChannel, sizeof(int32_t)); break;
    case RSI_TEST_KEY: put(rsiVars.testKey, sizeof rsiVars.testKey); break;
    case RSI_HW_SWITCH_OPTIONS: put(&rsiVars.hwSwitchOptions, 1); break;
    case RSI_CLEAR_FAILURES: put(&rsiVars.clearFailures, 1); break;
    case RSI_LOOP: put(&rsiVars.loop, 1); break;
    case RSI_HALT: put(&rsiVars.halt, 1); break;
    case RSI_GUARD_BAND: put(&rsiVars.guardBand, 1); break;
    case RSI_DEBUG: put(&rsiVars.debug, 1); break;
    case RSI_CONSOLE: put(&rsiVars.console, 1); break;
    case RSI_PU_MODE: put(&rsiVars.puMode, sizeof(int32_t)); break;
    case RSI_NUM_LOOPS: put(&rsiVars.numLoops, sizeof(uint32_t)); break;
    case RSI_ITEM_FAILURES:
        checkElement(element);
        put(&rsiVars.itemFailures[element], sizeof(uint32_t));
        break;
    case RSI_LEVEL: put(&rsiVars.level, sizeof(uint32_t)); break;
    case RSI_SEL_SUBSYS: put(&rsiVars.selSubsys, sizeof(uint32_t)); break;
    case RSI_SEL_AREA: put(&rsiVars.selArea, sizeof(uint32_t)); break;
    case RSI_SEL_TEST: put(&rsiVars.selTest, sizeof(uint32_t)); break;
    case RSI_SEL_LAST: put(&rsiVars.selLast, sizeof(uint32_t)); break;
    case RSI_REQUEST: {
        const int32_t v = rsiVars.request.load();
        put(&v, sizeof v);
        break;
    }
    default:
        SYS_ASSERT(unknownConsoleParam);
    }
}

void rsiSetParam(int32_t number, const void* source, int32_t element)
{
    auto word = [source] {
        uint32_t v;
        std::memcpy(&v, source, sizeof v);
        return v;
    };
    const bool hidden = rsiVars.console != 0;
    switch (number) {
    case RSI_RUN_STATE: rsiVars.runState.store(static_cast<int32_t>(word())); break;
    case RSI_CAL_SUBSYSTEM:
        rsiVars.calSubsystem = static_cast<int32_t>(word());
        rsiSendTransReq1(RSI_CAL_SUBSYSTEM);
        break;
    case RSI_CAL_CHANNEL: rsiVars.calChannel = static_cast<int32_t>(word()); break;
    case RSI_CLEAR_FAILURES: setU8(rsiVars.clearFailures, source); break;
    case RSI_LOOP: setU8(rsiVars.loop, source); break;
    case RSI_HALT: setU8(rsiVars.halt, source); break;
    case RSI_PU_MODE: rsiVars.puMode = static_cast<int32_t>(word()); break;
    case RSI_NUM_ITEMS: rsiVars.numItems = word(); break;
    case RSI_NUM_LOOPS: rsiVars.numLoops = word(); break;
    case RSI_ITEM_NAMES:
        checkElement(element);
        copyName(rsiVars.itemNames[element], source);
        break;
    case RSI_ITEM_RESULT_IDS:
        checkElement(element);
        copyResultId(rsiVars.itemResultIds[element], source);
        break;
    case RSI_ITEM_FAILURES:
        checkElement(element);
        rsiVars.itemFailures[element] = word();
        break;
    case RSI_ITEM_SUB_ITEMS:
        checkElement(element);
        rsiVars.itemSubItems[element] = word();
        break;
    case RSI_RESULT_MSG: copyResultMsg(rsiVars.resultMsg, source); break;
    case RSI_RESULT_ID: copyResultId(rsiVars.resultId, source); break;
    case RSI_SEL_SUBSYS_NAME: copyName(rsiVars.selSubsysName, source); break;
    case RSI_SEL_AREA_NAME: copyName(rsiVars.selAreaName, source); break;
    case RSI_SEL_TEST_NAME: copyName(rsiVars.selTestName, source); break;
    case RSI_LEVEL: {
        const uint32_t level = word();
        SYS_ASSERT(level <= RSI_LEVEL_TEST);
        rsiVars.level = level;
        uint32_t selected = 0;
        rsiCalDiagISDBupdateLevel(level, rsiVars.selSubsys, rsiVars.selArea, rsiVars.selTest, &selected,
                                  &rsiVars.numItems, rsiVars.itemNames, rsiVars.itemResultIds, rsiVars.itemFailures,
                                  rsiVars.itemSubItems, hidden);
        rsiVars.selLast = selected;
        rsiSendTransReq1(RSI_LEVEL);
        break;
    }
    case RSI_SEL_SUBSYS: {
        const uint32_t subsys = word();
        SYS_ASSERT(rsiCalDiagISDBvalidateSubsys(subsys));
        rsiVars.selSubsys = subsys;
        rsiVars.selLast = subsys;
        rsiCalDiagISDBupdateSubsysSel(subsys, rsiVars.selSubsysName, &rsiVars.selArea, rsiVars.selAreaName,
                                      &rsiVars.selTest, rsiVars.selTestName);
        rsiSendTransReq1(RSI_SEL_SUBSYS);
        break;
    }
    case RSI_SEL_AREA: {
        const uint32_t area = word();
        SYS_ASSERT(rsiCalDiagISDBvalidateArea(rsiVars.selSubsys, area));
        rsiVars.selArea = area;
        rsiVars.selLast = area;
        rsiCalDiagISDBupdateAreaSel(rsiVars.selSubsys, area, rsiVars.selAreaName, &rsiVars.selTest,
                                    rsiVars.selTestName);
        rsiSendTransReq1(RSI_SEL_AREA);
        break;
    }
    case RSI_SEL_TEST: {
        const uint32_t test = word();
        SYS_ASSERT(rsiCalDiagISDBvalidateTest(rsiVars.selSubsys, rsiVars.selArea, test, true));
        rsiVars.selTest = test;
        rsiVars.selLast = test;
        rsiCalDiagISDBupdateTestSel(rsiVars.selSubsys, rsiVars.selArea, test, rsiVars.selTestName);
        rsiSendTransReq1(RSI_SEL_TEST);
        break;
    }
    case RSI_SEL_LAST: {
        const uint32_t last = word();
        SYS_ASSERT(rsiCalDiagISDBvalidateLast(rsiVars.level, rsiVars.selSubsys, rsiVars.selArea, rsiVars.selTest,
                                              last, hidden));
        rsiVars.selLast = last;
        rsiSendTransReq1(RSI_SEL_LAST);
        break;
    }
    case RSI_REQUEST: {
        const auto request = static_cast<int32_t>(word());
        rsiVars.request.store(request);
        sendRequest(request);
        break;
    }
    default:
        SYS_ASSERT(unknownConsoleParam);
    }
}

void rsiCalDiagManagerExecute()
{
    const int delay = rsiCalDiagMgrDelay > 0 ? sysClkRateGet() / rsiCalDiagMgrDelay : 1;
    do
        taskDelay(delay > 0 ? delay : 1);
    while (rsiVars.request.load(std::memory_order_acquire) != CAL_DIAG_NO_REQUEST);
}

// ---- the log file

void rsiSetDebugFileName(const char* line)
{
    const char* name = line[0] != '\0' ? line + 1 : line;
    while (*name == ' ' || *name == '\t')
        ++name;
    size_t length = std::strcspn(name, "\r\n");
    if (length > static_cast<size_t>(DIAG_MAX_LOG_FILE_NAME))
        length = DIAG_MAX_LOG_FILE_NAME;
    std::memcpy(logFileName, name, length);
    logFileName[length] = '\0';
}

void rsiOpenDebugFile()
{
    if (logFileName[0] == '\0' || !rsiVars.debug)
        return;
    rsiCloseDebugFile();
    logFile = vxfsFopen(logFileName, "w");
    if (logFile == nullptr) {
        out("\nUnable to open file: %s\n", logFileName);
        return;
    }
    calDiagMsgOut(logFile);
}

void rsiCloseDebugFile()
{
    if (logFile == nullptr)
        return;
    calDiagMsgOut(nullptr);
    std::fclose(logFile);
    logFile = nullptr;
}

const char* rsiDebugFileName() { return logFileName; }

// ---- the main menu

void rsiMonitor()
{
    calDiagDBinit();
    if (rsiISDBDiagModeControl)
        upMapLong(kDiagMode, -1, static_cast<int32_t>(kOn));
    calDiagManagerInit();
    initRsiTMQueue();
    char line[kMainLineBytes];
    for (;;) {
        out("\n\n");
        out("REPAIR SYSTEM MENU:\n");
        out("  1) Diagnostic Monitor\n");
        out("  2) Power-Up Monitor\n");
        out("  3) Test Monitor\n");
        out("  4) ErrorLog Monitor\n");
        out("\nEnter command ('q' to quit) ==> ");
        if (!readLine(line, sizeof line) || std::strcmp(line, "q") == 0)
            break;
        if (std::strcmp(line, "1") == 0)
            diagMonitor();
        else if (std::strcmp(line, "2") == 0)
            powerupMonitor();
        else if (std::strcmp(line, "3") == 0)
            testMonitor();
        else if (std::strcmp(line, "4") == 0)
            errorLogMonitor();
        else
            out("  Invalid command. Try again.\n");
    }
    upMapLong(kDiagMode, -1, static_cast<int32_t>(kOff));
    calDiagManagerExit();
}

SHELL_FUNC(rsiMonitor);
SHELL_FUNC(rsiGetParam);
SHELL_FUNC(rsiSetParam);
SHELL_FUNC(rsiCalDiagManagerExecute);
SHELL_FUNC(rsiSetDebugFileName);
SHELL_FUNC(rsiOpenDebugFile);
SHELL_FUNC(rsiCloseDebugFile);
SHELL_VAR(rsiISDBDiagModeControl);
SHELL_VAR(rsiCalDiagMgrDelay);
SHELL_VAR(rsiAutoMenuUpdate);
