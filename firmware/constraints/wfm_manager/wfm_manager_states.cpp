#include <algorithm>

#include "constraints/constraint_support.h"
#include "constraints/wfm_manager/wfm_manager_constraints.h"
#include "diagnostics/error_reporter.h"
#include "mathmeas/compiler/resource_table.h"
#include "paramdb/constraint_manager.h"
#include "paramdb/dbms_records.h"
#include "paramdb/isdb_facade.h"
#include "platform/sys_log.h"
#include "shellSym.h"

int32_t wfmMgrResourceVerifyLog = 0;
SHELL_VAR(wfmMgrResourceVerifyLog);

namespace {

constexpr uint32_t kOn = 0x00268004u, kOff = 0x00264004u;
constexpr uint32_t kYt = 0x000E0004u, kXy = 0x000DC004u, kXyz = 0x0058C004u;
constexpr uint32_t kExplicitInt16 = 0x00754004u;
constexpr uint32_t kFormat = 0x00124070u;     // dsyMgr_format
constexpr uint32_t kWfmState = 0x003C8070u;   // wfmMgr_state
constexpr uint32_t kMeasDisplayState = 0x00998070u;   // measMgr_displayState
constexpr int kWaveforms = 12;
constexpr int kChannel4 = 3;
constexpr int kMathFirst = 4, kRefFirst = 8, kHistogramRow = 20;

constexpr uint32_t kXyActivation = 34, kXyzChannel4 = 36, kHistogramFormat = 40, kReference = 74;

template <typename T>
T* ptr(void** args, int i)
{
    return static_cast<T*>(args[i]);
}

uint8_t countAt(const dbmsBlock* counters, int row)
{
    return counters != nullptr && counters->data != nullptr && row < counters->length ? counters->data[row] : 0;
}

// Whether to refuse, reporting why. A recall takes the recalled states as they
// are: the pass re-evaluates every state, and none of them is being switched.
bool refused(uint32_t errorId)
{
    if (RecallInProgress)
        return false;
    ErrorReporterPtr->addError(errorId);
    return true;
}

}  // namespace

