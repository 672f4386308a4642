// Which zoom was activated last, and the zoom-on-zoom tree: chains that end in
// the acquisition through zooms that are on, re-based when a zoom goes off.
#include "constraints/zoom/zoom_constraints.h"

#include "constraints/constraint_support.h"
#include "diagnostics/error_reporter.h"
#include "display/zoom_constraint_lib.h"

namespace {

constexpr int ZOOM_WINDOWS = ZOOM_LIB_ZOOMS;
constexpr int ZOOM_WAVEFORMS = ZOOM_LIB_TRACES;

constexpr uint32_t kOn = 0x00268004u;
// Indexed by zoom. The order has to agree with zoomSourceIndex, because values written from this
// table are later turned back into an index into the states.
constexpr uint32_t kZoom[ZOOM_WINDOWS] = {0x01704004u, 0x01708004u, 0x0170C004u, 0x01710004u};
constexpr uint32_t kMultiState = 0x01E20070u;       // zoomMgr_multiState
constexpr uint32_t kSource = 0x01EBC070u;           // zoomMgr_source
constexpr uint32_t kLastActivated = 0x01EC0070u;    // zoomMgr_lastActivatedZoom
constexpr uint32_t kCircular = 103, kSourceOff = 104;

// The zoom (0-3) a source names; -1 for the acquisition or any other value.
int32_t zoomSourceIndex(uint32_t source)
{
    // Source numbers count from 1, so number 3 becomes index 2, and zero or less becomes -1, which
    // ends a chain walk.
    const int32_t number = zoomSourceNumber(source);
    return number > 0 ? number - 1 : -1;
}

template <typename T>
T* ptr(void** args, int i)
{
    return static_cast<T*>(args[i]);
}

// Zooms [first, last] of a notice of a per-zoom parameter; false outside 0-3.
bool zoomsOf(const dbmsParameterChangeNoticeType& n, int* first, int* last)
{
    if (n.elem < -1 || n.elem >= ZOOM_WINDOWS)
        return false;
    *first = n.elem < 0 ? 0 : n.elem;
    *last = n.elem < 0 ? ZOOM_WINDOWS - 1 : n.elem;
    return true;
}

}  // namespace

// Output: zoomMgr_lastActivatedZoom. Input: zoomMgr_multiState (4).
int32_t zoomMgrActivatedZoom(int32_t, void** args)
{
    uint32_t* last = ptr<uint32_t>(args, 2);
    const uint32_t* states = ptr<const uint32_t>(args, 3);
    const dbmsParameterChangeNoticeType* notices = cfNotices(args);
    for (int32_t i = 0; i < cfNoticeCount(args); ++i) {
        const dbmsParameterChangeNoticeType& n = notices[i];
        if (n.paramId == kLastActivated) {
            const int32_t z = zoomSourceIndex(*last);
            // Zoom 0 is accepted even when off, because it is also the value the code below falls
            // back to when no zoom is on. The acquisition gives -1 and passes too.
            if (z > 0 && states[z] != kOn) {
                ErrorReporterPtr->addError(kSourceOff);
                return 1;
            }
            continue;
        }
        int first = 0, lastZoom = 0;
        if (n.paramId != kMultiState || !zoomsOf(n, &first, &lastZoom)) {
            CF_UNEXPECTED_NOTICE();
            return 1;
        }
        // Zooms are taken in ascending order, so a whole-array notice with zooms 0 and 2 on ends
        // with zoom 2 as the last activated.
        for (int e = first; e <= lastZoom; ++e) {
            if (states[e] == kOn) {
                *last = kZoom[e];
            } else if (*last == kZoom[e]) {
                *last = kZoom[0];
                // When the last activated zoom goes off, the highest-numbered zoom still on takes
                // over. Zoom 0 needs no test, since it is already set as the fallback.
                for (int z = ZOOM_WINDOWS - 1; z > 0; --z) {
                    if (states[z] == kOn) {
                        *last = kZoom[z];
                        break;
                    }
                }
            }
        }
    }
    return 0;
}

