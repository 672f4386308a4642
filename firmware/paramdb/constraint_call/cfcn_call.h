// Calling convention of the setting functions (constraint and pseudo-parameter
// functions): their descriptors turned into argument buffers read from the store,
// the call through the function table, and the write-back of the outputs that the
// function really changed. The constraint manager and the pseudo-function manager
// both build on it; each owns the storage of its argument lists.
#pragma once
#include <cstdint>

#include "constraints/cfunction_jump_table.h"
#include "paramdb/dbms_records.h"

class dbmsDbObject;

#define CFCN_MAX_CONSTRAINT_ARGS 75
#define CFCN_MAX_PSEUDO_ARGS 50
#define CFCN_MAX_SAVED_POINTERS 1024
#define CFCN_MAX_BLOCK_BYTES 8192   // a block output holds at most this many bytes
#define CFCN_CONSTANT_INPUT (-1)    // input descriptor attribute of a constant

// Which field of a parameter, from which value area, an argument carries.
enum parameterAttributeType : int32_t {
    cfcnAttrWholeRecord = 0,
    cfcnAttrValue = 1,
    cfcnAttrFactoryValue = 2,
    cfcnAttrCheckpointValue = 3,
    cfcnAttrMinValue = 4,
    cfcnAttrMaxValue = 7,
    cfcnAttrResolution = 10,
    cfcnAttrEnumList = 37,
    cfcnAttrEnableMask = 38,
    cfcnAttrAggWord = 43,
    cfcnAttrMemberCount = 44,
    cfcnAttrUnits = 45,
    cfcnAttrCheckpointRecord = 72,
    cfcnAttrArrayValues = 73,
    cfcnAttrCheckpointArrayValues = 74,
    cfcnAttrArrayRecords = 75,
    cfcnAttrCheckpointArrayRecords = 76,
    cfcnAttrFactoryArrayValues = 79,
    cfcnAttrFactoryArrayRecords = 80,
    cfcnAttrFactoryRecord = 81,
    cfcnAttrLast = 105,
};

// Descriptors in memory form (the definition file stores the first three words
// of each, big-endian).
struct dbmsSetDescriptorType {
    int32_t attribute;
    uint32_t paramId;
    int32_t elem;
};

struct dbmsInputDescriptorType {
    int32_t attribute;    // CFCN_CONSTANT_INPUT for a constant
    uint32_t paramId;     // for a constant: its location (type bits 2-6, entry bits 7-23)
    int32_t elem;
    int32_t constSize;    // bytes of the constant, 0 for a parameter input
    void* constData;      // malloc'ed constant bytes, null for a parameter input
};

struct dbmsForceSetDescriptorType {
    uint32_t paramId;
    int32_t elem;
};

// An argument list. The arrays belong to the manager; every pointer in args and
// savedArgs from the list's first owned position on, and every saved pointer, is
// a malloc'ed buffer released by cfcnFreeArgs.
struct CfcnArgList {
    void** args;
    void** savedArgs;
    int32_t* argElementCounts;   // whole-array arguments: element count, else -1
    int32_t maxArgs;
    void** savedPointers;        // buffers nested inside arguments
    int32_t maxSavedPointers;
    int32_t argCount;
    int32_t savedPointerCount;
};

// What an attribute or type the tables do not allow does: the constraint manager
// stops with an assertion, the pseudo-function manager fails the evaluation.
enum CfcnIllegalAction { cfcnIllegalAsserts, cfcnIllegalFails };

// Value area of an attribute code (dbmsDbFileType: 9, 10 or 11), 0 for a code
// that names no area.
int32_t cfcnAttributeArea(int32_t attribute);
// Bytes of the argument of a field attribute for the type (sizes of this host's
// records), -1 when the attribute is not allowed for the type or is an array code.
int32_t cfcnFieldSize(uint32_t typeCode, int32_t attribute);
// Address of that field inside a typed record.
void* cfcnFieldOf(dbmsInOutAllDataType* record, uint32_t typeCode, int32_t attribute);

