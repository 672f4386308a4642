// The editing support of the mask constraints: the scales of the mask source
// and time base, the conversion of a standard mask into seconds and volts, the
// new user segment, the segment copies and the user-mask file lines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "constraints/masks/mask_constraints.h"
#include "masks/mask_file_writers.h"
#include "masks/mask_segments.h"
#include "masks/standard_masks.h"
#include "mask_scales_view.h"

using namespace masktest;

namespace {

struct Blocks {
    Blocks() : bytes(kMaskSegments, std::vector<uint8_t>(kMaskSegmentBytes + 8, 0))
    {
        for (int s = 0; s < kMaskSegments; ++s)
            b[s] = {4, bytes[s].data()};
    }
    std::vector<std::vector<uint8_t>> bytes;
    dbmsBlock b[kMaskSegments];
};

// The blocks of standard mask id, in normalized units.
void loadStandard(int32_t id, Blocks& m)
{
    const float* const* arrays = nullptr;
    rd_stan_mask_field(id, stanFieldSegments, &arrays);
    for (int32_t s = 0; s < kStanMaskMaxSegments && arrays[s] != nullptr; ++s)
        loadStandardSegment(arrays[s], m.b[s]);
}

class MaskEditSupport : public ::testing::Test {
protected:
    MaskEditSupport() : installed(view)
    {
        view.put(maskCount_source, WFMch1);
        view.put(signalPathMgr_gain, 1.0);
        view.put(horzCmdr_mainTDiv, 100e-9);
        view.put(tposMgr_mainHRef, 50.0);
        view.put(tposMgr_mainDelayMode, kOff);
    }
    ScalesView view;
    ScalesView::Installed installed;
};

}  // namespace

// The starting triangle at 1 V/div and 100 ns/div about the centre.
TEST_F(MaskEditSupport, NewUserSegmentIsATrianglePointingLeftAtTheCentre)
{
    Blocks m;
    ASSERT_TRUE(createNewUserSegment(&m.b[0]));
    EXPECT_EQ(m.b[0].length, 28);
    ASSERT_EQ(maskSegmentCount(m.b[0]), 3);
    const float want[3][2] = {{-100e-9f, 0.0f}, {100e-9f, -1.0f}, {100e-9f, 1.0f}};
    for (int v = 1; v <= 3; ++v) {
        float x, y;
        maskSegmentVertex(m.b[0], v, &x, &y);
        EXPECT_FLOAT_EQ(x, want[v - 1][0]) << v;
        EXPECT_FLOAT_EQ(y, want[v - 1][1]) << v;
    }
    // Offset and position move the centre line, the delay and the reference the centre time.
    view.put(signalPathMgr_offset, 0.5);
    view.put(signalPathMgr_position, 1.0);
    view.put(tposMgr_mainDelayMode, kOn);
    view.put(tposMgr_mainDelayHRef, 20.0);
    view.put(horzCmdr_mainDTPos, 1e-6);
    ASSERT_TRUE(createNewUserSegment(&m.b[1]));
    float x, y;
    maskSegmentVertex(m.b[1], 1, &x, &y);
    EXPECT_FLOAT_EQ(x, static_cast<float>(1e-6 + 3.0 * 100e-9 - 100e-9));
    EXPECT_FLOAT_EQ(y, -0.5f);
}

// Each source kind reads its own scales at its own index; another kind is refused.
TEST_F(MaskEditSupport, ScalesComeFromTheSourceKind)
{
    struct Case {
        uint32_t source, scale, offset, position, elem;
    } cases[] = {{WFMch1, signalPathMgr_gain, signalPathMgr_offset, signalPathMgr_position, 0},
                 {WFMmath2, mathMgr_vertScale, mathMgr_vertOffset, mathMgr_vertPosition, 1},
                 {WFMref3, refMgr_vertScale, refMgr_vertOffset, refMgr_vertPosition, 2}};
    for (const Case& c : cases) {
        view.put(maskCount_source, c.source);
        view.put(c.scale, 0.25, c.elem);
        view.put(c.offset, -0.125, c.elem);
        view.put(c.position, 1.5, c.elem);
        double vs, vp, vo, hs, hr, hd;
        ASSERT_TRUE(getMaskScales(&vs, &vp, &vo, &hs, &hr, &hd)) << c.source;
        EXPECT_EQ(vs, 0.25);
        EXPECT_EQ(vo, -0.125);
        EXPECT_EQ(vp, 1.5);
        EXPECT_EQ(hs, 100e-9);
        EXPECT_EQ(hr, 0.5);
        EXPECT_EQ(hd, 0.0);
    }
    view.put(tposMgr_mainDelayMode, kOn);
    view.put(tposMgr_mainDelayHRef, 30.0);
    view.put(horzCmdr_mainDTPos, 2e-6);
    double vs = -1, vp = -1, vo = -1, hs = -1, hr = -1, hd = -1;
    ASSERT_TRUE(getMaskScales(&vs, &vp, &vo, &hs, &hr, &hd));
    EXPECT_EQ(hr, 0.3);
    EXPECT_EQ(hd, 2e-6);

    view.put(maskCount_source, 0x004F0004u);   // the histogram
    vs = -1;
    EXPECT_FALSE(getMaskScales(&vs, &vp, &vo, &hs, &hr, &hd));
    EXPECT_EQ(vs, -1);
    Blocks m;
    EXPECT_FALSE(createNewUserSegment(&m.b[0]));
    EXPECT_EQ(maskSegmentCount(m.b[0]), 0);
    loadStandard(1, m);
    EXPECT_FALSE(initMaskXforms(m.b, 1.0, 1e-9));
}