// Outputs: wfmMgr_activationCounters, wfmMgr_activationState (26), wfmMgr_state
// (12), dsyMgr_format, spectral_gateWidth (4). Inputs: acqMgr_zvhState,
// wfmMgr_resourceTable, measMgr_displayState (9), histogram_state,
// refMgr_impDimCnt (4), refMgr_vertDataFormat (4), acqMgr_mainDuration,
// acqMgr_mainRealSampleRate.
int32_t wfmMgrSetUserStateCvx(int32_t, void** args)
{
    dbmsBlock* counters = ptr<dbmsBlock>(args, 2);
    int16_t* activation = ptr<int16_t>(args, 3);
    uint32_t* states = ptr<uint32_t>(args, 4);
    uint32_t* format = ptr<uint32_t>(args, 5);
    double* gateWidth = ptr<double>(args, 6);
    const uint32_t zvhState = *ptr<const uint32_t>(args, 7);
    const int32_t* impDimCnt = ptr<const int32_t>(args, 11);
    const uint32_t* vertDataFormat = ptr<const uint32_t>(args, 12);
    const double duration = *ptr<const double>(args, 13);
    const double sampleRate = *ptr<const double>(args, 14);

    // The states as they were switched: what this pass changes itself comes back
    // as a notice of its own.
    uint32_t switched[kWaveforms];
    std::copy(states, states + kWaveforms, switched);
    bool noticed[kWaveforms] = {};
    const dbmsParameterChangeNoticeType* notices = cfNotices(args);
    for (int32_t i = 0; i < cfNoticeCount(args); ++i) {
        if (notices[i].paramId == kFormat) {
            if (*format == kXy && zvhState == kOn) {
                for (int ch = 0; ch < 4; ++ch) {
                    if (activation[ch] != 0 && states[ch] == kOff && refused(kXyActivation))
                        return 1;
                }
            } else if (*format == kXyz && activation[kChannel4] != 0) {
                // Held by something beside its own display.
                if (countAt(counters, kChannel4) > 1 || states[kChannel4] == kOff) {
                    if (refused(kXyzChannel4))
                        return 1;
                } else {
                    states[kChannel4] = kOff;
                }
            }
            continue;
        }
        if (notices[i].paramId != kWfmState) {
            CF_UNEXPECTED_NOTICE();
            return 1;
        }
        const int32_t e = notices[i].elem;
        if (e < 0 || e >= kWaveforms) {
            CF_UNEXPECTED_NOTICE();
            return 1;
        }
        noticed[e] = true;
        const bool on = states[e] == kOn;
        // A math turning on starts with a spectral gate the acquisition can fill.
        if (on && e >= kMathFirst && e < kRefFirst && !RecallInProgress && sampleRate > 0.0)
            gateWidth[e - kMathFirst] = std::min(duration, 2000000.0 / sampleRate);
        if (*format == kXy) {
            // Turning off what another function still reads would break the pair.
            if (!on && countAt(counters, e) > 1) {
                if (refused(kXyActivation))
                    return 1;
                continue;
            }
            if (e < kMathFirst) {
                states[e ^ 1] = states[e];
            } else if (e < kRefFirst) {
                if (on)
                    *format = kYt;
            } else {
                const int partner = kRefFirst + ((e - kRefFirst) ^ 1);
                auto pairable = [&](int r) {
                    return impDimCnt[r - kRefFirst] <= 1 && vertDataFormat[r - kRefFirst] == kExplicitInt16;
                };
                if (pairable(e) && pairable(partner)) {
                    states[partner] = states[e];
                } else if (on) {
                    if (refused(kReference))
                        return 1;
                } else {
                    states[partner] = kOff;
                }
            }
        } else if (*format == kXyz) {
            if (e < 3) {
                for (int ch = 0; ch < 3; ++ch)
                    states[ch] = states[e];
            } else if (e >= kRefFirst && on && refused(kReference)) {
                return 1;
            }
        }
    }
    for (int e = 0; e < kWaveforms; ++e) {
        if (noticed[e])
            set_CH_Math_Ref_UserState(switched[e] == kOn ? kOn : kOff, e, counters, activation);
    }
    return 0;
}

// Outputs: wfmMgr_activationCounters, wfmMgr_activationState (26), dsyMgr_format.
// Inputs: histogram_state, acqMgr_zvhState, wfmMgr_resourceTable, wfmMgr_state
// (12), measMgr_displayState (9). Force: histogram_state.
int32_t wfmMgrSetHistoUserState(int32_t, void** args)
{
    dbmsBlock* counters = ptr<dbmsBlock>(args, 2);
    int16_t* activation = ptr<int16_t>(args, 3);
    uint32_t* format = ptr<uint32_t>(args, 4);
    const uint32_t histogramState = *ptr<const uint32_t>(args, 5);
    const uint32_t zvhState = *ptr<const uint32_t>(args, 6);
    set_Histo_UserState(histogramState == kOn ? kOn : kOff, 0, counters, activation);
    *ptr<int32_t>(args, 10) = -9;
    if (histogramState != kOff && zvhState != kOn && *format != kYt) {
        *format = kYt;
        ErrorReporterPtr->addError(kHistogramFormat);
        return 0x100;
    }
    return 0;
}

// Outputs: wfmMgr_activationCounters, wfmMgr_activationState (26). Inputs:
// wfmMgr_resourceTable, wfmMgr_state (12), measMgr_displayState (9),
// histogram_state.
int32_t wfmMgrSetMeasUserState(int32_t, void** args)
{
    dbmsBlock* counters = ptr<dbmsBlock>(args, 2);
    int16_t* activation = ptr<int16_t>(args, 3);
    const uint32_t* measStates = ptr<const uint32_t>(args, 6);
    bool noticed[9] = {};
    const dbmsParameterChangeNoticeType* notices = cfNotices(args);
    for (int32_t i = 0; i < cfNoticeCount(args); ++i) {
        const int32_t slot = notices[i].elem;
        if (slot < -1 || slot > 8) {
            CF_UNEXPECTED_NOTICE();
            return 1;
        }
        for (int m = 1; m <= 8; ++m) {
            noticed[m] |= slot == m || (slot == -1 && measStates[m] != dbCheckPoint->getEnumAt(
                                                          kMeasDisplayState, static_cast<uint32_t>(m), dbErrorAssert, 0));
        }
    }
    // The immediate measurement (slot 0) holds nothing of its own.
    for (int m = 1; m <= 8; ++m) {
        if (noticed[m])
            set_Meas_UserState(measStates[m] == kOn ? kOn : kOff, m, counters, activation);
    }
    return 0;
}

