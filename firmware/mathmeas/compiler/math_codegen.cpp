#include "mathmeas/compiler/math_codegen.h"

#include <algorithm>

#include "mathmeas/compiler/math_resources.h"

int32_t setMaxPossibleRecordLength(int32_t* maxRecordLength, int32_t minimum, int32_t maximum,
                                   int32_t wfmMemory, const dbmsBlock* resourceTable,
                                   const int16_t* activationStates, int32_t frameCount)
{
    const int32_t longest =
        calculateMaxPossibleRecordLength(wfmMemory, resourceTable, activationStates, frameCount);
    *maxRecordLength = std::max(minimum, std::min(longest, maximum));
    return 0;
}
