// The standard-mask table and the rules computed from it, the selection's refusal
// action and the segment blocks as clients may write them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "masks/mask_segments.h"
#include "masks/mask_selection.h"
#include "masks/standard_masks.h"
#include "platform/tests/run_in_task.h"
#include "store_test_support.h"

namespace {

constexpr uint32_t MASKnone = 0x00824084u, MASKuser = 0x00828084u, MASKuserOther = 0x01550004u;
constexpr uint32_t MASKSTS1 = 0x00E20084u, MASKE1 = 0x00CA0084u, MASKOC1 = 0x007FC084u, MASKDS1 = 0x00CC4084u;
constexpr uint32_t MASK3GIO_Rcv = 0x015C4004u, TRIGedge = 0x008C0004u;
constexpr uint32_t ON = 0x00268004u, OFF = 0x00264004u;

// Reads one field of one row. The value goes out through an untyped pointer, so T has to be the
// field's stored type: the compiler cannot notice a float asked for where the table holds a
// double.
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
    // None and both user selections share id 0, so a result of 0 does not tell whether the
    // enumerator was known. stanMaskKnown, checked at the end of the test, makes that distinction.
    struct Case {
        uint32_t selection;
        int32_t id;
    } cases[] = {{MASKnone, 0}, {MASKuser, 0}, {MASKuserOther, 0}, {MASKOC1, 1},
                 {MASKE1, 6}, {MASKSTS1, 25}, {MASKDS1, 18}, {MASK3GIO_Rcv, 145}};
    for (const Case& c : cases)
        EXPECT_EQ(stanMaskIdtoEnum(c.selection), c.id) << std::hex << c.selection;
    // The round trip through each row's own enumerator also shows that no two rows share one,
    // since the second would come back with the first one's id.
    for (int32_t id = 1; id <= kStanMaskMaxIndex; ++id)
        EXPECT_EQ(stanMaskIdtoEnum(standardMaskId(id)), id) << id;
    // An enumerator the table lacks is the user mask, said on the log once.
    {
        fwtest::LogCapture log;
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(stanMaskIdtoEnum(TRIGedge), 0);
        EXPECT_EQ(stanMaskIdtoEnum(0x00D80084u /*MASKE5*/), 0);
        const std::string console = ::testing::internal::GetCapturedStdout();
        // The console says so at every call.
        EXPECT_NE(console.find("stanMaskIdtoEnum() got unknown id 0x8c0004"), std::string::npos) << console;
        EXPECT_NE(console.find("stanMaskIdtoEnum() got unknown id 0xd80084"), std::string::npos) << console;
        // At most one, not exactly one: the message may already have been logged before this
        // capture began.
        EXPECT_LE(log.count("stanMaskIdtoEnum: unknown selection"), 1);
    }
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
    // Each call has just one argument out of range, so the id check and the field check must each
    // stop the caller on their own. The reads run in a task of their own, and a non-zero result is
    // how the stop shows here.
    EXPECT_NE(storetest::runInTask([&] { rd_stan_mask_field(146, 1, &rate); }), 0);
    EXPECT_NE(storetest::runInTask([&] { rd_stan_mask_field(1, 26, &rate); }), 0);
}

TEST(StandardMasks, TimePerDivisionAndVerticalScaleFollowTheRowKind)
{
    // The factor is 1 / 0.77. An eye row's box, ten divisions wide at the basic time, therefore
    // covers 7.7 divisions, at about 2.505 ns each for row 1. A pulse row returns its basic time
    // unchanged.
    EXPECT_DOUBLE_EQ(getStanMaskTimePerDiv(1), 1.929012e-09 * 1.2987012987012987);   // eye
    EXPECT_DOUBLE_EQ(getStanMaskTimePerDiv(6), 4.88e-08);                              // pulse
    // Row 6 comes to 0.7 and row 18 to 0.72, a fifth of its 3.6 V. Row 1 has amplitude 0, and -1
    // then stands for "no scale".
    EXPECT_FLOAT_EQ(fieldOf<float>(6, stanFieldVertScale), 0.525f * 4.0f / 3.0f);      // kind 1
    EXPECT_FLOAT_EQ(fieldOf<float>(18, stanFieldVertScale), 0.72f);                    // kind 4, 3.6 V
    EXPECT_FLOAT_EQ(fieldOf<float>(1, stanFieldVertScale), -1.0f);                     // no amplitude
    EXPECT_FLOAT_EQ(fieldOf<float>(6, stanFieldVertOffset), 1.5f);
    // The inversion flag is global. It changes the sign of the offset and must be OFF again before
    // other checks read offsets, which expect the plain sign.
    invertY = ON;
    EXPECT_FLOAT_EQ(fieldOf<float>(6, stanFieldVertOffset), -1.5f);
    invertY = OFF;
    EXPECT_FLOAT_EQ(fieldOf<float>(1, stanFieldVertOffset), 0.0f);
    EXPECT_EQ(getOpticalStanRecLen(1), 500);
}

