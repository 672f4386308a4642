// The code-generation order (wfmMgr_codeGenOrder): which users a transaction
// must compile, the dependency walk that finds them after a change, the check
// for circular definitions and the compile pass that runs the order.
//
// The order block: byte 0 a signed count (0 empty, n > 0 a stack of n bytes,
// -n a queue of n bytes), then (row, value) pairs, at most 63. The row is a
// resource-table row of a user, or 30 for the immediate measurement.
#pragma once
#include <cstdint>

#include "paramdb/dbms_records.h"

class MathMeasStatus;
struct MathMeasDBptrs;

#define CODE_GEN_ORDER_SIZE 127
#define CODE_GEN_IMMEDIATE_ROW 30
#define MATHMEAS_NUM_Possible_RTL_Executors 19

// The math (0-3) being compiled; the spectral units rules read their settings
// at this element.
extern int32_t mathmeas_idx_of_math_being_compiled;

void addToCodeGenStack(uint8_t* order, int32_t row, int32_t value);
void addToCodeGenQueue(uint8_t* order, int32_t row, int32_t value);
// Nothing for a pair already held; else a queue grows as a queue, anything else
// (an empty order too) as a stack.
void may_addToCodeGenQueueOrStack(uint8_t* order, int32_t row, int32_t value);
// As above, but an empty order becomes a queue.
void may_addToCodeGenQueue1st_orStack(uint8_t* order, int32_t row, int32_t value);
void may_addToCodeGenQueue(uint8_t* order, int32_t row, int32_t value);
// The pairs held, in the order they compile.
int32_t codeGenOrderPairs(const uint8_t* order, uint8_t (*pairs)[2], int32_t capacity);

// 1 when the user of column depends on changedRow (-1: any channel); every
// dependent user met on the way is added to the order, deepest first.
int32_t checkForRecompile(const uint8_t* table, int32_t column, int32_t value, int32_t changedRow,
                          uint8_t* order);
void sourceChangePropogationInMath(int32_t changedRow, uint8_t* order, const uint8_t* table,
                                   const int16_t* states);
void recordLengthChangePropogationInMath(uint8_t* order, const uint8_t* table, int32_t value,
                                         const int16_t* states);
// The same on the database's blocks, for the constraints that change the record
// length or the sample kind: the order grown to its layout, a table shorter than
// its layout read as zero beyond its end (the table is not written).
void recordLengthChangeInOrderBlock(dbmsBlock* order, const dbmsBlock* table, const int16_t* states);

// 1, after posting 99, when the active users read each other in a circle.
int32_t circularDependencyCheck(const uint8_t* table, const int16_t* states);

// Compiles every active user of the order once, in its order. Token stacks and
// programs are handles (math 4, measurements 9 with the immediate one at 0);
// a replaced program is handed to the transaction's clean-up. 0, or 1 after the
// refusal was posted (or recorded in the status).
int32_t compileInCodeGenOrder(uint8_t* table, MathMeasStatus* status, MathMeasDBptrs* dbPointers,
                              uint8_t* order, int32_t* passCount, const int16_t* states,
                              const int32_t* mathTokenStacks, int32_t* mathPrograms,
                              const int32_t* measTokenStacks, int32_t* measPrograms,
                              int32_t* histogramProgram);

class MathMeas_RTL_Data;
// The temporary-math count of a program: its vector temporaries' samples in
// records of its target, rounded up; 0 for a target without samples.
uint32_t mathTemporaryCount(MathMeas_RTL_Data* program);

// Kill requests (the layout of mathmeasWfmMgr_KillRequests, big-endian: count
// u16, pad u16, 19 slot identifiers u32): every target active at the check point
// and inactive now. Slots: math 1-4 are 5-8, measurement slot k (activation row
// 11 + k) is 13 + k, the histogram 22.
#define MATH_KILL_BLOCK_BYTES 80
#define MATH_KILL_MAX 19
void calculateKillRequests(dbmsBlock* killRequests, const int16_t* activationStates,
                           const int16_t* checkpointActivationStates);

// The transaction's delete functions for handles riding in its pointers.
void deleteTokenStack(void* handle);
void deleteMathMeasCode(void* handle);
void* mathmeasHandleAsPointer(int32_t handle);
