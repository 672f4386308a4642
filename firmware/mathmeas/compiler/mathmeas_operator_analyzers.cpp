/*
 * Works out what the result of an operator or function will look like and picks the code generator
 * for it. The first analyzer of a chain gives the token a provisional header and checks the
 * operand counts; its dispatcher then completes the header's kind, frames and implicit dimension
 * and chooses a branch by kind. The last analyzer of the branch sets the explicit dimension, and
 * its strategy places the code. All steps share the expected header in the token's semantic state,
 * so each relies on the ones before it. Errors go into the status, and a null analyzer ends the
 * chain.
 */
#include "mathmeas/compiler/mathmeas_operator_analyzers.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "mathmeas/compiler/mathmeas_code_blocks.h"
#include "mathmeas/compiler/mathmeas_semantic_state.h"
#include "mathmeas/compiler/mathmeas_status.h"
#include "mathmeas/compiler/mathmeas_tokens.h"
#include "mathmeas/compiler/mathmeas_units_strategies.h"
#include "mathmeas/runtime/mathmeas_assert.h"
#include "paramdb/isdb_facade.h"
#include "waveform/wfm_curve_state.h"
#include "waveform/wfm_facade.h"
#include "waveform/wfm_record_types.h"
#include "waveform/wfm_set.h"

// Reports a broken expectation under this module's name. It does not replace handling: many places
// below test the same condition again and return, so they also work when execution goes on after
// the assertion.
#define OPERATOR_ASSERT(expr) MATHMEAS_ASSERT("mathmeas/mathmeas_operator_analyzers", expr)

const char* const MATHMEAS_ERR_OPERATOR_PARAMETERS = "Unexpected or Missing Parameters for this operator";
const char* const MATHMEAS_ERR_MISSING_PARAMETERS = "COMPILER ERROR! Missing Parameters";
const char* const MATHMEAS_ERR_OPERATOR_KIND = "This Operator cannot handle this type of Waveform";
const char* const MATHMEAS_ERR_STORAGE_TYPE = "An Operand has an Invalid Explicit Dimension Storage Type";

