/*
 * Turns math and measurement settings into language text, parses it, then books what the new
 * definition reads: resource-table cells, source reference counts and a place in the compile
 * order. Activation at the checkpoint decides whether the old definition's source counts are
 * released; the working states decide whether the new definition takes counts. Parsing comes
 * first, so text the tokenizer refuses changes neither table nor counts. Token stacks pass to the
 * transaction's clean-up by handle, while measurements defined by a string and snapshots go
 * straight to a registered program.
 */
#include "mathmeas/compiler/definition_bridge.h"

#include <cstdio>
#include <cstring>

#include "diagnostics/error_reporter.h"
#include "mathmeas/compiler/code_gen_order.h"
#include "mathmeas/compiler/mathmeas_constraint_utils.h"
#include "mathmeas/compiler/mathmeas_db_headers.h"
#include "mathmeas/compiler/mathmeas_parser.h"
#include "mathmeas/compiler/mathmeas_status.h"
#include "mathmeas/compiler/mathmeas_token_stack_handles.h"
#include "mathmeas/compiler/mathmeas_tokens.h"
#include "mathmeas/compiler/resource_table.h"
#include "mathmeas/runtime/math_program_handles.h"
#include "mathmeas/runtime/math_rtl_data.h"
#include "paramdb/constraint_manager.h"
#include "paramdb/dbms_mem_cleanup.h"
#include "paramdb/isdb_facade.h"
#include "platform/log/sys_assert.h"
#include "waveform/sr_wfm_exec.h"
#include "waveform/wfm_facade.h"

// Zero until the first snapshot request. It is written before the source is checked, so a refused
// request changes it too.
uint32_t measSnapshotType = 0;

