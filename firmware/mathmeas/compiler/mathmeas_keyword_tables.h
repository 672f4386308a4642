// The vocabulary of the math and measurement language, one row per keyword in
// the order the libraries register it. A list is searched from the keyword
// registered last, so a keyword that begins with another one of its list comes
// after it.
#pragma once
#include <cstdint>
#include <iterator>

#include "mathmeas/compiler/mathmeas_function_elements.h"
#include "mathmeas/compiler/mathmeas_meas_names.h"
#include "mathmeas/conversions/mathmeas_spectral_bodies.h"
#include "mathmeas/runtime/bodies/mathmeas_accumulating_bodies.h"
#include "mathmeas/runtime/bodies/mathmeas_assign_bodies.h"
#include "mathmeas/runtime/bodies/mathmeas_math_bodies.h"
#include "mathmeas/runtime/bodies/mathmeas_meas_bodies.h"
#include "mathmeas/runtime/bodies/mathmeas_template_bodies.h"
#include "waveform/wfm_slot_id.h"

// Which units strategy a keyword's result takes.
enum class MathMeasUnitsRule : uint8_t {
    // The seven rules on this line are the ones the operator rows use; the function rows use those
    // below.
    DIV, MULT, PLUS_MINUS, ASSIGNMENT, DO_NOTHING, LOGICAL, MIN_MAX,
    SINGLE,         // the one shared simple strategy
    // Taken by the functions whose result has no unit derived from the operand, such as EXP, LN,
    // SQRT and SIN. As the object is shared, anything stored in it would be seen by all these
    // rows.
    UNKNOWN_VERT,   // one object shared by every row that names it
    INTG, DIFF,
    // FILTER is the one row with this rule, in contrast to the SINGLE rows, which share their
    // object.
    OWN_SIMPLE,     // a simple strategy of the row's own
    // SPECTRALREAL and SPECTRALIMAG both take SPECTRAL_HORZ; magnitude and phase have a rule each.
    SPECTRAL_MAG, SPECTRAL_HORZ, SPECTRAL_PHASE,
};

// Says how a row's body columns are to be read, since their meaning changes with the family. The
// two histogram values also carry information found nowhere else: the rows for "*=" and "/=" have
// the same bodies and units, so only the family tells a vertical histogram from a horizontal one.
enum class MathMeasOperatorFamily : uint8_t { BINARY, ASSIGN, DOT_ASSIGN, VERTICAL_HISTOGRAM, HORIZONTAL_HISTOGRAM };

// Bodies are the addresses of the run time's prototype pointers, read when the
// libraries are built. For "=" and ".=" the scalar body is the measurement
// store, the vector body the waveform store, the second body the min-max
// store and the constant body the constant store; for the histogram stores the
// vector body takes waveforms and the second body pixel maps.
struct MathMeasOperatorRow {
    const char* keyword;
    // A larger number binds tighter. In CH1 + CH2 * CH3 the "*" has 13 and the "+" has 11, so the
    // product is formed first. The comparisons at 7 come after the arithmetic, and the assignments
    // at 0 come last, when the whole right side is done.
    int16_t precedence;
    // Points to the pointer, not to the body. The address of a global pointer is a constant the
    // compiler can put in a constexpr table, while the pointer's value is not, so it is followed
    // only when the libraries are built. A null in this field means there is no such body, as
    // opposed to a prototype pointer that is itself null.
    MathMeasTokenCodeBody* const* scalar;
    MathMeasTokenCodeBody* const* vector;
    // Null in the BINARY rows, which need only a scalar and a vector body.
    MathMeasTokenCodeBody* const* second;
    // Filled only for ".="; the plain "=" has no constant store.
    MathMeasTokenCodeBody* const* constant;
    MathMeasOperatorFamily family;
    MathMeasUnitsRule units;
};

