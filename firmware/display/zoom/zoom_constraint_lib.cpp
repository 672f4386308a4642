#include "display/zoom_constraint_lib.h"

#include <algorithm>
#include <climits>

#include "display/dsy_exec_settings.h"
#include "display/dsy_zoom_box.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"

namespace {

constexpr uint32_t kZoomAcq = 0x004C4004u;
constexpr uint32_t kZoom[ZOOM_LIB_ZOOMS] = {0x01704004u, 0x01708004u, 0x0170C004u, 0x01710004u};
constexpr uint32_t kZoomAll = 0x0172C004u;
constexpr uint32_t kResetAll = 0x00868004u, kResetLive = 0x0086C004u, kResetNone = 0x00870004u;
constexpr uint32_t kOn = 0x00268004u;
constexpr uint32_t kScrollStop = 0x016F0004u;
constexpr int32_t kLiveTraces = 8;   // channels and maths; references follow
constexpr int32_t kMinPoints = 5;

// A factor that would divide counts as 1 when it is not positive.
int64_t divisor(int64_t factor) { return factor > 0 ? factor : 1; }

// The zoom (0-3) a zoom shows, or -1 at the acquisition or an unknown source.
int32_t parentOf(const uint32_t* sources, int32_t zoom)
{
    const int32_t number = zoomSourceNumber(sources[zoom]);
    return number > 0 ? number - 1 : -1;
}

// Product of the horizontal factors of a zoom's ancestors.
int64_t ancestorsFactor(const int32_t* factors, const uint32_t* sources, int32_t zoom)
{
    int64_t product = 1;
    int32_t z = zoom;
    for (int32_t step = 0; step < ZOOM_LIB_ZOOMS; ++step) {
        const int32_t p = parentOf(sources, z);
        if (p < 0)
            break;
        product = std::min<int64_t>(product * divisor(factors[p]), INT32_MAX);
        z = p;
    }
    return product;
}

bool enoughPoints(int32_t points, int64_t ancestors, int64_t factor)
{
    return points / (ancestors * divisor(factor)) >= kMinPoints;
}

void checkBelow(int32_t* factors, int32_t parent, const uint32_t* sources, const ZoomFactorList* lists,
                int32_t points, int32_t depth)
{
    if (depth >= ZOOM_LIB_ZOOMS)
        return;   // deeper than four zooms: only a cycle gets here
    int32_t number = 0;
    for (int32_t i = 0; i < ZOOM_LIB_ZOOMS; ++i) {
        const int32_t n = zoomSourceNumber(sources[i]);
        if (n >= 0)
            number = n;   // an unknown source keeps the previous zoom's number
        if (number != parent)
            continue;
        ZoomFactorList list = lists[i];
        zoomCheckInterpolationBounds(factors, i, sources, &list, points);
        checkBelow(factors, i + 1, sources, lists, points, depth + 1);
    }
}

}  // namespace

int32_t zoomSourceNumber(uint32_t source)
{
    if (source == kZoomAcq)
        return 0;
    for (int32_t z = 0; z < ZOOM_LIB_ZOOMS; ++z) {
        if (source == kZoom[z])
            return z + 1;
    }
    return -1;
}

bool zOnZHParam2Acq(const float* horzPos, const int32_t* horzFactors, const uint32_t* sources, int32_t zoom,
                    int32_t* factor, float* position)
{
    SYS_ASSERT(0 <= zoom && zoom < ZOOM_LIB_ZOOMS);
    int64_t f = divisor(horzFactors[zoom]);
    double p = horzPos[zoom];
    int32_t z = zoom;
    bool reached = false;
    for (int32_t step = 0; step <= ZOOM_LIB_ZOOMS; ++step) {
        const int32_t parent = parentOf(sources, z);
        if (parent < 0) {
            reached = true;
            break;
        }
        if (step == ZOOM_LIB_ZOOMS)
            break;
        const int64_t pf = divisor(horzFactors[parent]);
        const double width = 100.0 / static_cast<double>(pf);
        f = std::min<int64_t>(f * pf, INT32_MAX);
        p = horzPos[parent] - width / 2.0 + width * p / 100.0;
        z = parent;
    }
    *factor = static_cast<int32_t>(f);
    *position = static_cast<float>(p);
    return reached;
}

bool zOnZVParam2Acq(const double* vertPos, const float* vertFactors, const uint32_t* sources, int32_t zoom,
                    int32_t trace, float* factor, double* position)
{
    SYS_ASSERT(0 <= zoom && zoom < ZOOM_LIB_ZOOMS && 0 <= trace && trace < ZOOM_LIB_TRACES);
    float f = vertFactors[zoom * ZOOM_LIB_TRACES + trace];
    double p = vertPos[zoom * ZOOM_LIB_TRACES + trace];
    int32_t z = zoom;
    bool reached = false;
    for (int32_t step = 0; step <= ZOOM_LIB_ZOOMS; ++step) {
        const int32_t parent = parentOf(sources, z);
        if (parent < 0) {
            reached = true;
            break;
        }
        if (step == ZOOM_LIB_ZOOMS)
            break;
        const int32_t e = parent * ZOOM_LIB_TRACES + trace;
        p = vertPos[e] * f + p;
        f = f * vertFactors[e];
        z = parent;
    }
    *factor = f;
    *position = p;
    return reached;
}