namespace {

constexpr uint32_t kActivationState = 0x00C14050u;   // wfmMgr_activationState
constexpr uint32_t kMeasType = 0x00778270u;          // measMgr_type
constexpr uint32_t kMeasSource1 = 0x0042C070u;       // measMgr_source1
constexpr uint32_t kMeasSource2 = 0x00430070u;       // measMgr_source2
constexpr uint32_t kHistogramFunction = 0x00A90070u; // histogram_function
constexpr uint32_t kMeasHistogram = 0x004F0004u;
constexpr uint32_t kStart = 0x002B4004u, kStartComm = 0x011BC004u;

constexpr uint32_t kMeasIncompatible = 69, kSourceNotActive = 102;
// Math index 0-3 owns rows 4-7 and columns 0-3. Measurement index k from 1 up owns row k + 11 and
// column k + 3, so measurement 1 is row 12, column 4, and measurement 8 is row 19, just before the
// histogram.
constexpr int kMathFirstRow = 4, kHistogramRow = 20;
constexpr double kNoValue = 9.9e37;

// One row per measurement type. The name is pasted as it stands into the statement text, so a
// changed spelling, even of an odd one, changes what the tokenizer reads.
struct TypeName {
    uint32_t type;
    const char* name;
    // Decides whether the second source goes into the statement, the high nibble of the resource
    // table and the source's reference count.
    bool twoSources;
    bool compiled;   // a measurement library of the compiler holds the name
};

// Enumerators of measMgr_type and the names the measurement statements use.
const TypeName kTypes[] = {
    {0x001D8084u, "AMPLITUDE", false, true},   {0x001DC084u, "AREA", false, true},
    {0x001E0084u, "BURST", false, true},       {0x001E4084u, "CAREA", false, true},
    {0x001E8084u, "CMEAN", false, true},       {0x001EC084u, "CRMS", false, true},
    {0x00210084u, "FALL", false, true},        {0x00214084u, "FREQUENCY", false, true},
    {0x00218084u, "HIGH", false, true},        {0x00224084u, "LOW", false, true},
    {0x00228084u, "MEXIMUM", false, true},     {0x0022C084u, "MEAN", false, true},
    {0x00230084u, "MENIMUM", false, true},     {0x00234084u, "NDUTY", false, true},
    {0x00238084u, "NOVERSHOOT", false, true},  {0x0023C084u, "NWIDTH", false, true},
    {0x00240084u, "PDUTY", false, true},       {0x00244084u, "POVERSHOOT", false, true},
    {0x00248084u, "PWIDTH", false, true},      {0x0024C084u, "PK2PK", false, true},
    {0x00250084u, "PERIOD", false, true},      {0x0025C084u, "RISE", false, true},
    {0x00260084u, "RMS", false, true},         {0x004EC084u, "DELAY", true, true},
    {0x0050C084u, "MEDIAN", false, true},      {0x00510084u, "PEAKHITS", false, true},
    {0x00514084u, "PHASE", true, true},        {0x00528104u, "SIGMA1", false, true},
    {0x0052C104u, "SIGMA2", false, true},      {0x00530104u, "SIGMA3", false, true},
    {0x00534084u, "STDDEV", false, true},      {0x005D0084u, "EXTINCTDB", false, true},
    {0x005D4084u, "EXTINCTPCT", false, true},  {0x005D8084u, "EXTINCTRATIO", false, true},
    {0x005DC084u, "HITS", false, true},        {0x005E0084u, "MEANDBM", false, true},
    {0x005E4084u, "WAVEFORMS", false, true},   {0x006D4084u, "UNDEFINED", false, true},
    {0x006D8084u, "NCROSS", false, true},      {0x006DC084u, "PCTCROSS", false, true},
    {0x006E0084u, "PCROSS", false, true},      {0x006E4084u, "DISTDUty", false, true},
    {0x006E8084u, "EYEHEIGHT", false, true},   {0x006EC084u, "EYEWIDTH", false, true},
    {0x006F0084u, "GAIN", true, true},         {0x006F4084u, "PKPKJITTER", false, true},
    {0x006F8084u, "PKPKNOISE", false, true},   {0x006FC084u, "QFACTOR", false, true},
    {0x00700104u, "RMSJITTER", false, true},   {0x00704104u, "RMSNOISE", false, true},
    {0x00708084u, "SNRATIO", false, true},     {0x0070C084u, "SFREQUENCY", false, false},
    {0x00710084u, "SMAGNITUDE", false, false}, {0x00714084u, "TDRLUMPEDLC", false, false},
    {0x00718084u, "TDRMAXREFL", false, false}, {0x0071C084u, "TDRMINREFL", false, false},
    {0x00720084u, "TDTDELAY", false, false},   {0x00724084u, "TDTGAIN", false, false},
    {0x00728084u, "THD", false, false},        {0x00940084u, "MID", false, true},
    {0x00978084u, "ACRMS", false, true},       {0x00BE4084u, "AOPTPWR", false, false},
    {0x011A4104u, "SIXSIGMAJIT", false, true}, {0x011A8084u, "PBASE", false, true},
    {0x011AC084u, "PTOP", false, true},
};

// Linear search; null for an enumerator not in the table, which each caller turns into its own
// default.
const TypeName* typeOf(uint32_t type)
{
    for (const TypeName& t : kTypes)
        if (t.type == type)
            return &t;
    return nullptr;
}

// An unknown type counts as one-sourced here, without the assertion that buildMeasType raises.
bool twoSourced(uint32_t type)
{
    const TypeName* t = typeOf(type);
    return t != nullptr && t->twoSources;
}

// Activation as it stood at the checkpoint, before this transaction's changes. Releases of old
// sources are decided by it, since a user inactive then held no counts to give back.
int16_t checkpointActivation(int32_t row)
{
    return dbCheckPoint->getShortAt(kActivationState, static_cast<uint32_t>(row), dbErrorAssert, 0);
}
uint32_t checkpointEnumAt(uint32_t id, int32_t elem)
{
    return dbCheckPoint->getEnumAt(id, static_cast<uint32_t>(elem), dbErrorAssert, 0);
}
// Reads the value being set in the current transaction, where checkpointEnumAt reads the one
// before it.
uint32_t workingEnumAt(uint32_t id, int32_t elem)
{
    return dbDirty->getEnumAt(id, static_cast<uint32_t>(elem), dbErrorAssert, 0);
}

// The row starts at -1 and callers test for a negative result, so a source without a
// resource-table row takes part in no cell or count. The source's text is built as well but
// dropped.
int32_t rowOf(uint32_t source)
{
    int32_t row = -1;
    char buffer[16];
    buildSourceAndRow(source, &row, buffer);
    return row;
}

// The old stack goes when the transaction succeeds, the new one when it fails.
void handOverTokenStack(int32_t* tokenStackPtr, MathMeasTokenStack* stack)
{
    // Handle 0 stands for no stack, which is how a blank math definition is stored.
    const int32_t now = stack != nullptr ? static_cast<int32_t>(tokenStackRegister(stack)) : 0;
    registerForAllocatedMemoryCleanup(deleteTokenStack, mathmeasHandleAsPointer(*tokenStackPtr), deleteTokenStack,
                                      mathmeasHandleAsPointer(now));
    *tokenStackPtr = now;
}

// The measurement statement of a type and its sources, parsed; 1 (with 69
// posted) for a statement the compiler cannot take.
int32_t parseMeasurement(int32_t measIndex, uint32_t type, uint32_t source1, uint32_t source2,
                         int32_t* tokenStackPtr, bool* twoSources)
{
    // Sets twoSources before any refusal, so the caller's flag is written even when 1 is returned.
    const char* name = buildMeasType(type, twoSources);
    if (!measTypeIsCompiled(type)) {
        ErrorReporterPtr->addError(kMeasIncompatible);
        return 1;
    }
    char first[16], second[16];
    int32_t row = -1;
    std::snprintf(first, sizeof first, "%s", buildSource(source1));
    // The buffer has 32 bytes more than the limit, but the test below uses the limit itself: a
    // statement of 100 characters is refused although it would fit. snprintf returns the
    // untruncated length, so longer text is caught too.
    char text[MEAS_EXPR_MAX_LEN + 32];
    int n;
    if (*twoSources)
        n = std::snprintf(text, sizeof text, "meas%ld=%s(%s,%s)", static_cast<long>(measIndex), name, first,
                          buildSourceAndRow(source2, &row, second));
    else
        n = std::snprintf(text, sizeof text, "meas%ld=%s(%s)", static_cast<long>(measIndex), name, first);
    // Refused rather than a fault, as a client's text is.
    if (n >= MEAS_EXPR_MAX_LEN) {
        ErrorReporterPtr->addError(kMeasIncompatible);
        return 1;
    }
    // The status is local: the parser's own message is dropped and the client sees only error 69.
    MathMeasStatus status;
    MathMeasTokenStack* stack = MathMeas_Expression_Tokenizer(text, &status);
    if (stack == nullptr || status.MathMeasIsError()) {
        delete stack;
        ErrorReporterPtr->addError(kMeasIncompatible);
        return 1;
    }
    // Reached only after a good parse, so a refused statement leaves the stored handle as it was.
    handOverTokenStack(tokenStackPtr, stack);
    return 0;
}

// Ignores a negative row, and cellAt reads one as 0, so callers can read, mask and write a cell
// without first checking that the source has a row.
void setCell(uint8_t* table, int32_t row, int32_t column, uint8_t value)
{
    if (row >= 0)
        setResourceTableAt(table, row, column, value);
}
uint8_t cellAt(const uint8_t* table, int32_t row, int32_t column)
{
    return row >= 0 ? getResourceTableAt(table, row, column) : 0;
}

// Returns either one of the caller's pointers or a literal, never a copy, so the text must be used
// while the caller's buffers live.
const char* unitsText(MeasSnapshotUnits units, const char* vertical, const char* horizontal, const char* combined)
{
    switch (units) {
    case SNAP_UNITS_VERTICAL:
        return vertical;
    case SNAP_UNITS_HORIZONTAL:
        return horizontal;
    case SNAP_UNITS_PERCENT:
        return "%";
    case SNAP_UNITS_VERT_HORZ:
        return combined;
    case SNAP_UNITS_HERTZ:
        return "Hz";
    case SNAP_UNITS_DB:
        return "dB";
    case SNAP_UNITS_NONE:
        break;
    }
    return "";
}

constexpr MathMeas_MeasName M(int v) { return static_cast<MathMeas_MeasName>(v); }

}  // namespace

