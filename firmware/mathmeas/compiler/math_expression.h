// Compiling a math waveform's expression into a program of the handle table.
// The least form of the language: sources CH1-CH4, REF1-REF4 and the other
// maths, numbers, + - * /, unary signs and parentheses; case and blanks do not
// matter.
#pragma once
#include <cstdint>

#include "paramdb/dbms_records.h"

// Status of one compilation. Positions count in the compiled text: "MATH", the
// math's number, "=" and the expression.
struct MathCompileStatus {
    uint8_t failed;          // 1 = error
    int32_t errorPosition;   // first character the compiler could not take
    uint32_t errorId;        // error table identifier; 0 = none given
};

#define MATH_EXPRESSION_PREFIX "MATH"

// Compiles the expression of math (0-3). A program goes into the handle table and
// its handle into *programHandle; a blank expression or an error leaves 0 there.
// The math's column of the resource table (resourceTable, FIRST_Row_Size x
// FIRST_Column_Size bytes or longer) is rewritten with the rows it reads.
// Returns status->failed.
int32_t newMathString(int32_t math, const char* expression, int32_t* programHandle,
                      MathCompileStatus* status, dbmsBlock* resourceTable);
