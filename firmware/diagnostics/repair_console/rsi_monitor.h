// The repair console: text menus on the board console, started with rsiMonitor from
// the kernel shell. It runs no test itself: its settings go to the parameter
// database as transactions, the request takes the ordinary road to the diagnostics
// executor, and the console waits until the manager, which mirrors its results
// into the console's variables, clears the request.
#pragma once
#include <cstdint>

// Limits of the console's variables.
constexpr int DIAG_MAX_LOG_FILE_NAME = 100;

extern int32_t rsiISDBDiagModeControl;   // 1: the console enters and leaves diagnostic mode
extern int32_t rsiCalDiagMgrDelay;       // polls per second while a request runs
extern int32_t rsiAutoMenuUpdate;        // the menu after each command that changes it

// The shell entry: the menus until 'q' or end of input.
void rsiMonitor();

// The console variables by number (RsiParamId_e); element: the item of an array
// (0 to 14). Unknown numbers, elements and over-long texts are assertions.
void rsiGetParam(int32_t number, void* destination, int32_t element);
void rsiSetParam(int32_t number, const void* source, int32_t element);

// Waits until the manager has cleared the console's request.
void rsiCalDiagManagerExecute();

// The run's log file: the line after the command letter (blanks skipped; nothing:
// no file), opened for a run only when debug is on.
void rsiSetDebugFileName(const char* line);
void rsiOpenDebugFile();
void rsiCloseDebugFile();
const char* rsiDebugFileName();