// Entry i describes result record i: setupForMeasSnapshot writes the units of entry i into record
// i, so the order here fixes the layout of the results.
const MeasSnapshotEntry SnapshotControl[MEAS_SNAPSHOT_RECORDS] = {
    {M(37), 0x00250084u, SNAP_UNITS_HORIZONTAL},  {M(35), 0x00248084u, SNAP_UNITS_HORIZONTAL},
    {M(34), 0x001E0084u, SNAP_UNITS_HORIZONTAL},  {M(26), 0x0025C084u, SNAP_UNITS_HORIZONTAL},
    {M(39), 0x00240084u, SNAP_UNITS_PERCENT},     {M(32), 0x00244084u, SNAP_UNITS_PERCENT},
    {M(4), 0x00228084u, SNAP_UNITS_VERTICAL},     {M(1), 0x00230084u, SNAP_UNITS_VERTICAL},
    {M(11), 0x001D8084u, SNAP_UNITS_VERTICAL},    {M(41), 0x0022C084u, SNAP_UNITS_VERTICAL},
    {M(42), 0x00260084u, SNAP_UNITS_VERTICAL},    {M(28), 0x001DC084u, SNAP_UNITS_VERT_HORZ},
    {M(38), 0x00214084u, SNAP_UNITS_HERTZ},       {M(36), 0x0023C084u, SNAP_UNITS_HORIZONTAL},
    {M(27), 0x00210084u, SNAP_UNITS_HORIZONTAL},  {M(40), 0x00234084u, SNAP_UNITS_PERCENT},
    {M(33), 0x00238084u, SNAP_UNITS_PERCENT},     {M(9), 0x00218084u, SNAP_UNITS_VERTICAL},
    {M(10), 0x00224084u, SNAP_UNITS_VERTICAL},    {M(7), 0x0024C084u, SNAP_UNITS_VERTICAL},
    {M(44), 0x001E8084u, SNAP_UNITS_VERTICAL},    {M(45), 0x001EC084u, SNAP_UNITS_VERTICAL},
    {M(30), 0x001E4084u, SNAP_UNITS_VERT_HORZ},
};

