// The main time base (time/div row and record-length node, kept in the node block
// horzCmdr_mainTBnode) and the trigger-position and deskew functions that follow it.
#pragma once
#include <cstdint>

// Requests that connect the time-base constraints with each other and with the
// horizontal pseudo parameters: any non-zero value is a pending request, consumed
// by the function that acts on it. 1 at start so the power-up pass computes all.
extern int32_t rlTrigger;   // record length asked for: re-select the requested node
extern int32_t tdTrigger;   // time/div asked for: take the requested value as row
extern int32_t chTrigger;   // channel set changed: recompute the channel bytes

// Node block bytes (byte 0 the most significant); read with horzNodeBlockByte.
enum TbNodeByte : int {
    tbChannelMask = 0,
    tbOptions = 1,
    tbNumChannels = 2,
    tbChanComb = 3,
    tbRequestedRow = 4,
    tbRow = 5,
    tbRequestedNode = 6,
    tbNode = 7,
};
inline void tbSetByte(int64_t* block, int b, uint32_t value)
{
    const int shift = 8 * (7 - b);
    uint64_t v = static_cast<uint64_t>(*block) & ~(uint64_t{0xFF} << shift);
    *block = static_cast<int64_t>(v | (uint64_t{value & 0xFFu} << shift));
}

int32_t horzCmdrSetMainTDiv(int32_t argCount, void** args);
int32_t horzCmdrSetMainRLen(int32_t argCount, void** args);

int32_t tposMgrSetMainTPos(int32_t argCount, void** args);
int32_t tposMgrSetMainDTPos(int32_t argCount, void** args);
int32_t tposMgrUIchannelDeskewGet(int32_t argCount, void** args);
int32_t tposMgrUIchannelDeskewSet(int32_t argCount, void** args);
