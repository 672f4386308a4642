// The horizontal design data and its look-ups: which record lengths exist at which
// time/div, on which pipe sample interval, with how many digitizer pipes
// interleaved, and whether a node is sampled in real time, equivalent time or roll
// mode. Constraints and the horizontal map layer look nodes up with the same
// functions, so a setting a constraint accepted always maps to the same node.
// Plain functions over constant tables; the only state is the SPC flag.
#pragma once
#include <cstdint>

#include "platform/hw/sample_intervals.h"
#include "platform/hw/time_divs.h"

#define HC_MAX_TDIV_SETTINGS 37    // time/div rows 0-36
#define HC_MAX_RLEN_SETTINGS 16    // record-length nodes 0-15 per row
#define HC_INST_CONFIG 3           // instrument configurations
#define HC_CHANS_COMBINATIONS 3    // 0: four pipes per channel, 1: two, 2: one
#define HC_NUM_SAMPLE_INTERVALS NUM_SAMPLE_INTERVALS
// MAXWFMS (12 waveforms) is constraints/conversions/wfm_enum.h's.

// Key bits of a node.
#define HC_KEY_NONE 0xFF           // whole byte: no node at this index
#define HC_KEY_ET_NOT_OFFERED 0x01 // equivalent time, factor above 100 or node 0/1
#define HC_KEY_ET 0x02             // equivalent time that may be offered
#define HC_KEY_LONG 0x08           // above 2,000,000 points
#define HC_KEY_EXCL2 0x10          // second exclusion bit (no table node has it)
#define HC_KEY_ROLL 0x20           // roll-mode node
#define HC_KEY_FULL_RT 0x40        // full-screen real time (node 2 and up)
#define HC_KEY_RT 0x80             // real time

// Options mask given to the searches.
#define HC_OPT_ET 0x02             // allow equivalent-time nodes
#define HC_OPT_EXCL_LONG 0x08      // exclude nodes keyed 0x08
#define HC_OPT_EXCL2 0x10          // exclude nodes keyed 0x10
#define HC_OPT_FULL_RT 0x40        // sample-rate-driven search takes full-screen real time
#define HC_OPT_SHORT_RT 0x80       // allow nodes 0 and 1; stops the upward search

// One (time/div row, record-length index) combination.
struct HorzNode {
    int32_t lng;    // record length in points
    uint8_t key;    // key bits; 0xFF: no node
    int32_t etr;    // equivalent-time factor, 1 for real time
    uint8_t ilv;    // pipes interleaved: 1, 2 or 4
    float div;      // divisions the record spans
    uint8_t si;     // index into validSampleIntervals of the pipe interval
};

// One row of a node table: six parallel arrays of HC_MAX_RLEN_SETTINGS entries,
// shared between rows where they are equal.
struct HorzRow {
    const int32_t* lng;
    const uint8_t* key;
    const int32_t* etr;
    const uint8_t* ilv;
    const float* div;
    const uint8_t* si;
};

// Seconds per division of each row (timeDivs, HC_MAX_TDIV_SETTINGS rows).
static_assert(TIME_DIV_ROWS == HC_MAX_TDIV_SETTINGS);

// The four node tables, HC_MAX_TDIV_SETTINGS rows each, and the table of each
// [configuration][channel combination].
extern const HorzRow pipes4_maxilv4_memory4000000[HC_MAX_TDIV_SETTINGS];
extern const HorzRow pipes4_maxilv2_memory4000000[HC_MAX_TDIV_SETTINGS];
extern const HorzRow pipes2_maxilv2_memory4000000[HC_MAX_TDIV_SETTINGS];
extern const HorzRow pipes1_maxilv1_memory4000000[HC_MAX_TDIV_SETTINGS];
extern const HorzRow* const hconConfig[HC_INST_CONFIG][HC_CHANS_COMBINATIONS];

extern int32_t horzConsImInSPC;               // non-zero during signal-path compensation
extern const int32_t zapBurden;               // least burden per interleaved pipe, points
extern int32_t EnableTrevanishRollingBrusk;   // rolling factor of segmented frames on

// Byte i of the node block horzCmdr_mainTBnode, byte 0 the most significant:
// 1 options mask, 3 channel combination, 5 row in use, 6 requested node, 7 node in use.
inline uint32_t horzNodeBlockByte(int64_t block, int byteIndex)
{
    return static_cast<uint32_t>(static_cast<uint64_t>(block) >> (8 * (7 - byteIndex))) & 0xFFu;
}

// Instrument context.
int32_t horzSPCcontext(int32_t inSPC);   // stores and returns the flag
int32_t horzInstConfig();                // 1 in SPC; board 5 -> 0, 7 -> 1, other -> 2

// Tables. zvh is the fast-raster state enumerator; only ON selects the fast-raster
// tables.
float horzSIval(int32_t index);                 // no range check
int32_t horzSIidx(double interval);             // index within +-1 %, else assertion
double horzTDiv(uint32_t row);                  // row above 36: assertion
int32_t horzMinTDivIdx(int32_t chanComb, int32_t etAllowed);   // 37 when no row
double horzQueSTrigDuration(uint32_t trigType, uint32_t code, double bitRate);
uint8_t horzKey(int32_t chanComb, int32_t row, int32_t node, uint32_t zvh);
int32_t horzLength(int32_t chanComb, int32_t row, int32_t node, uint32_t zvh);
void horzNode(HorzNode* out, int32_t chanComb, int32_t row, int32_t node, uint32_t zvh);
int32_t horzMaxAcqLenAvailable(int32_t config, int32_t chanComb);
int32_t horzMaxInterleave(int32_t chanComb);
int32_t horzBurden(int32_t chanComb, int32_t row, int32_t node, uint32_t zvh, double duration);
// 1 when maxLength lowered the node, else 0. The row never changes.
int32_t horzFindNode(uint32_t chanComb, uint32_t row, int32_t reqNode, int32_t maxLength,
                     int32_t options, uint32_t* outRow, int32_t* outNode, uint32_t zvh,
                     double duration);
// Every defined length of the row, and [firstNode, lastNode] of those the search
// accepts unchanged (lastNode -1 when only the first was found).
void horzLengthList(int32_t chanComb, int32_t row, int32_t reqNode, int32_t maxLength,
                    int32_t options, int32_t lengths[HC_MAX_RLEN_SETTINGS], int32_t* firstNode,
                    int32_t* lastNode, double duration, uint32_t zvh);
