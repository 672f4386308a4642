// Compiling a slot when its type, sources or expression change, the user
// interface's notices of those changes, and what changed activation states make
// active.
#include "constraints/measurement/meas_constraints.h"

#include <cstring>
#include <limits>

#include "constraints/constraint_support.h"
#include "diagnostics/error_reporter.h"
#include "display/meas_indicators.h"
#include "mathmeas/compiler/code_gen_order.h"
#include "mathmeas/compiler/definition_bridge.h"
#include "mathmeas/compiler/mathmeas_db_headers.h"
#include "mathmeas/compiler/mathmeas_status.h"
#include "mathmeas/compiler/meas_settings.h"
#include "mathmeas/compiler/resource_table.h"
#include "mathmeas/compiler/resource_table_dump.h"
#include "mathmeas/runtime/math_program_handles.h"
#include "paramdb/constraint_manager.h"
#include "paramdb/dbms_mem_cleanup.h"
#include "platform/sys_log.h"

namespace {

constexpr uint32_t kType = 0x00778270u;      // measMgr_type
constexpr uint32_t kSource1 = 0x0042C070u;   // measMgr_source1
constexpr uint32_t kSource2 = 0x00430070u;   // measMgr_source2
constexpr uint32_t kExpr = 0x008AC068u;      // measMgr_exprMeas
constexpr uint32_t kDisplayState = 0x00998070u;
constexpr uint32_t kActivation = 0x00C14050u;   // wfmMgr_activationState
constexpr uint32_t kYt = 0x000E0004u, kXy = 0x000DC004u, kXyz = 0x0058C004u;
constexpr int32_t kNotMeasured = 14;
constexpr int kMeasRowFirst = 12, kMeasRowLast = 19, kHistogramRow = 20;
constexpr uint32_t kXyError = 34, kXyzError = 35;
constexpr int32_t kDefinitionMeas = 4;   // the compiler's kind of a measurement definition

template <typename T>
T* ptr(void** args, int i)
{
    return static_cast<T*>(args[i]);
}

// Handles ride in the cleanup registry's pointers; a handle is never an address.
void* handleAsPointer(int32_t handle)
{
    return reinterpret_cast<void*>(static_cast<uintptr_t>(static_cast<uint32_t>(handle)));
}
void destroyProgram(void* handle)
{
    mathProgramDestroy(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle)));
}
// The program the committed database does not keep goes: the old one on a commit,
// the new one on a refusal.
void superseded(int32_t old, int32_t now)
{
    if (old != now)
        registerForAllocatedMemoryCleanup(destroyProgram, handleAsPointer(old), destroyProgram,
                                          handleAsPointer(now));
}

// Slots [first, last] of a notice of `param`; false for another parameter or an
// element outside the nine.
bool slotsOf(const dbmsParameterChangeNoticeType& n, uint32_t param, int* first, int* last)
{
    if (n.paramId != param || n.elem < -1 || n.elem >= MEAS_SLOTS)
        return false;
    *first = n.elem < 0 ? 0 : n.elem;
    *last = n.elem < 0 ? MEAS_SLOTS - 1 : n.elem;
    return true;
}

// A slot's definition: its statement parsed into a token stack, its sources in
// the resource table and, once it is active, a place in the order so that the
// compile pass builds its program.
using Parse = int32_t (*)(int32_t, uint32_t, uint32_t, uint32_t, int32_t*, uint8_t*, uint8_t*, dbmsBlock*,
                          int16_t*);

// Far from both ends of a count, whatever a definition adds or takes.

void resetIndicators(uint32_t type)
{
    for (int i = 0; i <= 17; ++i)
        fMeasIndVals[i] = std::numeric_limits<float>::quiet_NaN();
    fMeasIndVals[18] = 0.0f;
    fMeasIndVals[19] = 0.0f;
    fMeasIndVals[20] = 1.0f;
    fMeasIndVals[22] = RecallInProgress || type == MEAS_TYPE_NONE ? 1.0f : 0.0f;
}