namespace {

constexpr uint32_t kMainViewSize = 0x009CC0E0u;   // acqMgr_mainViewSize

// Non-recoverable unless the caller says otherwise. The dispatchers pass RECOVERABLE when an
// operator merely has no branch for a kind of waveform.
void fail(MathMeasStatus* status, const char* message, ErrorRecoverability r = NONRECOVERABLE)
{
    status->MathMeasSetError(message, "", 0, r);
}

MathMeasSemanticState* stateOf(MathMeasTokenStackElem* token) { return token->MathMeasFetchSemanticState(); }

// Header of operand n, counted back from the last one: for a binary operator 0 is the right
// operand and 1 the left. The result can be null, which callers have to test before use.
WfmFacade* headerOf(MathMeasTokenStack* operands, uint16_t n)
{
    MathMeasTokenStackElem* t = operands->MathMeasFetchTok(n);
    OPERATOR_ASSERT(t != nullptr);
    return t != nullptr ? stateOf(t)->getExpectedWaveform(false) : nullptr;
}

// Kinds in their order of generality; the waveform database counts as a pixmap.
enum Rank { kScalar = 0, kVector = 1, kPixmap = 2, kInvalid = 3 };
// A null header ranks as kInvalid. Since kInvalid is the highest number, a comparison for the more
// general kind has to exclude it first, or a broken operand would win over a pixmap.
Rank rankOf(const WfmFacade* h)
{
    if (h == nullptr)
        return kInvalid;
    switch (h->getWaveformDataType(0)) {
    case WFMDATA_SCALAR_MEAS:
    case WFMDATA_SCALAR_CONST: return kScalar;
    case WFMDATA_VECTOR: return kVector;
    case WFMDATA_PIXMAP:
    case WFMDATA_ZIZIR: return kPixmap;
    default: return kInvalid;
    }
}

// At least 1 in every case, also for a frame set whose count is still 0, so that a minimum over
// two operands cannot drop to zero frames.
uint32_t framesOf(const WfmFacade* h)
{
    if (h->getWaveformSetType() != WFMSET_TREVANISH)
        return 1;
    const uint32_t n = h->getNumberOfTrevanishs(0);
    return n < 1 ? 1 : n;
}

// Points per view division: the whole view of acqMgr_mainViewSize divisions at 50
// points each. A view size of 0 is the whole graticule (10 divisions), as the
// gates take it; a quotient that is no count (negative, NaN) gives 0.
void setPointDensity(WfmFacade* h)
{
    // Example: a record of 2500 points and a view of 10 divisions give 2500 / (10 * 50) = 5. With
    // the view at 0 the same record also gives 5, and the division by zero is avoided.
    float view = static_cast<float>(dbDirty->getDouble(kMainViewSize, dbErrorAssert, 0.0));
    if (view == 0.0f)
        view = 10.0f;
    const float density = static_cast<float>(h->getRecordLength(0, 0)) / (view * 50.0f);
    uint32_t d = 0;
    // Converting a float that does not fit into uint32_t is undefined, so the range is tested
    // first. The limit itself rounds up to 4294967296 as a float, hence >= and not >. An infinite
    // quotient also ends here.
    if (density >= static_cast<float>(std::numeric_limits<uint32_t>::max()))
        d = std::numeric_limits<uint32_t>::max();
    else if (density > 0.0f)
        d = static_cast<uint32_t>(density);
    h->setImpDimUserViewPointDensity(d, 0, 0);
}

// Marks for float samples: NaN for a point without a value, the infinities for over and under
// range. No finite result can be mistaken for one of them, which an integer format could not
// offer.
void setFloatRanges(WfmFacade* h)
{
    uint32_t bits = 0xFFC00000u;
    float nan = 0.0f;
    // Copies the bit pattern, because an ordinary conversion would turn the integer into a large
    // number instead of a NaN. It relies on float having 32 bits.
    std::memcpy(&nan, &bits, sizeof nan);
    h->setNValueFP32(nan, 0, 0);
    h->setOverRangeFP32(std::numeric_limits<float>::infinity(), 0, 0);
    h->setUnderRangeFP32(-std::numeric_limits<float>::infinity(), 0, 0);
}

struct Points {
    uint32_t pre, data, post;
};
// Turns the byte offsets of a curve into counts of points, which stay valid when the sample format
// changes. With 2 bytes per sample and offsets 0, 32, 1032 and 1064 the result is 16, 500 and 16.
// The offsets must ascend, since the differences are unsigned and would wrap, and the format must
// have a sample size other than 0.
Points pointsOf(const WfmFacade* h)
{
    const uint32_t b = WfmFacade::bytesPerSample(h->getExplicitDimensionFormat(0, 0));
    const uint32_t pre = h->getCurvePreChargeOffsetInBytes(0, 0), data = h->getCurveDataOffsetInBytes(0, 0),
                   start = h->getPostChargeStartOffsetInBytes(0, 0), stop = h->getPostChargeStopOffsetInBytes(0, 0);
    return {(data - pre) / b, (start - data) / b, (stop - start) / b};
}

// Gives the result the same numbers of points as from, but in 32-bit floats, so the byte sizes may
// grow. The counts are taken before anything is written, so the outcome holds even if both
// arguments are the same header.
void setFloatSizes(WfmFacade* result, const WfmFacade* from)
{
    const Points p = pointsOf(from);
    result->setWaveformSizeAndOffsets(EXPLICIT_FP32, p.pre, p.data, p.post, 0, 0, 0, 0);
}

// Sets the units of the data first and those of the user view second, and stops at the first
// non-recoverable error. False tells the caller to leave the rest of the header alone; with a
// missing strategy it comes back without an error in the status.
bool explicitUnits(MathMeasUnitsStrategy* units, MathMeasTokenStackElem* token, MathMeasTokenStack* operands,
                   MathMeasStatus* status)
{
    OPERATOR_ASSERT(units != nullptr);
    if (units == nullptr)
        return false;
    units->MathMeasGenerateExplicitDimensionUnits(token, operands, status);
    if (status->MathMeasTestAndSetNonRecoverable())
        return false;
    units->MathMeasGenerateUserViewExplicitDimensionUnits(token, operands, status);
    return !status->MathMeasTestAndSetNonRecoverable();
}

}  // namespace

// ---- Operators and functions

MathMeasOperatorSemanticAnalyzer::MathMeasOperatorSemanticAnalyzer(
    const char* name, uint16_t parameters, MathMeasOperatorSemanticAnalyzerForScopeData* dispatcher,
    MathMeasUnitsStrategy* units, MathMeasSemanticAnalyzer* next)
    : MathMeasSemanticAnalyzer(name, next, units), parameters(parameters), dispatcher(dispatcher)
{
}

// Only a blank header, because one operand is not enough to tell the kind of the result. For
// binary operators the dispatcher below replaces it once the operand counts have been checked.
void MathMeasOperatorSemanticAnalyzer::MathMeasGenerateExpectedHeader(MathMeasTokenStackElem* token,
                                                                      MathMeasTokenStack*,
                                                                      MathMeasTokenStackCharacteristics*,
                                                                      MathMeasStatus*)
{
    stateOf(token)->setExpectedWaveform(new WfmFacade());
}

