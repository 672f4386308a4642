// The names of the firmware's function table, from the list the table itself is
// built from (firmware/constraints/cfunction_names.def): fn= binds a constraint
// or pseudo-function record to an entry by index or by name.
#pragma once

#include <cstdint>
#include <string>

namespace dbfgen {

// Index of a function name in the table (1 to 423), 0 for a name not listed.
int32_t functionIndexOf(const std::string& name);

// Name at an index of the table; nullptr outside 1 to 423.
const char* functionNameAt(int32_t index);

// The placeholders hold the places of functions whose names are unknown; no
// record may bind one.
bool isPlaceholderFunction(int32_t index);

}  // namespace dbfgen