// Row order matters where one operator starts with another. With "<" before "<=" and "<?", the
// search from the last row tries the two longer ones first. If "<" came later, the text "<=" would
// match as "<" and leave a stray "=". The same holds for ">", "=" and "==", "*" and "*=", and "/"
// and "/=". "<?" and ">?" give the smaller and the larger of two operands.
inline constexpr MathMeasOperatorRow MATHMEAS_OPERATOR_ROWS[] = {
    {"/", 13, &ptcbMathMeasScalarDiv, &ptcbMathMeasVectorDiv, nullptr, nullptr, MathMeasOperatorFamily::BINARY, MathMeasUnitsRule::DIV},
    {"*", 13, &ptcbMathMeasScalarMult, &ptcbMathMeasVectorMult, nullptr, nullptr, MathMeasOperatorFamily::BINARY, MathMeasUnitsRule::MULT},
    {"-", 11, &ptcbMathMeasScalarMinus, &ptcbMathMeasVectorMinus, nullptr, nullptr, MathMeasOperatorFamily::BINARY, MathMeasUnitsRule::PLUS_MINUS},
    {"+", 11, &ptcbMathMeasScalarPlus, &ptcbMathMeasVectorPlus, nullptr, nullptr, MathMeasOperatorFamily::BINARY, MathMeasUnitsRule::PLUS_MINUS},
    {"=", 0, &ptcbMathMeasMeasAssign, &ptcbMathMeasVectorAssign, &ptcbMathMeasMinMaxAssign, nullptr, MathMeasOperatorFamily::ASSIGN, MathMeasUnitsRule::ASSIGNMENT},
    {".=", 0, &ptcbMathMeasMeasAssign, &ptcbMathMeasVectorDotAssign, &ptcbMathMeasMinMaxAssign, &ptcbMathMeasConstDotAssign, MathMeasOperatorFamily::DOT_ASSIGN, MathMeasUnitsRule::ASSIGNMENT},
    {"*=", 0, nullptr, &ptcbMathMeasAssignYTHisto, &ptcbMathMeasAssignPixmapHisto, nullptr, MathMeasOperatorFamily::VERTICAL_HISTOGRAM, MathMeasUnitsRule::DO_NOTHING},
    {"/=", 0, nullptr, &ptcbMathMeasAssignYTHisto, &ptcbMathMeasAssignPixmapHisto, nullptr, MathMeasOperatorFamily::HORIZONTAL_HISTOGRAM, MathMeasUnitsRule::DO_NOTHING},
    {"<", 7, &ptcbMathMeasScalarLessThan, &ptcbMathMeasVectorLessThan, nullptr, nullptr, MathMeasOperatorFamily::BINARY, MathMeasUnitsRule::LOGICAL},
    {"<=", 7, &ptcbMathMeasScalarLessThanEq, &ptcbMathMeasVectorLessThanEq, nullptr, nullptr, MathMeasOperatorFamily::BINARY, MathMeasUnitsRule::LOGICAL},
    {">", 7, &ptcbMathMeasScalarGreaterThan, &ptcbMathMeasVectorGreaterThan, nullptr, nullptr, MathMeasOperatorFamily::BINARY, MathMeasUnitsRule::LOGICAL},
    {">=", 7, &ptcbMathMeasScalarGreaterThanEq, &ptcbMathMeasVectorGreaterThanEq, nullptr, nullptr, MathMeasOperatorFamily::BINARY, MathMeasUnitsRule::LOGICAL},
    {"==", 7, &ptcbMathMeasScalarEquivalent, &ptcbMathMeasVectorEquivalent, nullptr, nullptr, MathMeasOperatorFamily::BINARY, MathMeasUnitsRule::LOGICAL},
    {"!=", 7, &ptcbMathMeasScalarNotEquivalent, &ptcbMathMeasVectorNotEquivalent, nullptr, nullptr, MathMeasOperatorFamily::BINARY, MathMeasUnitsRule::LOGICAL},
    {">?", 9, &ptcbMathMeasScalarMaxOp, &ptcbMathMeasVectorMaxOp, nullptr, nullptr, MathMeasOperatorFamily::BINARY, MathMeasUnitsRule::MIN_MAX},
    {"<?", 9, &ptcbMathMeasScalarMinOp, &ptcbMathMeasVectorMinOp, nullptr, nullptr, MathMeasOperatorFamily::BINARY, MathMeasUnitsRule::MIN_MAX},
};
// Stops the build when a row is added or lost without the number being changed too, so a change to
// the vocabulary has to be made on purpose.
static_assert(std::size(MATHMEAS_OPERATOR_ROWS) == 16);

// Leaves out the family and units columns of MathMeasOperatorRow, as the unary rows do not differ
// in either.
struct MathMeasUnaryOperatorRow {
    const char* keyword;
    int16_t precedence;
    MathMeasTokenCodeBody* const* scalar;
    MathMeasTokenCodeBody* const* vector;
};

// Held apart from the binary table because "-" and "+" occur in both with other bodies and
// precedence. At 15 they bind tighter than any binary operator: -CH1 * CH2 negates CH1 first and
// then multiplies.
inline constexpr MathMeasUnaryOperatorRow MATHMEAS_UNARY_OPERATOR_ROWS[] = {
    {"-", 15, &ptcbMathMeasScalarUnaryMinus, &ptcbMathMeasVectorUnaryMinus},
    {"+", 15, &ptcbMathMeasScalarUnaryPlus, &ptcbMathMeasVectorUnaryPlus},
};
static_assert(std::size(MATHMEAS_UNARY_OPERATOR_ROWS) == 2);

// Groups the functions that need the same kind of analysis. PLAIN covers the point-by-point
// functions and the rows with the null operation, AVERAGE covers MAX, MIN and AVG, and SPECTRAL
// covers magnitude, real and imaginary part. The other families have one row each.
enum class MathMeasFunctionFamily : uint8_t { PLAIN, AVERAGE, INTEGRATE, DIFFERENTIATE, FILTER, SPECTRAL, SPECTRAL_PHASE };

// A null body: the function cannot produce results of that kind.
struct MathMeasFunctionRow {
    const char* keyword;
    // Used when the operand is a constant. It is the same body as for a measurement in all rows
    // except MAX, MIN and AVG, which share one constant body but have a measurement body each.
    MathMeasTokenCodeBody* const* constant;
    // Null for FILTER and the spectral functions, as is the constant body: these work on waveforms
    // only.
    MathMeasTokenCodeBody* const* measurement;
    // The one body column that is filled in every row.
    MathMeasTokenCodeBody* const* vector;
    MathMeasFunctionFamily family;
    MathMeasUnitsRule units;
};

