// The generic actions of the remote commands that read or write one parameter,
// and the request batches of the command channels: each channel gathers the sets
// of one program message into its own request list and hands it to the
// transaction manager as one transaction at the end of the message, on a
// terminating set, before a query, or at once when batching is off.
//
// Actions take (processor, argument list, [response list,] driver, header, parse
// status) and then the values of the command record.
#pragma once
#include <cstdint>

#include "posixLib.h"

class BlockDTO;
class CPSrun;
class DTOListSrun;
class GenericDriverSrun;
class HeaderSrun;
class NrfDTO;
class ParseStatusSrun;
class StringBufDTO;
class TmgrInputQueue;
class TmgrRequestMessage;

// How a header's numeric suffix becomes an element.
enum GpibSuffixToElemRule : int32_t {
    GpibSuffixMinusOne = 0,       // CH1 is element 0
    GpibSuffixIsElement = 1,
    GpibIndexIsElement = 2,       // the keyword-index argument is the element
};

// Whether a set ends the batch.
enum GpibCmdBatchTermination : int32_t {
    GpibAddToBatch = 0,
    GpibTerminatingSet = 1,       // send what is pending, then this set alone
};

// Whether a set may end the batch at the end of its program message.
enum GpibBatchTerminationMode : int32_t {
    GpibLookAhead = 0,
    GpibNeverEndBatch = 1,
};

constexpr int32_t kGpibBatchCapacity = 500;
constexpr int32_t kGpibStringMaxChars = 127;
constexpr uint32_t kEnumON = 0x268004;
constexpr uint32_t kEnumOFF = 0x264004;

// Events the actions raise.
constexpr int32_t kEventSuffixError = 130;
constexpr int32_t kEventCharacterDataTooLong = 144;
constexpr int32_t kEventParameterError = 220;
// The detail of event 220 from a query whose setting holds a value no keyword names.
constexpr const char* kNoKeywordText = "No keyword for the setting's value";
constexpr const char* kBatchFullText = "Batch full, command(s) truncated";

// Request state of one command channel.
struct GpibTVarsType {
    TmgrInputQueue* queue = nullptr;
    TmgrRequestMessage* message = nullptr;
    vx_sem_t endOfTransaction = nullptr;   // posted by the channel's end-of-transaction
    int32_t batching = 1;
    uint8_t idle = 1;
    uint8_t owedEndOfTransaction = 0;
    uint32_t transactions = 0;   // sent so far (kernel-shell aid)
    // 1 while an action holds sets for its last one: they go together, whatever
    // their constraints write.
    uint8_t holdingSets = 0;
    // The processor and driver of the channel, for the events its sets and reads
    // raise (null: the GPIB port's).
    CPSrun* processor = nullptr;
    GenericDriverSrun* driver = nullptr;
};

// The "gpib" task's record (statically allocated).
extern GpibTVarsType gpibPortTVars;
// The request-state variable (the address of a GpibTVarsType): a channel task makes
// it private with taskVarAdd (intptr_t-sized) and sets its own state; every other
// task reads the GPIB port's.
extern intptr_t gpibTVars;
// The calling task's request state.
GpibTVarsType* gpibCurrentTVars();

// Parameter helpers.
inline uint32_t gpibValueType(uint32_t paramId) { return (paramId >> 2) & 0x1F; }
// Element from the header's suffix of keyword keywordIndex (-1: element -1).
int32_t gpibComputeElement(const HeaderSrun* header, int32_t keywordIndex, int32_t rule);

// Queries and sets.
void gpibSimpleGet(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver,
                   HeaderSrun* header, ParseStatusSrun& status, uint32_t parameterId,
                   int32_t keywordIndex, int32_t rule);
void gpibSimpleSet(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header,
                   ParseStatusSrun& status, uint32_t parameterId, int32_t keywordIndex, int32_t rule,
                   int32_t termination);
void gpibGetOnOff(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver,
                  HeaderSrun* header, ParseStatusSrun& status, uint32_t parameterId,
                  int32_t keywordIndex, int32_t rule);
void gpibSetOnOff(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header,
                  ParseStatusSrun& status, uint32_t parameterId, int32_t keywordIndex, int32_t rule,
                  int32_t termination);
void gpibSetEclTtl(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header,
                   ParseStatusSrun& status, uint32_t parameterId, int32_t keywordIndex, int32_t rule);
void gpibWfmLabelAttrGet(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses,
                         GenericDriverSrun* driver, HeaderSrun* header, ParseStatusSrun& status,
                         uint32_t parameterId, int32_t baseElement, int32_t keywordIndex);
void gpibWfmLabelAttrSet(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver,
                         HeaderSrun* header, ParseStatusSrun& status, uint32_t parameterId,
                         int32_t baseElement, int32_t keywordIndex);
void gpibGetUnits(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver,
                  HeaderSrun* header, ParseStatusSrun& status, uint32_t parameterId,
                  int32_t keywordIndex, int32_t rule);