// Sixteen measurements, then seven UNDEFINED entries that fill the table to the shared record
// count. Filler records get units text like the others.
const MeasSnapshotEntry CommSnapshotControl[MEAS_SNAPSHOT_RECORDS] = {
    {M(58), 0x006E8084u, SNAP_UNITS_VERTICAL},    {M(61), 0x006DC084u, SNAP_UNITS_PERCENT},
    {M(64), 0x006FC084u, SNAP_UNITS_NONE},        {M(65), 0x006F8084u, SNAP_UNITS_VERTICAL},
    {M(66), 0x00704104u, SNAP_UNITS_VERTICAL},    {M(67), 0x00708084u, SNAP_UNITS_NONE},
    {M(69), 0x006F4084u, SNAP_UNITS_HORIZONTAL},  {M(70), 0x00700104u, SNAP_UNITS_HORIZONTAL},
    {M(95), 0x011A4104u, SNAP_UNITS_HORIZONTAL},  {M(72), 0x005D8084u, SNAP_UNITS_NONE},
    {M(73), 0x005D4084u, SNAP_UNITS_PERCENT},     {M(74), 0x005D0084u, SNAP_UNITS_DB},
    {M(59), 0x006EC084u, SNAP_UNITS_HORIZONTAL},  {M(63), 0x006E4084u, SNAP_UNITS_PERCENT},
    {M(79), 0x011AC084u, SNAP_UNITS_VERTICAL},    {M(84), 0x011A8084u, SNAP_UNITS_VERTICAL},
    {M(0), 0x006D4084u, SNAP_UNITS_HORIZONTAL},   {M(0), 0x006D4084u, SNAP_UNITS_HORIZONTAL},
    {M(0), 0x006D4084u, SNAP_UNITS_HORIZONTAL},   {M(0), 0x006D4084u, SNAP_UNITS_HORIZONTAL},
    {M(0), 0x006D4084u, SNAP_UNITS_HORIZONTAL},   {M(0), 0x006D4084u, SNAP_UNITS_HORIZONTAL},
    {M(0), 0x006D4084u, SNAP_UNITS_HORIZONTAL},
};

const int32_t number_of_snapshot_meas = MEAS_SNAPSHOT_RECORDS;
// Counts the filler entries as well.
const int32_t number_of_comm_snapshot_meas = MEAS_SNAPSHOT_RECORDS;

