// The standard-mask table and the rules computed from it, the selection's refusal
// action and the segment blocks as clients may write them.
#include <gtest/gtest.h>

#include <cstring>

#include "masks/mask_segments.h"
#include "masks/mask_selection.h"
#include "masks/standard_masks.h"
#include "store_test_support.h"

namespace {

constexpr uint32_t MASKnone = 0x00824084u, MASKuser = 0x00828084u, MASKuserOther = 0x01550004u;
constexpr uint32_t MASKSTS1 = 0x00E20084u, MASKE1 = 0x00CA0084u, MASKOC1 = 0x007FC084u, MASKDS1 = 0x00CC4084u;
constexpr uint32_t MASK3GIO_Rcv = 0x015C4004u, TRIGedge = 0x008C0004u;
constexpr uint32_t ON = 0x00268004u, OFF = 0x00264004u;

template <typename T>
T fieldOf(int32_t id, int32_t f)
{
    T v{};
    rd_stan_mask_field(id, f, &v);
    return v;
}

}  // namespace

TEST(StandardMasks, SelectionEnumeratorsMapToMaskIds)
{
    struct Case {
        uint32_t selection;
        int32_t id;
    } cases[] = {{MASKnone, 0}, {MASKuser, 0}, {MASKuserOther, 0}, {MASKOC1, 1},
                 {MASKE1, 6}, {MASKSTS1, 25}, {MASKDS1, 18}, {MASK3GIO_Rcv, 145}};
    for (const Case& c : cases)
        EXPECT_EQ(stanMaskIdtoEnum(c.selection), c.id) << std::hex << c.selection;
    for (int32_t id = 1; id <= kStanMaskMaxIndex; ++id)
        EXPECT_EQ(stanMaskIdtoEnum(standardMaskId(id)), id) << id;
    EXPECT_NE(storetest::runInTask([] { stanMaskIdtoEnum(TRIGedge); }), 0);
    // What the door asks before a selection: E5 has a keyword but no mask.
    for (const Case& c : cases)
        EXPECT_TRUE(stanMaskKnown(c.selection)) << std::hex << c.selection;
    constexpr uint32_t MASKE5 = 0x00D80084u;
    EXPECT_FALSE(stanMaskKnown(MASKE5));
    EXPECT_FALSE(stanMaskKnown(TRIGedge));
}

TEST(StandardMasks, FieldsOutOfRangeStopTheCaller)
{
    double rate = 0;
    EXPECT_NE(storetest::runInTask([&] { rd_stan_mask_field(0, 1, &rate); }), 0);
    EXPECT_NE(storetest::runInTask([&] { rd_stan_mask_field(146, 1, &rate); }), 0);
    EXPECT_NE(storetest::runInTask([&] { rd_stan_mask_field(1, 26, &rate); }), 0);
}

TEST(StandardMasks, TimePerDivisionAndVerticalScaleFollowTheRowKind)
{
    EXPECT_DOUBLE_EQ(getStanMaskTimePerDiv(1), 1.929012e-09 * 1.2987012987012987);   // eye
    EXPECT_DOUBLE_EQ(getStanMaskTimePerDiv(6), 4.88e-08);                              // pulse
    EXPECT_FLOAT_EQ(fieldOf<float>(6, stanFieldVertScale), 0.525f * 4.0f / 3.0f);      // kind 1
    EXPECT_FLOAT_EQ(fieldOf<float>(18, stanFieldVertScale), 0.72f);                    // kind 4, 3.6 V
    EXPECT_FLOAT_EQ(fieldOf<float>(1, stanFieldVertScale), -1.0f);                     // no amplitude
    EXPECT_FLOAT_EQ(fieldOf<float>(6, stanFieldVertOffset), 1.5f);
    invertY = ON;
    EXPECT_FLOAT_EQ(fieldOf<float>(6, stanFieldVertOffset), -1.5f);
    invertY = OFF;
    EXPECT_FLOAT_EQ(fieldOf<float>(1, stanFieldVertOffset), 0.0f);
    EXPECT_EQ(getOpticalStanRecLen(1), 500);
}

TEST(StandardMasks, BandwidthCheckIsStrictAndKnowsOpticalRows)
{
    // OC-48 (optical, 2,488,320,000 b/s) needs more than 1,916,006,400 Hz.
    EXPECT_FALSE(checkOneStdsBitRatevsBW(4, 1916006400.0));
    EXPECT_TRUE(checkOneStdsBitRatevsBW(4, 1916006401.0));
    // Serial ATA Gen1 (electrical, 1.5e9) needs more than 2,248,500,000 Hz.
    EXPECT_FALSE(checkOneStdsBitRatevsBW(96, 2248500000.0));
    EXPECT_TRUE(checkOneStdsBitRatevsBW(96, 2248500001.0));
}

