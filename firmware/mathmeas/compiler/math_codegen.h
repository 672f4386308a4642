// Recompiling math definitions after their sources changed and the longest
// record the waveform memory still holds.
// The code-generation queue (wfmMgr_codeGenOrder) holds one byte per queued
// waveform element (math 1-4 are elements 4-7).
#pragma once
#include <cstdint>

#include "mathmeas/compiler/math_expression.h"
#include "paramdb/dbms_records.h"

// The math (0-3) whose definition is being compiled; the spectral units rules
// read their settings at this element.
extern int32_t mathmeas_idx_of_math_being_compiled;

// Compiles every queued math in dependency order (a math another queued math
// reads goes first), each through newMathString into programHandles[m]; what
// compiled leaves the queue. A failure stops there with the status of that math
// (its index in *failedMath); it and the rest stay queued. Returns status->failed.
// Superseding a handle is the caller's business.
int32_t compileInCodeGenOrder(dbmsBlock* codeGenOrder, const dbmsNString* expressions,
                              int32_t* programHandles, dbmsBlock* resourceTable,
                              MathCompileStatus* status, int32_t* failedMath);

// A property of resource row (0-25) changed: every active math that reads it,
// and every active math reading such a math, is queued for code generation.
// Returns how many were queued.
int32_t sourceChangePropogationInMath(int32_t row, const dbmsBlock* resourceTable,
                                      const int16_t* activationStates, dbmsBlock* codeGenOrder);

// Queues a math waveform element (4-7) unless it is queued already.
void may_addToCodeGenQueueOrStack(dbmsBlock* codeGenOrder, int32_t element);

// maxRecordLength := the longest record (calculateMaxPossibleRecordLength) held
// within [minimum, maximum]. Returns the constraint result, 0.
int32_t setMaxPossibleRecordLength(int32_t* maxRecordLength, int32_t minimum, int32_t maximum,
                                   int32_t wfmMemory, const dbmsBlock* resourceTable,
                                   const int16_t* activationStates, int32_t frameCount);
