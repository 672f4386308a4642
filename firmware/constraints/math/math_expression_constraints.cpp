/*
 * Compiles a math's expression into a stored definition and switches math waveforms on or off,
 * driven by change notices. Text from the user interface passes through mathMgrNewUIMathString
 * into the expression and the on/off state; a changed expression is compiled by
 * mathMgrNewMathString, a changed activation is carried out by mathMgrSetActivationState. The last
 * two share the resource table, code generation order and activation counters. A return of 1
 * refuses the request, 0 accepts it.
 */
#include "constraints/math/math_constraints.h"

#include <cstdint>
#include <cstring>

#include "constraints/constraint_support.h"
#include "diagnostics/error_reporter.h"
#include "mathmeas/compiler/code_gen_order.h"
#include "mathmeas/compiler/definition_bridge.h"
#include "mathmeas/compiler/math_syntax_error.h"
#include "mathmeas/compiler/mathmeas_status.h"
#include "mathmeas/compiler/resource_table.h"
#include "paramdb/constraint_manager.h"
#include "paramdb/dbms_records.h"

namespace {

constexpr uint32_t kOn = 0x00268004u, kOff = 0x00264004u;
constexpr uint32_t kTrue = 0x008B4004u, kFalse = 0x008B0004u;
constexpr uint32_t kDigSample = 0x000AC004u, kDigWfmDB = 0x010F0004u;
constexpr uint32_t kExprMath = 0x01658068u;   // mathWfmMgr_exprMath
constexpr uint32_t kActivation = 0x00C14050u; // wfmMgr_activationState
constexpr int kMaths = 4;
// Maths follow elements 0 to 3 in the state and activation arrays: math index 1 is element 5.
constexpr int kMathElementFirst = 4;
constexpr uint32_t kSyntaxError = 68;
// "MATH", the math's number and "=" come before the definition in a statement.
constexpr int32_t kStatementPrefix = 2 + 4;

template <typename T>
T* ptr(void** args, int i)
{
    return static_cast<T*>(args[i]);
}

}  // namespace

// Outputs: mathWfmMgr_tokenStackPtr (4), wfmMgr_resourceTable,
// wfmMgr_activationState (26), wfmMgr_activationCounters,
// mathMgr_userSpecifiedTheVertUnits (4), mathMgr_userSpecifiedTheHorzUnits (4),
// mathMgr_calculateVertScaleOffset (4), wfmMgr_codeGenOrder. Inputs:
// mathWfmMgr_exprMath (4), wfmMgr_state (12), measMgr_displayState (9),
// histogram_state.
int32_t mathMgrNewMathString(int32_t, void** args)
{
    int32_t* tokenStacks = ptr<int32_t>(args, 2);
    dbmsBlock* table = ptr<dbmsBlock>(args, 3);
    int16_t* activation = ptr<int16_t>(args, 4);
    dbmsBlock* counters = ptr<dbmsBlock>(args, 5);
    uint32_t* userVertUnits = ptr<uint32_t>(args, 6);
    uint32_t* userHorzUnits = ptr<uint32_t>(args, 7);
    uint32_t* calculateScale = ptr<uint32_t>(args, 8);
    dbmsBlock* order = ptr<dbmsBlock>(args, 9);
    const dbmsNString* expressions = ptr<const dbmsNString>(args, 10);

    // Notices are gathered first, so a math named by several of them compiles once, and
    // byExpression stays true if at least one came from the expression.
    bool triggered[kMaths] = {};
    bool byExpression[kMaths] = {};
    const dbmsParameterChangeNoticeType* notices = cfNotices(args);
    for (int32_t i = 0; i < cfNoticeCount(args); ++i) {
        const int32_t e = notices[i].elem;
        if (e < -1 || e >= kMaths) {
            CF_UNEXPECTED_NOTICE();
            return 1;
        }
        for (int m = 0; m < kMaths; ++m) {
            if (e == -1 || e == m) {
                triggered[m] = true;
                byExpression[m] |= notices[i].paramId == kExprMath;
            }
        }
    }

    // newMathString gets bare data pointers, so both blocks must have their full size before the
    // loop; a block left without data refuses the request.
    cfGrowBlock(table, RESOURCE_TABLE_BYTES);
    cfGrowBlock(order, CODE_GEN_ORDER_SIZE);
    if (table->data == nullptr || order->data == nullptr)
        return 1;
    for (int m = 0; m < kMaths; ++m) {
        if (!triggered[m])
            continue;
        // A new expression drops the user's unit choices, while another trigger recompiles and
        // keeps them. During a recall calculateScale keeps its value.
        if (byExpression[m]) {
            userVertUnits[m] = kFalse;
            userHorzUnits[m] = kFalse;
            if (!RecallInProgress)
                calculateScale[m] = kTrue;
        }
        // The extra zeroed byte ends the text even when numChars fills chars completely. A count
        // that is zero, negative or too large copies nothing and leaves an empty text.
        char text[sizeof expressions[m].chars + 1] = {};
        const int32_t n = expressions[m].numChars;
        std::memcpy(text, expressions[m].chars, n > 0 && n < static_cast<int32_t>(sizeof text) ? n : 0);
        MathMeasStatus status;
        // The first failure ends the loop, leaving later maths uncompiled. For "CH1+", position 10
        // in the statement becomes index 4 in the user's text.
        if (newMathString(m, text, &tokenStacks[m], &status, order->data, table->data, counters, activation) != 0) {
            // The error system reports the position within the definition.
            mathmeas_mathSyntaxErrorIndex =
                status.MathMeasFetchErrorCount() > 0 ? status.MathMeasFetchErrorPosition(0) - kStatementPrefix : 0;
            const int32_t code = status.MathMeasFetchErrorCode();
            ErrorReporterPtr->addError(code != 0 ? static_cast<uint32_t>(code) : kSyntaxError);
            return 1;
        }
    }
    return 0;
}

