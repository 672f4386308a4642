// The set-up manager's constraints: save, recall, delete and factory set-up of the
// set-up slots and client-named files, and the secure erase of every saved set-up.
// Each takes the constraint arguments as an array (args[0] the notice count,
// args[1] the notices, then outputs, inputs and force-set flags in the order the
// definition file binds them; mvlscope.dbdef documents each binding).
#pragma once
#include <cstdint>

int32_t setupSave(int32_t argCount, void** args);
int32_t setupRecall(int32_t argCount, void** args);
int32_t setupRecall2(int32_t argCount, void** args);
int32_t setupDelete(int32_t argCount, void** args);
int32_t setupFactoryInit(int32_t argCount, void** args);
int32_t setupMvlSecure(int32_t argCount, void** args);
int32_t setupMvlSecure2(int32_t argCount, void** args);