void gpibIgnoreGetCmd(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses,
                      GenericDriverSrun* driver, HeaderSrun* header, ParseStatusSrun& status);
void gpibIgnoreSetCmd(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header,
                      ParseStatusSrun& status);

// Enumerated parameters by keyword.
void gpibGetEnum(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver,
                 HeaderSrun* header, ParseStatusSrun& status, uint32_t parameterId,
                 int32_t keywordIndex, int32_t rule);
void gpibSetEnum(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header,
                 ParseStatusSrun& status, uint32_t parameterId, int32_t keywordIndex, int32_t rule,
                 int32_t termination, int32_t mode);

// Reads into an existing object: 0 or the database's failure code.
int32_t gpibGet(uint32_t parameterId, NrfDTO* value, int32_t element);
int32_t gpibGet(uint32_t parameterId, StringBufDTO* value, int32_t element);
int32_t gpibGet(uint32_t parameterId, BlockDTO* value, int32_t element);
// Copies a value's bytes into a block, whose buffer grows to fit them.
void gpibStoreBlock(BlockDTO* block, const char* bytes, int32_t length);
// Builds the value record and adds the set; 0, or 1 when it was refused (the
// event is reported).
int32_t gpibSet(uint32_t parameterId, NrfDTO* value, GenericDriverSrun* driver, int32_t element,
                int32_t termination, int32_t mode);
int32_t gpibSet(uint32_t parameterId, StringBufDTO* value, GenericDriverSrun* driver,
                int32_t element, int32_t termination, int32_t mode);
int32_t gpibSet(uint32_t parameterId, BlockDTO* value, GenericDriverSrun* driver, int32_t element,
                int32_t termination, int32_t mode);
// A number parameter's whole value (an enumerator, a count, a switch), and the set
// of one.
int64_t gpibGetNumber(uint32_t parameterId, int32_t element = -1);
inline uint32_t gpibGetEnumerator(uint32_t parameterId, int32_t element = -1)
{
    return static_cast<uint32_t>(gpibGetNumber(parameterId, element));
}
int32_t gpibSetNumber(uint32_t parameterId, int64_t value, GenericDriverSrun* driver, int32_t element,
                      int32_t termination, int32_t mode = GpibLookAhead);

// Value records of the request list (owned by the list once added; malloc'ed).
// Null for a value type without a record. A short saturates to its range.
void* gpibMakeNumberRecord(uint32_t parameterId, int64_t longValue, double doubleValue,
                           bool isInteger, uint32_t* size);
void* gpibMakeStringRecord(const char* text, int32_t length, uint32_t* size);
void* gpibMakeBlockRecord(const uint8_t* bytes, int32_t length, uint32_t* size);

// Batches. Both return 0, or 1 when the list was full (event 280 reported, the
// record freed).
int32_t gpibAddSetToBatch(uint32_t parameterId, int32_t element, uint32_t size, void* record,
                          GenericDriverSrun* driver, int32_t mode);
int32_t gpibAddTerminToBatch(uint32_t parameterId, int32_t element, uint32_t size, void* record);
// Appends a set of any command type and sends it with whatever is pending; 0, or 1
// when the list was full (the record freed, nothing sent).
int32_t gpibAddAndSend(uint32_t parameterId, int32_t element, uint32_t size, void* record,
                       int32_t setCommandType);
// The database reads of queries (pending sets are sent first): 0 or the failure code
// (event 220 reported).
int32_t gpibAddGetToBatch(uint32_t parameterId, int32_t element, void* out);
int32_t gpibAddGetAllToBatch(uint32_t parameterId, int32_t element, void* out);
void gpibSendRequest();
// Kernel shell: transactions the GPIB port's channel has sent.
int gpibPortTransactions();
void gpibEndOfTransaction(void* context);
void gpibTerminateBatch(HeaderSrun* header, ParseStatusSrun& status);

// Records the processor and driver of the action running in the calling task, for
// the events of the reads that have no driver argument.
void gpibNoteChannel(CPSrun* cp, GenericDriverSrun* driver);
// Reports an event (with a detail text) to the processor of the channel that caused
// it: the one registered with the driver, else the task's noted one, else the port's.
void gpibReportChannelEvent(GenericDriverSrun* driver, int32_t code, const char* detail);

// Suffix checks and generators.
void gpibVerifyChannelSuffix(HeaderSrun* header, ParseStatusSrun& status, int32_t keywordIndex);
void gpibVerifySingleSuffix(HeaderSrun* header, ParseStatusSrun& status, int32_t keywordIndex,
                            int32_t value);
void gpibGenerateChannelSuffix(HeaderSrun* header, int32_t* count, int countOnly,
                               ParseStatusSrun& status, int32_t keywordIndex);
void gpibGenerateSingleSuffix(HeaderSrun* header, int32_t* count, int countOnly,
                              ParseStatusSrun& status, int32_t keywordIndex, int32_t suffix);
