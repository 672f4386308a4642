// Log dump of the waveform resource table: which math, measurement, histogram and
// other user reads which resource, with each resource's activation count and state.
#pragma once
#include <cstdint>

#define FIRST_Row_Size 29      // rows 0-25 resources, 26-28 temporary-math bytes
#define FIRST_Column_Size 18   // users
#define RESOURCE_ACTIVATION_ROWS 26

// table: FIRST_Row_Size x FIRST_Column_Size bytes, row-major. counters: one byte
// per resource row, states: one short per resource row; either may be null (shown
// as "?"). Nothing is kept; the caller releases the arrays.
void dumpResourceTable(const uint8_t* table, const uint8_t* counters, const int16_t* states);

// "\n\tNew State\n" and the working table, then "\n\tCheck Point State\n" and
// the table and counters at the check point with checkpointStates. Called
// without a table (from the shell), it reads every array from the database.
void dumpCurrentandCkptResource(const uint8_t* table, const uint8_t* counters, const int16_t* states,
                                const int16_t* checkpointStates);