// Outputs: mathWfmMgr_exprMath (4), wfmMgr_state (12), mathWfmMgr_UIexprMath (4).
int32_t mathMgrNewUIMathString(int32_t, void** args)
{
    // One expression per request: a client batch with two cannot say which wins.
    if (cfNoticeCount(args) != 1)
        return 1;
    const int32_t m = cfNotices(args)[0].elem;
    if (m < 0 || m >= kMaths) {
        CF_UNEXPECTED_NOTICE();
        return 1;
    }
    dbmsNString* expressions = ptr<dbmsNString>(args, 2);
    uint32_t* states = ptr<uint32_t>(args, 3);
    dbmsNString* uiExpressions = ptr<dbmsNString>(args, 4);
    const dbmsNString& ui = uiExpressions[m];
    if (ui.numChars <= 0)
        return 0;
    // ui refers to the slot cleared below, so the copy and the blank test must come before
    // fillWith.
    expressions[m] = ui;
    // One single space switches the math off, other non-empty text switches it on: "CH1" for m = 1
    // sets states[5] to kOn.
    const bool blank = ui.numChars == 1 && ui.chars[0] == ' ';
    states[kMathElementFirst + m] = blank ? kOff : kOn;
    uiExpressions[m].fillWith("");
    return 0;
}

// Outputs: wfmMgr_activationState (26), wfmMgr_activationCounters,
// horzCmdr_acqMode, wfmMgr_codeGenOrder, wfmMgr_resourceTable,
// wfmMgr_deactivationCount. Inputs: wfmMgr_activationState at the check point
// (26), acqMgr_zvhMode, mathWfmMgr_tokenStackPtr (4).
int32_t mathMgrSetActivationState(int32_t, void** args)
{
    int16_t* activation = ptr<int16_t>(args, 2);
    dbmsBlock* counters = ptr<dbmsBlock>(args, 3);
    uint32_t* acqMode = ptr<uint32_t>(args, 4);
    dbmsBlock* codeGenOrder = ptr<dbmsBlock>(args, 5);
    dbmsBlock* table = ptr<dbmsBlock>(args, 6);
    dbmsBlock* deactivations = ptr<dbmsBlock>(args, 7);
    const int16_t* checkpoint = ptr<const int16_t>(args, 8);

    bool noticed[kMaths] = {};
    const dbmsParameterChangeNoticeType* notices = cfNotices(args);
    for (int32_t i = 0; i < cfNoticeCount(args); ++i) {
        if (notices[i].paramId != kActivation) {
            CF_UNEXPECTED_NOTICE();
            return 1;
        }
        // A notice for the whole array marks just the maths whose activation differs from the
        // check point: if activation[5] alone changed, math index 1 is marked. Elements outside 4
        // to 7 mark nothing.
        for (int e = kMathElementFirst; e < kMathElementFirst + kMaths; ++e)
            noticed[e - kMathElementFirst] |=
                notices[i].elem == e || (notices[i].elem == -1 && activation[e] != checkpoint[e]);
    }
    for (int e = kMathElementFirst; e < kMathElementFirst + kMaths; ++e) {
        if (!noticed[e - kMathElementFirst])
            continue;
        // A math that is going on displaces the waveform database mode; switching one off leaves
        // the mode alone.
        if (*acqMode == kDigWfmDB && activation[e] != 0)
            *acqMode = kDigSample;
        if (setMathActivationState(e, deactivations, codeGenOrder, table, counters, activation, 1) != 0)
            return 1;
    }
    return 0;
}
