// Parsed definitions by 32-bit handle. mathWfmMgr_tokenStackPtr and
// measMgr_tokenStackPtr are 32-bit and client-writable, so they hold a handle of
// this table, never an address: 0, a client's value or the handle of a stack
// already gone finds nothing and destroys nothing. The table owns what it lists.
#pragma once
#include <cstdint>

class MathMeasTokenStack;

#define MATH_TOKEN_STACK_HANDLE_CAPACITY 64

// Takes ownership; 0 (the stack is destroyed) for a null stack or a full table.
uint32_t tokenStackRegister(MathMeasTokenStack* stack);
// The stack of a live handle; null otherwise.
MathMeasTokenStack* tokenStackFind(uint32_t handle);
// Destroys a listed stack; false, with nothing done, for an unknown handle.
bool tokenStackDestroy(uint32_t handle);
// Live stacks (diagnostics and tests).
int32_t tokenStackCount();
