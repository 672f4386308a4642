// Who uses which resource, and what that makes active. A row of the resource
// table (see dumpResourceTable) is in use while it has users: its own state
// (waveforms 0-11 by wfmMgr_state, measurements 12-19 by their display states,
// the histogram row 20 by its state) and every column that reads it and is
// itself in use (columns 0-3 math 1-4, 4-11 measurements 1-8 with a nibble per
// source, 12 the histogram; columns 13-17, the other subsystems, always count).
#pragma once
#include <cstdint>

#include "paramdb/dbms_records.h"

#define MATH_ACTIVATION_ELEMENTS 26

struct MathResourceView {
    const dbmsBlock* table;        // resource table
    const uint32_t* wfmStates;     // wfmMgr_state, 12 waveforms
    const uint32_t* measStates;    // measMgr_displayState, 9 slots (slot 0 never used); null = none on
    uint32_t histogramState;       // histogram_state
    int16_t* activation;           // wfmMgr_activationState, 26 elements
    dbmsBlock* counters;           // users per row, one byte each (26 rows); null = not kept
};

// Recounts every row's users and rewrites the activation states 0-25 and the
// counters (grown to 26 bytes). True when anything changed.
bool mathRecountResources(const MathResourceView& view);

// Users of one row as the table and states give them (row 0-25).
int32_t mathResourceUsers(const MathResourceView& view, int32_t row);

// User states: the state output already holds the new state; what is in use
// follows it.
void set_CH_Math_Ref_UserState(uint32_t state, int32_t element, const MathResourceView& view);
void set_Meas_UserState(uint32_t state, int32_t slot, const MathResourceView& view);
void set_Histo_UserState(uint32_t state, const MathResourceView& view);

// Math (element 4-7 of the activation states) switched on or off. On: error 62
// and 1 while the fast-raster mode is ON, error 63 and 1 without a definition
// (tokenStack unknown to the token-stack table); else the math joins the
// code-generation order (codeGenOrder, as code_gen_order.h lays it out) and its
// sources become active. Off: its sources are released. During a recall nothing
// happens when the state equals the check-point state.
int32_t setMathActivationState(int32_t element, const MathResourceView& view,
                               const int16_t* checkpointActivation, uint32_t zvhMode,
                               int32_t tokenStack, dbmsBlock* codeGenOrder, int32_t recall);