const char* buildMeasType(uint32_t type, bool* outTwoSources)
{
    const TypeName* t = typeOf(type);
    // An unknown type is an internal fault; if execution goes on, the outputs are still set, to
    // one source and an empty name.
    SYS_ASSERT(t != nullptr);
    *outTwoSources = t != nullptr && t->twoSources;
    return t != nullptr ? t->name : "";
}

bool measTypeIsCompiled(uint32_t type)
{
    const TypeName* t = typeOf(type);
    return t != nullptr && t->compiled;
}

// Works in a fixed order: build and parse the text, drop all the math's old sources, join the
// compile order if active, record the new sources, then store the token stack. Any later failure
// must return before the stack is handed over, so that the stored handle stays with the old
// definition.
int32_t newMathString(int32_t mathIndex, const char* text, int32_t* tokenStackPtr, MathMeasStatus* status,
                      uint8_t* order, uint8_t* table, dbmsBlock* counters, int16_t* states)
{
    SYS_ASSERT(mathIndex >= 0 && mathIndex < 4);
    char statement[MATH_EXPR_MAX_LEN + 1];
    // The prefix, such as "MATH1=", takes 6 characters. With n limited to 274, the longest text
    // accepted is 268 characters.
    const int n = std::snprintf(statement, sizeof statement, "%s%ld=%s", "MATH", static_cast<long>(mathIndex + 1),
                                text);
    // A client's text may be longer than a statement holds: refused, not a fault.
    if (n >= MATH_EXPR_MAX_LEN) {
        status->MathMeasSetError("This math expression is too long", text, 0, NONRECOVERABLE);
        return 1;
    }
    // Length of the part added before the client's text, 6 here; needed to place the
    // self-reference error below.
    const int prefix = n - static_cast<int>(std::strlen(text));
    MathMeasTokenStack* stack = nullptr;
    // Empty or all-blank text is a valid way to clear a math: nothing is parsed, the stack stays
    // null, no sources are recorded and handle 0 is stored.
    if (std::strspn(text, " ") != std::strlen(text)) {
        stack = MathMeas_Expression_Tokenizer(statement, status);
        if (status->MathMeasIsError()) {
            delete stack;
            return 1;
        }
    }
    const int32_t row = mathIndex + kMathFirstRow;
    // Both views are needed because the math may be switched on or off in the same transaction.
    // Turned on now, it takes counts for its new sources but releases none; turned off, it
    // releases the old ones and takes none.
    const bool wasActive = checkpointActivation(row) != 0;
    const bool isActive = states[row] != 0;
    // Clears the math's whole column, since the old definition may have read any number of
    // sources. Each cell that was set stands for one count to release.
    for (int32_t r = 0; r < 26; ++r) {
        if (getResourceTableAt(table, r, mathIndex) == 0)
            continue;
        setResourceTableAt(table, r, mathIndex, 0);
        if (wasActive)
            deactivateSource(r, counters, states);
    }
    if (isActive)
        may_addToCodeGenQueueOrStack(order, row, 1);
    WfmSlotIdType sources[MATHMEAS_MAX_ENTRIES] = {};
    const uint16_t count = stack != nullptr ? stack->MathMeasFetchSourcesIds(sources) : 0;
    SYS_ASSERT(count <= 23);   // sources are counted once each
    setResourceTableForTempMathBytes(table, mathIndex, 0);
    for (uint16_t i = 0; i < count; ++i) {
        const int32_t resource = slotIdToResourceTableRow(sources[i]);
        // Catches only direct self-reference, such as MATH2 reading MATH2; longer circles are the
        // business of circularDependencyCheck. By now the old cells are cleared and earlier
        // sources may be booked, so this refusal, unlike a parse error, returns with table and
        // counters already changed.
        if (resource == row) {
            // The caller reports the position less the statement's prefix: the
            // prefix's end reads as the definition's first character.
            status->MathMeasSetError("A Math may not be used in its own definition", text,
                                     static_cast<uint16_t>(prefix), NONRECOVERABLE);
            delete stack;
            return 1;
        }
        // A source without a row cannot be tracked as a dependency, so it gets neither cell nor
        // count.
        if (resource < 0)
            continue;
        setResourceTableAt(table, resource, mathIndex, 1);
        if (isActive)
            activateSource(resource, counters, states);
    }
    handOverTokenStack(tokenStackPtr, stack);
    return 0;
}