MathMeasSemanticAnalyzer* MathMeasOperatorSemanticAnalyzer::mathmeasSemanticAnalysis(
    MathMeasTokenStackElem* token, MathMeasTokenStack* operands, MathMeas_Environment_Manager*,
    MathMeasTokenStackCharacteristics*, MathMeasStatus* status)
{
    // Operands added to the token count like those written: with two parameters, one of each
    // passes. Too many are refused just as too few are.
    if (token->MathMeasFetchOperandCount() + token->MathMeasFetchAddedOperandCount() != parameters) {
        fail(status, MATHMEAS_ERR_OPERATOR_PARAMETERS);
        return nullptr;
    }
    // Reached only when the token's own counts are right, so a shorter stack means the compiler
    // contradicts itself, hence the assertion besides the error. Later analyzers count on this
    // check when they fetch their operands.
    if (operands->MathMeasTokenStackDepth() < parameters) {
        fail(status, MATHMEAS_ERR_MISSING_PARAMETERS);
        OPERATOR_ASSERT(!"fewer operands than parameters");
        return nullptr;
    }
    return dispatcher;
}

// The element goes down the chain first and is then stored by the base class. An operator may have
// no dispatcher.
void MathMeasOperatorSemanticAnalyzer::MathMeasSetParentElement(MathMeasElement* element)
{
    if (dispatcher != nullptr)
        dispatcher->MathMeasSetParentElement(element);
    MathMeasSemanticAnalyzer::MathMeasSetParentElement(element);
}

void MathMeasUnaryOperatorSemanticAnalyzer::MathMeasGenerateExpectedHeader(MathMeasTokenStackElem* token,
                                                                           MathMeasTokenStack* operands,
                                                                           MathMeasTokenStackCharacteristics*,
                                                                           MathMeasStatus*)
{
    // The result starts as a copy of the operand's header and so has its kind, sizes and scales.
    // It has to be a copy, because the later analyzers overwrite parts of it and the operand's own
    // header must stay as it is.
    WfmFacade* p0 = headerOf(operands, 0);
    stateOf(token)->setExpectedWaveform(p0 != nullptr ? new WfmFacade(*p0) : new WfmFacade());
}

void MathMeasFunctionSemanticAnalyzer::MathMeasGenerateExpectedHeader(MathMeasTokenStackElem* token,
                                                                      MathMeasTokenStack* operands,
                                                                      MathMeasTokenStackCharacteristics*,
                                                                      MathMeasStatus*)
{
    // A function without parameters must not look at the stack: there may be no token, which would
    // trip the assertion in headerOf, or one that belongs to another part of the expression.
    WfmFacade* p0 = parameters == 0 ? nullptr : headerOf(operands, 0);
    stateOf(token)->setExpectedWaveform(p0 != nullptr ? new WfmFacade(*p0) : new WfmFacade());
}

void MathMeasMeasurementFunctionSemanticAnalyzer::MathMeasGenerateExpectedHeader(MathMeasTokenStackElem* token,
                                                                                 MathMeasTokenStack* operands,
                                                                                 MathMeasTokenStackCharacteristics*,
                                                                                 MathMeasStatus*)
{
    // Built afresh instead of copied, because a measurement gives a single value whatever kind of
    // waveform it is taken on. Nothing but live or static is taken over from the operand.
    auto* h = new WfmFacade(WFMDATA_SCALAR_MEAS, 1);
    WfmFacade* p0 = headerOf(operands, 0);
    if (p0 != nullptr && p0->isWfmSetStatic())
        h->makeWfmSetStatic();
    else
        h->makeWfmSetLive();
    stateOf(token)->setExpectedWaveform(h);
}

void MathMeasTwoSrcMeasurementFunctionSemanticAnalyzer::MathMeasGenerateExpectedHeader(
    MathMeasTokenStackElem* token, MathMeasTokenStack* operands, MathMeasTokenStackCharacteristics*, MathMeasStatus*)
{
    auto* h = new WfmFacade(WFMDATA_SCALAR_MEAS, 1);
    // A call with one parameter is refused by the parameter check that follows.
    const uint16_t given = operands->MathMeasTokenStackDepth();
    // This runs before the parameter check, so the depth has to be tested here; headerOf would
    // otherwise assert on an ordinary mistake in the user's expression.
    WfmFacade* p0 = given > 0 ? headerOf(operands, 0) : nullptr;
    WfmFacade* p1 = given > 1 ? headerOf(operands, 1) : nullptr;
    // One live source is enough to make the result live, and so is a missing one. Static needs two
    // headers that are both static.
    if (p0 != nullptr && p1 != nullptr && p0->isWfmSetStatic() && p1->isWfmSetStatic())
        h->makeWfmSetStatic();
    else
        h->makeWfmSetLive();
    stateOf(token)->setExpectedWaveform(h);
}

