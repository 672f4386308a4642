// A small command table in the form the command groups use: header texts and
// 32-bit record words (functions and grammars as handles), loaded by one loader.
// Its actions write what they saw into testTableCalls.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "remote/parser/dto_node_helper_srun.h"

class ParseTreeSrun;
class PTErrorSrun;

struct TestCommandSrun {
    const char* header;
    const uint32_t* record;
};

extern std::vector<std::string> testTableCalls;
// Objects made by the table's argument factory.
extern int testTableObjectsMade;

// The table, in loading order.
const std::vector<TestCommandSrun>& testCommandTable();
// How many "s" slots the table's records name (one pool object each).
int testTablePoolSlots();
// Adds the table under the package, stopping at the first error.
void testTableLoader(ParseTreeSrun* tree, int32_t package, PTErrorSrun* error);

// Record words of the table's commonest forms, for tests that build their own.
uint32_t testSetActionHandle();
uint32_t testQueryActionHandle();
uint32_t testNumberGrammarHandle();
