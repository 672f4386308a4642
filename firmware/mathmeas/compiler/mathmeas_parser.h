// The statement parser and the compiler's entry points. A statement such as
// MATH1=CH1+CH2*2 or meas1=DELAY(ch1,ch2) is read by a recursive-descent
// parser into a token stack in postfix order (binary operators ordered by
// precedence, equal precedence from the left); the analyser turns a token stack
// into a compiled program. Errors go into the status with the whole statement
// as source and the position where the parser gave up; the first recorded
// error is the innermost one. Compiles run one at a time, in "tmgr".
#pragma once
#include <cstdint>

class MathMeasStatus;
class MathMeasTokenStack;
class MathMeas_RTL_Data;
struct MathMeasDBptrs;

// Deepest nesting of expressions the parser follows; any statement of the
// longest length the definitions admit (274 characters) stays below it. A
// deeper one is refused as too complex rather than running out of stack.
constexpr uint16_t MATHMEAS_MAX_EXPRESSION_DEPTH = 300;
// Positions are 16-bit: a longer text is refused as too complex.
constexpr uint32_t MATHMEAS_MAX_STATEMENT_LENGTH = 0xFFFF;

// The statement's tokens (the caller owns them, with their own environment
// manager), or null: for a null text (nothing recorded) or a statement that does
// not parse (the status says why).
MathMeasTokenStack* MathMeas_Expression_Tokenizer(const char* text, MathMeasStatus* status);
// The program of a token stack (the caller owns it), or null with the errors in
// the status. The stack stays the caller's and may be analysed again: each
// analysis starts from the parsed statement. The compiled target's header is
// handed to storeHeaderIntoDB with outputs.
MathMeas_RTL_Data* MathMeas_Expression_Analyzier(MathMeasTokenStack* stack, MathMeasDBptrs* outputs,
                                                 MathMeasStatus* status);
// Both in one call; the token stack is discarded.
MathMeas_RTL_Data* MathMeas_Expression_Compiler(const char* text, MathMeasStatus* status, MathMeasDBptrs* outputs);

// 0 when both texts are equal with a to z folded to upper case, 1 otherwise.
int mathmeas_strcasecmp(const char* a, const char* b);

// Compiles text with a status and outputs of its own (nothing is published) and
// logs the program's code blocks, or every error with its message and position.
// 0 when it compiled, -1 otherwise.
int mathmeasCompileShow(const char* text);