void zoomCheckInterpolationBounds(int32_t* horzFactors, int32_t zoom, const uint32_t* sources,
                                 const ZoomFactorList* list, int32_t points)
{
    SYS_ASSERT(0 <= zoom && zoom < ZOOM_LIB_ZOOMS);
    const int64_t ancestors = ancestorsFactor(horzFactors, sources, zoom);
    if (enoughPoints(points, ancestors, horzFactors[zoom]))
        return;
    const int32_t count = std::clamp(list->count, 0, ZOOM_FACTOR_LIST_MAX);
    if (count == 0)
        return;
    // From the entry below the current factor's (the last of equal ones), or below
    // the factor when it is not in the list.
    int32_t start = -1;
    bool listed = false;
    for (int32_t i = 0; i < count; ++i) {
        if (list->factors[i] == horzFactors[zoom]) {
            start = i - 1;
            listed = true;
        }
    }
    for (int32_t i = 0; !listed && i < count; ++i) {
        if (list->factors[i] < horzFactors[zoom])
            start = i;
    }
    for (int32_t i = start; i >= 0; --i) {
        if (enoughPoints(points, ancestors, list->factors[i])) {
            horzFactors[zoom] = list->factors[i];
            return;
        }
    }
    horzFactors[zoom] = list->factors[0];   // none leaves enough points: the smallest
}

void zoomRecursCheckInterpolationBounds(int32_t* horzFactors, int32_t parent, const uint32_t* sources,
                                        const ZoomFactorList* lists, int32_t points)
{
    checkBelow(horzFactors, parent, sources, lists, points, 0);
}

void zoomProcessZoomResetFactors(double* vertPos, float* vertFactors, float* horzPos, int32_t* horzFactors,
                                 const double* defVertPos, const float* defVertFactors, const float* defHorzPos,
                                 const int32_t* defHorzFactors, uint32_t* kind, uint32_t selection)
{
    int32_t first = 0, last = 0;
    if (selection == kZoom[1])
        first = last = 1;
    else if (selection == kZoom[2])
        first = last = 2;
    else if (selection == kZoom[3])
        first = last = 3;
    else if (selection == kZoomAll)
        last = ZOOM_LIB_ZOOMS - 1;

    int32_t traces = 0;
    if (*kind == kResetAll) {
        traces = ZOOM_LIB_TRACES;
    } else if (*kind == kResetLive) {
        traces = kLiveTraces;
    } else {
        SYS_logMsg("ERROR: zoomProcessZoomResetFactors run with invalid value.\n");
        SYS_ASSERT(0);
    }
    for (int32_t z = first; z <= last; ++z) {
        horzPos[z] = defHorzPos[z];
        horzFactors[z] = defHorzFactors[z];
        for (int32_t t = 0; t < traces; ++t) {
            const int32_t e = z * ZOOM_LIB_TRACES + t;
            vertPos[e] = defVertPos[e];
            vertFactors[e] = defVertFactors[e];
        }
    }
    *kind = kResetNone;
}

void zoomSetZoomHorzPos(float* horzPos, const float* previous, int32_t zoom, const uint32_t* locks,
                        uint32_t enable, const uint32_t* sources, uint32_t* direction)
{
    SYS_ASSERT(0 <= zoom && zoom < ZOOM_LIB_ZOOMS);
    const float d = horzPos[zoom] - previous[zoom];
    if (horzPos[zoom] >= 100.0f || horzPos[zoom] <= 0.0f)
        *direction = kScrollStop;
    if (locks[zoom] != kOn || enable != kOn)
        return;
    for (int32_t j = 0; j < ZOOM_LIB_ZOOMS; ++j) {
        if (j == zoom || locks[j] != kOn || sources[j] != sources[zoom] ||
            __atomic_load_n(&ExecMultiZGD[j].state, __ATOMIC_RELAXED) != kOn)
            continue;
        // The move is cut so that the companion lands on the end of the record. The
        // display's copy is written in another task: one word, read once.
        if (horzPos[j] + d > 100.0f) {
            horzPos[zoom] = previous[zoom] + 100.0f - previous[j];
            *direction = kScrollStop;
            return;
        }
        if (horzPos[j] + d < 0.0f) {
            horzPos[zoom] = previous[zoom] - previous[j];
            *direction = kScrollStop;
            return;
        }
    }
    for (int32_t j = 0; j < ZOOM_LIB_ZOOMS; ++j) {
        if (j == zoom || locks[j] != kOn || sources[j] != sources[zoom])
            continue;
        float lockJ = 0, lockZ = 0;
        __atomic_load(&ExecMultiZGD[j].lockPos, &lockJ, __ATOMIC_RELAXED);
        __atomic_load(&ExecMultiZGD[zoom].lockPos, &lockZ, __ATOMIC_RELAXED);
        horzPos[j] = horzPos[zoom] + lockJ - lockZ;
    }
}

int32_t convertLastSelected(uint32_t waveform)
{
    static constexpr uint32_t kWaveforms[ZOOM_LIB_TRACES] = {
        0x00448004u, 0x0044C004u, 0x00450004u, 0x00454004u,   // WFMch1-4
        0x00484004u, 0x00488004u, 0x0048C004u, 0x006AC004u,   // WFMmath1-4
        0x004A0004u, 0x004A4004u, 0x004A8004u, 0x004AC004u,   // WFMref1-4
    };
    for (int32_t t = 0; t < ZOOM_LIB_TRACES; ++t) {
        if (waveform == kWaveforms[t])
            return t;
    }
    SYS_ASSERT(0);
    return 0;
}