// The limit is a fraction of the bit rate that depends on the row's optical flag: 0.77 for optical
// (2,488,320,000 x 0.77 = 1,916,006,400) and 1.499 for electrical (1.5e9 x 1.499 = 2,248,500,000).
// A bandwidth equal to the limit is refused and one hertz more passes, which pins the comparison
// as strict.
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
        // A row's segments are a list of pointers to float arrays. The list ends at a null pointer
        // or at the maximum count, so the loop tests the index before it reads the pointer.
        const float* const* arrays = fieldOf<const float* const*>(id, stanFieldSegments);
        ASSERT_NE(arrays[0], nullptr) << id;
        for (int32_t s = 0; s < kStanMaskMaxSegments && arrays[s] != nullptr; ++s) {
            // The vertex count fills elements 0 and 1, and the coordinates start at element 2.
            // Readers may take the count from either place, so both have to agree.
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
    // The two outputs exclude each other: a row with a CMI form sets cmiForm, the HDB3 row sets
    // form, and the NRZ row sets neither. Negative polarity gives Minus for HDB3 but Plus for CMI.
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
    // maskSetTrigPulseForm takes the standard from this global, not from an argument, so the test
    // saves it and restores it after the loop. The checks inside are EXPECTs, so a failure does
    // not skip the restore.
    const int32_t kept = maskEnumIdForAutoset;
    for (const Case& c : cases) {
        maskEnumIdForAutoset = c.id;
        // Both start at 0, so an expected 0 also holds when the function leaves that output
        // untouched.
        uint32_t form = 0, cmiForm = 0;
        maskSetTrigPulseForm(c.pulse, c.polarity, &form, &cmiForm);
        EXPECT_EQ(form, c.form) << c.id;
        EXPECT_EQ(cmiForm, c.cmiForm) << c.id;
    }
    maskEnumIdForAutoset = kept;
}

TEST(MaskSelection, RefusalRestoresTheGlobals)
{
    // The starting values all differ, so the results show where each came from: the autoset id
    // ends at 3, which only the backup held.
    maskEnumId = 7;
    maskEnumIdForAutoset = 9;
    maskEnumIdForAutosetBackup = 3;
    maskSelectionFromGPIB = 1;
    maskSelectionFailed(2);
    EXPECT_EQ(maskEnumId, 1);
    EXPECT_EQ(maskEnumIdForAutoset, 3);
    EXPECT_EQ(maskSelectionFromGPIB, 0);
    // The ids are global too, and are cleared so that later tests do not start from this
    // selection.
    maskEnumId = maskEnumIdForAutoset = maskEnumIdForAutosetBackup = 0;
}