// SINH, COSH and TANH follow SIN, COS and TAN because the search starts at the end: were SIN tried
// first, SINH would be taken for SIN with an H left over. INV reuses the bodies of the unary
// minus, so it negates its operand and does not form a reciprocal. VMAG and VERSUS use the null
// operation for all three kinds of operand.
inline constexpr MathMeasFunctionRow MATHMEAS_MATH_FUNCTION_ROWS[] = {
    {"EXP", &ptcbMathMeasScalarExp, &ptcbMathMeasScalarExp, &ptcbMathMeasVectorExp, MathMeasFunctionFamily::PLAIN, MathMeasUnitsRule::UNKNOWN_VERT},
    {"LN", &ptcbMathMeasScalarLn, &ptcbMathMeasScalarLn, &ptcbMathMeasVectorLn, MathMeasFunctionFamily::PLAIN, MathMeasUnitsRule::UNKNOWN_VERT},
    {"LOG", &ptcbMathMeasScalarLog, &ptcbMathMeasScalarLog, &ptcbMathMeasVectorLog, MathMeasFunctionFamily::PLAIN, MathMeasUnitsRule::UNKNOWN_VERT},
    {"SQRT", &ptcbMathMeasScalarSqrt, &ptcbMathMeasScalarSqrt, &ptcbMathMeasVectorSqrt, MathMeasFunctionFamily::PLAIN, MathMeasUnitsRule::UNKNOWN_VERT},
    {"INV", &ptcbMathMeasScalarUnaryMinus, &ptcbMathMeasScalarUnaryMinus, &ptcbMathMeasVectorUnaryMinus, MathMeasFunctionFamily::PLAIN, MathMeasUnitsRule::SINGLE},
    {"VMAG", &ptcbMathMeasNullOp, &ptcbMathMeasNullOp, &ptcbMathMeasNullOp, MathMeasFunctionFamily::PLAIN, MathMeasUnitsRule::SINGLE},
    {"CEIL", &ptcbMathMeasScalarCeil, &ptcbMathMeasScalarCeil, &ptcbMathMeasVectorCeil, MathMeasFunctionFamily::PLAIN, MathMeasUnitsRule::SINGLE},
    {"FLOOR", &ptcbMathMeasScalarFloor, &ptcbMathMeasScalarFloor, &ptcbMathMeasVectorFloor, MathMeasFunctionFamily::PLAIN, MathMeasUnitsRule::SINGLE},
    {"FABS", &ptcbMathMeasScalarFabs, &ptcbMathMeasScalarFabs, &ptcbMathMeasVectorFabs, MathMeasFunctionFamily::PLAIN, MathMeasUnitsRule::SINGLE},
    {"SIN", &ptcbMathMeasScalarSin, &ptcbMathMeasScalarSin, &ptcbMathMeasVectorSin, MathMeasFunctionFamily::PLAIN, MathMeasUnitsRule::UNKNOWN_VERT},
    {"SINH", &ptcbMathMeasScalarSinh, &ptcbMathMeasScalarSinh, &ptcbMathMeasVectorSinh, MathMeasFunctionFamily::PLAIN, MathMeasUnitsRule::UNKNOWN_VERT},
    {"ASIN", &ptcbMathMeasScalarASin, &ptcbMathMeasScalarASin, &ptcbMathMeasVectorASin, MathMeasFunctionFamily::PLAIN, MathMeasUnitsRule::UNKNOWN_VERT},
    {"COS", &ptcbMathMeasScalarCos, &ptcbMathMeasScalarCos, &ptcbMathMeasVectorCos, MathMeasFunctionFamily::PLAIN, MathMeasUnitsRule::UNKNOWN_VERT},
    {"COSH", &ptcbMathMeasScalarCosh, &ptcbMathMeasScalarCosh, &ptcbMathMeasVectorCosh, MathMeasFunctionFamily::PLAIN, MathMeasUnitsRule::UNKNOWN_VERT},
    {"ACOS", &ptcbMathMeasScalarACos, &ptcbMathMeasScalarACos, &ptcbMathMeasVectorACos, MathMeasFunctionFamily::PLAIN, MathMeasUnitsRule::UNKNOWN_VERT},
    {"TAN", &ptcbMathMeasScalarTan, &ptcbMathMeasScalarTan, &ptcbMathMeasVectorTan, MathMeasFunctionFamily::PLAIN, MathMeasUnitsRule::UNKNOWN_VERT},
    {"TANH", &ptcbMathMeasScalarTanh, &ptcbMathMeasScalarTanh, &ptcbMathMeasVectorTanh, MathMeasFunctionFamily::PLAIN, MathMeasUnitsRule::UNKNOWN_VERT},
    {"ATAN", &ptcbMathMeasScalarATan, &ptcbMathMeasScalarATan, &ptcbMathMeasVectorATan, MathMeasFunctionFamily::PLAIN, MathMeasUnitsRule::UNKNOWN_VERT},
    {"VERSUS", &ptcbMathMeasNullOp, &ptcbMathMeasNullOp, &ptcbMathMeasNullOp, MathMeasFunctionFamily::PLAIN, MathMeasUnitsRule::SINGLE},
    {"MAX", &ptcbMathMeasConstMinMaxAvg, &ptcbMathMeasScalarMax, &ptcbMathMeasVectorMax, MathMeasFunctionFamily::AVERAGE, MathMeasUnitsRule::SINGLE},
    {"MIN", &ptcbMathMeasConstMinMaxAvg, &ptcbMathMeasScalarMin, &ptcbMathMeasVectorMin, MathMeasFunctionFamily::AVERAGE, MathMeasUnitsRule::SINGLE},
    {"AVG", &ptcbMathMeasConstMinMaxAvg, &ptcbMathMeasScalarAvg, &ptcbMathMeasVectorAvg, MathMeasFunctionFamily::AVERAGE, MathMeasUnitsRule::SINGLE},
    {"INTG", &ptcbMathMeasScalarIntg, &ptcbMathMeasScalarIntg, &ptcbMathMeasVectorIntg, MathMeasFunctionFamily::INTEGRATE, MathMeasUnitsRule::INTG},
    {"DIFF", &ptcbMathMeasScalarDiff, &ptcbMathMeasScalarDiff, &ptcbMathMeasVectorDiff, MathMeasFunctionFamily::DIFFERENTIATE, MathMeasUnitsRule::DIFF},
    {"FILTER", nullptr, nullptr, &ptcbMathMeasFilter, MathMeasFunctionFamily::FILTER, MathMeasUnitsRule::OWN_SIMPLE},
    {"SPECTRALMAG", nullptr, nullptr, &ptcbMathMeasSpectralMag, MathMeasFunctionFamily::SPECTRAL, MathMeasUnitsRule::SPECTRAL_MAG},
    {"SPECTRALREAL", nullptr, nullptr, &ptcbMathMeasSpectralReal, MathMeasFunctionFamily::SPECTRAL, MathMeasUnitsRule::SPECTRAL_HORZ},
    {"SPECTRALIMAG", nullptr, nullptr, &ptcbMathMeasSpectralImag, MathMeasFunctionFamily::SPECTRAL, MathMeasUnitsRule::SPECTRAL_HORZ},
    {"SPECTRALPHASE", nullptr, nullptr, &ptcbMathMeasSpectralPhase, MathMeasFunctionFamily::SPECTRAL_PHASE, MathMeasUnitsRule::SPECTRAL_PHASE},
};
// Must be raised together with each new function row.
static_assert(std::size(MATHMEAS_MATH_FUNCTION_ROWS) == 29);