// A standard eye in seconds and volts: its finite extents span ten divisions of
// the mask's time scale and six of its vertical scale about the centre; the
// regions beyond the edges end at the screen edges.
TEST_F(MaskEditSupport, StandardMaskConvertsToTheScreen)
{
    const double vs = 0.2, vo = 0.1, vp = -1.0, hs = 1e-9, maskH = 0.8e-9;
    view.put(signalPathMgr_gain, vs);
    view.put(signalPathMgr_offset, vo);
    view.put(signalPathMgr_position, vp);
    view.put(horzCmdr_mainTDiv, hs);
    view.put(tposMgr_mainHRef, 40.0);
    Blocks m;
    loadStandard(1, m);   // x -0.5 to 0.5, y -0.2 to 1.2
    for (double maskV : {0.25, 0.0}) {
        ASSERT_TRUE(initMaskXforms(m.b, maskV, maskH));
        const double h = 3.0 * (maskV != 0.0 ? maskV : vs);
        const double centre = vo - vp * vs, t0 = (0.5 - 0.4) * 10.0 * hs;
        EXPECT_FLOAT_EQ(static_cast<float>(convertNYToVolts(1.2f)), static_cast<float>(centre + h));
        EXPECT_FLOAT_EQ(static_cast<float>(convertNYToVolts(-0.2f)), static_cast<float>(centre - h));
        EXPECT_FLOAT_EQ(static_cast<float>(convertNYToVolts(0.5f)), static_cast<float>(centre));
        EXPECT_FLOAT_EQ(static_cast<float>(convertNXToTime(-0.5f)), static_cast<float>(t0 - 5.0 * maskH));
        EXPECT_FLOAT_EQ(static_cast<float>(convertNXToTime(0.5f)), static_cast<float>(t0 + 5.0 * maskH));
        EXPECT_EQ(convertNYToVolts(kMaskBeyondEdge), static_cast<float>((4.0 - vp) * vs + vo));
        EXPECT_EQ(convertNYToVolts(-kMaskBeyondEdge), static_cast<float>((-4.0 - vp) * vs + vo));
        EXPECT_EQ(convertNXToTime(2.0f * kMaskBeyondEdge), static_cast<float>(t0 + 5.0 * hs));
        EXPECT_EQ(convertNXToTime(-kMaskBeyondEdge), static_cast<float>(t0 - 5.0 * hs));
    }
}

// A scale of 0 converts nothing: the support says so instead of stopping the task.
TEST_F(MaskEditSupport, ZeroScalesAreRefused)
{
    Blocks m;
    loadStandard(1, m);
    EXPECT_FALSE(initMaskXforms(m.b, 1.0, 0.0));
    EXPECT_TRUE(std::isnan(convertNXToTime(0.25f)));
    view.put(signalPathMgr_gain, 0.0);
    EXPECT_FALSE(initMaskXforms(m.b, 0.0, 1e-9));
    EXPECT_TRUE(std::isnan(convertNYToVolts(0.25f)));
    view.put(signalPathMgr_gain, 1.0);
    EXPECT_TRUE(initMaskXforms(m.b, 0.0, 1e-9));
    EXPECT_FALSE(std::isnan(convertNXToTime(0.25f)));
}

// Copies take the count only as far as the block and 50 vertices reach;
// zeroing keeps the length.
TEST_F(MaskEditSupport, CopiesNeverOverrunTheTargetBlock)
{
    struct Case {
        uint32_t count;
        int32_t length, copied, copiedLength;
    } cases[] = {{51, 412, 50, 404}, {1000, 20, 2, 20}, {3, 28, 3, 28}, {0, 404, 0, 404}, {5, 404, 5, 404}};
    for (const Case& c : cases) {
        Blocks from, to;
        std::vector<uint8_t>& f = from.bytes[7];
        f[0] = static_cast<uint8_t>(c.count >> 24);
        f[1] = static_cast<uint8_t>(c.count >> 16);
        f[2] = static_cast<uint8_t>(c.count >> 8);
        f[3] = static_cast<uint8_t>(c.count);
        for (size_t i = 4; i < f.size(); ++i)
            f[i] = static_cast<uint8_t>(i);
        from.b[7].length = c.length;
        to.bytes[7][kMaskSegmentBytes] = 0xEE;   // just past the 404 bytes
        copyMaskSegment(7, from.b, to.b);
        EXPECT_EQ(maskSegmentCount(to.b[7]), c.copied) << c.count;
        EXPECT_EQ(to.b[7].length, c.copiedLength) << c.count;
        EXPECT_EQ(to.bytes[7][kMaskSegmentBytes], 0xEE) << c.count;
        EXPECT_EQ(to.b[6].length, 4);
        if (c.copied > 0) {
            EXPECT_EQ(std::memcmp(to.bytes[7].data() + 4, f.data() + 4, 8 * c.copied), 0);
        }
    }
    Blocks m;
    loadStandard(1, m);
    const int32_t length = m.b[1].length;
    zeroMaskSegmentPointCount(1, m.b);
    EXPECT_EQ(maskSegmentCount(m.b[1]), 0);
    EXPECT_EQ(m.b[1].length, length);
    EXPECT_EQ(maskSegmentCount(m.b[0]), 4);
}