// ---- Dispatchers

MathMeasOperatorSemanticAnalyzerForScopeData::MathMeasOperatorSemanticAnalyzerForScopeData(
    const char* name, MathMeasSemanticAnalyzer* scalar, MathMeasSemanticAnalyzer* vector,
    MathMeasSemanticAnalyzer* pixmap, MathMeasUnitsStrategy* units, MathMeasSemanticAnalyzer* next)
    : MathMeasSemanticAnalyzer(name, next, units), scalar(scalar), vector(vector), pixmap(pixmap)
{
}

// Counterpart of explicitUnits for the implicit dimensions, with the same order and the same
// meaning of false. It belongs to the dispatcher because these units are needed before the branch
// for the kind is chosen.
bool MathMeasOperatorSemanticAnalyzerForScopeData::implicitUnits(MathMeasTokenStackElem* token,
                                                                 MathMeasTokenStack* operands, MathMeasStatus* status)
{
    MathMeasUnitsStrategy* units = MathMeasFetchUnitsStrategy();
    OPERATOR_ASSERT(units != nullptr);
    if (units == nullptr)
        return false;
    units->MathMeasGenerateImplicitDimensionUnits(token, operands, status);
    if (status->MathMeasTestAndSetNonRecoverable())
        return false;
    units->MathMeasGenerateUserViewImplicitDimensionUnits(token, operands, status);
    return !status->MathMeasTestAndSetNonRecoverable();
}

// Completes the header that the first analyzer copied or built. A null header is asserted, and a
// scalar or pixmap result goes straight to the units.
void MathMeasOperatorSemanticAnalyzerForScopeData::MathMeasGenerateExpectedHeader(
    MathMeasTokenStackElem* token, MathMeasTokenStack* operands, MathMeasTokenStackCharacteristics*,
    MathMeasStatus* status)
{
    WfmFacade* h = stateOf(token)->getExpectedWaveform(false);
    OPERATOR_ASSERT(h != nullptr);
    if (h != nullptr && h->getWaveformDataType(0) == WFMDATA_VECTOR) {
        WfmFacade* p0 = headerOf(operands, 0);
        // Only a vector or pixmap operand has an implicit scale worth taking over. With a scalar
        // or a broken operand the result keeps the scales it already has.
        if (p0 != nullptr && rankOf(p0) != kScalar && rankOf(p0) != kInvalid) {
            h->setImplicitDimensionUserViewScale(p0->getImplicitDimensionUserViewScale(0, 0), 0, 0);
            h->setImplicitDimensionScale(p0->getImplicitDimensionScale(0, 0), 0, 0);
        }
        setPointDensity(h);
    }
    implicitUnits(token, operands, status);
}

// A branch left null is how an operator declares that it does not support a kind. That case and an
// invalid header end alike, in a recoverable error and a null return.
MathMeasSemanticAnalyzer* MathMeasOperatorSemanticAnalyzerForScopeData::mathmeasSemanticAnalysis(
    MathMeasTokenStackElem* token, MathMeasTokenStack*, MathMeas_Environment_Manager*,
    MathMeasTokenStackCharacteristics*, MathMeasStatus* status)
{
    MathMeasSemanticAnalyzer* next = nullptr;
    switch (rankOf(stateOf(token)->getExpectedWaveform(false))) {
    case kScalar: next = scalar; break;
    case kVector: next = vector; break;
    case kPixmap: next = pixmap; break;
    default: break;
    }
    if (next == nullptr)
        fail(status, MATHMEAS_ERR_OPERATOR_KIND, RECOVERABLE);
    return next;
}

void MathMeasOperatorSemanticAnalyzerForScopeData::MathMeasSetParentElement(MathMeasElement* element)
{
    for (MathMeasSemanticAnalyzer* a : {scalar, vector, pixmap})
        if (a != nullptr)
            a->MathMeasSetParentElement(element);
    MathMeasSemanticAnalyzer::MathMeasSetParentElement(element);
}

