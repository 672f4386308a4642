// The resource table of the math and measurement managers: which user (column)
// reads which resource (row), how many active users hold each resource and
// which rows are active, with the switching on and off of users that the
// constraint functions ask for inside a settings transaction. Everything works
// on the working values the constraint hands over; nothing is kept here.
//
// Rows: 0-3 channels, 4-7 math, 8-11 references, 12-19 measurements 1-8, 20 the
// histogram, 21-25 the users of columns 13-17, 26-28 the temporary-math bytes.
// Columns: 0-3 math, 4-11 measurements (a nibble per source: 0x01 source 1,
// 0x10 source 2), 12 the histogram, 13 mask counting, 14 the waveform database,
// 15-17 further users.
#pragma once
#include <cstdint>

#include "mathmeas/compiler/resource_table_dump.h"
#include "paramdb/dbms_records.h"
#include "waveform/wfm_slot_id.h"

#define MAX_NUM_TEMP_MATH_BYTES 3
#define RESOURCE_TABLE_BYTES (FIRST_Row_Size * FIRST_Column_Size)

// Cells; a row from 29 or a column from 18 is an internal fault.
uint8_t getResourceTableAt(const uint8_t* table, int32_t row, int32_t column);
void setResourceTableAt(uint8_t* table, int32_t row, int32_t column, uint8_t value);

// The temporary count of a math column (0-3): 24 bits in rows 26 (low byte) to 28.
uint32_t getResourceTableForTempMathBytes(const uint8_t* table, int32_t mathColumn);
void setResourceTableForTempMathBytes(uint8_t* table, int32_t mathColumn, uint32_t count);

// The row a user column stands for, and the column of a user row; -1 where
// there is none (channels and references are never users).
int32_t resourceTableColumnToRow(int32_t column);
int32_t resourceTableRowToColumn(int32_t row);
// The row of a waveform slot; -1 for a slot without one (a temporary, the
// immediate and snapshot measurement, the further kind).
int32_t slotIdToResourceTableRow(WfmSlotIdType slot);

// Reference counting: counters is wfmMgr_activationCounters (one byte per row
// 0-25, grown to 26 bytes when shorter), states wfmMgr_activationState.
void activateSource(int32_t row, dbmsBlock* counters, int16_t* states);
void deactivateSource(int32_t row, dbmsBlock* counters, int16_t* states);

// The working activation state of a waveform enumerator's row.
int16_t readActivationState(uint32_t source);

// The user switched a channel, math or reference (row 0-11), a measurement
// (1-8) or the histogram (index 0) to newState; during a recall a state equal
// to its check-point value changes nothing.
void set_CH_Math_Ref_UserState(uint32_t newState, int32_t row, dbmsBlock* counters, int16_t* states);
void set_Meas_UserState(uint32_t newState, int32_t measurement, dbmsBlock* counters, int16_t* states);
void set_Histo_UserState(uint32_t newState, int32_t index, dbmsBlock* counters, int16_t* states);

// Activation state of a row changed in the transaction. 0, or 1 after posting
// the refusal: 74 an undefined reference, 62 math in the fast-raster mode, 63 a
// math without a definition. deactivationCount is a
// block whose first two bytes count (big-endian) every user switched off; order
// is wfmMgr_codeGenOrder, table the block of wfmMgr_resourceTable (grown to
// RESOURCE_TABLE_BYTES when shorter). Null blocks are left out.
int32_t setRefActivationState(int32_t row, const int16_t* states);
int32_t setMathActivationState(int32_t row, dbmsBlock* deactivationCount, dbmsBlock* order,
                               dbmsBlock* table, dbmsBlock* counters, int16_t* states, int32_t always1);
int32_t set_Meas_Histo_ZizIR_MaskC_ActivationState(int32_t row, dbmsBlock* deactivationCount,
                                                   dbmsBlock* order, dbmsBlock* table,
                                                   dbmsBlock* counters, int16_t* states);
int32_t setChanActivationState(int32_t row, int16_t* states);

// Switching off, with everything that reads what goes off (measurements first,
// then math, then the histogram; columns 13-17 stay). wfmStates: wfmMgr_state
// (12), measStates and measTypes: measMgr_displayState and measMgr_type (9,
// indexed by measurement number), histoStates: histogram_state (1).
void turnOFF_allUsing_a_row(int32_t row, uint32_t* wfmStates, uint32_t* measStates, uint32_t* measTypes,
                            uint32_t* histoStates, dbmsBlock* deactivationCount, dbmsBlock* order,
                            dbmsBlock* table, dbmsBlock* counters, int16_t* states);
void deactivateAllMath(uint32_t* wfmStates, uint32_t* measStates, uint32_t* measTypes,
                       uint32_t* histoStates, dbmsBlock* deactivationCount, dbmsBlock* order,
                       dbmsBlock* table, dbmsBlock* counters, int16_t* states);
void deactivateAllHisto(uint32_t* wfmStates, uint32_t* measStates, uint32_t* measTypes,
                        uint32_t* histoStates, dbmsBlock* deactivationCount, dbmsBlock* order,
                        dbmsBlock* table, dbmsBlock* counters, int16_t* states);
void deactivateChans(int32_t firstRow, int32_t lastRow, uint32_t* wfmStates, uint32_t* measStates,
                     uint32_t* measTypes, uint32_t* histoStates, dbmsBlock* deactivationCount,
                     dbmsBlock* order, dbmsBlock* table, dbmsBlock* counters, int16_t* states);

// Copies of the counts and states for a constraint that only switches users off
// through a cascade: the users it switches come back to the user-state and
// activation constraints as notices, and those count them.
class ResourceCascadeCopy {
public:
    ResourceCascadeCopy(const dbmsBlock* counters, const int16_t* states);
    dbmsBlock* counters() { return &counters_; }
    int16_t* states() { return states_; }
    dbmsBlock* deactivationCount() { return &deactivations_; }

private:
    uint8_t counts_[RESOURCE_ACTIVATION_ROWS] = {};
    int16_t states_[RESOURCE_ACTIVATION_ROWS] = {};
    uint8_t deactivationBytes_[2] = {};
    dbmsBlock counters_{RESOURCE_ACTIVATION_ROWS, counts_};
    dbmsBlock deactivations_{2, deactivationBytes_};
};

// The deactivation count held in a block (0 for a null or short one).
uint16_t resourceDeactivationCount(const dbmsBlock* deactivationCount);
