/*
 * Converts between one-bit demultiplexer ids and indexes counted from 1, and finds the loop bounds
 * of a mask.
 */
#include "digitizer/demux_numbering.h"

#include "shellSym.h"

const int32_t demuxBits[5] = {15, 1, 2, 4, 8};

int32_t xlateDigIdToIndex(int32_t id)
{
    for (int32_t index = 1; index <= 16; ++index)
        if (id == (1 << (index - 1)))
            return index;
    return 0;
}

int32_t demuxInstanceOf(int32_t id)
{
    const int32_t index = xlateDigIdToIndex(id);
    // Mask 15 and id 0x10 (index 5) both give 0, which addresses every demultiplexer.
    return index >= 1 && index <= 4 ? index : 0;
}

int32_t xlateIndexToDigId(int32_t index) { return index >= 1 && index <= 16 ? 1 << (index - 1) : 15; }

// Mask 6 gives 2 here and 3 from getEndLoop; a loop must still test bits between.
int32_t getBeginLoop(int32_t mask)
{
    for (int32_t index = 1; index <= 4; ++index)
        if (mask & (1 << (index - 1)))
            return index;
    return 1;
}

int32_t getEndLoop(int32_t mask)
{
    for (int32_t index = 4; index >= 1; --index)
        if (mask & (1 << (index - 1)))
            return index;
    return 1;
}

SHELL_FUNC(xlateDigIdToIndex);
SHELL_FUNC(xlateIndexToDigId);
SHELL_FUNC(getBeginLoop);
SHELL_FUNC(getEndLoop);
