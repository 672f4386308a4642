// The zoom state and the user interface's zoom buttons.
#include "constraints/zoom/zoom_constraints.h"

#include <algorithm>

#include "constraints/constraint_support.h"
#include "diagnostics/error_reporter.h"
#include "display/dsy_zoom_box.h"
#include "paramdb/constraint_manager.h"

namespace {

constexpr uint32_t kOn = 0x00268004u, kOff = 0x00264004u;
constexpr uint32_t kStart = 0x002B4004u, kDone = 0x000B8004u;
constexpr uint32_t kYt = 0x000E0004u, kScrollStop = 0x016F0004u;
constexpr uint32_t kHorizontal = 0x00A20004u, kVertical = 0x00A24004u;
constexpr uint32_t kHorzButton = 0x01070070u;    // zoomMgr_UIhorzButton
constexpr uint32_t kStateButton = 0x016DC070u;   // zoomMgr_UIstateButton
constexpr uint32_t kVertButton = 0x016E0070u;    // zoomMgr_UIvertButton
constexpr uint32_t kOpticalFiltering = 59;
constexpr int kVertElements = ZOOM_WINDOWS * ZOOM_WAVEFORMS;

template <typename T>
T* ptr(void** args, int i)
{
    return static_cast<T*>(args[i]);
}

}  // namespace

// Outputs: dsyMgr_format, zoomMgr_scrollDirection. Inputs: zoomMgr_state,
// mask_filterOption (optical filtering).
int32_t zoomMgrSetState(int32_t, void** args)
{
    uint32_t* format = ptr<uint32_t>(args, 2);
    uint32_t* scroll = ptr<uint32_t>(args, 3);
    const uint32_t state = *ptr<const uint32_t>(args, 4);
    const uint32_t filtering = *ptr<const uint32_t>(args, 5);
    if (RecallInProgress) {
        *scroll = kScrollStop;
        __atomic_store_n(&dsyRefreshLockPos, 1, __ATOMIC_RELAXED);   // read by the display task
        return 0;
    }
    if (state == kOn) {
        if (filtering == kOn) {
            ErrorReporterPtr->addError(kOpticalFiltering);
            return 1;
        }
        *format = kYt;
    } else {
        *scroll = kScrollStop;
    }
    return 0;
}

// Outputs: zoomMgr_selectedAxis, zoomMgr_state, zoomMgr_horzScale (4),
// zoomMgr_vertScale (48), zoomMgr_UIhorzButton, zoomMgr_UIstateButton,
// zoomMgr_UIvertButton. Triggers: the three buttons.
int32_t zoomMgrUIButtonPressed(int32_t, void** args)
{
    // One press per call: a client batch that presses two buttons is refused
    // rather than stopping the transaction task.
    if (cfNoticeCount(args) != 1)
        return 1;
    uint32_t* axis = ptr<uint32_t>(args, 2);
    uint32_t* state = ptr<uint32_t>(args, 3);
    int32_t* horzFactors = ptr<int32_t>(args, 4);
    float* vertFactors = ptr<float>(args, 5);
    uint32_t* buttons[3] = {ptr<uint32_t>(args, 6), ptr<uint32_t>(args, 7), ptr<uint32_t>(args, 8)};
    const uint32_t id = cfNotices(args)[0].paramId;
    const int which = id == kHorzButton ? 0 : id == kStateButton ? 1 : id == kVertButton ? 2 : -1;
    if (which < 0) {
        CF_UNEXPECTED_NOTICE();
        return 1;
    }
    if (*buttons[which] != kStart)
        return 0;   // the button going back to DONE
    if (which == 1) {
        *axis = kHorizontal;
        *state = *state == kOn ? kOff : kOn;
    } else if (*state != kOn) {
        const bool horizontal = which == 0;
        *axis = horizontal ? kHorizontal : kVertical;
        *state = kOn;
        for (int z = 0; z < ZOOM_WINDOWS; ++z)
            horzFactors[z] = horizontal ? std::max(horzFactors[z], 2) : 1;
        for (int e = 0; e < kVertElements; ++e)
            vertFactors[e] = horizontal ? 1.0f : std::max(vertFactors[e], 2.0f);
    } else {
        *axis = which == 0 ? kHorizontal : kVertical;
    }
    *buttons[which] = kDone;
    return 0;
}
