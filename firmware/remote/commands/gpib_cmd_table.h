// The command groups as data: one row per header, compiled at build time from a
// group's table (tables/README.md) into the structures below, with parameter and
// enumerator identifiers taken from the definition. At load each row becomes a
// command record of 32-bit words (flag word, then one word per attribute bit 1 to
// 13 in bit order, functions and grammars as handles) that the keyword tree keeps.
#pragma once
#include <cstdint>

#include "remote/parser/iab_srun.h"

class EnumListSrun;
class ParseTreeSrun;
class PTErrorSrun;

// The kinds of argument object a leaf of an argument specification builds.
enum class GpibLeafKind : int32_t {
    Nrf,          // NrfDTO
    Numeric,      // NumericDTO: also #H, #Q, #B
    Boolean,      // BoolDTO, initially false
    String,       // StringBufDTO of at most size characters
    Block,        // BlockDTO of at most size bytes
    Keywords,     // EnumDTO on the leaf's own keywords
    SharedList,   // EnumDTO on a shared keyword list
    NrfArray,     // NrfArrayDTO of size numbers, standard floating form
    CurveBlock,   // BlockWfmInDTO in chunks of size bytes
    CurveNumbers, // NrfWfmInDTO of size numbers per chunk; one object per processor
};

struct GpibLeafSpec {
    GpibLeafKind kind;
    int32_t size;
    const char* const* keywords;   // Keywords: null-terminated, header notation
    EnumListSrun* const* shared;   // SharedList: where the list's pointer lives
};

// An argument specification: the code (d, A<n>, Q<n>, O, R) and its leaves in order.
struct GpibArgSpec {
    const char* code;
    const GpibLeafSpec* leaves;
    int32_t leafCount;
};

// Default membership of a row: in branch queries and in the learn string.
constexpr uint32_t kGpibDefaultMembership = (1u << IAB_BQ_VALUE_SRUN) | (1u << IAB_LRN_VALUE_SRUN);

struct GpibCmdRow {
    const char* header;
    const GpibArgSpec* setArgs;       // null: the set form takes no argument
    const GpibArgSpec* queryArgs;
    IABCommandActionSrun set;         // null: no set form
    IABQueryActionSrun query;         // null: no query form
    IABSuffixGeneratorSrun generator;
    IABSuffixValidatorSrun check;
    IABSelectorSrun branchQuery;
    IABSelectorSrun learn;
    uint32_t membership;              // bits 15 to 18
};

struct GpibCmdTable {
    const char* unit;
    const GpibCmdRow* rows;
    int32_t count;
};

// Adds the table's rows in order with INHERIT_CRR_SRUN under the package and stops
// at the first row that leaves an error; returns whether error holds one.
bool gpibLoadCmdTable(const GpibCmdTable& table, ParseTreeSrun* tree, int32_t package, PTErrorSrun* error);

// The record of a row, built once and kept for every tree that loads it.
const uint32_t* gpibCmdRecord(const GpibCmdTable& table, int32_t row);
