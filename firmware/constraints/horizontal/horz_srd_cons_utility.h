// Record lengths of the sample-rate-driven horizontal mode: the point spacing stays
// and the time/div follows the record length.
#pragma once
#include <cstdint>

#include "constraints/horizontal/horz_cons_utility.h"

// For each acceptable node its divisions, length and the time/div of the row it
// maps to; firstNode/lastNode -1 when none is.
void horzSRdLengthList(int32_t chanComb, int32_t row, int32_t selNode, int32_t options,
                       double divisions[HC_MAX_RLEN_SETTINGS],
                       int32_t lengths[HC_MAX_RLEN_SETTINGS],
                       double timeDivs[HC_MAX_RLEN_SETTINGS], int32_t* firstNode,
                       int32_t* lastNode, int32_t maxLength, uint32_t zvh);
// The row whose spacing for that length comes nearest the given one from above
// (or just below); *node, *outRow -1 when none.
void horzSRdFindNode(int32_t length, int32_t chanComb, int32_t* node, int32_t* outRow,
                     int32_t options, int32_t maxLength, uint32_t zvh, double spacing);
// 1 when node of the row qualifies under options and maxLength.
int32_t horzSRdQualNode(const HorzRow* row, int32_t options, int32_t node, int32_t maxLength);
