// Argument grammars: a small prefix program over argument objects that a command
// record names for its command and its query form. Word 0 of a grammar vector
// points to the program text; words 1 onward are the slots of its leaves in order:
//   d  an object made for this use by the factory in the slot (freed after the unit)
//   p  the predefined object whose address is in the slot
//   s  the processor's pool object made once from the factory in the slot
//   S x y   x followed by the suffix object y      O x  x is optional
//   R x     x once or more                          Q n x1..xn  a sequence
//   A n x1..xn  alternatives, tried in order        (n: one or two digits)
#pragma once
#include <cstdint>

class CPSrun;
class DTO;
class DTOListSrun;
class DTOPoolSrun;
class DriverSrun;
class HelpBufferSrun;
class ParseStatusSrun;

typedef intptr_t GrammarWordSrun;
// A factory of "d" and "s" slots: the vector, the processor (null while a pool is
// built), the code and the slot index.
typedef DTO* (*DTOFactorySrun)(const GrammarWordSrun* vector, CPSrun* processor, char code, int slot);

// Separator states of the processor while a grammar runs.
constexpr int32_t SepAfterArgumentSrun = 0;   // a "," must come next
constexpr int32_t SepFirstSrun = 1;           // nothing precedes
constexpr int32_t SepOptionalSrun = 2;        // a missing "," means the element is absent
constexpr int32_t SepCommaSeenSrun = 3;       // a "," was just consumed

class DTONodeHelperSrun {
public:
    // Runs the grammar on the driver's input: arguments receives the parsed
    // objects; the processor's separator state starts at 1.
    static void parse(const GrammarWordSrun* vector, CPSrun* processor, DriverSrun* driver,
                      DTOListSrun* arguments, ParseStatusSrun& status);
    // Adds an object for every "s" slot of the vector to the pool.
    static void buildDTOPool(const GrammarWordSrun* vector, DTOPoolSrun* pool);
    // Skips one element at cursor with its slots.
    static void movePast(const char*& cursor, int& slot);
    static void selfCheck() {}
    static void generateHelpString(HelpBufferSrun&) {}
};