// Operand kinds a group's chain has leaves for.
enum : uint8_t { MATHMEAS_LEAF_VECTOR = 1, MATHMEAS_LEAF_PIXMAP = 2, MATHMEAS_LEAF_MEASUREMENT = 4 };

// A numbered group registers "<text><n>" for n = first .. first + count - 1
// with the slot rising from firstSlot; a group of count 0 is the text alone.
struct MathMeasOperandGroup {
    // The text before the number, or the complete keyword when count is 0.
    const char* text;
    uint16_t first;
    // 0 and 1 are different: HISTO with count 1 registers HISTO1, while MEAS0 with count 0
    // registers its text as it stands, where the 0 is part of the text.
    uint16_t count;
    // Keyword n gets slot firstSlot + (n - first). For MATH, with first 1 and firstSlot 5, MATH3
    // gets 5 + (3 - 1) = 7. A text-only group uses firstSlot directly.
    WfmSlotIdType firstSlot;
    MathMeasTokenCodeBody* const* body;
    // A mask of the leaf bits above. CH and REF combine 1 and 2 to 3 and so accept vectors and
    // pixmaps; MATH has 1 and accepts vectors only; the measurement groups have 4.
    uint8_t leaves;
    // True only for HISTO, whose operands need the histogram analyzers in place of the ordinary
    // ones.
    bool histogram;
};

// Together the groups cover slots 1 to 22 without a gap: CH 1 to 4, MATH 5 to 8, REF 9 to 12,
// MEAS0 and SnapSlot both 13, MEAS1 to MEAS8 14 to 21, and HISTO1 22. The rows are not in slot
// order, so when a group grows, compare its last slot with the first slot of the group that
// follows by number, not by row. MEAS0 and SnapSlot share a slot but differ in body.
inline constexpr MathMeasOperandGroup MATHMEAS_OPERAND_GROUPS[] = {
    {"CH", 1, 4, 1, &ptcbMathMeasGenericSource, MATHMEAS_LEAF_VECTOR | MATHMEAS_LEAF_PIXMAP, false},
    {"MATH", 1, 4, 5, &ptcbMathMeasGenericSource, MATHMEAS_LEAF_VECTOR, false},
    {"MEAS", 1, 8, 14, &ptcbMathMeasGenericSource, MATHMEAS_LEAF_MEASUREMENT, false},
    {"MEAS0", 0, 0, 13, &ptcbMathMeasImmediateMeasurement, MATHMEAS_LEAF_MEASUREMENT, false},
    {"SnapSlot", 0, 0, 13, &ptcbMathMeasSnapSlotMeasurement, MATHMEAS_LEAF_MEASUREMENT, false},
    {"HISTO", 1, 1, 22, &ptcbMathMeasGenericSource, MATHMEAS_LEAF_VECTOR, true},
    {"REF", 1, 4, 9, &ptcbMathMeasGenericSource, MATHMEAS_LEAF_VECTOR | MATHMEAS_LEAF_PIXMAP, false},
};
// Counts keywords, not rows, and can run at compile time, so the assertion below costs nothing
// when the program runs.
constexpr int mathmeasOperandKeywordCount()
{
    int n = 0;
    // A text-only group has count 0 but still registers one keyword, hence the 1. The sum is 4 + 4
    // + 8 + 1 + 1 + 1 + 4 = 23.
    for (const MathMeasOperandGroup& g : MATHMEAS_OPERAND_GROUPS)
        n += g.count == 0 ? 1 : g.count;
    return n;
}
// Fails when a group's count changes, even if the number of rows stays the same.
static_assert(mathmeasOperandKeywordCount() == 23);

// A plain number that is not computed from the groups, so it does not follow by itself when an
// operand or user constant is added.
constexpr uint16_t MATHMEAS_OPERAND_VARIANTS = 41;     // operands, user constants, numbers
// Separate from the constant below, although both are 10: changing one does not change the other.
constexpr uint16_t MATHMEAS_TEMPORARY_VARIANTS = 10;
// Keeps the number to one digit, so no temporary's name is the beginning of another's, as would
// happen with 1 and 10. A FILTER inside a larger expression takes two persistent names, one for
// its scratch and one for its output; as the final result it takes one.
constexpr uint16_t MATHMEAS_TEMPORARIES_PER_KIND = 10;   // numbers 0 to 9
// Does not collide with the MATH operands, which are registered with their digit: MATH_TEMP0 does
// not begin with MATH1. The persistent text below does not begin with this one either.
inline constexpr const char* MATHMEAS_LOCAL_TEMP_TEXT = "MATH_TEMP";
inline constexpr const char* MATHMEAS_PERSISTENT_TEMP_TEXT = "MATH_PERS_WFM_TEMP";
inline constexpr const char* MATHMEAS_USER_CONSTANT_TEXT = "VAR";
constexpr uint16_t MATHMEAS_USER_CONSTANT_KEYWORDS = 8;   // VAR1 to VAR8, constants 0 to 7

