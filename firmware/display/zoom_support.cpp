#include "display/zoom_support.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr uint32_t kZoom[ZOOM_WINDOWS] = {0x01704004u, 0x01708004u, 0x0170C004u, 0x01710004u};
constexpr uint32_t kZoomAll = 0x0172C004u;
constexpr uint32_t kResetAll = 0x00868004u, kResetLive = 0x0086C004u;
constexpr int kChannels = 4;

// Zooms from the acquisition down to `zoom`; 0 for a circular chain.
int chainFromRoot(const uint32_t* sources, int32_t zoom, int32_t* chain)
{
    int length = 0;
    for (int32_t z = zoom; z >= 0; z = zoomSourceIndex(sources[z])) {
        if (length == ZOOM_WINDOWS)
            return 0;
        chain[length++] = z;
    }
    std::reverse(chain, chain + length);
    return length;
}

bool runsThrough(const uint32_t* sources, int32_t zoom, int32_t through)
{
    int32_t chain[ZOOM_WINDOWS];
    const int length = chainFromRoot(sources, zoom, chain);
    return std::find(chain, chain + length, through) != chain + length;
}

}  // namespace

int32_t dsyRefreshLockPos = 0;

int32_t zoomSourceIndex(uint32_t source)
{
    for (int32_t z = 0; z < ZOOM_WINDOWS; ++z) {
        if (source == kZoom[z])
            return z;
    }
    return -1;
}

bool zOnZHParam2Acq(const int32_t* factors, const float* positions, const uint32_t* sources, int32_t zoom,
                    int32_t* factorOut, double* positionOut)
{
    if (zoom < 0 || zoom >= ZOOM_WINDOWS)
        return false;
    int32_t chain[ZOOM_WINDOWS];
    const int length = chainFromRoot(sources, zoom, chain);
    if (length == 0)
        return false;
    // Each window is a part of its parent's: its position is a percent of the parent's width.
    int64_t factor = 1;
    double position = 50.0;
    for (int i = 0; i < length; ++i) {
        const double width = 100.0 / static_cast<double>(factor);
        position = position - width / 2.0 + width * positions[chain[i]] / 100.0;
        factor *= std::max(factors[chain[i]], 1);
    }
    *factorOut = static_cast<int32_t>(std::min<int64_t>(factor, INT32_MAX));
    *positionOut = position;
    return true;
}

bool zoomCheckInterpolationBounds(const ZoomHorizontal& h, int32_t zoom, int32_t maxFactor)
{
    if (zoom < 0 || zoom >= ZOOM_WINDOWS)
        return false;
    int32_t parentFactor = 1;
    double parentPosition = 0.0;
    const int32_t parent = zoomSourceIndex(h.sources[zoom]);
    if (parent >= 0 && !zOnZHParam2Acq(h.factors, h.positions, h.sources, parent, &parentFactor, &parentPosition))
        return false;
    const int32_t limit = std::max(1, maxFactor / std::max(parentFactor, 1));
    const int32_t bounded = std::clamp(h.factors[zoom], 1, limit);
    if (bounded == h.factors[zoom])
        return false;
    h.factors[zoom] = bounded;
    return true;
}

bool zoomRecursCheckInterpolationBounds(const ZoomHorizontal& h, int32_t zoom, int32_t maxFactor)
{
    if (zoom < 0 || zoom >= ZOOM_WINDOWS)
        return false;
    bool changed = zoomCheckInterpolationBounds(h, zoom, maxFactor);
    // Shorter chains first, so a child is bounded by its bounded parent.
    for (int length = 2; length <= ZOOM_WINDOWS; ++length) {
        for (int32_t z = 0; z < ZOOM_WINDOWS; ++z) {
            int32_t chain[ZOOM_WINDOWS];
            if (z != zoom && chainFromRoot(h.sources, z, chain) == length && runsThrough(h.sources, z, zoom))
                changed |= zoomCheckInterpolationBounds(h, z, maxFactor);
        }
    }
    return changed;
}

void zoomProcessZoomResetFactors(const ZoomHorizontal& h, float* vertFactors, double* vertPositions,
                                 uint32_t resetChoice, uint32_t whichZoom)
{
    if (resetChoice != kResetAll && resetChoice != kResetLive)
        return;
    const int waveforms = resetChoice == kResetAll ? ZOOM_WAVEFORMS : kChannels;
    for (int32_t z = 0; z < ZOOM_WINDOWS; ++z) {
        if (whichZoom != kZoomAll && whichZoom != kZoom[z])
            continue;
        h.factors[z] = 1;
        h.positions[z] = 50.0f;
        for (int w = 0; w < waveforms; ++w) {
            vertFactors[ZOOM_WAVEFORMS * z + w] = 1.0f;
            vertPositions[ZOOM_WAVEFORMS * z + w] = 0.0;
        }
    }
}

void zoomSetZoomHorzPos(float* positions, int32_t zoom, double position)
{
    if (zoom >= 0 && zoom < ZOOM_WINDOWS)
        positions[zoom] = static_cast<float>(std::clamp(position, 0.0, 100.0));
}