// Replaces the token's header by a copy of the more general operand, then corrects what has to be
// combined from both. If an operand has no header it returns early and the token's header stays as
// it was.
void MathMeasBinaryOperatorSemanticAnalyzerForScopeData::MathMeasGenerateExpectedHeader(
    MathMeasTokenStackElem* token, MathMeasTokenStack* operands, MathMeasTokenStackCharacteristics*,
    MathMeasStatus* status)
{
    WfmFacade* left = headerOf(operands, 1);
    WfmFacade* right = headerOf(operands, 0);
    if (left == nullptr || right == nullptr)
        return;
    const Rank l = rankOf(left), r = rankOf(right);
    OPERATOR_ASSERT(l != kInvalid && (l == kPixmap || r != kInvalid));
    // Equal ranks take the left operand. A scalar and a vector give ranks 0 and 1, so the right
    // one is copied; two vectors give 1 and 1, so the left one is.
    const bool takeRight = r != kInvalid && r > l;
    auto* h = new WfmFacade(takeRight ? *right : *left);
    // The waveform operand: the non-scalar one of a scalar and a waveform.
    const WfmFacade* waveform = nullptr;
    if (l == kVector && r == kScalar)
        waveform = left;
    else if (l == kScalar && (r == kVector || r == kPixmap))
        waveform = right;
    // The copy carries the flag of one operand only, so it is set anew from both: a static
    // reference combined with a live channel has to count as live.
    if (left->isWfmSetStatic() && right->isWfmSetStatic())
        h->makeWfmSetStatic();
    else
        h->makeWfmSetLive();
    // Slot 0 counts as none. With the left operand at 0 and the right at 3 the result gets 3; if
    // both have a slot, the left one is kept.
    h->setWaveformSourceSlot(left->getWaveformSourceSlot() != 0 ? left->getWaveformSourceSlot()
                                                                : right->getWaveformSourceSlot());
    if (left->getWaveformSetType() == WFMSET_TREVANISH && h->getWaveformSetType() == WFMSET_TREVANISH) {
        // Two vectors with 40 and 25 frames give 25, since a frame of the result needs one from
        // each side. A scalar beside a vector has no frames of its own and must not pull the count
        // down to 1, so there the vector alone decides.
        uint32_t frames = waveform != nullptr ? framesOf(waveform) : std::min(framesOf(left), framesOf(right));
        h->setNumberOfTrevanishs(frames > 1 ? frames : 1, 0);
    }
    stateOf(token)->setExpectedWaveform(h);
    if (h->getWaveformDataType(0) == WFMDATA_VECTOR) {
        // For a vector result the operand that is not a scalar gives the scales. With two vectors
        // it is the left one, in line with the choice of the header copied above.
        const WfmFacade* scales = l == kScalar ? right : left;
        h->setImplicitDimensionUserViewScale(scales->getImplicitDimensionUserViewScale(0, 0), 0, 0);
        h->setImplicitDimensionScale(scales->getImplicitDimensionScale(0, 0), 0, 0);
        setPointDensity(h);
    }
    implicitUnits(token, operands, status);
}

MathMeasOperatorSemanticAnalyzerForScalar::MathMeasOperatorSemanticAnalyzerForScalar(
    const char* name, MathMeasSemanticAnalyzer* measurement, MathMeasSemanticAnalyzer* constant,
    MathMeasUnitsStrategy* units, MathMeasSemanticAnalyzer* next)
    : MathMeasSemanticAnalyzer(name, next, units), measurement(measurement), constant(constant)
{
}

// Separates measured values from constants, which share one rank in the dispatcher. For a binary
// operator the header must first have gone through the scalar version of the header step below,
// which settles mixed operands.
MathMeasSemanticAnalyzer* MathMeasOperatorSemanticAnalyzerForScalar::mathmeasSemanticAnalysis(
    MathMeasTokenStackElem* token, MathMeasTokenStack*, MathMeas_Environment_Manager*,
    MathMeasTokenStackCharacteristics*, MathMeasStatus* status)
{
    MathMeasSemanticState* state = stateOf(token);
    state->setComposite(true);
    const WfmFacade* h = state->getExpectedWaveform(false);
    OPERATOR_ASSERT(h != nullptr);
    MathMeasSemanticAnalyzer* next = nullptr;
    // A null header is turned into the invalid kind and so ends in the default branch. That branch
    // asserts and returns null without an error, while a kind that merely has no analyzer gives a
    // recoverable one.
    switch (h != nullptr ? h->getWaveformDataType(0) : WFMDATA_INVALID) {
    case WFMDATA_SCALAR_MEAS: next = measurement; break;
    case WFMDATA_SCALAR_CONST: next = constant; break;
    default: OPERATOR_ASSERT(!"scalar result of another kind"); return nullptr;
    }
    if (next == nullptr)
        fail(status, MATHMEAS_ERR_OPERATOR_KIND, RECOVERABLE);
    return next;
}

void MathMeasOperatorSemanticAnalyzerForScalar::MathMeasSetParentElement(MathMeasElement* element)
{
    for (MathMeasSemanticAnalyzer* a : {measurement, constant})
        if (a != nullptr)
            a->MathMeasSetParentElement(element);
    MathMeasSemanticAnalyzer::MathMeasSetParentElement(element);
}

