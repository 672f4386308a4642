/*
 * Packs failed tests into fixed-size event log entries, and lists the log on the console or into a
 * named file. calDiagLogFailure is the writing side. On the listing side, diagErrLog_processReq
 * turns a request letter into a start and a count, opens the optional file, prints entry by entry
 * through diagErrMsg and closes the file again. The listing position and stream are plain
 * variables shared between calls, so listings must not run concurrently.
 */
#include "diagnostics/diag_err_log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "diagnostics/cal_diag_exec.h"
#include "diagnostics/diag_rtl_hookups.h"
#include "diagnostics/event_logger.h"
#include "fioLib.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "shellSym.h"
#include "vxfs.h"

namespace {

constexpr int kListCount = 10;
constexpr int kEntryTextBytes = 225;
constexpr size_t kFileNameChars = 99;

std::atomic<CalDiagTemperatureFn> temperatureSource{nullptr};

// Unlocked module state of the console's and the shell's listings.
long log_index = EVENT_LOG_ENTRIES;
char listingName[kFileNameChars + 1] = "";
FILE* listingStream = nullptr;

const bool illegalDiagRequest = false;

int numberOfEntries() { return EventLoggerPtr != nullptr ? EveLogNumberOfLogEntries(EventLoggerPtr) : 0; }

}  // namespace

void calDiagSetTemperatureSource(CalDiagTemperatureFn fn) { temperatureSource.store(fn); }

void calDiagLogFailure(const char* resultId, const char* message)
{
    char kind;
    switch (rtlCalDiagRequest) {
    case 1:
        kind = 'P';
        break;
    case 2:
        kind = 'T';
        break;
    case 4:
        kind = 'D';
        break;
    default:
        SYS_ASSERT(illegalDiagRequest);
        return;
    }
    // The pointer is loaded once, so the null check and the call see the same function even if
    // another task sets a new source in between.
    const CalDiagTemperatureFn source = temperatureSource.load();
    const int32_t degrees = source != nullptr ? source() : 0;
    const auto count = static_cast<uint16_t>(rtlCalDiagPuCount);

    char entry[EVENT_LOG_TEXT_BYTES] = {};
    // A count of 0x0102 is stored as 0x01, 0x02, and a temperature of -5 as 0xFB.
    entry[0] = static_cast<char>(count >> 8);
    entry[1] = static_cast<char>(count & 0xFF);
    entry[2] = kind;
    entry[3] = static_cast<char>(static_cast<uint8_t>(degrees));
    // strncpy cuts at three characters and pads shorter keys with zeros, so "123G" is kept as
    // "123". The header, key and message fill 4 + 3 + 73 = 80 bytes, so a message of full length
    // has no terminator.
    std::strncpy(entry + 4, resultId != nullptr ? resultId : "", 3);
    std::strncpy(entry + 7, message != nullptr ? message : "", DIAG_ENTRY_MESSAGE_BYTES);
    if (EventLoggerPtr == nullptr)
        return;
    // Stored whole: the count or the temperature may hold a zero byte.
    EventLoggerPtr->addLogEntryBytes(DIAG_EVENT_LOG_CLIENT, 0, entry);
}

void diagErrMsg(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    FILE* to = listingStream != nullptr ? listingStream : stdout;
    std::vfprintf(to, format, args);
    va_end(args);
    std::fflush(to);
}

void diagErrMsgOut(const char* fileName)
{
    std::snprintf(listingName, sizeof listingName, "%s", fileName != nullptr ? fileName : "");
}

void diagErrOpenDebugFile()
{
    if (listingName[0] == '\0')
        return;
    // A stream still open is closed first so that it is not lost. Mode "w" then replaces the
    // previous listing. If opening fails, listingStream is null, and both the message and the
    // listing go to the console.
    diagErrCloseDebugFile();
    listingStream = vxfsFopen(listingName, "w");
    if (listingStream == nullptr)
        diagErrMsg("\nUnable to open file: %s\n", listingName);
}

void diagErrCloseDebugFile()
{
    if (listingStream == nullptr)
        return;
    std::fclose(listingStream);
    listingStream = nullptr;
}

void diagErrLogOutputEvent(long logEntryIndex)
{
    SYS_ASSERT((0 <= logEntryIndex) && (logEntryIndex < EveLogNumberOfLogEntries(EventLoggerPtr)));
    EveLogEvent event;
    EveLogLogEntryAt(EventLoggerPtr, static_cast<int>(logEntryIndex), &event);
    char text[kEntryTextBytes];
    if (EveLogLogEntryAsString(EventLoggerPtr, &event, text, sizeof text) == 0)
        diagErrMsg("%ld: %s\n", logEntryIndex, text);
    else
        SYS_logMsg("Event log entry #%ld failed to decode\n", logEntryIndex);
}

void diagErrLog_processReq(int request)
{
    const long n = numberOfEntries();
    long count = kListCount;
    long start;
    diagErrMsg("\n");
    if (n == 0) {
        SYS_logMsg("There are no entries in the Event Log. \n\n");
        return;
    }
    switch (request) {
    case 'A':
        start = 0;
        count = n;
        break;
    case 'f':
        start = 0;
        break;
    case 'l':
        // With 25 entries the listing starts at 15. With 4 it starts at 0, and the loop ends with
        // the notice after the fourth, since count stays at 10.
        start = n - kListCount < 0 ? 0 : n - kListCount;
        break;
    case 'n':
        // Before any listing log_index is 75, so start becomes 76 and wraps to 0 below; the same
        // happens after position 74. In a log that is not full, start equals n once the last entry
        // has been listed, and only the notice is printed.
        start = log_index + 1;
        break;
    case 't':
        diagErrMsg("There are %ld entries in the Event Log. \n\n", n);
        return;
    case 'X':
        cvxErrorLogClear();
        return;
    default:
        SYS_logMsg("Invalid  EveLogger request\n\n");
        return;
    }
    if (start > EVENT_LOG_ENTRIES - 1)
        start = 0;
    diagErrOpenDebugFile();
    for (long i = start; i < start + count; ++i) {
        if (i >= n) {
            diagErrMsg("\nThere are no more entries in the Event Log.\n\n");
            break;
        }
        diagErrLogOutputEvent(i);
        log_index = i;
    }
    diagErrCloseDebugFile();
}

void cvxErrorLogPrintAll() { diagErrLog_processReq('A'); }

void cvxErrorLogClear()
{
    std::printf("\n\nWARNING: All information in the EventLog will be\npermanently destroyed.  "
                "Would you like to proceed?(y/n): ");
    std::fflush(stdout);
    char line[80];
    char answer[2] = "";
    // "%1s" skips leading blanks and takes one character, so "yes" also counts as consent. An
    // empty line or the end of input leaves the log as it is.
    if (fioRdString(STD_IN, line, sizeof line) == EOF || std::sscanf(line, "%1s", answer) != 1 ||
        (answer[0] != 'y' && answer[0] != 'Y')) {
        std::printf("\n\nEvent Log has not been cleared. \n");
        std::fflush(stdout);
        return;
    }
    std::printf("\n\n Clearing the EventLog. Please wait... \n");
    std::fflush(stdout);
    if (EventLoggerPtr != nullptr)
        EveLogClearNvLog(EventLoggerPtr);
}

long diagErrLogIndex() { return log_index; }

SHELL_FUNC(calDiagLogFailure);
SHELL_FUNC(diagErrLog_processReq);
SHELL_FUNC(cvxErrorLogPrintAll);
SHELL_FUNC(cvxErrorLogClear);
SHELL_FUNC(diagErrLogOutputEvent);
SHELL_FUNC(diagErrMsgOut);