TEST(MaskSegments, ClientBlocksNeverReachPastTheirBytesOrFiftyVertices)
{
    uint8_t bytes[512] = {};
    // Writes the count big-endian into the shared buffer and returns a block pointing at it. Each
    // call changes the count seen through earlier blocks, so a block has to be used before the
    // next call.
    auto withCount = [&](uint32_t count, int32_t length) {
        bytes[0] = static_cast<uint8_t>(count >> 24);
        bytes[1] = static_cast<uint8_t>(count >> 16);
        bytes[2] = static_cast<uint8_t>(count >> 8);
        bytes[3] = static_cast<uint8_t>(count);
        return dbmsBlock{length, bytes};
    };
    // A block is 4 bytes of count and 8 per vertex. Twenty bytes hold (20 - 4) / 8 = 2 vertices
    // whatever the count claims; 512 bytes could hold 63, so there the limit of fifty applies. All
    // ones, which is -1 as a signed count, gives 0, as does a block too short for the count
    // itself. 28 bytes hold exactly 3.
    EXPECT_EQ(maskSegmentCount(withCount(1000, 20)), 2);
    EXPECT_EQ(maskSegmentCount(withCount(60, 512)), 50);
    EXPECT_EQ(maskSegmentCount(withCount(0xFFFFFFFFu, 512)), 0);
    EXPECT_EQ(maskSegmentCount(withCount(3, 2)), 0);
    EXPECT_EQ(maskSegmentCount(withCount(3, 28)), 3);

    // Stored big-endian: count, then x and y of each vertex.
    uint8_t out[kMaskSegmentBytes] = {};
    // The length starts at 0 and the setters raise it: with vertex 1 written, the block ends at 4
    // + 8 = 12. Vertices are numbered from 1 here, not from 0.
    dbmsBlock block = {0, out};
    setMaskSegmentCount(block, 1);
    setMaskSegmentVertex(block, 1, 1.0f, -2.0f);
    // 1.0f is 0x3F800000 and -2.0f is 0xC0000000, high byte first. Comparing bytes catches a
    // host-order store that reading back with the same library could hide.
    const uint8_t expected[12] = {0, 0, 0, 1, 0x3F, 0x80, 0, 0, 0xC0, 0, 0, 0};
    EXPECT_EQ(block.length, 12);
    EXPECT_EQ(std::memcmp(out, expected, sizeof expected), 0);

    // A copy takes only what the source holds.
    uint8_t copy[kMaskSegmentBytes] = {};
    dbmsBlock target = {0, copy};
    // The source claims 1000 vertices in 20 bytes, so the copy has to be bounded by the length and
    // not by the count.
    copyMaskSegment(withCount(1000, 20), target);
    EXPECT_EQ(target.length, 20);
    EXPECT_EQ(maskSegmentCount(target), 2);
}

