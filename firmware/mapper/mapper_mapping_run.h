// What each mapping function does: the work bound to a mapping function's index
// in the mapper's table.
#pragma once
#include <cstdint>

typedef void (*MapperMappingFn)(void* argument);

// Binds the function to the mapping function at index (replacing an earlier one).
void mapperSetMappingAction(int32_t index, MapperMappingFn function, void* argument);
