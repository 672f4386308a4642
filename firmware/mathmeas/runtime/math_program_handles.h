// Compiled programs by 32-bit handle. The program parameters
// (mathWfmMgr_parsedExprMathPtr, measMgr_parsedExprMeasPtr,
// histogram_parsedExprHistoPtr) are 32-bit and client-writable, so they hold a
// handle of this table, never an address: a handle that the table does not know
// (0, a client's value, one whose program is gone) finds nothing and destroys
// nothing.
//
// The table owns every program it lists; a program is deleted only here, once.
// Until the math block adopts it, a program is undelivered and whoever supersedes
// it (the mapper's replacement rule, the compiler bridge after a commit) destroys
// it. Once adopted, the block owns it: destroying it is refused, and adopting it
// again (a later activation hands the same handle over again) changes nothing.
// The block releases it when a newer program replaces it, not on deactivation.
//
// Calls from the transaction manager's task and the math block's task may meet;
// the table takes its own lock.
#pragma once
#include <cstdint>

class MathMeas_RTL_Data;

// Handles are positive and non-zero, so they fit a signed 32-bit parameter.
#define MATH_PROGRAM_HANDLE_CAPACITY 256

// Takes ownership of a program and gives its new handle; 0 (the program is
// destroyed) when the program is null or the table is full.
uint32_t mathProgramRegister(MathMeas_RTL_Data* program);

// The program of a live handle, adopted or not; null for an unknown or stale one.
// Only for the transaction manager's task: an undelivered program may be
// destroyed by that task alone.
MathMeas_RTL_Data* mathProgramFind(uint32_t handle);

// Destroys an undelivered program. False, and nothing happens, for an unknown or
// stale handle or a program the math block adopted.
bool mathProgramDestroy(uint32_t handle);

// The math block takes a delivered program over; adopting an adopted program
// again gives the same one. Null for an unknown or stale handle.
MathMeas_RTL_Data* mathProgramAdopt(uint32_t handle);

// True for a live handle whose program the math block adopted.
bool mathProgramIsAdopted(uint32_t handle);

// The math block destroys a program it adopted and no longer runs. False for an
// unknown or stale handle or a program not adopted.
bool mathProgramRelease(uint32_t handle);

// Live programs (diagnostics and tests).
int32_t mathProgramCount();