namespace {

// x is in bit periods: an x distance divided by the bit rate is a time in seconds.
struct Vertex {
    float x, y;
};

// Copies a row's segments into vectors. Vertex v sits at elements 2 + 2v and 3 + 2v, past the
// doubled count. A row without segments gives an empty result.
std::vector<std::vector<Vertex>> segmentsOf(int32_t id)
{
    std::vector<std::vector<Vertex>> out;
    const float* const* arrays = fieldOf<const float* const*>(id, stanFieldSegments);
    for (int32_t s = 0; s < kStanMaskMaxSegments && arrays[s] != nullptr; ++s) {
        std::vector<Vertex> seg;
        for (int32_t v = 0; v < static_cast<int32_t>(arrays[s][0]); ++v)
            seg.push_back({arrays[s][2 + 2 * v], arrays[s][3 + 2 * v]});
        out.push_back(seg);
    }
    return out;
}

// Not the IEEE test: the table writes plus or minus 1e6 for a side that is open to infinity, and
// the strict comparison leaves exactly those values out.
bool finite(float v) { return std::fabs(v) < 1000000.0f; }

// Sign of the turn a, b, c.
double cross(Vertex a, Vertex b, Vertex c)
{
    // Widened to double before subtracting, because coordinates of 1e6 meet tenths here and float
    // would lose the small part. A left turn is positive: (0,0), (1,0), (1,1) gives 1.
    return (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
}

// True only if each edge has the other's ends strictly on opposite sides. Edges that merely touch,
// or lie on one line, have a zero turn and do not count as crossing.
bool properlyCross(Vertex a, Vertex b, Vertex c, Vertex d)
{
    const double d1 = cross(a, b, c), d2 = cross(a, b, d), d3 = cross(c, d, a), d4 = cross(c, d, b);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

// Rows whose vertices the table was given in full, with their segment counts.
const std::map<int32_t, size_t> kTellingSegments = {{1, 3}, {6, 2}, {10, 2}, {18, 2}, {23, 4}, {25, 4}, {61, 10}};

// Both ends of a range belong to it: {14, 16} gives 14, 15 and 16, and a single row is written
// {73, 73}.
std::set<int32_t> rowsOf(std::initializer_list<std::pair<int32_t, int32_t>> ranges)
{
    std::set<int32_t> rows;
    for (auto [first, last] : ranges)
        for (int32_t r = first; r <= last; ++r)
            rows.insert(r);
    return rows;
}

class StandardMaskRow : public ::testing::TestWithParam<int32_t> {};

}  // namespace

TEST_P(StandardMaskRow, KeepsTheTableConventions)
{
    const int32_t id = GetParam();
    const auto segments = segmentsOf(id);
    // Segment counts: the given rows as given, the others a generic eye (3) or
    // pulse (2) by their timing flag.
    const auto telling = kTellingSegments.find(id);
    // Rows outside the map have to follow the generic shape, so a row given a special outline
    // needs an entry in the map as well.
    const size_t expectedSegments = telling != kTellingSegments.end() ? telling->second
                                    : fieldOf<uint8_t>(id, stanFieldTiming) == 0 ? 3u : 2u;
    EXPECT_EQ(segments.size(), expectedSegments);

    // Starting limits lie beyond every finite vertex, so the first one found replaces them.
    float xMin = 1e6f, xMax = -1e6f, yMin = 1e6f, yMax = -1e6f;
    for (size_t s = 0; s < segments.size(); ++s) {
        const auto& seg = segments[s];
        // An ASSERT, since the index arithmetic below takes a remainder by the size and an empty
        // segment would divide by zero.
        ASSERT_GE(seg.size(), 3u) << "segment " << s + 1;
        EXPECT_LE(seg.size(), 50u) << "segment " << s + 1;
        // x-monotone, listed around the polygon: the x steps change direction
        // exactly twice going once round.
        int changes = 0, last = 0;
        // The loop goes one step past the last edge and meets edge 0 again, so the turn back to
        // the first direction is counted. For the top box of row 1 the steps are +, 0, -, 0 and +
        // again: two changes. Vertical edges have direction 0 and keep the last one.
        for (size_t k = 0; k <= seg.size(); ++k) {
            const float dx = seg[(k + 1) % seg.size()].x - seg[k % seg.size()].x;
            const int dir = dx > 0 ? 1 : dx < 0 ? -1 : 0;
            if (dir != 0) {
                if (last != 0 && dir != last && k < seg.size())
                    ++changes;
                if (k == seg.size() && last != 0 && dir != last)
                    ++changes;
                last = dir;
            }
        }
        EXPECT_EQ(changes, 2) << "segment " << s + 1 << " is not an x-monotone polygon";
        // No two edges cross.
        const size_t n = seg.size();
        // Neighbouring edges share a vertex and are left out: j starts at i + 2, and the pair of
        // first and last edge is skipped because they meet where the polygon closes. Since j stays
        // below n, i + 1 needs no wrap, while j + 1 does.
        for (size_t i = 0; i < n; ++i)
            for (size_t j = i + 2; j < n; ++j)
                if (!(i == 0 && j == n - 1)) {
                    EXPECT_FALSE(properlyCross(seg[i], seg[i + 1], seg[j], seg[(j + 1) % n]))
                        << "segment " << s + 1 << " edges " << i << " and " << j;
                }
        for (const Vertex& v : seg) {
            // x and y are tested separately, so a vertex on an open side still gives its finite x
            // to the box.
            if (finite(v.x)) {
                xMin = std::min(xMin, v.x);
                xMax = std::max(xMax, v.x);
            }
            if (finite(v.y)) {
                yMin = std::min(yMin, v.y);
                yMax = std::max(yMax, v.y);
            }
        }
    }
    // The box is the extent of the finite vertices.
    EXPECT_EQ(fieldOf<float>(id, stanFieldXMin), xMin);
    EXPECT_EQ(fieldOf<float>(id, stanFieldXMax), xMax);
    EXPECT_EQ(fieldOf<float>(id, stanFieldYMin), yMin);
    EXPECT_EQ(fieldOf<float>(id, stanFieldYMax), yMax);
    // The box spans ten divisions at the basic time per division.
    const double rate = fieldOf<double>(id, stanFieldBitRate);
    ASSERT_GT(rate, 0.0);
    // For row 1, a width of 1 bit period / 51,840,000 / 10 gives 1.929012e-09 s.
    const double basis = (double(xMax) - xMin) / rate / 10.0;
    // The ratio is compared with 1 because the times are near 1e-9, where an absolute tolerance of
    // 1e-4 would accept any of them.
    EXPECT_NEAR(fieldOf<double>(id, stanFieldTimePerDiv) / basis, 1.0, 1e-4);

    // Fields 15-20 non-zero exactly in their rows.
    const std::set<int32_t> patterns = rowsOf({{14, 16}, {18, 22}, {25, 26}, {66, 67}});
    const std::set<int32_t> cmi = {11, 13, 23, 24, 27, 28};
    const std::set<int32_t> optical = rowsOf({{1, 5}, {29, 35}, {73, 73}, {77, 77}, {80, 80}, {83, 83}, {141, 141}});
    const std::set<int32_t> flag19 = rowsOf({{6, 9}, {11, 11}, {13, 22}, {26, 26}, {66, 67}});
    const std::set<int32_t> flag20 = rowsOf({{6, 9}, {14, 28}, {66, 67}, {69, 72}});
    EXPECT_EQ(fieldOf<uint16_t>(id, stanFieldPresample) != 0, patterns.count(id) == 1);
    EXPECT_EQ(fieldOf<uint16_t>(id, stanFieldPulseBits) != 0, patterns.count(id) == 1);
    // Only tested for non-zero, as the form takes more than one value (row 23 holds 2). The three
    // flags after it must be exactly 0 or 1.
    EXPECT_EQ(fieldOf<int32_t>(id, stanFieldCmiForm) != 0, cmi.count(id) == 1);
    EXPECT_EQ(fieldOf<int32_t>(id, stanFieldOptical), optical.count(id) == 1 ? 1 : 0);
    EXPECT_EQ(fieldOf<int32_t>(id, stanFieldInvertAllowed), flag19.count(id) == 1 ? 1 : 0);
    EXPECT_EQ(fieldOf<int32_t>(id, stanFieldFlag20), flag20.count(id) == 1 ? 1 : 0);
}

// The end of Range is exclusive, hence the + 1. Id 0 stays out: the user mask has no segments and
// a bit rate of 0, which the conventions above would reject.
INSTANTIATE_TEST_SUITE_P(AllRows, StandardMaskRow, ::testing::Range(1, kStanMaskMaxIndex + 1),
                         [](const ::testing::TestParamInfo<int32_t>& i) { return "Row" + std::to_string(i.param); });

TEST(StandardMasks, GivenRowsHoldTheirValues)
{
    // The rows below are filled by position, so the member order has to match them. The checks in
    // the loop tie each f member to its field, such as f3 to the vertical basis and f12 to the
    // amplitude.
    struct Row {
        int32_t id;
        const char* label;
        double rate;
        uint32_t code;
        float box[4];
        double tdiv;
        float f3, f4, f9, f10, f12;
        uint8_t timing, kind;
        int32_t f17, f18, f19;
    };
    constexpr uint32_t NRZ = 0x00E80004u, HDB3 = 0x00E74004u, CMI = 0x00E70004u, B8ZS = 0x00E6C004u,
                       B3ZS = 0x00E68004u, MLT3 = 0x00E78004u;
    const Row rows[] = {
        {1, "OC1/STM0", 51840000, NRZ, {-0.5f, 0.5f, -0.2f, 1.2f}, 1.929012e-09, 1, 0, 0.5f, -0.5f, 0, 0, 0, 0, 1, 0},
        {6, "E1 Sym. Pair", 2048000, HDB3, {-0.499712f, 0.499712f, -0.6f, 3.6f}, 4.88e-08, 0.525f, 1.5f, 1.5f,
         -0.249856f, 3, 1, 1, 0, 0, 1},
        {10, "E4 Zero Pulse", 139264000, CMI, {-0.749937f, 0.749937f, -0.6f, 0.6f}, 1.077e-09, 0.15f, -0.5f, 0,
         -0.499958f, 1, 1, 3, 0, 0, 0},
        {18, "DS1", 1544000, B8ZS, {-0.77f, 1.16f, -0.45f, 1.15f}, 1.25e-07, 1, 0, 0.5f, -0.26608f, 3.6f, 1, 4, 0, 0, 1},
        {23, "DS4NA", 139264000, CMI, {-0.5f, 0.5f, -1.1f, 1.1f}, 7.180607e-10, 1, -1, 0, -0.5f, 0, 0, 0, 2, 0, 0},
        {25, "STS1", 51840000, B3ZS, {-0.5f, 0.5f, -1.14444f, 1.14444f}, 1.929012e-09, 1, -1, 0.94444f, -0.0605f, 0,
         0, 0, 0, 0, 0},
        {61, "E100UTP", 125000000, MLT3, {-1, 1, -1.1f, 1.1f}, 1.6e-09, 0.275f, 0, 0, 1, 2, 0, 1, 0, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        EXPECT_STREQ(fieldOf<const char*>(r.id, stanFieldLabel), r.label);
        // Exact equality works because both sides come from the same decimal value in the same
        // type; a table entry that passed through float would show up here.
        EXPECT_EQ(fieldOf<double>(r.id, stanFieldBitRate), r.rate);
        EXPECT_EQ(fieldOf<uint32_t>(r.id, stanFieldLineCode), r.code);
        EXPECT_EQ(fieldOf<float>(r.id, stanFieldXMin), r.box[0]);
        EXPECT_EQ(fieldOf<float>(r.id, stanFieldXMax), r.box[1]);
        EXPECT_EQ(fieldOf<float>(r.id, stanFieldYMin), r.box[2]);
        EXPECT_EQ(fieldOf<float>(r.id, stanFieldYMax), r.box[3]);
        EXPECT_EQ(fieldOf<double>(r.id, stanFieldTimePerDiv), r.tdiv);
        EXPECT_EQ(fieldOf<float>(r.id, stanFieldVertBasis), r.f3);
        EXPECT_EQ(fieldOf<float>(r.id, stanFieldVertOffsetBasis), r.f4);
        EXPECT_EQ(fieldOf<float>(r.id, stanFieldRefLevel), r.f9);
        EXPECT_EQ(fieldOf<float>(r.id, stanFieldHorzRef), r.f10);
        EXPECT_EQ(fieldOf<float>(r.id, stanFieldAmplitude), r.f12);
        EXPECT_EQ(fieldOf<uint8_t>(r.id, stanFieldTiming), r.timing);
        EXPECT_EQ(fieldOf<uint8_t>(r.id, stanFieldVertKind), r.kind);
        EXPECT_EQ(fieldOf<int32_t>(r.id, stanFieldCmiForm), r.f17);
        EXPECT_EQ(fieldOf<int32_t>(r.id, stanFieldOptical), r.f18);
        EXPECT_EQ(fieldOf<int32_t>(r.id, stanFieldInvertAllowed), r.f19);
    }
    // The vertices given for three of them.
    const std::vector<std::vector<Vertex>> oc1 = {
        {{-0.5f, 1.2f}, {0.5f, 1.2f}, {0.5f, 1e6f}, {-0.5f, 1e6f}},
        {{-0.35f, 0.5f}, {-0.15f, 0.2f}, {0.15f, 0.2f}, {0.35f, 0.5f}, {0.15f, 0.8f}, {-0.15f, 0.8f}},
        {{-0.5f, -1e6f}, {0.5f, -1e6f}, {0.5f, -0.2f}, {-0.5f, -0.2f}}};
    // The first outline bounds the pulse from above and runs out to +1e6, the second from below,
    // out to -1e6. The pulse has to pass between them.
    const std::vector<std::vector<Vertex>> e1 = {
        {{-0.499712f, 0.3f}, {-0.275456f, 1.5f}, {-0.275456f, 3.6f}, {0, 3.3f}, {0.275456f, 3.6f},
         {0.275456f, 1.5f}, {0.499712f, 0.3f}, {0.499712f, 1e6f}, {-0.499712f, 1e6f}},
        {{-0.499712f, -1e6f}, {0.499712f, -1e6f}, {0.499712f, -0.3f}, {0.224256f, -0.6f}, {0.224256f, 1.5f},
         {0.198656f, 2.4f}, {0, 2.7f}, {-0.198656f, 2.4f}, {-0.224256f, 1.5f}, {-0.224256f, -0.6f},
         {-0.499712f, -0.3f}}};
    // The third segment is the second moved right by half a bit period: x = -0.422 becomes 0.078,
    // with the same y values in the same order.
    const std::vector<std::vector<Vertex>> ds4na = {
        {{-0.5f, 1.1f}, {0.5f, 1.1f}, {0.5f, 1e6f}, {-0.5f, 1e6f}},
        {{-0.422f, 0}, {-0.267f, 0.8f}, {-0.25f, 0.9f}, {-0.187f, 0.8f}, {-0.171f, 0.8f}, {-0.078f, 0.32f},
         {-0.078f, 0}, {-0.233f, -0.8f}, {-0.25f, -0.9f}, {-0.313f, -0.8f}, {-0.329f, -0.8f}, {-0.422f, -0.32f}},
        {{0.078f, 0}, {0.233f, 0.8f}, {0.25f, 0.9f}, {0.313f, 0.8f}, {0.329f, 0.8f}, {0.422f, 0.32f},
         {0.422f, 0}, {0.267f, -0.8f}, {0.25f, -0.9f}, {0.187f, -0.8f}, {0.171f, -0.8f}, {0.078f, -0.32f}},
        {{-0.5f, -1e6f}, {0.5f, -1e6f}, {0.5f, -1.1f}, {-0.5f, -1.1f}}};
    for (auto [id, want] : {std::pair{1, oc1}, std::pair{6, e1}, std::pair{23, ds4na}}) {
        const auto got = segmentsOf(id);
        // Sizes are asserted before the elements are compared, so the indexing below stays inside
        // both lists.
        ASSERT_EQ(got.size(), want.size()) << id;
        for (size_t s = 0; s < want.size(); ++s) {
            ASSERT_EQ(got[s].size(), want[s].size()) << id << " segment " << s + 1;
            for (size_t v = 0; v < want[s].size(); ++v) {
                EXPECT_EQ(got[s][v].x, want[s][v].x) << id << " segment " << s + 1 << " vertex " << v;
                EXPECT_EQ(got[s][v].y, want[s][v].y) << id << " segment " << s + 1 << " vertex " << v;
            }
        }
    }
}

TEST(StandardMasks, UserMaskRecordAndConditionBitRates)
{
    // Id 0 reads as the user mask: no segments, time per division 1.0, no fixed scale.
    fwtest::LogCapture log;
    EXPECT_EQ(fieldOf<double>(0, stanFieldTimePerDiv), 1.0);
    EXPECT_EQ(fieldOf<double>(0, stanFieldBitRate), 0.0);
    EXPECT_FLOAT_EQ(fieldOf<float>(0, stanFieldVertScale), -1.0f);
    EXPECT_FLOAT_EQ(fieldOf<float>(0, stanFieldVertOffset), 0.0f);
    EXPECT_STREQ(fieldOf<const char*>(0, stanFieldLabel), "User Mask");
    // The list itself exists and its first entry is null, so a loop over the segments ends at once
    // without a special case for id 0.
    EXPECT_EQ(fieldOf<const float* const*>(0, stanFieldSegments)[0], nullptr);
    // The user mask is scaled as an eye row, by the same 1 / 0.77.
    EXPECT_EQ(getStanMaskTimePerDiv(0), 1.0 * 1.2987012987012987);
    EXPECT_LE(log.count("rd_stan_mask_field: field"), 1);

    // Several rates occur both as an optical and as an electrical row (30 and 37 at 265.6 Mb/s, 73
    // and 74 at 2.5 Gb/s). The flag is therefore checked with the rate: it decides which bandwidth
    // limit the row gets.
    struct Rate {
        int32_t id;
        double rate;
        bool optical;
    } rates[] = {{2, 155520000, true},    {3, 622080000, true},    {4, 2488320000, true},  {5, 2666057100, true},
                 {30, 265600000, true},   {31, 531200000, true},   {32, 1062500000, true}, {33, 1250000000, true},
                 {35, 2125000000, true},  {37, 265600000, false},  {38, 531200000, false}, {39, 1062500000, false},
                 {51, 2125000000, false}, {73, 2500000000, true},  {74, 2500000000, false}, {75, 491520000, false},
                 {77, 491520000, true},   {78, 983040000, false},  {80, 983040000, true},  {81, 1966100000, false},
                 {83, 1966100000, true},  {89, 480000000, false},  {96, 1500000000, false}, {97, 3000000000, false},
                 {98, 6000000000, false}, {104, 1250000000, false}, {105, 3125000000, false}, {107, 500000000, false},
                 {108, 750000000, false}, {109, 1000000000, false}, {110, 1500000000, false}, {111, 2000000000, false},
                 {122, 1250000000, false}, {123, 2500000000, false}, {124, 3125000000, false}, {125, 2488000000, false},
                 {133, 3125000000, false}, {141, 1244160000, true}, {142, 2488000000, false}, {143, 3110400000, false},
                 {144, 2500000000, false}};
    for (const Rate& r : rates) {
        EXPECT_EQ(fieldOf<double>(r.id, stanFieldBitRate), r.rate) << r.id;
        EXPECT_EQ(fieldOf<int32_t>(r.id, stanFieldOptical) != 0, r.optical) << r.id;
    }
}
