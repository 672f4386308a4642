// The GPIB control layer: builds the one keyword tree of every remote command,
// the GPIB port's command processor, driver, history recorder, the
// operation-complete machine and the application variables (GpibInit), and runs
// the "gpib" task that connects the layer to the transaction manager, the change
// notifier and the error reporter and then serves the port (gpibTaskSpawn).
#pragma once
#include <cstdint>

#include "taskLib.h"

#include "remote/parser/host_services_srun.h"

class CPSrun;
class GenericDriverSrun;
class HeaderSrun;
class ParseTreeSrun;
class PTErrorSrun;
struct CNotifyParamRecordType;
struct EveLogEvent;

// Parameters the layer reads.
constexpr uint32_t kGpibMgrAddress = 0x158054;
constexpr uint32_t kGpibMgrMode = 0x15C070;
constexpr uint32_t kGPIBtalkListen = 0x130004;
constexpr uint32_t kGPIBoffBus = 0x12C004;
constexpr uint32_t kUtilityMgrPsc = 0x608070;
constexpr uint32_t kUtilityMgrEser = 0x600050;
constexpr uint32_t kUtilityMgrSrer = 0x60C050;
constexpr uint32_t kUtilityMgrDeser = 0x5FC050;
constexpr uint32_t kUtilityMgrHeader = 0xD28070;
constexpr uint32_t kUtilityMgrVerbose = 0x14EC070;
constexpr uint32_t kUtilityMgrBatchingEnabled = 0x73C070;
constexpr uint32_t kDBMStrue = 0x8B4004;
constexpr uint32_t kDBMSfalse = 0x8B0004;

// Client number of the GPIB port's command layer (transaction manager, change
// notifier, error reporter) and of every other command channel.
constexpr uint32_t kGpibClientPort = 0x8000;
constexpr uint32_t kGpibClientChannel = 0x14000;
// Event-log client of the remote command layer.
constexpr int kGpibEventLogClient = 1;

// "gpib" task: priority and stack.
constexpr int kGpibTaskPriority = 133;
constexpr int kGpibTaskStackSize = 49152;

// A command-group loader: adds the group's headers to the tree under the package
// number; an error is left in the error object.
typedef void (*GpibPackageLoader)(ParseTreeSrun* tree, int32_t package, PTErrorSrun* error);

extern TASK_ID gpib_taskId;
// Published for the assertion handling, which suspends the reader first.
extern TASK_ID gpibReader_taskId;
// 0 until the "gpib" task sets 1.
extern int32_t activePackageId;

// Start-up entries, in this order.
int GpibInit();
int gpibTaskSpawn();
// Body of "gpib"; returns only when the port's command loop ends.
int gpibTaskInit();

// Runs one loader with the next package number; a loader error stops the firmware.
// Returns the package number given.
int32_t gpibLoadPackage(ParseTreeSrun* tree, GpibPackageLoader loader);
// The next free package number (the counter is not moved).
int32_t gpibPeekNextPackage();
ParseTreeSrun* gpibGetParseTable();
// The parser's hook for headers defined by several packages (declared with the
// parser's services): activePackageId.

// Status-model and response-format settings of the database into a processor.
void gpibInitShadowVars(CPSrun* processor, GenericDriverSrun* driver);

// Change notice of gpibMgr_address and gpibMgr_mode (runs in "tmgr"); returns 0.
int32_t gpibChangeNotify(void* context, int32_t count, CNotifyParamRecordType* records);
// External error receiver of client 0x8000: an error with a remote code becomes an
// event of the GPIB port's processor.
void gpibErrorToReport(void* context, uint32_t errorId, int32_t remoteErrorCode, int32_t severity,
                       int32_t category);
// Event-log decoder of client 1: the stored text unchanged.
void gpibEveLogEchoMessage(const EveLogEvent* event, char* text, int size);

// Kernel-shell aids.
void gpibPrintHistory(int n);
void gpibDbgAddEvent(int code);
void gpibDbgMallocRtn(void* partition, long numBytes);
// The GPIB port processor's enable masks: 2 standard event status enable, 3 service
// request enable, 4 device event status enable; -1 before GpibInit.
int gpibPortEnableMask(int which);
// The package that defines a header ("ACQuire:MODe", "*ESE"; a "?" ends it); -1 when
// the tree does not define it.
int gpibHeaderPackage(const char* header);

// The GPIB port's command processor (entry 0 of the processor array); null before
// GpibInit.
CPSrun* gpibPortProcessor();
