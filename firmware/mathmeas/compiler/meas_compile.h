// Compiling a measurement slot (0 the immediate measurement, 1-8 the displayed
// ones) into a program of the handle table, and the texts that name one. The
// least form of a measurement program is its readable text: "MEASk=" and the
// measurement as measMgrBuildStringExpr (meas_settings.h) writes it, e.g. "MEAS3=Rise(CH2)".
#pragma once
#include <cstdint>

#include "mathmeas/compiler/math_activation.h"
#include "mathmeas/compiler/meas_settings.h"
#include "paramdb/dbms_records.h"


// Status of one compilation.
struct MathCompileStatus {
    uint8_t failed;          // 1 = error
    int32_t errorPosition;   // first character the compiler could not take
    uint32_t errorId;        // error table identifier; 0 = none given
};

// What a slot is compiled from, and where its program and its sources go.
struct MeasCompileTarget {
    int32_t slot;                    // 0-8
    int32_t* programHandle;          // handle of the program, 0 for none
    dbmsBlock* resourceTable;        // null: the table is not written (slot 0 has no column)
    const MathResourceView* view;    // null: what is in use is not recounted
};

// Compile the slot from its type and sources. MEASNone compiles to no program.
// A source that is no waveform (channels, maths, references) fails with the
// status's error position 0. Slots 1-8 rewrite their column of the resource
// table: the low nibble of a cell for source 1, the high nibble for source 2 (a
// measurement of two waveforms only). Returns status->failed.
int32_t newMeasType(const MeasCompileTarget& target, uint32_t type, uint32_t source1, uint32_t source2,
                    MathCompileStatus* status);
int32_t newMeasSource1(const MeasCompileTarget& target, uint32_t type, uint32_t source1, uint32_t source2,
                       MathCompileStatus* status);
int32_t newMeasSource2(const MeasCompileTarget& target, uint32_t type, uint32_t source1, uint32_t source2,
                       MathCompileStatus* status);

// Compile the slot from a text of the form "Name(SRC)" or "Name(SRC1,SRC2)"
// (names as measMgrBuildStringExpr writes them; case and blanks do not matter).
// A blank text compiles to no program. On an error the status gives the first
// character not taken and the previous program stays. Returns status->failed.
int32_t buildMeasExpressionFromString(const MeasCompileTarget& target, const char* text,
                                      MathCompileStatus* status);
