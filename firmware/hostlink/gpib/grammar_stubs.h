// What the remote command framework leaves to the instrument (its re-entrant lock,
// assertion routine, task identity, group-execute-trigger and reset hooks) and the
// registry of running command processors, through which events meant for every
// remote user (power on, operation complete, application variables, knob changes)
// reach every channel.
#pragma once
#include <cstdint>

#include "lstLib.h"
#include "taskLib.h"

// The hooks the parser calls (gpibStartAsynchXfer, GETActionSrun, RSTActionSrun).
#include "remote/parser/host_services_srun.h"

class CPSrun;
class GenericDriverSrun;
class ParseStatusSrun;

// One running processor and the driver it runs on.
struct GpibParser {
    NODE node;
    CPSrun* processor;
    GenericDriverSrun* driver;
};

// The registry has a lock of its own (re-entrant for its holder): register and
// unregister take it, and so does every walk below. A caller that walks the
// registry with gpibGetNextParser holds it around the whole walk, so that no node
// is freed under it.
GpibParser* gpibRegisterParser(CPSrun* processor, GenericDriverSrun* driver);
void gpibUnregisterParser(GpibParser* node);
// The first node for null, else the next; null at the end.
GpibParser* gpibGetNextParser(GpibParser* node);
void gpibLockParserRegistry();
void gpibUnlockParserRegistry();

// Entries: 0 the GPIB port's processor, 1 the virtual GPIB channel's, 2 never set.
constexpr int kNumCPpointers = 3;
CPSrun* getCPpointer(int index);                  // null above 2
int setCPpointer(int index, CPSrun* processor);   // the index; 3 and above assert

// Held by gpibReportEvent while it adds an event; created at load.
extern SemaphoreSrun* const appsSemaphore;
// Held by the application-variable commands around every use of the variables
// (AppsVarValueDictPtr); created at load. Taken before the registry's lock.
extern SemaphoreSrun* const AppsCmdSemaphore;

// Adds the event (with the text as detail when given) to the processor's status
// handler for the driver.
void gpibReportEvent(CPSrun* processor, GenericDriverSrun* driver, int32_t code, const char* text);
// Event 401 ("Power on") to every processor registered at that moment; the
// transaction manager calls it once its power-up transaction is through.
void gpibReportPowerOnEvent();

TASK_ID getTaskIdSrun();
// The framework's assertion failure: writes "assert failed: <expression>, file
// <file>, line <line>" to the error stream and ends the calling task only.
[[noreturn]] void abortSrun(const char* expression, const char* file, int line);