// Reads the typed record of a field attribute from its area. A working-area read
// of a value (code 1) enables the value only and evaluates computed attributes
// unless skipComputed is 1. Sets the area bits of *accessWord to the working area.
// 0, or the getter's failing result.
int32_t cfcnReadParameter(dbmsDbObject* db, uint32_t* accessWord, int32_t attribute,
                          uint32_t paramId, int32_t elem, dbmsInOutAllDataType* record,
                          unsigned char skipComputed);

// Builders: each appends at list->argCount and advances it. 0, the failing read's
// result, or 1 when the list is full or (cfcnIllegalFails) the attribute is not allowed.
// An input constant moves into the argument: the descriptor no longer holds it.
int32_t cfcnAddInput(CfcnArgList* list, dbmsDbObject* db, uint32_t* accessWord,
                     dbmsInputDescriptorType* input, CfcnIllegalAction illegal);
int32_t cfcnAddOutput(CfcnArgList* list, dbmsDbObject* db, uint32_t* accessWord,
                      const dbmsSetDescriptorType* output, CfcnIllegalAction illegal);
// The input argument of a field attribute (cfcnFieldSize not negative) from a record
// the caller read; the record's string or block buffers are released. 0, or 1 when
// the list is full.
int32_t cfcnAddFieldInput(CfcnArgList* list, uint32_t typeCode, int32_t attribute,
                          dbmsInOutAllDataType* record);
int32_t cfcnAddForceSet(CfcnArgList* list, dbmsDbObject* db,
                        const dbmsForceSetDescriptorType* forceSet);
// An argument prepared by the caller (owned by the list from now on).
int32_t cfcnAddArgument(CfcnArgList* list, void* arg, void* savedArg, int32_t elementCount);
// A nested buffer released with the arguments; 1 (nothing kept) when the list is full.
int32_t cfcnSavePointer(CfcnArgList* list, void* buffer);
// Every string and block element of a whole-array copy gets its own buffers.
int32_t cfcnSaveStringAndBlockAllArrayPtrs(CfcnArgList* list, uint32_t typeCode,
                                           dbmsInOutAllArrayDataType* copy,
                                           const dbmsInOutAllArrayDataType* source);
// Releases the arguments from firstOwned on and every saved pointer; counts to 0.
void cfcnFreeArgs(CfcnArgList* list, int32_t firstOwned);

// Calls entry functionIndex with the first argCount arguments. A count of 0 or
// above maxArgs ("tooFewCFcnInputArgs", "tooManyCFcnInputArgs") and an empty or
// out-of-range entry are assertions with the result 1; never a call through null.
// kind ("constraint", "pseudo") names the caller in the fault line.
int32_t cfcnCallFunction(int32_t functionIndex, int32_t argCount, void** args, int32_t maxArgs,
                         const char* kind);
// Name of a function for trace lines ("?" when the table has none).
const char* cfcnFunctionName(int32_t functionIndex);

// Told of every change that a write-back makes.
class CfcnWriteBackSink {
public:
    // An element that an output changed: attribute is the descriptor's code (73 and
    // 75 are reported once per changed element). 0, or 1 to fail the write-back.
    virtual int32_t outputChanged(uint32_t paramId, int32_t elem, int32_t attribute) = 0;
    // A set ended with exitStatus 202: a pseudo set function wrote other parameters.
    virtual void pseudoWrote() = 0;

protected:
    ~CfcnWriteBackSink() = default;
};

// Writes output position back when the function changed it (compared with its
// saved copy). 0, 0x100 when a set refused an enumerator and the write-back went
// on, or the failing set operation's result; 1 when the sink failed. *written is
// 1 when a set changed the store (exitStatus other than 200).
int32_t cfcnWriteOutput(CfcnArgList* list, dbmsDbObject* db, uint32_t accessWord,
                        int32_t position, const dbmsSetDescriptorType* output,
                        CfcnWriteBackSink* sink, int32_t* written);
