/*
 * Turns a wanted point spacing into a time/div row for each record length. The list function
 * derives the spacing from the selected node and the given row, then runs the row search once per
 * node. The row search walks the table of the current configuration and asks the qualification
 * test whether the node may be used on each row. With fast raster on, the list comes from the
 * fast-raster library instead, and the row search asserts.
 */
#include "constraints/horizontal/horz_srd_cons_utility.h"

#include <cmath>

#include "constraints/horizontal/horz_lib_ids.h"
#include "constraints/horizontal/zvh_constraint_lib.h"

using namespace horzlib;

int32_t horzSRdQualNode(const HorzRow* row, int32_t options, int32_t node, int32_t maxLength)
{
    const uint8_t key = row->key[node];
    if (key == HC_KEY_NONE || (key & HC_KEY_ET_NOT_OFFERED))
        return 0;
    const bool fullScreen = (key & HC_KEY_FULL_RT) && (options & HC_OPT_FULL_RT);
    // A key's 0x80 or 0x02 bit must be granted by the same bit in options, unless full-screen real
    // time is: key 0xC0 passes with options 0x40, while the short nodes' 0x80 does not.
    if ((key & (HC_KEY_RT | HC_KEY_ET) & ~options) && !fullScreen)
        return 0;
    // Here a set option bit forbids: key 0xC8 fails with options 0x48.
    if (key & (HC_KEY_LONG | HC_KEY_EXCL2) & options)
        return 0;
    return maxLength >= row->lng[node] ? 1 : 0;
}

void horzSRdFindNode(int32_t length, int32_t chanComb, int32_t* node, int32_t* outRow,
                     int32_t options, int32_t maxLength, uint32_t zvh, double spacing)
{
    HORZ_ASSERT(zvh != kOn, "ON != zvhActive", "../src/horzSRdConsUtility.c, line 276");
    // *node is both request and result, so it is saved before being set to "none".
    const int32_t n = *node;
    *node = -1;
    *outRow = -1;
    const HorzRow* table = hconConfig[horzInstConfig()][chanComb];

    int32_t candidate = -1, previous = -1;
    double candidateSpacing = 0.0, previousSpacing = 0.0;
    for (int32_t row = 0; row < HC_MAX_TDIV_SETTINGS; ++row) {
        if (!horzSRdQualNode(&table[row], options, n, maxLength))
            continue;
        // Reckoned over 10 divisions whatever the node's own span. It grows with the row, so the
        // first row to reach the wanted spacing ends the search.
        const double s = horzTDiv(static_cast<uint32_t>(row)) * 10 / length;
        if (s >= spacing) {
            candidate = row;
            candidateSpacing = s;
            break;
        }
        previous = row;
        previousSpacing = s;
    }
    if (candidate < 0)
        return;
    // A caller's single-precision spacing can lie a hair above the exact value, which puts the
    // matching row in previous; this brings it back. On a tie the slower row stays.
    if (previous >= 0 && std::fabs(previousSpacing - spacing) < std::fabs(candidateSpacing - spacing))
        candidate = previous;
    *outRow = candidate;
    *node = n;
}

void horzSRdLengthList(int32_t chanComb, int32_t row, int32_t selNode, int32_t options,
                       double divisions[HC_MAX_RLEN_SETTINGS],
                       int32_t lengths[HC_MAX_RLEN_SETTINGS],
                       double timeDivs[HC_MAX_RLEN_SETTINGS], int32_t* firstNode,
                       int32_t* lastNode, int32_t maxLength, uint32_t zvh)
{
    if (zvh == kOn) {
        zvhHorzLengthList(chanComb, row, selNode, maxLength, options, lengths, firstNode, lastNode);
        for (int32_t i = 0; i < HC_MAX_RLEN_SETTINGS; ++i) {
            divisions[i] = 0.0;
            timeDivs[i] = 0.0;
        }
        divisions[0] = 10.0;
        timeDivs[0] = horzTDiv(static_cast<uint32_t>(row));
        return;
    }
    const HorzRow* table = hconConfig[horzInstConfig()][chanComb];
    const HorzRow& first = table[0];
    int32_t count = 0;
    while (count < HC_MAX_RLEN_SETTINGS && first.key[count] != HC_KEY_NONE)
        ++count;
    // Row 0's lengths seed the searches. Nodes that find no row keep them, with time/div -1.
    // selNode must be below count, as its length becomes a divisor.
    for (int32_t i = 0; i < HC_MAX_RLEN_SETTINGS; ++i) {
        divisions[i] = i < count ? first.div[i] : 0.0;
        lengths[i] = i < count ? first.lng[i] : 0;
        timeDivs[i] = -1.0;
    }

    // The selected length's spacing at this row, in single precision as the mode keeps it.
    const float spacing = static_cast<float>(horzTDiv(static_cast<uint32_t>(row)) * 10 / lengths[selNode]);
    *firstNode = -1;
    *lastNode = -1;
    bool found = false;
    for (int32_t i = 0; i < count; ++i) {
        int32_t n = i, r = -1;
        horzSRdFindNode(lengths[i], chanComb, &n, &r, options, maxLength, kOff, spacing);
        if (n < 0) {
            // The accepted nodes form one unbroken range, so the first gap after it ends the list.
            if (found)
                break;
            continue;
        }
        if (!found) {
            found = true;
            *firstNode = n;
        }
        *lastNode = n;
        // The row found may hold another length than row 0: node 3 has 2500 points in row 0 but
        // 2000 in row 9.
        divisions[i] = table[r].div[n];
        lengths[i] = table[r].lng[n];
        timeDivs[i] = horzTDiv(static_cast<uint32_t>(r));
    }
}