// Corrects the dispatcher's choice for scalars. A constant and a measurement have the same rank,
// so the left one was copied there; in 2 * measurement that is the constant, and the result would
// be taken for a constant. Here the measurement wins on either side, and only two constants stay a
// constant.
void MathMeasBinaryOperatorSemanticAnalyzerForScalar::MathMeasGenerateExpectedHeader(MathMeasTokenStackElem* token,
                                                                                    MathMeasTokenStack* operands,
                                                                                    MathMeasTokenStackCharacteristics*,
                                                                                    MathMeasStatus*)
{
    WfmFacade* left = headerOf(operands, 1);
    WfmFacade* right = headerOf(operands, 0);
    if (left == nullptr || right == nullptr)
        return;
    OPERATOR_ASSERT(rankOf(left) == kScalar && rankOf(right) == kScalar);
    const bool takeRight = left->getWaveformDataType(0) == WFMDATA_SCALAR_CONST &&
                           right->getWaveformDataType(0) == WFMDATA_SCALAR_MEAS;
    auto* h = new WfmFacade(takeRight ? *right : *left);
    // Needed again because the new copy discards the flag that the dispatcher had combined.
    if (left->isWfmSetStatic() && right->isWfmSetStatic())
        h->makeWfmSetStatic();
    else
        h->makeWfmSetLive();
    stateOf(token)->setExpectedWaveform(h);
}

// ---- Analyzers with code generators

MathMeasOperatorSemanticAnalyzerWithCodeGenerators::MathMeasOperatorSemanticAnalyzerWithCodeGenerators(
    const char* name, MathMeasTokenCodeGenerator* generator,
    MathMeasSemanticStrategyForAnalyzersWithCodeGenerators* strategy, MathMeasUnitsStrategy* units,
    MathMeasSemanticAnalyzer* next)
    : MathMeasSemanticAnalyzerWithCodeGenerators(
          name, strategy != nullptr ? strategy : new MathMeasSemanticStrategyForOperatorAnalyzersWithCodeGenerators(generator),
          next, units)
{
}

// The result of explicitUnits is not used because nothing follows that depends on it; an error
// remains in the status.
void MathMeasOperatorSemanticAnalyzerWithCodeGenerators::MathMeasGenerateExpectedHeader(
    MathMeasTokenStackElem* token, MathMeasTokenStack* operands, MathMeasTokenStackCharacteristics*,
    MathMeasStatus* status)
{
    explicitUnits(MathMeasFetchUnitsStrategy(), token, operands, status);
}

// Describes a vector computed from a single waveform. Much of the operand's header may have been
// copied into the result, so what no longer holds for computed data is overwritten here: format,
// scales, units, sweep and spacing.
void MathMeasOperatorSemanticAnalyzerForVlist::MathMeasGenerateExpectedHeader(MathMeasTokenStackElem* token,
                                                                              MathMeasTokenStack* operands,
                                                                              MathMeasTokenStackCharacteristics*,
                                                                              MathMeasStatus* status)
{
    WfmFacade* h = stateOf(token)->getExpectedWaveform(false);
    WfmFacade* p0 = headerOf(operands, 0);
    // The operand may be a pixmap although the result is a vector, which is why both ranks are
    // accepted.
    OPERATOR_ASSERT(h != nullptr && p0 != nullptr && (rankOf(p0) == kVector || rankOf(p0) == kPixmap));
    if (h == nullptr || p0 == nullptr)
        return;
    h->setCurveState(WfmCurveStateFlags(2, 2, 2, 2), 0, 0);
    const ExpStorageType storage = p0->getExplicitDimensionStorageType(0, 0);
    switch (storage) {
    case EXPLICIT_SAMPLE:
    case EXPLICIT_MIN_MAX:
        // Samples and min-max pairs are computed as floats, so the sizes are laid out again for 4
        // bytes per point with the number of points unchanged. The storage type is kept, so pairs
        // stay pairs.
        setFloatSizes(h, p0);
        h->setExplicitDimensionStorageType(storage, 0, 0);
        setFloatRanges(h);
        break;
    case EXPLICIT_VERT_HIST:
    case EXPLICIT_HOR_HIST:
        // Decided by the format in the result's header, not in the operand's. Histograms keep
        // their integer counts, so no float sizes are set for them.
        switch (h->getExplicitDimensionFormat(0, 0)) {
        case EXPLICIT_UINT32:
            h->setNValueINT16(0, 0, 0);
            h->setOverRangeINT16(-1, 0, 0);
            h->setUnderRangeINT16(-1, 0, 0);
            break;
        case EXPLICIT_UINT64:
            h->setNValueINT32(0, 0, 0);
            h->setOverRangeINT32(-1, 0, 0);
            h->setUnderRangeINT32(-1, 0, 0);
            break;
        default:
            // A histogram read from the settings in another format: refused.
            fail(status, MATHMEAS_ERR_STORAGE_TYPE);
            return;
        }
        break;
    case EXPLICIT_ROW_ORDER:
    case EXPLICIT_COLUMN_ORDER: fail(status, MATHMEAS_ERR_STORAGE_TYPE); return;
    // Returns with no error in the status; an unknown storage type is treated as a fault in the
    // program, not in the user's expression.
    default: OPERATOR_ASSERT(!"storage type outside the table"); return;
    }
    // The computed samples are values in their own right, so scale 1 and offset 0 keep a copied
    // scale from being applied to them a second time. The view scale still comes from the operand.
    h->setExplicitDimensionScale(1.0, 0, 0);
    h->setExplicitDimensionUserViewScale(p0->getExplicitDimensionUserViewScale(0, 0), 0, 0);
    h->setExplicitDimensionUserViewOffset(0.0, 0, 0);
    h->setExplicitDimensionOffset(0.0, 0, 0);
    // After a failure the base type, sweep mode and spacing are not set, so the header is
    // incomplete and must not be used once the status holds an error.
    if (!explicitUnits(MathMeasFetchUnitsStrategy(), token, operands, status))
        return;
    h->setBaseType(p0->getBaseType(0, 0), 0, 0);
    h->setSweepMode(SWEEP_ET, 0, 0);
    h->setRealPointSpacing(1, 0, 0);
}

