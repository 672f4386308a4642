#include "constraints/cfunction_jump_table.h"

dbmsCFunctionType dbmsCFunctionJumpTable[DBMS_NUM_CFUNCTIONS] = {
    nullptr,   // 0: empty
};

const char* DbCFunctionStrings[DBMS_NUM_CFUNCTIONS] = {
    "NULL",
};
