// The waveform-database hit map: 500 columns of 200 rows of 64-bit counters in the
// host's order in the slot's curve buffer (column c at byte 1600 c, row r at 8 r); row r
// counts samples whose upper byte is 99 - r. The mapping record is computed at each
// reset pass of the movers.
#pragma once
#include <cstdint>

constexpr int32_t WFMDB_COLUMNS = 500;
constexpr int32_t WFMDB_ROWS = 200;
constexpr int32_t WFMDB_COLUMN_BYTES = WFMDB_ROWS * 8;
constexpr int32_t WFMDB_MAP_BYTES = WFMDB_COLUMNS * WFMDB_COLUMN_BYTES;   // 800000

struct WfmDBsetup {
    int32_t colStart;         // first column used
    int32_t colOffset;        // advance after a column, 8-byte units: 200 x stride
    float fracStride;         // fractional column advance per column step
    int32_t pointDensityRL;   // samples per column of the whole record
    int32_t pointDensity;     // samples of one acquisition per column
    int16_t ptsToMoveET;      // equivalent time: pre-charge samples skipped per acquisition
    int16_t ptsToMoveRL;      // ptsToMoveET x etRatio
    int16_t resetFlag;        // 1 while the movers are to clear the map
};
extern WfmDBsetup wfmDBsetup;
// Alternates the starting phase of the fractional column step between acquisitions.
extern int32_t xtryfracStride;

// The mapping record for the current timebase set-up.
void moveWfmDBreset();
// Adds the open acquisition-memory transfer (points words) to the map; bin is the
// equivalent-time bin (0 in real time). Returns the samples counted.
int32_t moveZizIRData(uint8_t* map, int32_t points, int32_t bin);
