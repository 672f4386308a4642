// The calibration-constant store, accessed by name: each constant has a name,
// a type, a factory value and limits (blocks: a fixed length). The by-name
// operations serve the database's calibration-constant pseudo parameters and
// outside tools, which reach them through the "Rtl_Dll" phone book (the start-up
// script enters them), so their shapes are what the look-ups cast to.
//
// The values live in the variables of the calibrating modules; the banks, files
// and statistics are cal_bank_store.h's.
#pragma once
#include <cstdint>

// Type codes of the constants.
enum CalConstType : int32_t {
    CC_TYPE_NONE = 0,     // no constant of that name
    CC_TYPE_UWORD = 1,    // unsigned 16-bit
    CC_TYPE_WORD = 2,     // signed 16-bit
    CC_TYPE_LONG = 3,     // signed 32-bit
    CC_TYPE_FLOAT = 4,    // 32-bit float
    CC_TYPE_BLOCK = 5,    // fixed-length block of bytes
};
constexpr int32_t FLTCON = CC_TYPE_FLOAT;

// Getters: 1 and the value written when a constant of that name and type
// exists; 0 otherwise (the output untouched, an unknown name logged).
int cc_getFloat(const char* name, float* value);
int cc_getLong(const char* name, int32_t* value);
int cc_getUWord(const char* name, uint16_t* value);
int cc_getWord(const char* name, int16_t* value);

// Setters: 1 when the value was stored as given; 0 when the name is unknown or
// of another type (nothing stored) or when the value lay outside the constant's
// limits (the nearer limit is stored and the clip logged).
int cc_setFloat(const char* name, float value);
// Float constants by id (the trigger comparators' gains, offsets and hysteresis
// constants); an id without a float constant fails the assertion. The setter
// answers true when stored as given, false when clipped (and logged).
float cc_getFloatById(int32_t id);
int32_t cc_setFloatById(int32_t id, float value);
int cc_setLong(const char* name, int32_t value);
int cc_setUWord(const char* name, uint16_t value);
int cc_setWord(const char* name, int16_t value);

// Blocks: the whole block (cc_getSizeByString bytes) is copied to or from the
// caller's buffer. 1 when done, 0 when no block of that name exists.
int cc_getBlock(const char* name, void* destination);
int cc_setBlock(const char* name, const void* source);

// Bytes of the named constant (2, 4 or the block's length), 0 when unknown.
int cc_getSizeByString(const char* name);
// Type code of the named constant, CC_TYPE_NONE when unknown.
int32_t cc_typeByString(const char* name);

// Factory value and limits of a constant whose calibration gives its own.
bool cc_triggerLimits(const char* name, double* factory, double* minimum, double* maximum);

#include "diagnostics/cal_service_banks.h"   // cc_extendedCommit

// Every file bank back to its factory values (blocks to zero bytes).
void cc_toFactory();