// Outputs: measMgr_value (9), measMgr_errorState (9), measMgr_parsedExprMeasPtr
// (9), wfmMgr_resourceTable, wfmMgr_activationState (26),
// wfmMgr_activationCounters, measMgr_tokenStackPtr (9), wfmMgr_codeGenOrder.
// Inputs: measMgr_type (9), measMgr_source1 (9), measMgr_source2 (9),
// wfmMgr_state (12), measMgr_displayState (9), histogram_state,
// measMgr_measIdxToAnnotate.
int32_t redefine(void** args, uint32_t param, Parse parse)
{
    double* results = ptr<double>(args, 2);
    int32_t* errorStates = ptr<int32_t>(args, 3);
    dbmsBlock* table = ptr<dbmsBlock>(args, 5);
    int16_t* activation = ptr<int16_t>(args, 6);
    dbmsBlock* counters = ptr<dbmsBlock>(args, 7);
    int32_t* tokenStacks = ptr<int32_t>(args, 8);
    dbmsBlock* order = ptr<dbmsBlock>(args, 9);
    const uint32_t* types = ptr<const uint32_t>(args, 10);
    const uint32_t* sources1 = ptr<const uint32_t>(args, 11);
    const uint32_t* sources2 = ptr<const uint32_t>(args, 12);
    const int32_t annotated = *ptr<const int32_t>(args, 16);
    cfGrowBlock(table, RESOURCE_TABLE_BYTES);
    cfGrowBlock(order, CODE_GEN_ORDER_SIZE);
    if (table->data == nullptr || order->data == nullptr)
        return 1;
    const dbmsParameterChangeNoticeType* notices = cfNotices(args);
    for (int32_t i = 0; i < cfNoticeCount(args); ++i) {
        int first = 0, last = 0;
        if (!slotsOf(notices[i], param, &first, &last)) {
            CF_UNEXPECTED_NOTICE();
            return 1;
        }
        for (int a = first; a <= last; ++a) {
            results[a] = MEAS_NO_VALUE;
            errorStates[a] = kNotMeasured;
            if (param == kType && a == annotated)
                resetIndicators(types[a]);
            // The immediate measurement's type may be none until it is started.
            if (a == 0 && types[0] == MEAS_TYPE_NONE)
                continue;
            // A type the compiler cannot take is refused (69 posted).
            if (parse(a, types[a], sources1[a], sources2[a], &tokenStacks[a], order->data, table->data, counters,
                      activation) != 0)
                return 1;
        }
    }
    return 0;
}

}  // namespace

int32_t measMgrNewMeasType(int32_t, void** args) { return redefine(args, kType, newMeasType); }
int32_t measMgrNewMeasSource1(int32_t, void** args) { return redefine(args, kSource1, newMeasSource1); }
int32_t measMgrNewMeasSource2(int32_t, void** args) { return redefine(args, kSource2, newMeasSource2); }

// Outputs: measMgr_parsedExprMeasPtr (9), wfmMgr_resourceTable,
// wfmMgr_activationState (26), wfmMgr_activationCounters. Inputs:
// measMgr_exprMeas (9), wfmMgr_state (12), measMgr_displayState (9),
// histogram_state. A client's text compiles straight into the slot's program.
int32_t measMgrParseExpr(int32_t, void** args)
{
    int32_t* handles = ptr<int32_t>(args, 2);
    const dbmsNString* expressions = ptr<const dbmsNString>(args, 6);
    MathMeasStatus status;
    MathMeasDBptrs pointers{};
    pointers.kind = kDefinitionMeas;
    const dbmsParameterChangeNoticeType* notices = cfNotices(args);
    for (int32_t i = 0; i < cfNoticeCount(args); ++i) {
        int first = 0, last = 0;
        if (!slotsOf(notices[i], kExpr, &first, &last)) {
            CF_UNEXPECTED_NOTICE();
            return 1;
        }
        for (int b = first; b <= last; ++b) {
            char text[DBMS_NSTRING_MAX_CHARS + 1] = {};
            const int32_t n = expressions[b].numChars;
            std::memcpy(text, expressions[b].chars, n > 0 && n <= DBMS_NSTRING_MAX_CHARS ? n : 0);
            const int32_t old = handles[b];
            const int32_t failed = buildMeasExpressionFromString(b, text, &handles[b], &status, &pointers);
            if (failed != 0 || status.MathMeasIsError()) {
                handles[b] = old;
                SYS_logMsg("MEAS EXPRESSION ERROR - parseMeasExprFn()\n");
                return 1;
            }
            superseded(old, handles[b]);
        }
    }
    return 0;
}

