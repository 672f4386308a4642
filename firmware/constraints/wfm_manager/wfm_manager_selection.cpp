/*
 * Keeps the last selected waveform, overall and per group, in step with the on/off states.
 * wfmMgrLastSelected works from state notices and re-evaluates the five selections;
 * wfmMgrLastSelectedWfm goes the other way and copies an overall pick into its groups. Both rely
 * on one index order: channels 0-3, math 4-7, references 8-11.
 */
#include "constraints/constraint_support.h"
#include "constraints/conversions/wfm_enum.h"
#include "constraints/wfm_manager/wfm_manager_constraints.h"
#include "paramdb/constraint_manager.h"

namespace {

constexpr uint32_t kOn = 0x00268004u;
constexpr uint32_t kWfmState = 0x003C8070u;   // wfmMgr_state
constexpr int kWaveforms = 12;

template <typename T>
T* ptr(void** args, int i)
{
    return static_cast<T*>(args[i]);
}

// The groups of the last selections, as waveform index ranges [first, last].
struct Group {
    int output;   // argument of the group's last selection
    int first, last;
};
// Outputs in argument order: any waveform, channel, math, reference, live.
const Group kGroups[] = {{2, 0, 11}, {3, 0, 3}, {4, 4, 7}, {5, 8, 11}, {6, 0, 7}};

}  // namespace

// Outputs: wfmMgr_lastSelectedWFM, …CHAN, …MATH, …REF, …LIVE. Input:
// wfmMgr_state (12).
int32_t wfmMgrLastSelected(int32_t, void** args)
{
    const uint32_t* states = ptr<const uint32_t>(args, 7);
    int chosen = -1;
    const dbmsParameterChangeNoticeType* notices = cfNotices(args);
    for (int32_t i = 0; i < cfNoticeCount(args); ++i) {
        const int32_t e = notices[i].elem;
        if (notices[i].paramId != kWfmState || e < 0 || e >= kWaveforms) {
            CF_UNEXPECTED_NOTICE();
            return 1;
        }
        // The lowest index wins, whatever the notice order. If 2 and 5 turn on together, overall,
        // channel and live take 2, while a math selection of 6 that is still on stays.
        if (states[e] == kOn && (chosen < 0 || e < chosen))
            chosen = e;
    }
    for (const Group& g : kGroups) {
        uint32_t* selected = ptr<uint32_t>(args, g.output);
        int index = convertWfmEnumToIndex(*selected);
        // In a recall the recalled selections stand, unless the waveform is off.
        if (!RecallInProgress && chosen >= g.first && chosen <= g.last)
            index = chosen;
        // The range tests come first so that an index outside the group never reaches states[].
        if (index < g.first || index > g.last || states[index] != kOn) {
            for (int w = g.first; w <= g.last; ++w) {
                if (states[w] == kOn) {
                    index = w;
                    break;
                }
            }
        }
        // With nothing on in the group, the old selection stays.
        if (index >= g.first && index <= g.last)
            *selected = convertIndexToWfmEnum(index);
    }
    return 0;
}

// Outputs: wfmMgr_lastSelectedCHAN, …MATH, …REF, …LIVE. Inputs:
// wfmMgr_lastSelectedWFM, wfmMgr_state (12).
int32_t wfmMgrLastSelectedWfm(int32_t, void** args)
{
    const uint32_t selected = *ptr<const uint32_t>(args, 6);
    const uint32_t* states = ptr<const uint32_t>(args, 7);
    const int index = convertWfmEnumToIndex(selected);
    if (index < 0 || index >= kWaveforms) {
        SYS_ASSERT(0);
        return 1;
    }
    // Rejected before any output is written.
    if (states[index] != kOn)
        return 1;
    // Channels and math also set the live selection; references do not.
    if (index < 4) {
        *ptr<uint32_t>(args, 2) = selected;
        *ptr<uint32_t>(args, 5) = selected;
    } else if (index < 8) {
        *ptr<uint32_t>(args, 3) = selected;
        *ptr<uint32_t>(args, 5) = selected;
    } else {
        *ptr<uint32_t>(args, 4) = selected;
    }
    return 0;
}