// Vector result of two operands, at least one of them a waveform. Unlike the version for one
// operand it produces only float samples, so the ranges need no choice by format.
void MathMeasBinaryOperatorSemanticAnalyzerForVlist::MathMeasGenerateExpectedHeader(MathMeasTokenStackElem* token,
                                                                                    MathMeasTokenStack* operands,
                                                                                    MathMeasTokenStackCharacteristics*,
                                                                                    MathMeasStatus* status)
{
    WfmFacade* h = stateOf(token)->getExpectedWaveform(false);
    WfmFacade* left = headerOf(operands, 1);
    WfmFacade* right = headerOf(operands, 0);
    if (h == nullptr || left == nullptr || right == nullptr)
        return;
    const Rank l = rankOf(left), r = rankOf(right);
    OPERATOR_ASSERT(l != kInvalid && r != kInvalid);
    h->setExplicitDimensionScale(1.0, 0, 0);
    h->setExplicitDimensionOffset(0.0, 0, 0);
    h->setExplicitDimensionUserViewOffset(0.0, 0, 0);
    h->setExplicitDimensionUserViewScale(
        (l == kScalar ? right : left)->getExplicitDimensionUserViewScale(0, 0), 0, 0);

    ExpStorageType storage = EXPLICIT_SAMPLE;
    if (l == kScalar) {
        storage = right->getExplicitDimensionStorageType(0, 0);
    } else {
        const ExpStorageType ls = left->getExplicitDimensionStorageType(0, 0);
        // A scalar has no storage type of its own. Taking over the left one keeps the assertion
        // meaningful and leaves the decision to the left operand.
        const ExpStorageType rs = r == kScalar ? ls : right->getExplicitDimensionStorageType(0, 0);
        OPERATOR_ASSERT(ls <= EXPLICIT_COLUMN_ORDER && rs <= EXPLICIT_COLUMN_ORDER);
        const bool leftPlain = ls == EXPLICIT_SAMPLE || ls == EXPLICIT_MIN_MAX;
        const bool rightPlain = r == kScalar || rs == EXPLICIT_SAMPLE || rs == EXPLICIT_MIN_MAX;
        // With a waveform on the left, only samples and min-max pairs can be combined point by
        // point. A histogram or pixmap layout on either side is refused, and the result's sizes
        // are then never set.
        if (!leftPlain || !rightPlain) {
            fail(status, MATHMEAS_ERR_STORAGE_TYPE);
            return;
        }
        // Min-max stays min-max only with min-max (or a scalar); with samples the pairs go.
        storage = ls == EXPLICIT_MIN_MAX && (r == kScalar || rs == EXPLICIT_MIN_MAX) ? EXPLICIT_MIN_MAX
                                                                                      : EXPLICIT_SAMPLE;
    }
    h->setExplicitDimensionStorageType(storage, 0, 0);
    setFloatRanges(h);
    if (!explicitUnits(MathMeasFetchUnitsStrategy(), token, operands, status))
        return;
    // A scalar has no say in the base. Two waveforms keep a base they share; if they differ, for
    // example time against another base, the result falls back to time.
    BaseType base = BASE_TIME;
    if (l == kScalar)
        base = right->getBaseType(0, 0);
    else if (r == kScalar)
        base = left->getBaseType(0, 0);
    else if (left->getBaseType(0, 0) == right->getBaseType(0, 0))
        base = left->getBaseType(0, 0);
    h->setBaseType(base, 0, 0);
    h->setSweepMode(SWEEP_ET, 0, 0);
    h->setRealPointSpacing(1, 0, 0);
    h->setCurveState(WfmCurveStateFlags(2, 2, 2, 2), 0, 0);
    // Of two vectors the shorter sets the size: 1000 and 500 points give 500, because beyond that
    // one operand has no data. Equal lengths take the left one. The lengths are compared in
    // points, so different sample formats do not matter.
    const WfmFacade* size = nullptr;
    if (l == kScalar)
        size = right;
    else if (r == kScalar)
        size = left;
    else
        size = right->getRecordLength(0, 0) < left->getRecordLength(0, 0) ? right : left;
    OPERATOR_ASSERT(rankOf(size) == kVector);
    // Takes the charges of the chosen operand along with its data, in float format, whatever
    // format the operand itself has.
    setFloatSizes(h, size);
}

