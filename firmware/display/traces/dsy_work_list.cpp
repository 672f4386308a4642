/*
 * Builds and reads a job list through one shared index, so a built list has to be capped and then
 * rewound before it is read.
 */
#include "display/dsy_work_list.h"

#include "platform/sys_assert.h"

DsyWorkList DsyWList = {};
WorkListAdditionFlags DsyAddToWorkList = {};

namespace {

void checkIndex(const DsyWorkList* pDWL)
{
    if (!(DSY_WL_MAX > pDWL->index))
        __assert("Assertion failed: DSY_WL_MAX > pDWL->index, file sdtDsyTrace\n");
}

}  // namespace

void dsyWLClear(DsyWorkList* pDWL)
{
    pDWL->index = 0;
    // The end marker goes into slot 0 and the index back to 0, so the list reads as empty until
    // the first append overwrites the marker.
    dsyWLAppend(pDWL, DSY_WL_END);
    pDWL->index = 0;
}

void dsyWLAppend(DsyWorkList* pDWL, uint16_t item)
{
    checkIndex(pDWL);
    pDWL->item[pDWL->index] = item;
    ++pDWL->index;
}

void dsyWLCapOff(DsyWorkList* pDWL) { dsyWLAppend(pDWL, DSY_WL_END); }

void dsyWLReset(DsyWorkList* pDWL) { pDWL->index = 0; }

int32_t dsyWLTestEOL(DsyWorkList* pDWL)
{
    checkIndex(pDWL);
    return pDWL->item[pDWL->index] == DSY_WL_END ? 1 : 0;
}

int16_t dsyWLGet(DsyWorkList* pDWL)
{
    checkIndex(pDWL);
    return static_cast<int16_t>(pDWL->item[pDWL->index++]);
}