// Compiles in one step to a program handle. No token stack is kept and neither the resource table
// nor the compile order is touched, so later changes of a source do not reach this program through
// them.
int32_t buildMeasExpressionFromString(int32_t measIndex, const char* text, int32_t* outProgram,
                                      MathMeasStatus* status, MathMeasDBptrs* dbPointers)
{
    char statement[MEAS_EXPR_MAX_LEN];
    // The buffer is exactly the limit, so n of 100 or more means the text was cut. With the 6
    // characters of "meas0=", 93 characters of text are the most that fit.
    const int n = std::snprintf(statement, sizeof statement, "meas%ld=%s", static_cast<long>(measIndex), text);
    // A client's text: refused when too long rather than a fault.
    if (n >= MEAS_EXPR_MAX_LEN) {
        status->MathMeasSetError("This measurement expression is too long", text, 0, NONRECOVERABLE);
        return 1;
    }
    MathMeas_RTL_Data* program = MathMeas_Expression_Compiler(statement, status, dbPointers);
    if (program == nullptr || status->MathMeasIsError()) {
        delete program;
        return 1;
    }
    *outProgram = static_cast<int32_t>(mathProgramRegister(program));
    // Handle 0 means no program, so a registration that yields 0 is reported as a refusal.
    return *outProgram == 0 ? 1 : 0;
}

// A type change leaves the first source alone. Only the second source's bookkeeping can change,
// and only when the old and new types differ in how many sources they take.
int32_t newMeasType(int32_t measIndex, uint32_t type, uint32_t source1, uint32_t source2, int32_t* tokenStackPtr,
                    uint8_t* order, uint8_t* table, dbmsBlock* counters, int16_t* states)
{
    bool twoSources = false;
    if (parseMeasurement(measIndex, type, source1, source2, tokenStackPtr, &twoSources) != 0)
        return 1;
    // Measurement 0 is the immediate one. It has no row or column here and joins the order through
    // prepareForImmedMeas instead.
    if (measIndex == 0)
        return 0;
    const int32_t row = measIndex + 11, column = measIndex + 3;
    // Needed even when the sources stay the same, because the new type needs a new program.
    if (states[row] == 1)
        may_addToCodeGenQueueOrStack(order, row, 1);
    const bool oldTwo = twoSourced(checkpointEnumAt(kMeasType, measIndex));
    if (oldTwo == twoSources)
        return 0;
    if (oldTwo) {
        const int32_t old = rowOf(checkpointEnumAt(kMeasSource2, measIndex));
        // The low nibble marks the first source, the high nibble the second. When both were the
        // same source, 0x11 becomes 0x01 and the first source's mark survives.
        setCell(table, old, column, cellAt(table, old, column) & 0x0F);
        if (old >= 0 && checkpointActivation(row) != 0)
            deactivateSource(old, counters, states);
    }
    if (twoSources) {
        const int32_t now = rowOf(source2);
        // Adds the second mark without losing a first one on the same row: 0x01 becomes 0x11, 0x00
        // becomes 0x10.
        setCell(table, now, column, cellAt(table, now, column) | 0x10);
        if (now >= 0 && states[row] == 1)
            activateSource(now, counters, states);
    }
    return 0;
}

namespace {

// A new source on one nibble (mask 0x01 or 0x10) of the measurement's column.
void moveSource(int32_t measIndex, uint8_t nibble, int32_t oldRow, uint32_t source, bool releaseOld,
                uint8_t* order, uint8_t* table, dbmsBlock* counters, int16_t* states)
{
    const int32_t row = measIndex + 11, column = measIndex + 3;
    if (states[row] == 1)
        may_addToCodeGenQueueOrStack(order, row, 1);
    // Keeps the other source's nibble. Moving the second source away from a row holding 0x11
    // leaves 0x01 there, and a new row holding 0x00 becomes 0x10.
    const uint8_t keep = nibble == 0x01 ? 0xF0 : 0x0F;
    const int32_t now = rowOf(source);
    // Clear before set: when old and new rows are the same, the second call reads the cleared cell
    // and puts the mark back. The other way round the mark would be lost.
    setCell(table, oldRow, column, cellAt(table, oldRow, column) & keep);
    setCell(table, now, column, static_cast<uint8_t>((cellAt(table, now, column) & keep) | nibble));
    // releaseOld is false when the old type took one source, because its second source setting
    // then held no count.
    if (releaseOld && oldRow >= 0 && checkpointActivation(row) != 0)
        deactivateSource(oldRow, counters, states);
    if (now >= 0 && states[row] == 1)
        activateSource(now, counters, states);
}

}  // namespace