// Force: measMgr_UIMeasString (8, element e - 1), measMgr_UItype,
// measMgr_UIsource1, measMgr_UIsource2 (9 each, element e). Triggers: the
// slot arrays of type, sources and display state.
int32_t measMgrForceNotifyPseudos(int32_t, void** args)
{
    int32_t* strings = ptr<int32_t>(args, 2);
    int32_t* others[3] = {ptr<int32_t>(args, 3), ptr<int32_t>(args, 4), ptr<int32_t>(args, 5)};
    const dbmsParameterChangeNoticeType* notices = cfNotices(args);
    for (int32_t i = 0; i < cfNoticeCount(args); ++i) {
        const dbmsParameterChangeNoticeType& n = notices[i];
        int first = 0, last = 0;
        if (!slotsOf(n, kType, &first, &last) && !slotsOf(n, kSource1, &first, &last) &&
            !slotsOf(n, kSource2, &first, &last) && !slotsOf(n, kDisplayState, &first, &last)) {
            cfLogUnexpectedForceNotify(n.paramId);
            continue;
        }
        for (int e = first < 1 ? 1 : first; e <= last; ++e) {
            strings[e - 1] = -9;
            for (int32_t* flags : others)
                flags[e] = -9;
        }
    }
    return 0;
}

// In/out: wfmMgr_activationState (26). Outputs: dsyMgr_format,
// wfmMgr_activationCounters, wfmMgr_codeGenOrder, wfmMgr_resourceTable,
// wfmMgr_deactivationCount. Inputs: wfmMgr_state (12), measMgr_displayState (9),
// histogram_state, wfmMgr_activationState (26) at the check point. A measurement,
// the histogram or another user that switches on holds what it reads and joins
// the order, so that the compile pass builds its program.
int32_t measHistZizIrMskCSetActState(int32_t, void** args)
{
    int16_t* activation = ptr<int16_t>(args, 2);
    uint32_t* format = ptr<uint32_t>(args, 3);
    dbmsBlock* counters = ptr<dbmsBlock>(args, 4);
    dbmsBlock* order = ptr<dbmsBlock>(args, 5);
    dbmsBlock* table = ptr<dbmsBlock>(args, 6);
    dbmsBlock* deactivations = ptr<dbmsBlock>(args, 7);
    const int16_t* checkpoint = ptr<const int16_t>(args, 11);
    bool noticed[RESOURCE_ACTIVATION_ROWS] = {};
    const dbmsParameterChangeNoticeType* notices = cfNotices(args);
    for (int32_t i = 0; i < cfNoticeCount(args); ++i) {
        const dbmsParameterChangeNoticeType& n = notices[i];
        if (n.paramId != kActivation || n.elem < -1 || n.elem >= RESOURCE_ACTIVATION_ROWS) {
            CF_UNEXPECTED_NOTICE();
            return 1;
        }
        for (int e = kMeasRowFirst; e < RESOURCE_ACTIVATION_ROWS; ++e)
            noticed[e] |= n.elem == e || (n.elem == -1 && activation[e] != checkpoint[e]);
    }
    for (int e = kMeasRowFirst; e < RESOURCE_ACTIVATION_ROWS; ++e) {
        if (!noticed[e])
            continue;
        if (e <= kMeasRowLast && *format != kYt && activation[e] != 0)
            *format = kYt;
        set_Meas_Histo_ZizIR_MaskC_ActivationState(e, deactivations, order, table, counters, activation);
        if (e != kHistogramRow)
            continue;
        if (*format == kXyz && !(activation[0] == activation[1] && activation[1] == activation[2])) {
            ErrorReporterPtr->addError(kXyzError);
            return 1;
        }
        if (*format == kXy && (activation[0] != activation[1] || activation[2] != activation[3])) {
            ErrorReporterPtr->addError(kXyError);
            return 1;
        }
    }
    return 0;
}
