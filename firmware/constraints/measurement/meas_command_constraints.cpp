// The measurement commands and modes: all display states, gating, the immediate
// and the snapshot measurement, clearing statistics.
#include "constraints/measurement/meas_constraints.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "constraints/constraint_support.h"
#include "display/zoom_constraint_lib.h"
#include "mathmeas/compiler/code_gen_order.h"
#include "mathmeas/compiler/definition_bridge.h"
#include "mathmeas/compiler/meas_settings.h"
#include "mathmeas/runtime/math_program_handles.h"
#include "paramdb/constraint_manager.h"
#include "paramdb/dbms_mem_cleanup.h"

namespace {

constexpr uint32_t kOn = 0x00268004u, kOff = 0x00264004u, kGpibOn = 0x00D14004u;
constexpr uint32_t kStart = 0x002B4004u, kDone = 0x000B8004u, kStartComm = 0x011BC004u;
constexpr uint32_t kGatingCursor = 0x00C58004u, kGatingOff = 0x00C5C004u;
constexpr uint32_t kCursorVbar = 0x0007C004u;
constexpr uint32_t kGating = 0x007A4170u;   // measMgr_gating
constexpr int32_t kNotMeasured = 14;

template <typename T>
T* ptr(void** args, int i)
{
    return static_cast<T*>(args[i]);
}

}  // namespace

int32_t avoidAllDisplayStateSides = 0;

// In/out: measMgr_allDisplayState. Output: measMgr_displayState (9). Input:
// measMgr_type (9).
int32_t measMgrSetAllDisplayStates(int32_t, void** args)
{
    uint32_t* all = ptr<uint32_t>(args, 2);
    uint32_t* display = ptr<uint32_t>(args, 3);
    const uint32_t* types = ptr<const uint32_t>(args, 4);
    if (*all == kOff) {
        std::fill(display + 1, display + MEAS_SLOTS, kOff);
    } else if (*all == kOn) {
        if (avoidAllDisplayStateSides) {
            avoidAllDisplayStateSides = 0;
            return 0;
        }
        for (int k = 1; k < MEAS_SLOTS; ++k) {
            if (types[k] != MEAS_TYPE_NONE)
                display[k] = kOn;
        }
    } else if (*all == kGpibOn) {
        *all = kOn;
        avoidAllDisplayStateSides = 1;
    } else {
        SYS_ASSERT(0);
        return 1;
    }
    return 0;
}

// Outputs: cursorMgr_state, cursorMgr_function, measMgr_startGate (9),
// measMgr_endGate (9), zoomMgr_multiState (4), zoomMgr_state. Inputs:
// measMgr_gating (9), cursorMgr_cursor1VBarPos, cursorMgr_cursor2VBarPos,
// zoomMgr_horzScale (4), zoomMgr_horzPos (4), zoomMgr_source (4).
int32_t measMgrGating(int32_t, void** args)
{
    if (RecallInProgress)
        return 0;
    uint32_t* cursorState = ptr<uint32_t>(args, 2);
    uint32_t* cursorFunction = ptr<uint32_t>(args, 3);
    double* startGate = ptr<double>(args, 4);
    double* endGate = ptr<double>(args, 5);
    uint32_t* zoomStates = ptr<uint32_t>(args, 6);
    uint32_t* zoomState = ptr<uint32_t>(args, 7);
    const uint32_t* gating = ptr<const uint32_t>(args, 8);
    const double cursor1 = *ptr<const double>(args, 9);
    const double cursor2 = *ptr<const double>(args, 10);
    const int32_t* factors = ptr<const int32_t>(args, 11);
    const float* positions = ptr<const float>(args, 12);
    const uint32_t* sources = ptr<const uint32_t>(args, 13);

    const dbmsParameterChangeNoticeType* notices = cfNotices(args);
    for (int32_t i = 0; i < cfNoticeCount(args); ++i) {
        const int32_t e = notices[i].elem;
        if (notices[i].paramId != kGating || e < -1 || e >= MEAS_SLOTS) {
            CF_UNEXPECTED_NOTICE();
            return 1;
        }
        for (int k = e < 0 ? 0 : e; k <= (e < 0 ? MEAS_SLOTS - 1 : e); ++k) {
            int32_t zoom = 0;
            if (gating[k] == kGatingCursor) {
                *cursorState = kOn;
                *cursorFunction = kCursorVbar;
                startGate[k] = std::min(cursor1, cursor2);
                endGate[k] = std::max(cursor1, cursor2);
            } else if (measGatingToBoolAndIdx(gating[k], &zoom)) {
                zoomStates[zoom] = kOn;
                *zoomState = kOn;
                int32_t factor = 1;
                float position = 50.0f;
                zOnZHParam2Acq(positions, factors, sources, zoom, &factor, &position);
                startGate[k] = position - 50.0 / factor;
                endGate[k] = position + 50.0 / factor;
            } else if (gating[k] != kGatingOff) {
                SYS_ASSERT(0);
                return 1;
            }
        }
    }
    return 0;
}