// Pairs a keyword with the code that MathMeasApplyFunctionElementFactory stores in the element.
struct MathMeasApplyFunctionRow {
    const char* keyword;
    // The enum has no named values, so rows build it from a number in braces. That is allowed
    // because its underlying type is fixed to int32_t.
    MathMeasApplyFunctionEnum code;
};

// The codes are neither in order nor without gaps, for example 8 and 18 do not occur, so a row's
// position must not be used as its code. Each code occurs once. No keyword here begins with
// another, so the order of the rows does not affect the search.
inline constexpr MathMeasApplyFunctionRow MATHMEAS_APPLY_FUNCTION_ROWS[] = {
    {"HLMETHOD", MathMeasApplyFunctionEnum{5}},
    {"REFMETHOD", MathMeasApplyFunctionEnum{4}},
    {"HYSTERESIS", MathMeasApplyFunctionEnum{19}},
    {"HIGHABSOLUTE", MathMeasApplyFunctionEnum{6}},
    {"LOWABSOLUTE", MathMeasApplyFunctionEnum{7}},
    {"HREL", MathMeasApplyFunctionEnum{12}},
    {"MREL", MathMeasApplyFunctionEnum{13}},
    {"LREL", MathMeasApplyFunctionEnum{14}},
    {"HABS", MathMeasApplyFunctionEnum{15}},
    {"MABS", MathMeasApplyFunctionEnum{16}},
    {"LABS", MathMeasApplyFunctionEnum{17}},
    {"STARTGATE", MathMeasApplyFunctionEnum{9}},
    {"ENDGATE", MathMeasApplyFunctionEnum{10}},
    {"SKEW", MathMeasApplyFunctionEnum{11}},
};
// Counts the rows only; a repeated or mistyped code would still pass.
static_assert(std::size(MATHMEAS_APPLY_FUNCTION_ROWS) == 14);

// The measurement units strategies, in the order they are made.
enum class MathMeasMeasUnitsRule : uint8_t {
    // The order counts, since the strategies are made in it: HORZ is 0 and DEGREES is 13. A value
    // inserted in the middle shifts all those after it, so the code that makes the strategies has
    // to change in step.
    HORZ, VERT, COMMON_HORZ, VERT_TIMES_HORZ, HZ, PERCENT, HITS, WFMS, EMPTY, DB, DBM, JOULE, WATTS, DEGREES,
};
// Equals the number of values in the enum above and has to be changed by hand along with it.
constexpr int MATHMEAS_MEAS_UNITS_STRATEGIES = 14;

// One measurement keyword with everything needed to register it: which measurement to run, what
// units it reports, which body runs it and how many waveforms it reads.
struct MathMeasMeasurementRow {
    const char* keyword;
    // Lets many keywords share one body, which is told by this value what to measure. It is not
    // unique: LEVCROSS and MREF both name MEAS_MREF, and TIMCROSS and tCross1Mean both name
    // MEAS_tCross1Mean, so a search by measurement can find two keywords.
    MathMeas_MeasName measurement;   // MATHMEAS_NO_MEAS_NAME: the body as it is
    MathMeasMeasUnitsRule units;
    // The generic body for one waveform, the dual-trace body for two, and a body of its own for
    // each of the two snapshot keywords.
    MathMeasTokenCodeBody* const* body;
    // 2 in exactly the rows that use the dual-trace body, DELAY, GAIN, PHASE and VECP, and 1 in
    // the others. The two columns must be changed together.
    uint32_t sources;
};