int32_t newMeasSource1(int32_t measIndex, uint32_t type, uint32_t source1, uint32_t source2,
                       int32_t* tokenStackPtr, uint8_t* order, uint8_t* table, dbmsBlock* counters,
                       int16_t* states)
{
    bool twoSources = false;
    if (parseMeasurement(measIndex, type, source1, source2, tokenStackPtr, &twoSources) != 0)
        return 1;
    if (measIndex == 0)
        return 0;
    // The old source is always offered for release, since every measurement type reads a first
    // source.
    moveSource(measIndex, 0x01, rowOf(checkpointEnumAt(kMeasSource1, measIndex)), source1, true, order, table,
               counters, states);
    return 0;
}

int32_t newMeasSource2(int32_t measIndex, uint32_t type, uint32_t source1, uint32_t source2,
                       int32_t* tokenStackPtr, uint8_t* order, uint8_t* table, dbmsBlock* counters,
                       int16_t* states)
{
    // With a one-source type the second source is only a stored setting: no statement, table cell
    // or compile order depends on it. newMeasType books it when the type later becomes
    // two-sourced.
    if (!twoSourced(type))
        return 0;
    bool twoSources = false;
    if (parseMeasurement(measIndex, type, source1, source2, tokenStackPtr, &twoSources) != 0)
        return 1;
    if (measIndex == 0)
        return 0;
    // Judged by the type at the checkpoint, not the new one, because it decides whether the old
    // second source was counted.
    const bool oldTwo = twoSourced(checkpointEnumAt(kMeasType, measIndex));
    moveSource(measIndex, 0x10, rowOf(checkpointEnumAt(kMeasSource2, measIndex)), source2, oldTwo, order, table,
               counters, states);
    return 0;
}

void newHistoFunction(uint32_t function, const int16_t* states, uint8_t* order)
{
    // During a recall, a function equal to the checkpoint's needs no recompile. Outside a recall,
    // setting the same value again still queues one.
    if (RecallInProgress && dbCheckPoint->getEnum(kHistogramFunction, dbErrorAssert, 0) == function)
        return;
    if (states[kHistogramRow] != 1)
        return;
    may_addToCodeGenQueueOrStack(order, kHistogramRow, 1);
    // An active measurement whose first source is the histogram must be recompiled along with it.
    // Index 0, the immediate measurement, is left out.
    for (int32_t i = 1; i <= 8; ++i)
        if (states[11 + i] != 0 && workingEnumAt(kMeasSource1, i) == kMeasHistogram)
            may_addToCodeGenQueueOrStack(order, 11 + i, 1);
}

// For users with a single source, so the whole cell is written as 0 or 1 rather than by nibble.
// The old source comes from the caller, while its release still depends on the user's activation
// at the checkpoint.
void new_Histo_ZizIR_MaskC_Source(int32_t row, uint32_t newSource, uint32_t oldSource, uint8_t* order,
                                  uint8_t* table, dbmsBlock* counters, int16_t* states)
{
    const int32_t column = resourceTableRowToColumn(row);
    SYS_ASSERT(column >= 0);
    if (states[row] == 1)
        may_addToCodeGenQueueOrStack(order, row, 1);
    const int32_t old = rowOf(oldSource), now = rowOf(newSource);
    // Clearing comes first so that an unchanged source ends with its cell at 1.
    setCell(table, old, column, 0);
    setCell(table, now, column, 1);
    if (old >= 0 && checkpointActivation(row) == 1)
        deactivateSource(old, counters, states);
    if (now >= 0 && states[row] == 1)
        activateSource(now, counters, states);
}