TEST(StandardMasks, VertexArraysHoldTheirCountTwiceAndStayWithinFifty)
{
    for (int32_t id = 1; id <= kStanMaskMaxIndex; ++id) {
        const float* const* arrays = fieldOf<const float* const*>(id, stanFieldSegments);
        ASSERT_NE(arrays[0], nullptr) << id;
        for (int32_t s = 0; s < kStanMaskMaxSegments && arrays[s] != nullptr; ++s) {
            EXPECT_EQ(arrays[s][0], arrays[s][1]) << id;
            EXPECT_LE(arrays[s][0], 50.0f) << id;
        }
    }
    const float* const* oc1 = fieldOf<const float* const*>(1, stanFieldSegments);
    EXPECT_EQ(oc1[0][0], 4.0f);
    EXPECT_EQ(oc1[1][0], 6.0f);
    EXPECT_EQ(oc1[2][0], 4.0f);
    EXPECT_EQ(oc1[3], nullptr);
}

TEST(StandardMasks, PulseFormOfTheKeptStandard)
{
    constexpr uint32_t DBMStrue = 0x008B4004u, DBMSfalse = 0x008B0004u;
    constexpr uint32_t Neg = 0x00CDC004u, Pos = 0x00CE0004u;
    constexpr uint32_t Eye = 0x00E40084u, Plus = 0x00E4C084u, Minus = 0x00E48084u, Zero = 0x00E58084u;
    struct Case {
        int32_t id;
        uint32_t pulse, polarity, form, cmiForm;
    } cases[] = {
        {6, DBMStrue, Neg, Minus, 0},   // HDB3
        {6, DBMStrue, Pos, Plus, 0},
        {6, DBMSfalse, Pos, Eye, 0},
        {11, DBMStrue, Neg, 0, Plus},   // CMI: the reverse
        {11, DBMSfalse, Pos, 0, Zero},  // one-pulse CMI under eye triggering
        {23, DBMSfalse, Pos, 0, Eye},   // CMI eye
        {1, DBMStrue, Neg, 0, 0},       // NRZ: nothing
    };
    const int32_t kept = maskEnumIdForAutoset;
    for (const Case& c : cases) {
        maskEnumIdForAutoset = c.id;
        uint32_t form = 0, cmiForm = 0;
        maskSetTrigPulseForm(c.pulse, c.polarity, &form, &cmiForm);
        EXPECT_EQ(form, c.form) << c.id;
        EXPECT_EQ(cmiForm, c.cmiForm) << c.id;
    }
    maskEnumIdForAutoset = kept;
}

TEST(MaskSelection, RefusalRestoresTheGlobals)
{
    maskEnumId = 7;
    maskEnumIdForAutoset = 9;
    maskEnumIdForAutosetBackup = 3;
    maskSelectionFromGPIB = 1;
    maskSelectionFailed(2);
    EXPECT_EQ(maskEnumId, 1);
    EXPECT_EQ(maskEnumIdForAutoset, 3);
    EXPECT_EQ(maskSelectionFromGPIB, 0);
    maskEnumId = maskEnumIdForAutoset = maskEnumIdForAutosetBackup = 0;
}

TEST(MaskSegments, ClientBlocksNeverReachPastTheirBytesOrFiftyVertices)
{
    uint8_t bytes[512] = {};
    auto withCount = [&](uint32_t count, int32_t length) {
        bytes[0] = static_cast<uint8_t>(count >> 24);
        bytes[1] = static_cast<uint8_t>(count >> 16);
        bytes[2] = static_cast<uint8_t>(count >> 8);
        bytes[3] = static_cast<uint8_t>(count);
        return dbmsBlock{length, bytes};
    };
    EXPECT_EQ(maskSegmentCount(withCount(1000, 20)), 2);
    EXPECT_EQ(maskSegmentCount(withCount(60, 512)), 50);
    EXPECT_EQ(maskSegmentCount(withCount(0xFFFFFFFFu, 512)), 0);
    EXPECT_EQ(maskSegmentCount(withCount(3, 2)), 0);
    EXPECT_EQ(maskSegmentCount(withCount(3, 28)), 3);

    // Stored big-endian: count, then x and y of each vertex.
    uint8_t out[kMaskSegmentBytes] = {};
    dbmsBlock block = {0, out};
    setMaskSegmentCount(block, 1);
    setMaskSegmentVertex(block, 1, 1.0f, -2.0f);
    const uint8_t expected[12] = {0, 0, 0, 1, 0x3F, 0x80, 0, 0, 0xC0, 0, 0, 0};
    EXPECT_EQ(block.length, 12);
    EXPECT_EQ(std::memcmp(out, expected, sizeof expected), 0);

    // A copy takes only what the source holds.
    uint8_t copy[kMaskSegmentBytes] = {};
    dbmsBlock target = {0, copy};
    copyMaskSegment(withCount(1000, 20), target);
    EXPECT_EQ(target.length, 20);
    EXPECT_EQ(maskSegmentCount(target), 2);
}
