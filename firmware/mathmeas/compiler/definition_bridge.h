// Definitions of math waveforms, measurements, the histogram, the immediate and
// the snapshot measurements: each setting becomes a statement of the language,
// is parsed into a token stack kept (by handle) in the database, its sources go
// into the resource table with their reference counts, and the user joins the
// code-generation order for the compile pass.
#pragma once
#include <cstdint>

#include "mathmeas/compiler/mathmeas_meas_names.h"
#include "paramdb/dbms_records.h"

class MathMeasStatus;
struct MathMeasDBptrs;

#define MATH_EXPR_MAX_LEN 275
#define MEAS_EXPR_MAX_LEN 100
#define MEAS_SNAPSHOT_RECORDS 23
#define MEAS_SNAPSHOT_RECORD_BYTES 1048
#define MEAS_SNAPSHOT_UNITS_OFFSET 32

// Units kinds of a snapshot entry.
enum MeasSnapshotUnits : int32_t {
    SNAP_UNITS_VERTICAL = 0,
    SNAP_UNITS_HORIZONTAL = 1,
    SNAP_UNITS_PERCENT = 2,
    SNAP_UNITS_VERT_HORZ = 3,
    SNAP_UNITS_HERTZ = 4,
    SNAP_UNITS_NONE = 5,
    SNAP_UNITS_DB = 6,
};

struct MeasSnapshotEntry {
    MathMeas_MeasName measurement;
    uint32_t type;   // measMgr_type enumerator, for the entry's name
    MeasSnapshotUnits units;
};

extern const MeasSnapshotEntry SnapshotControl[MEAS_SNAPSHOT_RECORDS];
extern const MeasSnapshotEntry CommSnapshotControl[MEAS_SNAPSHOT_RECORDS];
extern const int32_t number_of_snapshot_meas;
extern const int32_t number_of_comm_snapshot_meas;
// The kind of the last snapshot asked for (START or MEASstartComm).
extern uint32_t measSnapshotType;

// The language name of a measurement type, and whether it takes two sources;
// "" (an internal fault) for an enumerator outside the table.
const char* buildMeasType(uint32_t type, bool* outTwoSources);
// False for a type whose name no measurement library of the compiler holds.
bool measTypeIsCompiled(uint32_t type);

// Each returns 0, or 1 when the definition is refused: the status says why (a
// parse error, a math in its own definition, a statement too long) or an error
// was posted. tokenStackPtr holds a token-stack handle; order is the order
// block's data, table the resource table's cells.
int32_t newMathString(int32_t mathIndex, const char* text, int32_t* tokenStackPtr, MathMeasStatus* status,
                      uint8_t* order, uint8_t* table, dbmsBlock* counters, int16_t* states);
int32_t buildMeasExpressionFromString(int32_t measIndex, const char* text, int32_t* outProgram,
                                      MathMeasStatus* status, MathMeasDBptrs* dbPointers);
int32_t newMeasType(int32_t measIndex, uint32_t type, uint32_t source1, uint32_t source2, int32_t* tokenStackPtr,
                    uint8_t* order, uint8_t* table, dbmsBlock* counters, int16_t* states);
int32_t newMeasSource1(int32_t measIndex, uint32_t type, uint32_t source1, uint32_t source2,
                       int32_t* tokenStackPtr, uint8_t* order, uint8_t* table, dbmsBlock* counters,
                       int16_t* states);
int32_t newMeasSource2(int32_t measIndex, uint32_t type, uint32_t source1, uint32_t source2,
                       int32_t* tokenStackPtr, uint8_t* order, uint8_t* table, dbmsBlock* counters,
                       int16_t* states);
void newHistoFunction(uint32_t function, const int16_t* states, uint8_t* order);
void new_Histo_ZizIR_MaskC_Source(int32_t row, uint32_t newSource, uint32_t oldSource, uint8_t* order,
                                  uint8_t* table, dbmsBlock* counters, int16_t* states);
int32_t prepareForImmedMeas(uint8_t* order);
// results: MEAS_SNAPSHOT_RECORDS records of MEAS_SNAPSHOT_RECORD_BYTES.
int32_t setupForMeasSnapshot(uint32_t kind, uint8_t* results, uint32_t source, int32_t* outProgram);
