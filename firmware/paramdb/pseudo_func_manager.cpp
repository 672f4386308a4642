/*
 * Sets up the fixed array of nesting levels on construction and, when a level is released, frees
 * its malloc buffers and returns its counts to empty, so that the same slots can be filled again.
 */
#include "paramdb/pseudo_func_manager.h"

#include <cstdlib>

int32_t PseudoTrace = 0;
int32_t DbFunctionTrace = 0;

dbmsPseudoFcnMgr::dbmsPseudoFcnMgr(uint32_t accessWordArg, dbmsDbObject* db)
    : pendingSetType(0), pendingClicks(0), database(db), depth(0), level(0),
      accessWord(accessWordArg), levels(new Level[DBMS_PSEUDO_MAX_DEPTH])
{
    for (int l = 0; l < DBMS_PSEUDO_MAX_DEPTH; ++l) {
        Level& lv = levels[l];
        lv = Level{};
        // Level{} leaves zeros, but -1 is the mark for an argument that is not a whole array.
        for (int i = 0; i < DBMS_PSEUDO_MAX_ARGS; ++i)
            lv.elemCounts[i] = -1;
    }
}

dbmsPseudoFcnMgr::~dbmsPseudoFcnMgr()
{
    freeMemory();
    delete[] levels;
}

void dbmsPseudoFcnMgr::freeMemory()
{
    Level& lv = levels[level < 0 ? 0 : level];
    for (int32_t i = 0; i < lv.argCount; ++i) {
        std::free(lv.args[i]);
        std::free(lv.savedCopies[i]);
        lv.args[i] = nullptr;
        lv.savedCopies[i] = nullptr;
        lv.elemCounts[i] = -1;
    }
    for (int32_t i = 0; i < lv.savedPtrCount; ++i) {
        std::free(lv.savedPtrs[i]);
        lv.savedPtrs[i] = nullptr;
    }
    lv.argCount = 0;
    lv.savedPtrCount = 0;
}