int32_t prepareForImmedMeas(uint8_t* order)
{
    // The second source is checked only when the type reads it; a leftover inactive setting does
    // not block a one-source measurement.
    if (readActivationState(workingEnumAt(kMeasSource1, 0)) == 0 ||
        (twoSourced(workingEnumAt(kMeasType, 0)) && readActivationState(workingEnumAt(kMeasSource2, 0)) == 0)) {
        ErrorReporterPtr->addError(kSourceNotActive);
        return 1;
    }
    // The immediate measurement has no resource-table row, so it enters the order under the
    // reserved row 30.
    may_addToCodeGenQueueOrStack(order, CODE_GEN_IMMEDIATE_ROW, 1);
    return 0;
}

// Fills the units of all records from the source's header, then compiles one statement that covers
// the whole snapshot. The caller gets a program handle only on 0; on 1 outProgram is not written.
int32_t setupForMeasSnapshot(uint32_t kind, uint8_t* results, uint32_t source, int32_t* outProgram)
{
    const char* function = kind == kStartComm ? "DoCommSnap" : "DoSnap";
    const MeasSnapshotEntry* entries = kind == kStartComm ? CommSnapshotControl : SnapshotControl;
    SYS_ASSERT(kind == kStart || kind == kStartComm);
    measSnapshotType = kind;
    if (readActivationState(source) == 0) {
        // With no active source each record's leading double becomes 9.9e37, so a reader finds the
        // no-value mark rather than old results. The units are left untouched on this path.
        for (int32_t i = 0; i < MEAS_SNAPSHOT_RECORDS; ++i) {
            const double none = kNoValue;
            std::memcpy(results + i * MEAS_SNAPSHOT_RECORD_BYTES, &none, sizeof none);
        }
        ErrorReporterPtr->addError(kSourceNotActive);
        return 1;
    }
    char horizontal[64] = {}, vertical[64] = {}, combined[128] = {};
    // The header belongs to this function and is deleted once the units are read. Without one, the
    // unit strings stay empty and only fixed units such as "%" or "Hz" appear.
    WfmFacade* header = createHeaderFromDB(srWfmConvertSlotID(source));
    if (header != nullptr) {
        header->getImplicitDimensionUnits(horizontal, 0, 0);
        // With fewer than two implicit dimensions the vertical axis is the explicit one; with two
        // or more, it is implicit dimension 1.
        if (header->getImplicitDimensionCnt(0) < 2)
            header->getExplicitDimensionUnits(vertical, 0, 0);
        else
            header->getImplicitDimensionUnits(vertical, 1, 0);
        delete header;
    }
    // Used for area-like entries: vertical "V" and horizontal "s" give "Vs".
    std::snprintf(combined, sizeof combined, "%s%s", vertical, horizontal);
    for (int32_t i = 0; i < MEAS_SNAPSHOT_RECORDS; ++i) {
        char* units = reinterpret_cast<char*>(results + i * MEAS_SNAPSHOT_RECORD_BYTES + MEAS_SNAPSHOT_UNITS_OFFSET);
        // Each record holds its units from byte 32 to its end, 1016 bytes, and snprintf cuts
        // longer text and terminates it.
        std::snprintf(units, MEAS_SNAPSHOT_RECORD_BYTES - MEAS_SNAPSHOT_UNITS_OFFSET, "%s",
                      unitsText(entries[i].units, vertical, horizontal, combined));
    }
    char statement[64];
    // Gives, for example, "SnapSlot=DoSnap(...)", with the source's language name in the brackets.
    std::snprintf(statement, sizeof statement, "%s=%s(%s)", "SnapSlot", function, buildSource(source));
    MathMeasStatus status;
    MathMeasTokenStack* stack = MathMeas_Expression_Tokenizer(statement, &status);
    SYS_ASSERT(stack != nullptr && !status.MathMeasIsError());
    MathMeasDBptrs pointers{};
    pointers.kind = 0;
    MathMeas_RTL_Data* program = stack != nullptr ? MathMeas_Expression_Analyzier(stack, &pointers, &status) : nullptr;
    // The stack serves only this analysis, so it is freed here on success and failure alike and
    // never reaches the transaction's clean-up.
    delete stack;
    if (program == nullptr || status.MathMeasIsError()) {
        delete program;
        ErrorReporterPtr->addError(kSourceNotActive);
        return 1;
    }
    *outProgram = static_cast<int32_t>(mathProgramRegister(program));
    return 0;
}
