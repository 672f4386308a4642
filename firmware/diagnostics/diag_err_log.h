// The diagnostics' entries of the event log (client 2): writing one for a failed
// test, and listing or clearing the log from the kernel shell and the repair
// console, with an optional copy of the listing in a file on the disks.
#pragma once
#include <cstdint>

// Entry text layout (80 bytes): power-up count (low 16 bits, big-endian), request
// kind ('P', 'T', 'D'), board temperature (whole degrees C, one signed byte), test
// key (three characters, "000" for none), message (73 bytes, zero padded).
constexpr int DIAG_ENTRY_MESSAGE_BYTES = 73;

// Where the board temperature comes from; the vertical channels set it when they
// load (diagnostics sit below them). Without a source the entry reads 0.
using CalDiagTemperatureFn = int32_t (*)();
void calDiagSetTemperatureSource(CalDiagTemperatureFn fn);

// Writes the entry for the current request (rtlCalDiagRequest: power-up, test or
// diagnostic; any other is an assertion) and its power-up count: the first three
// characters of resultId (a guard band's 'G' is not stored), then the message.
void calDiagLogFailure(const char* resultId, const char* message);

// 'A' all, 'f' first ten, 'l' last ten, 'n' the next ten after the last listed,
// 't' the number of entries, 'X' clear (asks first).
void diagErrLog_processReq(int request);
void cvxErrorLogPrintAll();
// Asks on the console; only 'y' or 'Y' clears the log.
void cvxErrorLogClear();
// Prints the entry at that position of the log (assertion outside it).
void diagErrLogOutputEvent(long index);

// The listing's copy: a file name (at most 99 characters kept; empty: none), opened
// for each listing and closed after it. diagErrMsg prints to it when open, else to
// the console.
void diagErrMsgOut(const char* fileName);
void diagErrOpenDebugFile();
void diagErrCloseDebugFile();
void diagErrMsg(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The last position listed (75 before any listing).
long diagErrLogIndex();