// In/out: measMgr_doImmedMeas. Outputs: measMgr_immedMeasInProgress,
// measMgr_errorState (9), measMgr_value (9), wfmMgr_codeGenOrder. Inputs:
// measMgr_type (9), measMgr_source1 (9), measMgr_source2 (9),
// wfmMgr_activationState (26). Started on active sources, the immediate
// measurement joins the order and the compile pass builds its program.
int32_t measMgrDoImmediateMeas(int32_t, void** args)
{
    uint32_t* command = ptr<uint32_t>(args, 2);
    uint32_t* inProgress = ptr<uint32_t>(args, 3);
    int32_t* errorStates = ptr<int32_t>(args, 4);
    double* results = ptr<double>(args, 5);
    dbmsBlock* order = ptr<dbmsBlock>(args, 6);
    const uint32_t* types = ptr<const uint32_t>(args, 7);
    if (*command != kStart) {
        *inProgress = kOff;
        return 0;
    }
    cfGrowBlock(order, CODE_GEN_ORDER_SIZE);
    // No measurement, or a source that is off (102 posted): not measured.
    if (types[0] == MEAS_TYPE_NONE || order->data == nullptr || prepareForImmedMeas(order->data) != 0) {
        errorStates[0] = kNotMeasured;
        results[0] = MEAS_NO_VALUE;
        *command = kDone;
        return 0;
    }
    *inProgress = kOn;
    return 0;
}

// In/out: measMgr_snapshot. Outputs: measMgr_snapshotActive,
// measMgr_snapResults (23), measMgr_parsedExprMeasPtr (9; slot 0 takes
// the snapshot's program). Inputs: the source (measMgr_source1 element 0),
// wfmMgr_activationState (26).
int32_t measMgrSnapshot(int32_t, void** args)
{
    uint32_t* command = ptr<uint32_t>(args, 2);
    uint32_t* active = ptr<uint32_t>(args, 3);
    double* values = ptr<double>(args, 4);
    int32_t* programs = ptr<int32_t>(args, 5);
    const uint32_t source = *ptr<const uint32_t>(args, 6);
    if (*command != kStart && *command != kStartComm) {
        *active = kOff;
        return 0;
    }
    // The bridge fills the parameter's typed records (the value at byte 0); the
    // database hands this constraint the 23 values alone.
    std::vector<uint8_t> results(MEAS_SNAPSHOT_RECORDS * MEAS_SNAPSHOT_RECORD_BYTES, 0);
    for (int32_t i = 0; i < MEAS_SNAPSHOT_RECORDS; ++i)
        std::memcpy(results.data() + i * MEAS_SNAPSHOT_RECORD_BYTES, &values[i], sizeof values[i]);
    int32_t program = 0;
    const int32_t failed = setupForMeasSnapshot(*command, results.data(), source, &program);
    for (int32_t i = 0; i < MEAS_SNAPSHOT_RECORDS; ++i)
        std::memcpy(&values[i], results.data() + i * MEAS_SNAPSHOT_RECORD_BYTES, sizeof values[i]);
    if (failed != 0) {
        *command = kDone;
        return 1;
    }
    // The committed database keeps one of the two programs; the other goes.
    const int32_t old = programs[0];
    programs[0] = program;
    registerForAllocatedMemoryCleanup(deleteMathMeasCode, mathmeasHandleAsPointer(old), deleteMathMeasCode,
                                      mathmeasHandleAsPointer(program));
    *active = kOn;
    return 0;
}

// In/out: measMgr_clearStatistic (9). Force: measMgr_mean (9), whose notice
// makes the statistics go out again.
int32_t measMgrClearStatistics(int32_t, void** args)
{
    uint32_t* commands = ptr<uint32_t>(args, 2);
    int32_t* force = ptr<int32_t>(args, 3);
    bool cleared = false;
    for (int k = 0; k < MEAS_SLOTS; ++k) {
        if (commands[k] == kOn) {
            commands[k] = kOff;
            cleared = true;
        }
    }
    if (cleared)
        std::fill(force + 1, force + MEAS_SLOTS, -9);
    return 0;
}