// Outputs: wfmMgr_activationCounters, wfmMgr_activationState (26). Inputs:
// wfmMgr_resourceTable, wfmMgr_state (12), measMgr_displayState (9),
// histogram_state. A count a client or a lost update left wrong is rewritten.
// Every re-evaluation pass runs it last, so a recall (whose set-up writes the
// user and activation states without counting what they hold) ends with the
// counts of what it recalled. Not in a pass another follows: that one counts its
// changes from this pass's values, a rebuild here would count them twice.
int32_t wfmMgrResourceVerify(int32_t, void** args)
{
    if (RecallInProgress && RecallPassFollows)
        return 0;
    dbmsBlock* counters = ptr<dbmsBlock>(args, 2);
    int16_t* activation = ptr<int16_t>(args, 3);
    const dbmsBlock* table = ptr<const dbmsBlock>(args, 4);
    const uint32_t* wfmStates = ptr<const uint32_t>(args, 5);
    const uint32_t* measStates = ptr<const uint32_t>(args, 6);
    const uint32_t histogramState = *ptr<const uint32_t>(args, 7);
    const auto cell = [table](int row, int column) -> uint8_t {
        const int offset = row * FIRST_Column_Size + column;
        return table != nullptr && table->data != nullptr && offset < table->length ? table->data[offset] : 0;
    };
    // A user counts while its row is active; the users of columns 13-17 (rows
    // 21-25) are switched by their own subsystems, and this leaves them as set.
    const auto inUse = [activation](int column) {
        const int row = resourceTableColumnToRow(column);
        return row >= 0 && activation[row] != 0;
    };
    uint8_t users[RESOURCE_ACTIVATION_ROWS] = {};
    for (int row = 0; row < RESOURCE_ACTIVATION_ROWS; ++row) {
        int n = 0;
        if (row < kWaveforms)
            n += wfmStates[row] == kOn;
        else if (row < kHistogramRow)
            n += measStates[row - 11] == kOn;
        else if (row == kHistogramRow)
            n += histogramState == kOn;
        for (int c = 0; c < FIRST_Column_Size; ++c) {
            const uint8_t v = cell(row, c);
            if (v == 0 || !inUse(c))
                continue;
            if (c >= 4 && c < 12)   // a measurement: once per source
                n += ((v & 0x0F) != 0) + ((v & 0xF0) != 0);
            else
                n += 1;
        }
        users[row] = static_cast<uint8_t>(std::min(n, 127));
    }
    cfGrowBlock(counters, RESOURCE_ACTIVATION_ROWS);
    if (counters->data == nullptr)
        return 1;
    bool corrected = false;
    for (int row = 0; row < RESOURCE_ACTIVATION_ROWS; ++row) {
        const int16_t state = row > kHistogramRow ? activation[row] : users[row] != 0 ? 1 : 0;
        if (counters->data[row] != users[row] || activation[row] != state) {
            counters->data[row] = users[row];
            activation[row] = state;
            corrected = true;
        }
    }
    if (corrected && wfmMgrResourceVerifyLog != 0)
        SYS_syncLogMsg("Resource Account Correction On MAIN\n");
    return 0;
}

// Output: wfmMgr_newTransactionCountToRTL.
int32_t wfmMgrNewTransCountToRTL(int32_t, void** args)
{
    *ptr<uint32_t>(args, 2) = 0x008B0004u;   // DBMSfalse
    return 0;
}
