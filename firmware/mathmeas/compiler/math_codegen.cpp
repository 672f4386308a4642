/*
 * Passes the computed longest record on to the caller, or posts an error when memory is already
 * overdrawn. The short form fixes the calculation to one frame with temporaries counted.
 */
#include "mathmeas/compiler/math_codegen.h"

#include "diagnostics/error_reporter.h"
#include "mathmeas/compiler/math_resources.h"

int32_t setMaxPossibleRecordLength(int32_t available, const dbmsBlock* table, const int16_t* states,
                                   int32_t currentRecordLength, int32_t* outMax, dbmsBlock* outBlock)
{
    return xBool_setMaxPossibleRecordLength(available, table, states, currentRecordLength, outMax, outBlock, 1,
                                            false);
}

int32_t xBool_setMaxPossibleRecordLength(int32_t available, const dbmsBlock* table, const int16_t* states,
                                         int32_t currentRecordLength, int32_t* outMax, dbmsBlock* outBlock,
                                         int32_t frames, bool ignoreTemps)
{
    const int32_t longest = xBool_calculateMaxPossibleRecordLength(available, table, states, frames, ignoreTemps);
    // Zero is still a valid length here. On the error path *outMax keeps its former value.
    if (longest < 0) {
        ErrorReporterPtr->addError(MATH_ERR_NO_WFM_MEMORY);
        return 1;
    }
    *outMax = longest;
    // A current record that just fits leaves the block alone: with a longest of 5000, a current
    // length of 5000 changes nothing and 5001 clears the byte.
    if (longest < currentRecordLength && outBlock != nullptr && outBlock->data != nullptr && outBlock->length > 0)
        outBlock->data[0] = 0;
    return 0;
}
