// Expected waveform headers built from the working values of the parameter
// database, so that an expression is typed and its targets sized before any
// waveform exists, and a compiled target header published back for the user
// interface. Runs in the compiling task ("tmgr") and reads dbDirty.
#pragma once
#include <cstdint>

#include "paramdb/dbms_records.h"
#include "waveform/wfm_slot_id.h"

class WfmFacade;

// Longest published text; a longer one is published as "?".
constexpr int32_t MATHMEAS_DB_UNITS_MAX = 8;
// Longest text read from the database into a header.
constexpr int32_t MATHMEAS_DB_UNITS_READ = 9;

// What one math waveform's view record keeps of its user-view scale.
struct MathMeasDbViewRecord {
    double userViewScale;
    char userViewUnits[MATHMEAS_DB_UNITS_MAX + 1];
};

// The outputs of one compiled definition: the kind of the definition first
// (2, 9, 10 math; 4 measurement; 6 histogram; 0, 5, 13 nothing to publish), then
// where each published value goes. Math outputs are arrays of four (by math
// index), measurement outputs of nine; a null pointer is an output nobody takes.
struct MathMeasDBptrs {
    int32_t kind;
    // Math waveforms.
    int32_t* recordLength;
    WfmSlotIdType* sourceSlot;
    uint32_t* baseType;               // BASE... enumerator
    dbmsNString* vertUnits;
    dbmsNString* sourceUnits;
    dbmsNString* implicitUnits;
    dbmsNString* explicitUnits;
    dbmsNString* implicitUserViewUnits;
    dbmsNString* explicitUserViewUnits;
    char (*explicitUnitsText)[MATHMEAS_DB_UNITS_MAX + 1];
    int32_t* explicitUnitsLength;
    MathMeasDbViewRecord* viewRecord;
    uint32_t* userViewPointDensity;
    double* userViewScale;
    uint32_t* storageType;            // WFMexplicit... enumerator
    uint32_t* acqKind;                // ACQtrevanish, ACQet or ACQroll
    int32_t* expDimCount;
    double* implicitScale;
    double* implicitOffset;
    double* implicitRefPoint;
    uint32_t* isStatic;               // DBMStrue or DBMSfalse
    int32_t* frameCount;
    // Measurements.
    dbmsNString* measUnits;
    char (*measUnitsMember)[MATHMEAS_DB_UNITS_MAX + 1];
    uint32_t* measIsStatic;
    // The histogram.
    uint32_t* histoIsStatic;
};

// A new expected header of slot (the caller owns it), or null for a slot that
// has none: no slot or a temporary (0), the further kind (13) and other kinds
// without a header, and a math waveform without a record (record length 0, or
// row or column storage outside segmented acquisition). Refusals are logged.
WfmFacade* createHeaderFromDB(WfmSlotIdType slot);
// The template of a math waveform held as a reference: channel 1's shape as a
// static float record of one frame without units.
WfmFacade* getMathReferenceWfm(WfmSlotIdType slot);
// Pixmap headers (500 x 200 unsigned 32-bit counts in column order) of a source
// given as its waveform enumerator.
WfmFacade* createZizIrPixMapHdr(long source);
WfmFacade* createZizIrHdr(long source);
// Vertical and horizontal units of a channel, math or reference enumerator
// (buffers of at least MATHMEAS_DB_UNITS_READ + 1 bytes).
void getUnitsForIsdbSource(long source, char* verticalUnits, char* horizontalUnits);
// The vertical units of a channel, math, reference or measurement slot.
void getUnitsFromSource(WfmSlotIdType slot, unsigned char* units);
// Sets the header's base type from a BASE... enumerator (another one: time).
void convertBaseType(WfmFacade* header, unsigned long baseType);
// Publishes a compiled target header by the record's kind; the frame count
// written (0 when the kind publishes none).
int32_t storeHeaderIntoDB(WfmFacade* header, MathMeasDBptrs* outputs);