// Inputs: zoomMgr_source (4), zoomMgr_multiState (4). Triggers: both.
int32_t zoomMgrZonZSource(int32_t, void** args)
{
    const uint32_t* sources = ptr<const uint32_t>(args, 2);
    const uint32_t* states = ptr<const uint32_t>(args, 3);
    const dbmsParameterChangeNoticeType* notices = cfNotices(args);
    for (int32_t i = 0; i < cfNoticeCount(args); ++i) {
        const dbmsParameterChangeNoticeType& n = notices[i];
        int first = 0, last = 0;
        if ((n.paramId != kSource && n.paramId != kMultiState) || !zoomsOf(n, &first, &last)) {
            CF_UNEXPECTED_NOTICE();
            return 1;
        }
        for (int e = first; e <= last; ++e) {
            // The marks bound the walk: each step marks a new zoom, so it ends at the acquisition
            // or with an error. If zoom 0 shows zoom 1 and zoom 1, which is on, shows zoom 0, the
            // walk from 0 marks 1, comes back to 0 and reports kCircular.
            bool met[ZOOM_WINDOWS] = {};
            met[e] = true;
            for (int32_t z = zoomSourceIndex(sources[e]); z >= 0; z = zoomSourceIndex(sources[z])) {
                if (met[z]) {
                    ErrorReporterPtr->addError(kCircular);
                    return 1;
                }
                // Only the zooms below e have to be on; the state of e itself is not asked, so a
                // zoom that is off may keep a source. Zooms stacked on e are not visited from
                // here; zoomMgrZonZTree moves those when e goes off.
                if (states[z] != kOn) {
                    ErrorReporterPtr->addError(kSourceOff);
                    return 1;
                }
                met[z] = true;
            }
        }
    }
    return 0;
}

// Outputs: zoomMgr_horzScale (4), zoomMgr_horzPos (4), zoomMgr_vertScale (48),
// zoomMgr_vertPos (48), zoomMgr_source (4). Input: zoomMgr_multiState (4).
int32_t zoomMgrZonZTree(int32_t, void** args)
{
    int32_t* factors = ptr<int32_t>(args, 2);
    float* positions = ptr<float>(args, 3);
    float* vertFactors = ptr<float>(args, 4);
    double* vertPositions = ptr<double>(args, 5);
    uint32_t* sources = ptr<uint32_t>(args, 6);
    const uint32_t* states = ptr<const uint32_t>(args, 7);
    const dbmsParameterChangeNoticeType* notices = cfNotices(args);
    for (int32_t i = 0; i < cfNoticeCount(args); ++i) {
        int first = 0, last = 0;
        if (notices[i].paramId != kMultiState || !zoomsOf(notices[i], &first, &last)) {
            CF_UNEXPECTED_NOTICE();
            return 1;
        }
        for (int e = first; e <= last; ++e) {
            if (states[e] == kOn)
                continue;
            // Every zoom on e now shows the same part of e's source.
            const double width = 100.0 / (factors[e] > 0 ? factors[e] : 1);
            // Dependents are re-based whether they are on or off, so a chain with several zooms
            // going off collapses step by step as e advances.
            for (int k = 0; k < ZOOM_WINDOWS; ++k) {
                if (k == e || sources[k] != kZoom[e])
                    continue;
                factors[k] *= factors[e];
                // Maps a position within e's view to a position in e's source. With e at position
                // 50 and factor 4 the view is 25 wide and starts at 37.5, so a zoom at 20 moves to
                // 37.5 + 5 = 42.5.
                positions[k] = static_cast<float>(positions[e] - width / 2.0 + width * positions[k] / 100.0);
                for (int j = 0; j < ZOOM_WAVEFORMS; ++j) {
                    const int ke = ZOOM_WAVEFORMS * k + j, ee = ZOOM_WAVEFORMS * e + j;
                    // The position must be updated before the factor, because it needs k's own
                    // factor from before the product. With e at position 1, factor 2 and k at 0.5,
                    // factor 3, the result is 3.5 and 6; the reverse order would give 6.5.
                    vertPositions[ke] += vertPositions[ee] * vertFactors[ke];
                    vertFactors[ke] *= vertFactors[ee];
                }
                // Written last; k no longer names e after this, so a second notice for e does not
                // multiply the factors again.
                sources[k] = sources[e];
            }
        }
    }
    return 0;
}