// ---- Binary operations on measurement values

MathMeasSemanticStrategyForBinaryOperatorSemanticAnalyzerForMeasurements::
    MathMeasSemanticStrategyForBinaryOperatorSemanticAnalyzerForMeasurements(MathMeasTokenCodeGenerator* measMeas,
                                                                            MathMeasTokenCodeGenerator* constMeas,
                                                                            MathMeasTokenCodeGenerator* measConst)
    : MathMeasSemanticStrategyForOperatorAnalyzersWithCodeGenerators(measMeas), constMeas(constMeas),
      measConst(measConst)
{
}

// Chooses one of three generators by the kinds of the operands: the base class holds the one for
// two measurements, the members those with a constant on the left or on the right. The order
// counts, since 2 - x and x - 2 differ. Two constants do not belong here; the scalar analyzer
// sends them to its constant branch.
void MathMeasSemanticStrategyForBinaryOperatorSemanticAnalyzerForMeasurements::mathmeasModifySemanticBehaviour(
    MathMeasTokenStackElem* token, MathMeasTokenStack* operands, MathMeas_Environment_Manager* manager,
    MathMeasTokenStackCharacteristics* characteristics, MathMeasStatus* status)
{
    const WfmFacade* left = headerOf(operands, 1);
    const WfmFacade* right = headerOf(operands, 0);
    // A missing header becomes the invalid kind, matches none of the pairs and ends in the
    // assertion, with no code placed.
    const WfmDataType l = left != nullptr ? left->getWaveformDataType(0) : WFMDATA_INVALID;
    const WfmDataType r = right != nullptr ? right->getWaveformDataType(0) : WFMDATA_INVALID;
    if (l == WFMDATA_SCALAR_MEAS && r == WFMDATA_SCALAR_MEAS)
        MathMeasSemanticStrategyForOperatorAnalyzersWithCodeGenerators::mathmeasModifySemanticBehaviour(
            token, operands, manager, characteristics, status);
    else if (l == WFMDATA_SCALAR_CONST && r == WFMDATA_SCALAR_MEAS)
        constMeas.mathmeasModifySemanticBehaviour(token, operands, manager, characteristics, status);
    else if (l == WFMDATA_SCALAR_MEAS && r == WFMDATA_SCALAR_CONST)
        measConst.mathmeasModifySemanticBehaviour(token, operands, manager, characteristics, status);
    else
        OPERATOR_ASSERT(!"a binary measurement operation without a measurement");
}

// All three generators need the element, because which one will be used is known only when the
// operands are seen.
void MathMeasSemanticStrategyForBinaryOperatorSemanticAnalyzerForMeasurements::MathMeasSetParentElement(
    MathMeasElement* element)
{
    MathMeasSemanticStrategyForOperatorAnalyzersWithCodeGenerators::MathMeasSetParentElement(element);
    constMeas.MathMeasSetParentElement(element);
    measConst.MathMeasSetParentElement(element);
}

// A strategy passed in replaces the choice among the three generators, and constMeas and measConst
// are then not used here. Only with a null strategy is the one above built over all three.
MathMeasBinaryOperatorSemanticAnalyzerForMeasurements::MathMeasBinaryOperatorSemanticAnalyzerForMeasurements(
    const char* name, MathMeasTokenCodeGenerator* measMeas, MathMeasTokenCodeGenerator* constMeas,
    MathMeasTokenCodeGenerator* measConst, MathMeasSemanticStrategyForAnalyzersWithCodeGenerators* strategy,
    MathMeasUnitsStrategy* units, MathMeasSemanticAnalyzer* next)
    : MathMeasOperatorSemanticAnalyzerForMeasurements(
          name, measMeas,
          strategy != nullptr ? strategy
                              : new MathMeasSemanticStrategyForBinaryOperatorSemanticAnalyzerForMeasurements(
                                    measMeas, constMeas, measConst),
          units, next)
{
}