// The file lines: header, one space, the number, the terminator, no line end.
TEST(MaskFileWriters, OneSettingPerLineText)
{
    char* text = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&text, &size);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(fWMaskNR3GPIB(f, ":MASK:USER:HSCA", 0.0, ";"), 23);
    EXPECT_GT(fWMaskNR3GPIB(f, ":MASK:USER:WID", 6.43e-10, ";"), 0);
    EXPECT_EQ(fWMaskNR1GPIB(f, ":MASK:USER:RECO", 5000, ";"), 21);
    std::fclose(f);
    EXPECT_EQ(std::string(text, size), ":MASK:USER:HSCA 0.0000;:MASK:USER:WID 643.0000E-12;:MASK:USER:RECO 5000;");
    std::free(text);
}

namespace {

// The arguments of the copy-to-user-mask constraint, as the transaction manager
// hands them over: command, the user mask's settings and segments (outputs),
// then the selection, the current mask's settings and segments (inputs).
struct CopyToUserArgs {
    CopyToUserArgs()
    {
        for (int i = 0; i < 38; ++i)
            args[i] = &unused[i];
        args[2] = &command;
        args[3] = &amplitude;
        args[8] = &horzScale;
        for (int s = 0; s < kMaskSegments; ++s)
            args[10 + s] = &user.b[s];
        args[26] = &vertScale;
        args[27] = &label;
        args[29] = &selection;
        args[30] = &preAmplitude;
        args[35] = &preHorzScale;
        args[36] = current.b;
        args[37] = &autosetInProgress;
        label.numChars = 0;
    }
    void* args[38];
    double unused[38] = {};
    uint32_t command = 0x002B4004u;        // START
    uint32_t selection = 0x007FC084u;      // MASKOC1
    uint32_t autosetInProgress = 0x00264004u;
    float amplitude = 0.0f, preAmplitude = 1.0f, vertScale = 0.0f;
    double horzScale = 0.0, preHorzScale = 1e-9;
    dbmsNString label{};
    Blocks user, current;
};

}  // namespace

// A source without scales or a mask scale of 0 refuses the copy with nothing
// written; otherwise the standard arrives in seconds and volts.
TEST_F(MaskEditSupport, CopyToUserMaskRefusesWhatItCannotConvert)
{
    for (int refusal = 0; refusal < 3; ++refusal) {
        CopyToUserArgs a;
        loadStandard(1, a.current);
        view.put(maskCount_source, refusal == 0 ? 0x004F0004u : WFMch1);
        a.preHorzScale = refusal == 1 ? 0.0 : 1e-9;
        const int32_t result = maskCopyToUserMask(38, a.args);
        if (refusal < 2) {
            EXPECT_EQ(result, 1) << refusal;
            EXPECT_EQ(a.command, 0x002B4004u);
            EXPECT_EQ(a.amplitude, 0.0f);
            EXPECT_EQ(a.label.numChars, 0);
            for (int s = 0; s < kMaskSegments; ++s)
                EXPECT_EQ(maskSegmentCount(a.user.b[s]), 0) << s;
            continue;
        }
        ASSERT_EQ(result, 0);
        EXPECT_EQ(a.command, 0x000B8004u);   // DONE
        EXPECT_EQ(a.vertScale, 1.0f);
        EXPECT_EQ(a.horzScale, 1e-9);
        EXPECT_EQ(std::string(a.label.chars, static_cast<size_t>(a.label.numChars)), "User Mask");
        ASSERT_EQ(maskSegmentCount(a.user.b[0]), 4);
        float x, y;
        maskSegmentVertex(a.user.b[0], 1, &x, &y);   // (-0.5, 1.2): left edge, 3 div up
        EXPECT_FLOAT_EQ(x, -5e-9f);
        EXPECT_FLOAT_EQ(y, 3.0f);
        maskSegmentVertex(a.user.b[0], 3, &x, &y);   // (0.5, beyond the top)
        EXPECT_FLOAT_EQ(x, 5e-9f);
        EXPECT_FLOAT_EQ(y, 4.0f);
    }
}