// MEANDBM stands after MEAN, and RMSJITTER and RMSNOISE after RMS, so that the search from the end
// meets the longer keyword first. The maximum and minimum measurements are spelled MEXIMUM and
// MENIMUM here, while MAX and MIN are functions in the table above. DoSnap and DoCommSnap carry no
// measurement name, because their bodies need none.
inline constexpr MathMeasMeasurementRow MATHMEAS_MEASUREMENT_ROWS[] = {
    {"PERIOD", MEAS_PERIOD, MathMeasMeasUnitsRule::HORZ, &ptcbMathMeasGenericMeasurement, 1},
    {"FREQUENCY", MEAS_FREQUENCY, MathMeasMeasUnitsRule::HZ, &ptcbMathMeasGenericMeasurement, 1},
    {"PWIDTH", MEAS_PWIDTH, MathMeasMeasUnitsRule::HORZ, &ptcbMathMeasGenericMeasurement, 1},
    {"NWIDTH", MEAS_NWIDTH, MathMeasMeasUnitsRule::HORZ, &ptcbMathMeasGenericMeasurement, 1},
    {"RISE", MEAS_RISE, MathMeasMeasUnitsRule::HORZ, &ptcbMathMeasGenericMeasurement, 1},
    {"FALL", MEAS_FALL, MathMeasMeasUnitsRule::HORZ, &ptcbMathMeasGenericMeasurement, 1},
    {"CROSS", MEAS_CROSS, MathMeasMeasUnitsRule::HORZ, &ptcbMathMeasGenericMeasurement, 1},
    {"PCROSS", MEAS_PCROSS, MathMeasMeasUnitsRule::HORZ, &ptcbMathMeasGenericMeasurement, 1},
    {"NCROSS", MEAS_NCROSS, MathMeasMeasUnitsRule::HORZ, &ptcbMathMeasGenericMeasurement, 1},
    {"PDUTY", MEAS_PDUTY, MathMeasMeasUnitsRule::PERCENT, &ptcbMathMeasGenericMeasurement, 1},
    {"NDUTY", MEAS_NDUTY, MathMeasMeasUnitsRule::PERCENT, &ptcbMathMeasGenericMeasurement, 1},
    {"DELAY", MEAS_DELAY, MathMeasMeasUnitsRule::COMMON_HORZ, &ptcbMathMeasDualTraceMeasurement, 2},
    {"GAIN", MEAS_GAIN, MathMeasMeasUnitsRule::EMPTY, &ptcbMathMeasDualTraceMeasurement, 2},
    {"PHASE", MEAS_PHASE, MathMeasMeasUnitsRule::DEGREES, &ptcbMathMeasDualTraceMeasurement, 2},
    {"BURST", MEAS_BURSTWIDTH, MathMeasMeasUnitsRule::HORZ, &ptcbMathMeasGenericMeasurement, 1},
    {"HIGH", MEAS_HIGH, MathMeasMeasUnitsRule::VERT, &ptcbMathMeasGenericMeasurement, 1},
    {"LOW", MEAS_LOW, MathMeasMeasUnitsRule::VERT, &ptcbMathMeasGenericMeasurement, 1},
    {"MEXIMUM", MEAS_MAX, MathMeasMeasUnitsRule::VERT, &ptcbMathMeasGenericMeasurement, 1},
    {"TMAX", MEAS_TMAX, MathMeasMeasUnitsRule::HORZ, &ptcbMathMeasGenericMeasurement, 1},
    {"MID", MEAS_MID, MathMeasMeasUnitsRule::VERT, &ptcbMathMeasGenericMeasurement, 1},
    {"MENIMUM", MEAS_MIN, MathMeasMeasUnitsRule::VERT, &ptcbMathMeasGenericMeasurement, 1},
    {"TMIN", MEAS_TMIN, MathMeasMeasUnitsRule::HORZ, &ptcbMathMeasGenericMeasurement, 1},
    {"UNDEFINED", MEAS_NONE, MathMeasMeasUnitsRule::EMPTY, &ptcbMathMeasGenericMeasurement, 1},
    {"PK2PK", MEAS_PEAKTOPEAK, MathMeasMeasUnitsRule::VERT, &ptcbMathMeasGenericMeasurement, 1},
    {"AMPLITUDE", MEAS_AMPLITUDE, MathMeasMeasUnitsRule::VERT, &ptcbMathMeasGenericMeasurement, 1},
    {"POVERSHOOT", MEAS_POVERSHOOT, MathMeasMeasUnitsRule::PERCENT, &ptcbMathMeasGenericMeasurement, 1},
    {"NOVERSHOOT", MEAS_NOVERSHOOT, MathMeasMeasUnitsRule::PERCENT, &ptcbMathMeasGenericMeasurement, 1},
    {"MEAN", MEAS_MEAN, MathMeasMeasUnitsRule::VERT, &ptcbMathMeasGenericMeasurement, 1},
    {"CMEAN", MEAS_CMEAN, MathMeasMeasUnitsRule::VERT, &ptcbMathMeasGenericMeasurement, 1},
    {"RMS", MEAS_RMS, MathMeasMeasUnitsRule::VERT, &ptcbMathMeasGenericMeasurement, 1},
    {"ACRMS", MEAS_ACRMS, MathMeasMeasUnitsRule::VERT, &ptcbMathMeasGenericMeasurement, 1},
    {"CRMS", MEAS_CRMS, MathMeasMeasUnitsRule::VERT, &ptcbMathMeasGenericMeasurement, 1},
    {"AREA", MEAS_AREA, MathMeasMeasUnitsRule::VERT_TIMES_HORZ, &ptcbMathMeasGenericMeasurement, 1},
    {"CAREA", MEAS_CAREA, MathMeasMeasUnitsRule::VERT_TIMES_HORZ, &ptcbMathMeasGenericMeasurement, 1},
    {"ENERGY", MEAS_ENERGY, MathMeasMeasUnitsRule::JOULE, &ptcbMathMeasGenericMeasurement, 1},
    {"CENERGY", MEAS_CENERGY, MathMeasMeasUnitsRule::JOULE, &ptcbMathMeasGenericMeasurement, 1},
    {"HITS", MEAS_HITS, MathMeasMeasUnitsRule::HITS, &ptcbMathMeasGenericMeasurement, 1},
    {"WAVEFORMS", MEAS_WAVEFORMS, MathMeasMeasUnitsRule::WFMS, &ptcbMathMeasGenericMeasurement, 1},
    {"MEDIAN", MEAS_MEDIAN, MathMeasMeasUnitsRule::VERT, &ptcbMathMeasGenericMeasurement, 1},
    {"PEAKHITS", MEAS_PEAKHITS, MathMeasMeasUnitsRule::HITS, &ptcbMathMeasGenericMeasurement, 1},
    {"SIGMA1", MEAS_SIGMA1, MathMeasMeasUnitsRule::PERCENT, &ptcbMathMeasGenericMeasurement, 1},
    {"SIGMA2", MEAS_SIGMA2, MathMeasMeasUnitsRule::PERCENT, &ptcbMathMeasGenericMeasurement, 1},
    {"SIGMA3", MEAS_SIGMA3, MathMeasMeasUnitsRule::PERCENT, &ptcbMathMeasGenericMeasurement, 1},
    {"STDDEV", MEAS_STDDEV, MathMeasMeasUnitsRule::VERT, &ptcbMathMeasGenericMeasurement, 1},
    {"EXTINCTRATIO", MEAS_EXTINCTIONRATIO, MathMeasMeasUnitsRule::EMPTY, &ptcbMathMeasGenericMeasurement, 1},
    {"EXTINCTPCT", MEAS_EXTINCTIONPERCENT, MathMeasMeasUnitsRule::PERCENT, &ptcbMathMeasGenericMeasurement, 1},
    {"EXTINCTDB", MEAS_EXTINCTIONDB, MathMeasMeasUnitsRule::DB, &ptcbMathMeasGenericMeasurement, 1},
    {"SUPPRESSDB", MEAS_suppressionRatio, MathMeasMeasUnitsRule::EMPTY, &ptcbMathMeasGenericMeasurement, 1},
    {"SUPPRESSPCT", MEAS_suppressionRatioPct, MathMeasMeasUnitsRule::PERCENT, &ptcbMathMeasGenericMeasurement, 1},
    {"SUPPRESSRATIO", MEAS_suppressionRatiodB, MathMeasMeasUnitsRule::DB, &ptcbMathMeasGenericMeasurement, 1},
    {"OMA", MEAS_OMA, MathMeasMeasUnitsRule::VERT, &ptcbMathMeasGenericMeasurement, 1},
    {"VECP", MEAS_VECP, MathMeasMeasUnitsRule::DB, &ptcbMathMeasDualTraceMeasurement, 2},
    {"MEANDBM", MEAS_MEANDBM, MathMeasMeasUnitsRule::DBM, &ptcbMathMeasGenericMeasurement, 1},
    {"EYEHEIGHT", MEAS_EYE_HEIGHT, MathMeasMeasUnitsRule::VERT, &ptcbMathMeasGenericMeasurement, 1},
    {"EYEOFACTOR", MEAS_eyeOpenFactor, MathMeasMeasUnitsRule::EMPTY, &ptcbMathMeasGenericMeasurement, 1},
    {"EYEWIDTH", MEAS_EYE_WIDTH, MathMeasMeasUnitsRule::HORZ, &ptcbMathMeasGenericMeasurement, 1},
    {"PTOP", MEAS_PTOP, MathMeasMeasUnitsRule::VERT, &ptcbMathMeasGenericMeasurement, 1},
    {"PBASE", MEAS_PBASE, MathMeasMeasUnitsRule::VERT, &ptcbMathMeasGenericMeasurement, 1},
    {"BITTIME", MEAS_bitInterval, MathMeasMeasUnitsRule::HORZ, &ptcbMathMeasGenericMeasurement, 1},
    {"BITRATE", MEAS_bitRate, MathMeasMeasUnitsRule::HZ, &ptcbMathMeasGenericMeasurement, 1},
    {"PULSESYM", MEAS_pulseSym, MathMeasMeasUnitsRule::PERCENT, &ptcbMathMeasGenericMeasurement, 1},
    {"PCTCROSS", MEAS_CROSSING_PERCENT, MathMeasMeasUnitsRule::PERCENT, &ptcbMathMeasGenericMeasurement, 1},
    {"LEVCROSS", MEAS_MREF, MathMeasMeasUnitsRule::VERT, &ptcbMathMeasGenericMeasurement, 1},
    {"TIMCROSS", MEAS_tCross1Mean, MathMeasMeasUnitsRule::HORZ, &ptcbMathMeasGenericMeasurement, 1},
    {"DISTDUty", MEAS_DCD_PERCENT, MathMeasMeasUnitsRule::PERCENT, &ptcbMathMeasGenericMeasurement, 1},
    {"NPTSJITTER", MEAS_NPTS_JITTER, MathMeasMeasUnitsRule::EMPTY, &ptcbMathMeasGenericMeasurement, 1},
    {"NPTSNOISE", MEAS_NPTS_NOISE, MathMeasMeasUnitsRule::EMPTY, &ptcbMathMeasGenericMeasurement, 1},
    {"PKPKJITTER", MEAS_PKPK_JITTER, MathMeasMeasUnitsRule::HORZ, &ptcbMathMeasGenericMeasurement, 1},
    {"PKPKNOISE", MEAS_PKPK_NOISE, MathMeasMeasUnitsRule::VERT, &ptcbMathMeasGenericMeasurement, 1},
    {"QFACTOR", MEAS_QFACTOR, MathMeasMeasUnitsRule::EMPTY, &ptcbMathMeasGenericMeasurement, 1},
    {"RMSJITTER", MEAS_RMS_JITTER, MathMeasMeasUnitsRule::HORZ, &ptcbMathMeasGenericMeasurement, 1},
    {"RMSNOISE", MEAS_RMS_NOISE, MathMeasMeasUnitsRule::VERT, &ptcbMathMeasGenericMeasurement, 1},
    {"SNRATIO", MEAS_SNR, MathMeasMeasUnitsRule::EMPTY, &ptcbMathMeasGenericMeasurement, 1},
    {"SIXSIGMAJIT", MEAS_sixSigmaJitter, MathMeasMeasUnitsRule::HORZ, &ptcbMathMeasGenericMeasurement, 1},
    {"DoSnap", MATHMEAS_NO_MEAS_NAME, MathMeasMeasUnitsRule::EMPTY, &ptcbMathMeasSnapshotMeasurement, 1},
    {"DoCommSnap", MATHMEAS_NO_MEAS_NAME, MathMeasMeasUnitsRule::EMPTY, &ptcbMathMeasCommSnapshotMeasurement, 1},
    {"startGate", MEAS_STARTGATE, MathMeasMeasUnitsRule::HORZ, &ptcbMathMeasGenericMeasurement, 1},
    {"endGate", MEAS_ENDGATE, MathMeasMeasUnitsRule::HORZ, &ptcbMathMeasGenericMeasurement, 1},
    {"LREF", MEAS_LREF, MathMeasMeasUnitsRule::VERT, &ptcbMathMeasGenericMeasurement, 1},
    {"MREF", MEAS_MREF, MathMeasMeasUnitsRule::VERT, &ptcbMathMeasGenericMeasurement, 1},
    {"HREF", MEAS_HREF, MathMeasMeasUnitsRule::VERT, &ptcbMathMeasGenericMeasurement, 1},
    {"REFLEVEL", MEAS_REFLEVEL, MathMeasMeasUnitsRule::VERT, &ptcbMathMeasGenericMeasurement, 1},
    {"MCROSS1", MEAS_MCROSS1, MathMeasMeasUnitsRule::HORZ, &ptcbMathMeasGenericMeasurement, 1},
    {"MCROSS2", MEAS_MCROSS2, MathMeasMeasUnitsRule::HORZ, &ptcbMathMeasGenericMeasurement, 1},
    {"MCROSS3", MEAS_MCROSS3, MathMeasMeasUnitsRule::HORZ, &ptcbMathMeasGenericMeasurement, 1},
    {"MCROSSX", MEAS_MCROSSX, MathMeasMeasUnitsRule::HORZ, &ptcbMathMeasGenericMeasurement, 1},
    {"STARTCYCLE", MEAS_STARTCYCLE, MathMeasMeasUnitsRule::HORZ, &ptcbMathMeasGenericMeasurement, 1},
    {"ENDCYCLE", MEAS_ENDCYCLE, MathMeasMeasUnitsRule::HORZ, &ptcbMathMeasGenericMeasurement, 1},
    {"pTopMean", MEAS_pTopMean, MathMeasMeasUnitsRule::VERT, &ptcbMathMeasGenericMeasurement, 1},
    {"pTopMode", MEAS_pTopMode, MathMeasMeasUnitsRule::VERT, &ptcbMathMeasGenericMeasurement, 1},
    {"pTopMax", MEAS_pTopMax, MathMeasMeasUnitsRule::VERT, &ptcbMathMeasGenericMeasurement, 1},
    {"pTopSigma", MEAS_pTopSigma, MathMeasMeasUnitsRule::VERT, &ptcbMathMeasGenericMeasurement, 1},
    {"pBaseMean", MEAS_pBaseMean, MathMeasMeasUnitsRule::VERT, &ptcbMathMeasGenericMeasurement, 1},
    {"pBaseMode", MEAS_pBaseMode, MathMeasMeasUnitsRule::VERT, &ptcbMathMeasGenericMeasurement, 1},
    {"pBaseMin", MEAS_pBaseMin, MathMeasMeasUnitsRule::VERT, &ptcbMathMeasGenericMeasurement, 1},
    {"pBaseSigma", MEAS_pBaseSigma, MathMeasMeasUnitsRule::VERT, &ptcbMathMeasGenericMeasurement, 1},
    {"pCross1Mean", MEAS_pCross1Mean, MathMeasMeasUnitsRule::VERT, &ptcbMathMeasGenericMeasurement, 1},
    {"pCross1Sigma", MEAS_pCross1Sigma, MathMeasMeasUnitsRule::VERT, &ptcbMathMeasGenericMeasurement, 1},
    {"tCross1Mean", MEAS_tCross1Mean, MathMeasMeasUnitsRule::HORZ, &ptcbMathMeasGenericMeasurement, 1},
    {"tCross1Sigma", MEAS_tCross1Sigma, MathMeasMeasUnitsRule::HORZ, &ptcbMathMeasGenericMeasurement, 1},
    {"tCross1PkPk", MEAS_tCross1PkPk, MathMeasMeasUnitsRule::HORZ, &ptcbMathMeasGenericMeasurement, 1},
    {"tCross1Npts", MEAS_tCross1Npts, MathMeasMeasUnitsRule::EMPTY, &ptcbMathMeasGenericMeasurement, 1},
    {"tCross2Mean", MEAS_tCross2Mean, MathMeasMeasUnitsRule::HORZ, &ptcbMathMeasGenericMeasurement, 1},
    {"tCross2Sigma", MEAS_tCross2Sigma, MathMeasMeasUnitsRule::HORZ, &ptcbMathMeasGenericMeasurement, 1},
    {"tCross2PkPk", MEAS_tCross2PkPk, MathMeasMeasUnitsRule::HORZ, &ptcbMathMeasGenericMeasurement, 1},
    {"tCross2Npts", MEAS_tCross2Npts, MathMeasMeasUnitsRule::EMPTY, &ptcbMathMeasGenericMeasurement, 1},
    {"pHiBit", MEAS_pHiBit, MathMeasMeasUnitsRule::VERT, &ptcbMathMeasGenericMeasurement, 1},
    {"pLoBit", MEAS_pLoBit, MathMeasMeasUnitsRule::VERT, &ptcbMathMeasGenericMeasurement, 1},
    {"refHigh", MEAS_refHigh, MathMeasMeasUnitsRule::VERT, &ptcbMathMeasGenericMeasurement, 1},
    {"refLow", MEAS_refLow, MathMeasMeasUnitsRule::VERT, &ptcbMathMeasGenericMeasurement, 1},
    {"refAmplitude", MEAS_refAmplitude, MathMeasMeasUnitsRule::VERT, &ptcbMathMeasGenericMeasurement, 1},
};
// Compares only the number of rows. The order and the match between body and sources are not
// checked by it and need care when a row is added.
static_assert(std::size(MATHMEAS_MEASUREMENT_ROWS) == 111);
