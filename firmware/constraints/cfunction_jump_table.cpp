#include "constraints/cfunction_jump_table.h"

#include <cstddef>

// Weak, so that an entry whose function is not built links as null.
#define CFUNCTION(name) int32_t name(int32_t argCount, void** args) __attribute__((weak));
#include "constraints/cfunction_names.def"
#undef CFUNCTION

dbmsCFunctionType dbmsCFunctionJumpTable[DBMS_NUM_CFUNCTIONS] = {
    nullptr,   // 0: empty
#define CFUNCTION(name) &name,
#include "constraints/cfunction_names.def"
#undef CFUNCTION
};

const char* DbCFunctionStrings[DBMS_NUM_CFUNCTIONS] = {
    "NULL",
#define CFUNCTION(name) #name,
#include "constraints/cfunction_names.def"
#undef CFUNCTION
};

namespace {

constexpr const char* kNames[] = {
#define CFUNCTION(name) #name,
#include "constraints/cfunction_names.def"
#undef CFUNCTION
};

constexpr int compareNames(const char* a, const char* b)
{
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    return static_cast<unsigned char>(*a) - static_cast<unsigned char>(*b);
}

constexpr bool namesInByteOrder()
{
    for (size_t i = 1; i < sizeof kNames / sizeof kNames[0]; ++i)
        if (compareNames(kNames[i - 1], kNames[i]) >= 0)
            return false;
    return true;
}

// The definition file binds functions by index: a name out of place or a lost
// line would silently shift every function after it.
static_assert(sizeof kNames / sizeof kNames[0] == DBMS_NUM_CFUNCTIONS - 1,
              "cfunction_names.def lists entries 1 to 423");
static_assert(namesInByteOrder(), "cfunction_names.def is not in strictly increasing byte order");

}  // namespace
