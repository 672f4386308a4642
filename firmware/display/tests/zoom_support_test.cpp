// The zoom library on plain arrays: windows in acquisition terms along zoom-on-zoom
// chains, interpolation bounds over a parent's factor, reset factors.
#include "display/zoom_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

constexpr uint32_t kAcq = 0x004C4004;
// Indexed by zoom, 0 to 3. As a source, an entry makes that zoom the parent; kAcq ends the chain
// at the acquisition.
constexpr uint32_t kZoom[4] = {0x01704004, 0x01708004, 0x0170C004, 0x01710004};
constexpr uint32_t kZoomAll = 0x0172C004;
constexpr uint32_t kResetAll = 0x00868004, kResetLive = 0x0086C004, kResetNone = 0x00870004;

// By default each zoom shows the whole acquisition: factor 1, centred at 50 %. h() hands out the
// arrays themselves, so the library's changes appear in the members and the object must outlive
// the result.
struct Zooms {
    int32_t factors[4] = {1, 1, 1, 1};
    float positions[4] = {50, 50, 50, 50};
    uint32_t sources[4] = {kAcq, kAcq, kAcq, kAcq};
    ZoomHorizontal h() { return ZoomHorizontal{factors, positions, sources}; }
};

TEST(ZoomSupport, WindowInAcquisitionTermsFollowsTheChain)
{
    Zooms z;
    z.factors[0] = 4;
    z.factors[1] = 2, z.positions[1] = 25, z.sources[1] = kZoom[0];
    z.factors[2] = 5, z.positions[2] = 0, z.sources[2] = kZoom[1];
    z.factors[3] = 10, z.positions[3] = 30;
    struct Case {
        int32_t zoom, factor;
        double position;
    };
    // Zoom 0 covers 100 / 4 = 25 %, from 37.5 to 62.5. Zoom 1 sits at 25 % of that, 37.5 + 6.25 =
    // 43.75, with factor 4 x 2 = 8 and a width of 12.5. Zoom 2 at 0 % of it is centred on its left
    // edge, 37.5, with factor 40.
    const Case cases[] = {{0, 4, 50.0}, {1, 8, 43.75}, {2, 40, 43.75 - 6.25}, {3, 10, 30.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom);
        int32_t factor = 0;
        double position = 0;
        ASSERT_TRUE(zOnZHParam2Acq(z.factors, z.positions, z.sources, c.zoom, &factor, &position));
        EXPECT_EQ(factor, c.factor);
        EXPECT_DOUBLE_EQ(position, c.position);
    }
    // A circular chain or a zoom outside 0-3 gives nothing.
    z.sources[0] = kZoom[2];
    // The outputs start at -1 to show that a failed call leaves them untouched.
    int32_t factor = -1;
    double position = -1;
    // The chain now runs 1, 0, 2 and back to 1, so it never reaches the acquisition.
    EXPECT_FALSE(zOnZHParam2Acq(z.factors, z.positions, z.sources, 1, &factor, &position));
    EXPECT_FALSE(zOnZHParam2Acq(z.factors, z.positions, z.sources, 4, &factor, &position));
    EXPECT_EQ(factor, -1);
    EXPECT_EQ(position, -1);
}

TEST(ZoomSupport, FactorsStayWithinTheLargestFactorOverTheirParents)
{
    Zooms z;
    z.factors[0] = 100;
    z.factors[1] = 50, z.sources[1] = kZoom[0];
    z.factors[2] = 4, z.sources[2] = kZoom[1];
    z.factors[3] = 0;
    // The result tells whether a factor had to be changed: 100 is within 1000, while the 0 of zoom
    // 3 is raised to 1.
    EXPECT_FALSE(zoomCheckInterpolationBounds(z.h(), 0, 1000));
    EXPECT_TRUE(zoomCheckInterpolationBounds(z.h(), 3, 1000));
    EXPECT_EQ(z.factors[3], 1);

    // Zoom 1 at 100 leaves zoom 2 at most 10; zoom 3 on it then at most 1.
    EXPECT_TRUE(zoomRecursCheckInterpolationBounds(z.h(), 0, 1000));
    // The array counts from 0, so the zoom 1 named above is factors[0]. 1000 / 100 = 10 cuts 50 to
    // 10, and 100 x 10 uses up the limit, which cuts 4 to 1.
    EXPECT_EQ(z.factors[0], 100);
    EXPECT_EQ(z.factors[1], 10);
    EXPECT_EQ(z.factors[2], 1);
    // A second pass finds nothing left to correct.
    EXPECT_FALSE(zoomRecursCheckInterpolationBounds(z.h(), 0, 1000));
}

TEST(ZoomSupport, ResetFactorsOfTheChosenZoomsAndWaveforms)
{
    struct Case {
        const char* name;
        uint32_t choice, which;
        std::vector<int> zooms;
        int waveforms;
    };
    const Case cases[] = {
        {"all waveforms of zoom 2", kResetAll, kZoom[1], {1}, 12},
        {"live waveforms of every zoom", kResetLive, kZoomAll, {0, 1, 2, 3}, 4},
        {"no waveforms", kResetNone, kZoomAll, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Zooms z;
        // Twelve waveforms for each of the four zooms, with waveform w of zoom i at 12 * i + w.
        float vertFactors[48];
        double vertPositions[48];
        for (int i = 0; i < 4; ++i)
            z.factors[i] = 5, z.positions[i] = 20;
        for (int e = 0; e < 48; ++e)
            vertFactors[e] = 2, vertPositions[e] = 1;
        zoomProcessZoomResetFactors(z.h(), vertFactors, vertPositions, c.choice, c.which);
        for (int i = 0; i < 4; ++i) {
            // With no waveforms chosen the horizontal factors and positions stay too, although
            // every zoom is named.
            const bool reset = std::count(c.zooms.begin(), c.zooms.end(), i) != 0;
            EXPECT_EQ(z.factors[i], reset ? 1 : 5) << i;
            EXPECT_EQ(z.positions[i], reset ? 50.0f : 20.0f) << i;
            for (int w = 0; w < 12; ++w) {
                // The live waveforms are the first four of each twelve: for zoom 1, entries 12 to
                // 15 are reset and 16 to 23 keep their values.
                const bool wave = reset && w < c.waveforms;
                EXPECT_EQ(vertFactors[12 * i + w], wave ? 1.0f : 2.0f) << i << "," << w;
                EXPECT_EQ(vertPositions[12 * i + w], wave ? 0.0 : 1.0) << i << "," << w;
            }
        }
    }
}

}  // namespace
