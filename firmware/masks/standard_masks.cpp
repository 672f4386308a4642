// The standard-mask table (index = mask id). The rows named in the mask module's
// documentation carry their published vertices; the others carry their bit rate,
// line code, family and flags, with a generic eye (NRZ) or pulse mask in the same
// units, which is what the settings computed from them need.
#include "masks/standard_masks.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "platform/sys_assert.h"
#include "platform/sys_log.h"

// Global switch read by vertOffset each time an offset is asked for, so a change takes effect at
// the next read and needs no rebuild of the table. Vertices and the raw offset basis are not
// touched by it.
uint32_t invertY = 0x00264004u;   // OFF

namespace {

// The value invertY is compared with. Any other value, not just OFF, leaves the offset's sign as
// the table has it.
constexpr uint32_t ON = 0x00268004u;
constexpr uint32_t MASKnone = 0x00824084u;
// These line code values are repeated in mask_selection.cpp, where maskSetTrigPulseForm compares
// them with what stanFieldLineCode delivers. A value changed here alone would make that function
// miss the code and leave the trigger pulse form unwritten.
constexpr uint32_t MASKcodeAMI = 0x00E64004u;
constexpr uint32_t MASKcodeB3ZS = 0x00E68004u;
constexpr uint32_t MASKcodeB6ZS = 0x010E0004u;
constexpr uint32_t MASKcodeB8ZS = 0x00E6C004u;
constexpr uint32_t MASKcodeHDB3 = 0x00E74004u;
constexpr uint32_t MASKcodeCMI = 0x00E70004u;
// Manchester, MLT-3 and NRZ have no branch in maskSetTrigPulseForm, so rows with these codes leave
// both pulse forms as they were.
constexpr uint32_t MASKcodeManch = 0x00E7C004u;
constexpr uint32_t MASKcodeMLT3 = 0x00E78004u;
constexpr uint32_t MASKcodeNRZ = 0x00E80004u;
// Has the same value as kMaskBeyondEdge in mask_segments.h and must keep it: the conversion to
// seconds and volts recognises a beyond-edge coordinate by its size. A smaller number here would
// be taken for a real position. Regions open at the top use it as it is, regions open at the
// bottom use it negated.
constexpr float kInf = 1000000.0f;

// One standard in normalized units. The table fills these rows by position, without field names,
// so a field inserted, removed or moved here shifts the values of each row, often without a
// compile error because neighbouring fields are plain numbers. The field types matter outside this
// struct too, since rd_stan_mask_field copies most of them out at their own width. The segment
// array stands last so that rows with few segments can leave its tail out.
struct StanMaskRow {
    uint32_t selection;   // enumerator of the row
    const char* label;    // 0
    // In bits per second. checkOneStdsBitRatevsBW weighs it against the bandwidth; it is 0 for the
    // user mask.
    double bitRate;       // 1
    // Seconds per division before the stretch of getStanMaskTimePerDiv. In the eye rows of one bit
    // it is a tenth of the bit period: OC1 has 1 / 51.84 MHz = 19.29 ns, hence 1.929 ns. Rows
    // whose mask covers more time hold more: 100BASE-TX over twisted pair shows two 8 ns bits and
    // holds 1.6 ns.
    double timePerDiv;    // 2
    // Input of vertScale for kinds 1 and 3 only; the other kinds take their scale from the
    // amplitude and ignore this value, although their rows hold 1.0 here.
    float vertBasis;      // 3
    // Reaches the computed offset for kind 1 only. The E4 zero pulse, kind 3, holds -0.5 here, yet
    // its computed offset is 0; the raw number is still readable as stanFieldVertOffsetBasis.
    float vertOffset;     // 4
    // 0 asks getStanMaskTimePerDiv to stretch the time per division; any other value uses it
    // unchanged. The eye rows have 0 and the pulse rows have 1.
    uint8_t timing;       // 7
    // Chooses the formulas of vertScale and vertOffset. Values 0 to 7 are accepted there and a
    // larger one is an assertion, so a new kind needs a case in both functions.
    uint8_t vertKind;     // 8
    float refLevel;       // 9
    float horzRef;        // 10
    // Divided by 5 to give the vertical scale for the kinds that do not use the basis; 0 means
    // that no scale can be derived this way. Kind 1 rows carry an amplitude as well, but their
    // scale does not depend on it.
    float amplitude;      // 12
    uint32_t lineCode;    // 13
    // The enumerator under which the standard is listed as a whole. Where several rows belong to
    // one standard, the row that stands for it carries the group's enumerator and the others carry
    // TRIGcustom: E1 Sym. Pair has MASKE1, E1Coax has TRIGcustom. kStanMaskPairs leads from the
    // group back to the same row, so the two must be changed together.
    uint32_t standard;    // 14
    uint16_t presample;   // 15
    uint16_t pulseBits;   // 16
    // Read by maskSetTrigPulseForm for CMI rows, where 2 selects the eye diagram and 0 or 1 the
    // zero form when no pulse trigger is set. Rows with other line codes hold 0.
    int32_t cmiForm;      // 17
    // Nonzero for an optical standard, which lowers the bandwidth checkOneStdsBitRatevsBW demands
    // from 1.499 to 0.77 times the bit rate. This flag and the two after it are 16 bits wide here
    // but leave rd_stan_mask_field as 32-bit integers.
    int16_t optical;      // 18
    int16_t invertAllowed;  // 19
    int16_t flag20;       // 20
    uint32_t type;        // 21
    // The finite extents of the row's segments, typed in by hand and not computed, so they must
    // follow a change of the vertices. Beyond-edge coordinates do not count: OC1 has regions
    // running to plus and minus kInf, yet its y range is -0.2 to 1.2, the inner borders of those
    // regions.
    float xMin, xMax, yMin, yMax;   // 22-25
    // Pointers to the vertex arrays in drawing order. Slots a row does not list are null through
    // aggregate initialization, so a reader finds the end of a short list by the first null
    // pointer and must also stop at kStanMaskMaxSegments.
    const float* segments[kStanMaskMaxSegments];   // 11
};

// Leads from an enumerator that has no row of its own to the index of a row. The index counts from
// 1 like the mask ids, so it must be corrected when rows are inserted or moved in the table.
struct StanMaskPair {
    uint32_t selection;
    int32_t index;
};

// Each vertex array opens with its vertex count, written twice as a float, followed by x and y in
// turn. Here 4 vertices make 2 + 2 * 4 = 10 floats. The count is what loadStandardSegment goes by,
// so it must match the pairs that follow and stay within 50. This region lies above the eye, from
// 1.2 to beyond the top edge.
const float kVtx_1_1[] = {4.0f, 4.0f, -0.5f, 1.2f, 0.5f, 1.2f, 0.5f, kInf, -0.5f, kInf};
// The hexagon inside the eye opening: its points lie at x = -0.35 and 0.35 on the middle level
// 0.5, its flat sides at 0.2 and 0.8. Level 0 is the low and 1 the high state of the signal, and x
// counts bit periods from the centre of the eye.
const float kVtx_1_2[] = {6.0f, 6.0f, -0.35f, 0.5f, -0.15f, 0.2f, 0.15f, 0.2f, 0.35f, 0.5f, 0.15f, 0.8f, -0.15f, 0.8f};
// The region below the eye, from -0.2 down to beyond the bottom edge. It mirrors the upper region
// about the level 0.5, as 1.2 and -0.2 are both 0.7 away from it.
const float kVtx_1_3[] = {4.0f, 4.0f, -0.5f, -kInf, 0.5f, -kInf, 0.5f, -0.2f, -0.5f, -0.2f};
// The generic eye repeats the OC1 numbers in arrays of its own, so that an edit of OC1 stays with
// OC1. Many NRZ rows, and some CMI ones, point at these three arrays: a vertex changed here
// changes all of those masks, and their extents in the table have to follow.
const float kVtx_eye_1[] = {4.0f, 4.0f, -0.5f, 1.2f, 0.5f, 1.2f, 0.5f, kInf, -0.5f, kInf};
const float kVtx_eye_2[] = {6.0f, 6.0f, -0.35f, 0.5f, -0.15f, 0.2f, 0.15f, 0.2f, 0.35f, 0.5f, 0.15f, 0.8f, -0.15f, 0.8f};
const float kVtx_eye_3[] = {4.0f, 4.0f, -0.5f, -kInf, 0.5f, -kInf, 0.5f, -0.2f, -0.5f, -0.2f};
const float kVtx_6_1[] = {9.0f, 9.0f, -0.499712f, 0.3f, -0.275456f, 1.5f, -0.275456f, 3.6f, 0.0f, 3.3f, 0.275456f, 3.6f, 0.275456f, 1.5f, 0.499712f, 0.3f, 0.499712f, kInf, -0.499712f, kInf};
// The lower border that goes with it, starting beyond the bottom edge. In the middle of the pulse
// it reaches 2.7, so together with the upper border the trace has the corridor 2.7 to 3.3 at x =
// 0, a tenth of the height to either side. Its lowest finite point, -0.6, is the yMin of the row.
const float kVtx_6_2[] = {11.0f, 11.0f, -0.499712f, -kInf, 0.499712f, -kInf, 0.499712f, -0.3f, 0.224256f, -0.6f, 0.224256f, 1.5f, 0.198656f, 2.4f, 0.0f, 2.7f, -0.198656f, 2.4f, -0.224256f, 1.5f, -0.224256f, -0.6f, -0.499712f, -0.3f};
// The generic pulse has the E1 shape in separate arrays. Rows of quite different bit rates share
// it, because x is a fraction of the bit period and only the time per division makes seconds of
// it. An edit here reaches each row that names kVtx_pulse_1 or kVtx_pulse_2.
const float kVtx_pulse_1[] = {9.0f, 9.0f, -0.499712f, 0.3f, -0.275456f, 1.5f, -0.275456f, 3.6f, 0.0f, 3.3f, 0.275456f, 3.6f, 0.275456f, 1.5f, 0.499712f, 0.3f, 0.499712f, kInf, -0.499712f, kInf};
const float kVtx_pulse_2[] = {11.0f, 11.0f, -0.499712f, -kInf, 0.499712f, -kInf, 0.499712f, -0.3f, 0.224256f, -0.6f, 0.224256f, 1.5f, 0.198656f, 2.4f, 0.0f, 2.7f, -0.198656f, 2.4f, -0.224256f, 1.5f, -0.224256f, -0.6f, -0.499712f, -0.3f};
// CMI zero pulse: low for the first half of the bit, high for the second.
const float kVtx_10_1[] = {6.0f, 6.0f, -0.749937f, -0.4f, -0.3f, -0.4f, -0.2f, 0.6f, 0.749937f, 0.6f, 0.749937f, kInf, -0.749937f, kInf};
// The lower border of the zero pulse. With the upper one it leaves a corridor from -0.6 to -0.4 on
// the left and from 0.4 to 0.6 on the right. The upper border rises between x = -0.3 and -0.2, the
// lower one between 0.1 and 0.2, so the edge may fall anywhere between the two.
const float kVtx_10_2[] = {6.0f, 6.0f, -0.749937f, -kInf, 0.749937f, -kInf, 0.749937f, 0.4f, 0.2f, 0.4f, 0.1f, -0.6f, -0.749937f, -0.6f};
// Isolated pulse with its undershoot.
const float kVtx_18_1[] = {10.0f, 10.0f, -0.77f, 0.05f, -0.25f, 0.05f, -0.2f, 1.05f, 0.2f, 1.15f, 0.35f, 1.05f, 0.5f, 0.3f, 0.66f, 0.05f, 1.16f, 0.05f, 1.16f, kInf, -0.77f, kInf};
// The lower border dips to -0.45 between x = 0.35 and 0.55, which makes room for the undershoot
// after the pulse, and returns to -0.05 by 0.75. The x range from -0.77 to 1.16 is 1.93 bit
// periods and not symmetric about the pulse, in agreement with the row's longer time per division.
const float kVtx_18_2[] = {10.0f, 10.0f, -0.77f, -kInf, 1.16f, -kInf, 1.16f, -0.05f, 0.75f, -0.05f, 0.55f, -0.45f, 0.35f, -0.45f, 0.2f, 0.95f, -0.1f, 0.95f, -0.2f, -0.05f, -0.77f, -0.05f};
// The region above a mask whose signal swings between -1 and 1, beginning at 1.1. Its counterpart
// kVtx_23_4 begins at -1.1, which gives the row its y range.
const float kVtx_23_1[] = {4.0f, 4.0f, -0.5f, 1.1f, 0.5f, 1.1f, 0.5f, kInf, -0.5f, kInf};
// The eye of the first half of the bit, centred at x = -0.25 and level 0. It is symmetric about
// that point: the vertex (-0.267, 0.8) has its partner at (-0.233, -0.8). A change of one vertex
// therefore needs the opposite one changed as well.
const float kVtx_23_2[] = {12.0f, 12.0f, -0.422f, 0.0f, -0.267f, 0.8f, -0.25f, 0.9f, -0.187f, 0.8f, -0.171f, 0.8f, -0.078f, 0.32f, -0.078f, 0.0f, -0.233f, -0.8f, -0.25f, -0.9f, -0.313f, -0.8f, -0.329f, -0.8f, -0.422f, -0.32f};
const float kVtx_23_3[] = {12.0f, 12.0f, 0.078f, 0.0f, 0.233f, 0.8f, 0.25f, 0.9f, 0.313f, 0.8f, 0.329f, 0.8f, 0.422f, 0.32f, 0.422f, 0.0f, 0.267f, -0.8f, 0.25f, -0.9f, 0.187f, -0.8f, 0.171f, -0.8f, 0.078f, -0.32f};
const float kVtx_23_4[] = {4.0f, 4.0f, -0.5f, -kInf, 0.5f, -kInf, 0.5f, -1.1f, -0.5f, -1.1f};
// The STS-1 eye has the four shapes of mask 23 with each finite level multiplied by 1.0404, so
// that 1.1 becomes 1.14444. The x values are the same.
const float kVtx_25_1[] = {4.0f, 4.0f, -0.5f, 1.1444400000000001f, 0.5f, 1.1444400000000001f, 0.5f, kInf, -0.5f, kInf};
// Levels of the first inner eye after the same factor: 0.8 gives 0.83232, 0.9 gives 0.93636 and
// 0.32 gives 0.332928.
const float kVtx_25_2[] = {12.0f, 12.0f, -0.422f, 0.0f, -0.267f, 0.8323200000000001f, -0.25f, 0.93636f, -0.187f, 0.8323200000000001f, -0.171f, 0.8323200000000001f, -0.078f, 0.332928f, -0.078f, 0.0f, -0.233f, -0.8323200000000001f, -0.25f, -0.93636f, -0.313f, -0.8323200000000001f, -0.329f, -0.8323200000000001f, -0.422f, -0.332928f};
const float kVtx_25_3[] = {12.0f, 12.0f, 0.078f, 0.0f, 0.233f, 0.8323200000000001f, 0.25f, 0.93636f, 0.313f, 0.8323200000000001f, 0.329f, 0.8323200000000001f, 0.422f, 0.332928f, 0.422f, 0.0f, 0.267f, -0.8323200000000001f, 0.25f, -0.93636f, 0.187f, -0.8323200000000001f, 0.171f, -0.8323200000000001f, 0.078f, -0.332928f};
// The region below starts at the scaled level -1.14444, the yMin given in the row.
const float kVtx_25_4[] = {4.0f, 4.0f, -0.5f, -kInf, 0.5f, -kInf, 0.5f, -1.1444400000000001f, -0.5f, -1.1444400000000001f};
// MLT-3: the eyes between the three levels over two bits, each eye in two halves.
const float kVtx_61_1[] = {4.0f, 4.0f, -1.0f, 1.1f, 1.0f, 1.1f, 1.0f, kInf, -1.0f, kInf};
// The eye centred at x = -1 is cut by the left border of the mask, so just its right half appears,
// with its tip at -0.7. Levels 0.2 to 0.8 place it between the middle and the upper signal level.
const float kVtx_61_2[] = {5.0f, 5.0f, -1.0f, 0.2f, -0.85f, 0.2f, -0.7f, 0.5f, -0.85f, 0.8f, -1.0f, 0.8f};
// Left half of the eye centred at 0. It shares the vertical side at x = 0 with kVtx_61_4, and the
// two halves together form a hexagon from -0.3 to 0.3; moving that side in one of them would open
// a gap or an overlap.
const float kVtx_61_3[] = {5.0f, 5.0f, -0.3f, 0.5f, -0.15f, 0.2f, 0.0f, 0.2f, 0.0f, 0.8f, -0.15f, 0.8f};
const float kVtx_61_4[] = {5.0f, 5.0f, 0.0f, 0.2f, 0.15f, 0.2f, 0.3f, 0.5f, 0.15f, 0.8f, 0.0f, 0.8f};
// The left half of the eye centred at x = 1, cut off by the right border of the mask.
const float kVtx_61_5[] = {5.0f, 5.0f, 0.7f, 0.5f, 0.85f, 0.2f, 1.0f, 0.2f, 1.0f, 0.8f, 0.85f, 0.8f};
// From here to kVtx_61_9 the four halves are repeated one level lower: each y is that of the upper
// half minus 1, so 0.2, 0.5 and 0.8 become -0.8, -0.5 and -0.2.
const float kVtx_61_6[] = {5.0f, 5.0f, -1.0f, -0.8f, -0.85f, -0.8f, -0.7f, -0.5f, -0.85f, -0.2f, -1.0f, -0.2f};
const float kVtx_61_7[] = {5.0f, 5.0f, -0.3f, -0.5f, -0.15f, -0.8f, 0.0f, -0.8f, 0.0f, -0.2f, -0.15f, -0.2f};
const float kVtx_61_8[] = {5.0f, 5.0f, 0.0f, -0.8f, 0.15f, -0.8f, 0.3f, -0.5f, 0.15f, -0.2f, 0.0f, -0.2f};
const float kVtx_61_9[] = {5.0f, 5.0f, 0.7f, -0.5f, 0.85f, -0.8f, 1.0f, -0.8f, 1.0f, -0.2f, 0.85f, -0.2f};
// Tenth and last segment of this mask, the longest list in the table, so kStanMaskMaxSegments
// cannot go below 10.
const float kVtx_61_10[] = {4.0f, 4.0f, -1.0f, -kInf, 1.0f, -kInf, 1.0f, -1.1f, -1.0f, -1.1f};

// The position in this table is the mask id minus one: OC1 at element 0 is id 1, E1 Sym. Pair is
// id 6. Ids are kept in globals and are written as numbers in kStanMaskPairs, so a new row belongs
// at the end; one inserted in the middle would silently make those numbers mean other standards.
// The comments after the enumerators name them, while the numbers are what the search compares.
const StanMaskRow kStanMasks[kStanMaskMaxIndex] = {
    {0x007FC084u /*MASKOC1*/, "OC1/STM0", 51840000.0, 1.929012e-09, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x007FC084u /*MASKOC1*/, 0, 0, 0, 1, 0, 0, 0x00CEC084u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_1_1, kVtx_1_2, kVtx_1_3}},
    {0x00810104u /*MASKOC3*/, "OC3", 155520000.0, 6.430041152263375e-10, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00810104u /*MASKOC3*/, 0, 0, 0, 1, 0, 0, 0x00CEC084u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x00800104u /*MASKOC12*/, "OC12", 622080000.0, 1.6075102880658437e-10, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00800104u /*MASKOC12*/, 0, 0, 0, 1, 0, 0, 0x00CEC084u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x00818104u /*MASKOC48*/, "OC48", 2488320000.0, 4.018775720164609e-11, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00818104u /*MASKOC48*/, 0, 0, 0, 1, 0, 0, 0x00CEC084u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x015D0004u /*MASKOC48_FEC*/, "OC48_FEC", 2666057100.0, 3.7508573991157206e-11, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x015D0004u /*MASKOC48_FEC*/, 0, 0, 0, 1, 0, 0, 0x00CEC084u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x00D6C084u /*MASKE1Sym*/, "E1 Sym. Pair", 2048000.0, 4.88e-08, 0.525f, 1.5f, 1, 1, 1.5f, -0.249856f, 3.0f, MASKcodeHDB3, 0x00CA0084u /*MASKE1*/, 0, 0, 0, 0, 1, 1, 0x00DB0084u, -0.499712f, 0.499712f, -0.6f, 3.6f, {kVtx_6_1, kVtx_6_2}},
    {0x00D68084u /*MASKE1Coax*/, "E1Coax", 2048000.0, 4.88e-08, 0.525f, 1.5f, 1, 1, 1.5f, -0.249856f, 3.0f, MASKcodeHDB3, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 1, 1, 0x00DB0084u, -0.499712f, 0.499712f, -0.6f, 3.6f, {kVtx_pulse_1, kVtx_pulse_2}},
    {0x00D70084u /*MASKE2*/, "E2", 8448000.0, 1.183030303030303e-08, 0.525f, 1.5f, 1, 1, 1.5f, -0.249856f, 3.0f, MASKcodeHDB3, 0x00D70084u /*MASKE2*/, 0, 0, 0, 0, 1, 1, 0x00DB0084u, -0.499712f, 0.499712f, -0.6f, 3.6f, {kVtx_pulse_1, kVtx_pulse_2}},
    {0x00D74084u /*MASKE3*/, "E3", 34368000.0, 2.9080074487895715e-09, 0.525f, 1.5f, 1, 1, 1.5f, -0.249856f, 3.0f, MASKcodeHDB3, 0x00D74084u /*MASKE3*/, 0, 0, 0, 0, 1, 1, 0x00DB0084u, -0.499712f, 0.499712f, -0.6f, 3.6f, {kVtx_pulse_1, kVtx_pulse_2}},
    {0x00D78084u /*MASKE4Bin0*/, "E4 Zero Pulse", 139264000.0, 1.077e-09, 0.15f, -0.5f, 1, 3, 0.0f, -0.499958f, 1.0f, MASKcodeCMI, 0x00E10084u /*MASKE4*/, 0, 0, 0, 0, 0, 0, 0x00DB0084u, -0.749937f, 0.749937f, -0.6f, 0.6f, {kVtx_10_1, kVtx_10_2}},
    {0x00D7C084u /*MASKE4Bin1*/, "E4Bin1", 139264000.0, 7.176470588235294e-10, 0.525f, 1.5f, 1, 1, 1.5f, -0.249856f, 3.0f, MASKcodeCMI, 0x00EA8004u /*TRIGcustom*/, 0, 0, 1, 0, 1, 0, 0x00DB0084u, -0.499712f, 0.499712f, -0.6f, 3.6f, {kVtx_pulse_1, kVtx_pulse_2}},
    {0x00D94084u /*MASKSTM1E0*/, "STM1E0", 155520000.0, 6.426337448559671e-10, 0.525f, 1.5f, 1, 1, 1.5f, -0.249856f, 3.0f, MASKcodeCMI, 0x00E1C084u /*MASKSTM1E*/, 0, 0, 0, 0, 0, 0, 0x00DB0084u, -0.499712f, 0.499712f, -0.6f, 3.6f, {kVtx_pulse_1, kVtx_pulse_2}},
    {0x00D98084u /*MASKSTM1E1*/, "STM1E1", 155520000.0, 6.426337448559671e-10, 0.525f, 1.5f, 1, 1, 1.5f, -0.249856f, 3.0f, MASKcodeCMI, 0x00EA8004u /*TRIGcustom*/, 0, 0, 1, 0, 1, 0, 0x00DB0084u, -0.499712f, 0.499712f, -0.6f, 3.6f, {kVtx_pulse_1, kVtx_pulse_2}},
    {0x01058004u /*MASKDS2RateSym*/, "DS2RateSym", 6312000.0, 1.5833713561470214e-08, 0.525f, 1.5f, 1, 1, 1.5f, -0.249856f, 3.0f, MASKcodeB6ZS, 0x01058004u /*MASKDS2RateSym*/, 2, 3, 0, 0, 1, 1, 0x00DB0084u, -0.499712f, 0.499712f, -0.6f, 3.6f, {kVtx_pulse_1, kVtx_pulse_2}},
    {0x01054004u /*MASKDS2RateCoax*/, "DS2RateCoax", 6312000.0, 1.5833713561470214e-08, 0.525f, 1.5f, 1, 1, 1.5f, -0.249856f, 3.0f, MASKcodeB8ZS, 0x01054004u /*MASKDS2RateCoax*/, 2, 3, 0, 0, 1, 1, 0x00DB0084u, -0.499712f, 0.499712f, -0.6f, 3.6f, {kVtx_pulse_1, kVtx_pulse_2}},
    {0x010C4004u /*MASKG703_32M*/, "G703_32M", 32064000.0, 3.1169660678642717e-09, 0.525f, 1.5f, 1, 1, 1.5f, -0.249856f, 3.0f, MASKcodeAMI, 0x010C4004u /*MASKG703_32M*/, 2, 2, 0, 0, 1, 1, 0x00DB0084u, -0.499712f, 0.499712f, -0.6f, 3.6f, {kVtx_pulse_1, kVtx_pulse_2}},
    {0x010C8004u /*MASKG703_97M*/, "G703_97M", 97728000.0, 1.0226588081204977e-09, 0.525f, 1.5f, 1, 1, 1.5f, -0.249856f, 3.0f, MASKcodeAMI, 0x010C8004u /*MASKG703_97M*/, 0, 0, 0, 0, 1, 1, 0x00DB0084u, -0.499712f, 0.499712f, -0.6f, 3.6f, {kVtx_pulse_1, kVtx_pulse_2}},
    {0x00CC4084u /*MASKDS1*/, "DS1", 1544000.0, 1.25e-07, 1.0f, 0.0f, 1, 4, 0.5f, -0.26608f, 3.6f, MASKcodeB8ZS, 0x00CC4084u /*MASKDS1*/, 4, 1, 0, 0, 1, 1, 0x00CF0084u, -0.77f, 1.16f, -0.45f, 1.15f, {kVtx_18_1, kVtx_18_2}},
    {0x00D4C084u /*MASKDS1A*/, "DS1A", 2048000.0, 4.88e-08, 0.525f, 1.5f, 1, 1, 1.5f, -0.249856f, 3.0f, MASKcodeHDB3, 0x00D4C084u /*MASKDS1A*/, 3, 1, 0, 0, 1, 1, 0x00CF0084u, -0.499712f, 0.499712f, -0.6f, 3.6f, {kVtx_pulse_1, kVtx_pulse_2}},
    {0x00D50084u /*MASKDS1C*/, "DS1C", 3152000.0, 3.170761421319797e-08, 0.525f, 1.5f, 1, 1, 1.5f, -0.249856f, 3.0f, MASKcodeB8ZS, 0x00D50084u /*MASKDS1C*/, 4, 1, 0, 0, 1, 1, 0x00CF0084u, -0.499712f, 0.499712f, -0.6f, 3.6f, {kVtx_pulse_1, kVtx_pulse_2}},
    {0x00D58084u /*MASKDS2*/, "DS2", 6312000.0, 1.5833713561470214e-08, 0.525f, 1.5f, 1, 1, 1.5f, -0.249856f, 3.0f, MASKcodeB6ZS, 0x00D58084u /*MASKDS2*/, 4, 1, 0, 0, 1, 1, 0x00CF0084u, -0.499712f, 0.499712f, -0.6f, 3.6f, {kVtx_pulse_1, kVtx_pulse_2}},
    {0x00CC8084u /*MASKDS3*/, "DS3", 44736000.0, 2.2340486409155937e-09, 0.525f, 1.5f, 1, 1, 1.5f, -0.249856f, 3.0f, MASKcodeB3ZS, 0x00CC8084u /*MASKDS3*/, 2, 1, 0, 0, 1, 1, 0x00CF0084u, -0.499712f, 0.499712f, -0.6f, 3.6f, {kVtx_pulse_1, kVtx_pulse_2}},
    {0x00D64084u /*MASKDS4NAMAX*/, "DS4NA", 139264000.0, 7.180607e-10, 1.0f, -1.0f, 0, 0, 0.0f, -0.5f, 0.0f, MASKcodeCMI, 0x00EA8004u /*TRIGcustom*/, 0, 0, 2, 0, 0, 1, 0x00CF0084u, -0.5f, 0.5f, -1.1f, 1.1f, {kVtx_23_1, kVtx_23_2, kVtx_23_3, kVtx_23_4}},
    {0x00D60084u /*MASKDS4NA*/, "DS4NA", 139264000.0, 7.180606617647059e-10, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeCMI, 0x00D60084u /*MASKDS4NA*/, 0, 0, 2, 0, 0, 1, 0x00CF0084u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x00DA0084u /*MASKSTS1Eye*/, "STS1", 51840000.0, 1.929012e-09, 1.0f, -1.0f, 0, 0, 0.94444f, -0.0605f, 0.0f, MASKcodeB3ZS, 0x00E20084u /*MASKSTS1*/, 2, 1, 0, 0, 0, 1, 0x00CF0084u, -0.5f, 0.5f, -1.14444f, 1.14444f, {kVtx_25_1, kVtx_25_2, kVtx_25_3, kVtx_25_4}},
    {0x00DA4084u /*MASKSTS1Pulse*/, "STS1Pulse", 51840000.0, 1.9279012345679013e-09, 0.525f, 1.5f, 1, 1, 1.5f, -0.249856f, 3.0f, MASKcodeB3ZS, 0x00EA8004u /*TRIGcustom*/, 2, 1, 0, 0, 1, 1, 0x00CF0084u, -0.499712f, 0.499712f, -0.6f, 3.6f, {kVtx_pulse_1, kVtx_pulse_2}},
    {0x00DA8084u /*MASKSTS3*/, "STS3", 155520000.0, 6.430041152263375e-10, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeCMI, 0x00DA8084u /*MASKSTS3*/, 0, 0, 2, 0, 0, 1, 0x00CF0084u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x00DAC084u /*MASKSTS3MAX*/, "STS3MAX", 155520000.0, 6.430041152263375e-10, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeCMI, 0x00EA8004u /*TRIGcustom*/, 0, 0, 2, 0, 0, 1, 0x00CF0084u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x0108C004u /*MASKFC133OPT*/, "FC133OPT", 132812500.0, 7.529411764705882e-10, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00E14084u /*MASKFC133*/, 0, 0, 0, 1, 0, 0, 0x00CE8004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x010B8084u /*MASKFC266OPT*/, "FC266OPT", 265600000.0, 3.765060240963855e-10, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x010E8004u /*MASKFC266*/, 0, 0, 0, 1, 0, 0, 0x00CE8004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x010C0084u /*MASKFC531OPT*/, "FC531OPT", 531200000.0, 1.8825301204819276e-10, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x010EC004u /*MASKFC531*/, 0, 0, 0, 1, 0, 0, 0x00CE8004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x00D84084u /*MASKFC1063OPT*/, "FC1063OPT", 1062500000.0, 9.411764705882353e-11, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x007F4104u /*MASKFC1063*/, 0, 0, 0, 1, 0, 0, 0x00CE8004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x00CCC104u /*MASKGBOPT*/, "GBOPT", 1250000000.0, 8.000000000000001e-11, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00E18084u /*MASKGE125*/, 0, 0, 0, 1, 0, 0, 0x00CE4004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x01084004u /*MASKFC1063OPTDraft*/, "FC1063OPTDraft", 1062500000.0, 9.411764705882353e-11, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 1, 0, 0, 0x00CE8004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x00D88084u /*MASKFC2125OPT*/, "FC2125OPT", 2125000000.0, 4.7058823529411763e-11, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x010F8004u /*MASKFC2125*/, 0, 0, 0, 1, 0, 0, 0x00CE8004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x01088004u /*MASKFC133E*/, "FC133E", 132812500.0, 7.529411764705882e-10, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x010E4004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x010B4084u /*MASKFC266E*/, "FC266E", 265600000.0, 3.765060240963855e-10, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x010E4004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x010BC084u /*MASKFC531E*/, "FC531E", 531200000.0, 1.8825301204819276e-10, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x010E4004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x0105C004u /*MASKFC1063E*/, "FC1063E", 1062500000.0, 9.411764705882353e-11, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x010E4004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x01064004u /*MASKFC1063E_ABT*/, "FC1063E_ABT", 1062500000.0, 9.411764705882353e-11, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x010E4004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x0106C004u /*MASKFC1063E_ADT*/, "FC1063E_ADT", 1062500000.0, 9.411764705882353e-11, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x010E4004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x01074004u /*MASKFC1063E_AGT*/, "FC1063E_AGT", 1062500000.0, 9.411764705882353e-11, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x010E4004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x01060004u /*MASKFC1063E_ABR*/, "FC1063E_ABR", 1062500000.0, 9.411764705882353e-11, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x010E4004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x01068004u /*MASKFC1063E_ADR*/, "FC1063E_ADR", 1062500000.0, 9.411764705882353e-11, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x010E4004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x01070004u /*MASKFC1063E_AGR*/, "FC1063E_AGR", 1062500000.0, 9.411764705882353e-11, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x010E4004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x01094004u /*MASKFC2125E_ABT*/, "FC2125E_ABT", 2125000000.0, 4.7058823529411763e-11, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x010E4004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x0109C004u /*MASKFC2125E_ADT*/, "FC2125E_ADT", 2125000000.0, 4.7058823529411763e-11, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x010E4004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x010A4004u /*MASKFC2125E_AGT*/, "FC2125E_AGT", 2125000000.0, 4.7058823529411763e-11, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x010E4004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x01090004u /*MASKFC2125E_ABR*/, "FC2125E_ABR", 2125000000.0, 4.7058823529411763e-11, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x010E4004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x01098004u /*MASKFC2125E_ADR*/, "FC2125E_ADR", 2125000000.0, 4.7058823529411763e-11, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x010E4004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x010A0004u /*MASKFC2125E_AGR*/, "FC2125E_AGR", 2125000000.0, 4.7058823529411763e-11, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x010E4004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x01078004u /*MASKFC1063E_NBT*/, "FC1063E_NBT", 1062500000.0, 9.411764705882353e-11, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x010E4004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x0107C004u /*MASKFC1063E_NDT*/, "FC1063E_NDT", 1062500000.0, 9.411764705882353e-11, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x010E4004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x01080004u /*MASKFC1063E_NGT*/, "FC1063E_NGT", 1062500000.0, 9.411764705882353e-11, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x010E4004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x010A8004u /*MASKFC2125E_NBT*/, "FC2125E_NBT", 2125000000.0, 4.7058823529411763e-11, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x010E4004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x010AC004u /*MASKFC2125E_NDT*/, "FC2125E_NDT", 2125000000.0, 4.7058823529411763e-11, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x010E4004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x010B0004u /*MASKFC2125E_NGT*/, "FC2125E_NGT", 2125000000.0, 4.7058823529411763e-11, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x010E4004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x010D8004u /*MASKVidD2*/, "VidD2", 143180000.0, 6.984215672579969e-10, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x00E0C004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x010D4004u /*MASKVidD1*/, "VidD1", 270000000.0, 3.7037037037037036e-10, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x00E0C004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x010D0004u /*MASKVid422*/, "Vid422", 270000000.0, 3.7037037037037036e-10, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x00E0C004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x00DDC084u /*MASK100BTUTP*/, "E100UTP", 125000000.0, 1.6e-09, 0.275f, 0.0f, 0, 1, 0.0f, 1.0f, 2.0f, MASKcodeMLT3, 0x00CC0084u /*MASK100BT*/, 0, 0, 0, 0, 0, 0, 0x00CE4004u, -1.0f, 1.0f, -1.1f, 1.1f, {kVtx_61_1, kVtx_61_2, kVtx_61_3, kVtx_61_4, kVtx_61_5, kVtx_61_6, kVtx_61_7, kVtx_61_8, kVtx_61_9, kVtx_61_10}},
    {0x00DD8084u /*MASK100BTSTP*/, "100BTSTP", 125000000.0, 7.995391999999999e-10, 0.525f, 1.5f, 1, 1, 1.5f, -0.249856f, 3.0f, MASKcodeMLT3, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x00CE4004u, -0.499712f, 0.499712f, -0.6f, 3.6f, {kVtx_pulse_1, kVtx_pulse_2}},
    {0x00DE4084u /*MASK10BTIdle*/, "10BTIdle", 10000000.0, 9.99424e-09, 0.525f, 1.5f, 1, 1, 1.5f, -0.249856f, 3.0f, MASKcodeManch, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x00CE4004u, -0.499712f, 0.499712f, -0.6f, 3.6f, {kVtx_pulse_1, kVtx_pulse_2}},
    {0x00DEC084u /*MASK10BTLink*/, "10BTLink", 10000000.0, 9.99424e-09, 0.525f, 1.5f, 1, 1, 1.5f, -0.249856f, 3.0f, MASKcodeManch, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x00CE4004u, -0.499712f, 0.499712f, -0.6f, 3.6f, {kVtx_pulse_1, kVtx_pulse_2}},
    {0x010CC004u /*MASKVid292M*/, "Vid292M", 1485000000.0, 6.734006734006733e-11, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x00E0C004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x00D54084u /*MASKDS1G703*/, "DS1G703", 1544000.0, 6.472953367875647e-08, 0.525f, 1.5f, 1, 1, 1.5f, -0.249856f, 3.0f, MASKcodeB8ZS, 0x00EA8004u /*TRIGcustom*/, 4, 1, 0, 0, 1, 1, 0x00DB0084u, -0.499712f, 0.499712f, -0.6f, 3.6f, {kVtx_pulse_1, kVtx_pulse_2}},
    {0x00D5C084u /*MASKDS3G703*/, "DS3G703", 44736000.0, 2.2340486409155937e-09, 0.525f, 1.5f, 1, 1, 1.5f, -0.249856f, 3.0f, MASKcodeB3ZS, 0x00EA8004u /*TRIGcustom*/, 2, 1, 0, 0, 1, 1, 0x00DB0084u, -0.499712f, 0.499712f, -0.6f, 3.6f, {kVtx_pulse_1, kVtx_pulse_2}},
    {0x010DC004u /*MASKVidDVB*/, "VidDVB", 270000000.0, 3.7037037037037036e-10, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x00E0C004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x00D48084u /*MASKClkSym*/, "ClkSym", 2048000.0, 4.88e-08, 0.525f, 1.5f, 1, 1, 1.5f, -0.249856f, 3.0f, MASKcodeHDB3, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 1, 0x00DB0084u, -0.499712f, 0.499712f, -0.6f, 3.6f, {kVtx_pulse_1, kVtx_pulse_2}},
    {0x00D44084u /*MASKClkCoax*/, "ClkCoax", 2048000.0, 4.88e-08, 0.525f, 1.5f, 1, 1, 1.5f, -0.249856f, 3.0f, MASKcodeHDB3, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 1, 0x00DB0084u, -0.499712f, 0.499712f, -0.6f, 3.6f, {kVtx_pulse_1, kVtx_pulse_2}},
    {0x00DE0084u /*MASK10BTExtMAU*/, "10BTExtMAU", 10000000.0, 9.99424e-09, 0.525f, 1.5f, 1, 1, 1.5f, -0.249856f, 3.0f, MASKcodeManch, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 1, 0x00CE4004u, -0.499712f, 0.499712f, -0.6f, 3.6f, {kVtx_pulse_1, kVtx_pulse_2}},
    {0x00DE8084u /*MASK10BTIntMAU*/, "10BTIntMAU", 10000000.0, 9.99424e-09, 0.525f, 1.5f, 1, 1, 1.5f, -0.249856f, 3.0f, MASKcodeManch, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 1, 0x00CE4004u, -0.499712f, 0.499712f, -0.6f, 3.6f, {kVtx_pulse_1, kVtx_pulse_2}},
    {0x0112C004u /*MASKinf2_5G*/, "inf2_5G", 2500000000.0, 4.0000000000000004e-11, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x0112C004u /*MASKinf2_5G*/, 0, 0, 0, 1, 0, 0, 0x01144084u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x01130004u /*MASKinf2_5GE*/, "inf2_5GE", 2500000000.0, 4.0000000000000004e-11, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x01144084u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x01118004u /*MASK1394bS400bT2*/, "1394bS400bT2", 491520000.0, 2.0345052083333333e-10, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x01140004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x01114004u /*MASK1394bS400bT1*/, "1394bS400bT1", 491520000.0, 2.0345052083333333e-10, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x01140004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x01110084u /*MASK1394bS400b*/, "1394bS400b", 491520000.0, 2.0345052083333333e-10, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x01110084u /*MASK1394bS400b*/, 0, 0, 0, 1, 0, 0, 0x01140004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x01124004u /*MASK1394bS800bT2*/, "1394bS800bT2", 983040000.0, 1.0172526041666667e-10, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x01140004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x01120004u /*MASK1394bS800bT1*/, "1394bS800bT1", 983040000.0, 1.0172526041666667e-10, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x01140004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x0111C084u /*MASK1394bS800b*/, "1394bS800b", 983040000.0, 1.0172526041666667e-10, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x0111C084u /*MASK1394bS800b*/, 0, 0, 0, 1, 0, 0, 0x01140004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x0110C004u /*MASK1394bS1600bT2*/, "1394bS1600bT2", 1966100000.0, 5.0862112812166215e-11, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x01140004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x01108004u /*MASK1394bS1600bT1*/, "1394bS1600bT1", 1966100000.0, 5.0862112812166215e-11, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x01140004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x01104084u /*MASK1394bS1600b*/, "1394bS1600b", 1966100000.0, 5.0862112812166215e-11, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x01104084u /*MASK1394bS1600b*/, 0, 0, 0, 1, 0, 0, 0x01140004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x01170004u /*MASKusbHST1*/, "usbHST1", 480000000.0, 2.0833333333333334e-10, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x0116C004u /*MASKusbHS*/, 0, 0, 0, 0, 0, 0, 0x0114C004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x01174004u /*MASKusbHST2*/, "usbHST2", 480000000.0, 2.0833333333333334e-10, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x0114C004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x01178004u /*MASKusbHST3*/, "usbHST3", 480000000.0, 2.0833333333333334e-10, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x0114C004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x0117C004u /*MASKusbHST4*/, "usbHST4", 480000000.0, 2.0833333333333334e-10, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x0114C004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x01180004u /*MASKusbHST5*/, "usbHST5", 480000000.0, 2.0833333333333334e-10, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x0114C004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x01184004u /*MASKusbHST6*/, "usbHST6", 480000000.0, 2.0833333333333334e-10, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x0114C004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x01154004u /*MASKusbFST1*/, "usbFST1", 12000000.0, 8.333333333333334e-09, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x01150004u /*MASKusbFS*/, 0, 0, 0, 0, 0, 0, 0x0114C004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x01158004u /*MASKusbFST2*/, "usbFST2", 12000000.0, 8.333333333333334e-09, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x0114C004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x0115C004u /*MASKusbFST3*/, "usbFST3", 12000000.0, 8.333333333333334e-09, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x0114C004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x01160004u /*MASKusbFST4*/, "usbFST4", 12000000.0, 8.333333333333334e-09, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x0114C004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x01164004u /*MASKusbFST5*/, "usbFST5", 12000000.0, 8.333333333333334e-09, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x0114C004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x01168004u /*MASKusbFST6*/, "usbFST6", 12000000.0, 8.333333333333334e-09, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x0114C004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x01194004u /*MASKserialATATxG1*/, "serialATATxG1", 1500000000.0, 6.666666666666667e-11, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x01134004u /*MASKserialATAG1*/, 0, 0, 0, 0, 0, 0, 0x01148004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x01198004u /*MASKserialATATxG2*/, "serialATATxG2", 3000000000.0, 3.3333333333333335e-11, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x01138004u /*MASKserialATAG2*/, 0, 0, 0, 0, 0, 0, 0x01148004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x0119C004u /*MASKserialATATxG3*/, "serialATATxG3", 6000000000.0, 1.6666666666666667e-11, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x0113C004u /*MASKserialATAG3*/, 0, 0, 0, 0, 0, 0, 0x01148004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x01188004u /*MASKserialATARxG1*/, "serialATARxG1", 1500000000.0, 6.666666666666667e-11, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x01148004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x0118C004u /*MASKserialATARxG2*/, "serialATARxG2", 3000000000.0, 3.3333333333333335e-11, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x01148004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x01190004u /*MASKserialATARxG3*/, "serialATARxG3", 6000000000.0, 1.6666666666666667e-11, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x01148004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x01578004u /*MASK1000BCX_NTP2*/, "1000BCX_NTP2", 1250000000.0, 8.000000000000001e-11, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x00CE4004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x01570004u /*MASK1000BCX_ATP2*/, "1000BCX_ATP2", 1250000000.0, 8.000000000000001e-11, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x00CE4004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x01574004u /*MASK1000BCX_ATP3*/, "1000BCX_ATP3", 1250000000.0, 8.000000000000001e-11, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x00CE4004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x01584004u /*MASKXAUI_Near*/, "XAUI_Near", 3125000000.0, 3.2e-11, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x0157C004u /*MASKXAUI*/, 0, 0, 0, 0, 0, 0, 0x00CE4004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x01580004u /*MASKXAUI_Far*/, "XAUI_Far", 3125000000.0, 3.2e-11, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x00CE4004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x015F4004u /*MASKRIO_DRV500M*/, "RIO_DRV500M", 500000000.0, 2e-10, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x015E0004u /*MASKRIO_500M*/, 0, 0, 0, 0, 0, 0, 0x01630004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x015F8004u /*MASKRIO_DRV750M*/, "RIO_DRV750M", 750000000.0, 1.3333333333333334e-10, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x015E4004u /*MASKRIO_750M*/, 0, 0, 0, 0, 0, 0, 0x01630004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x015E8004u /*MASKRIO_DRV1G*/, "RIO_DRV1G", 1000000000.0, 1e-10, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x015D4004u /*MASKRIO_1G*/, 0, 0, 0, 0, 0, 0, 0x01630004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x015EC004u /*MASKRIO_DRV1_5G*/, "RIO_DRV1_5G", 1500000000.0, 6.666666666666667e-11, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x015D8004u /*MASKRIO_1_5G*/, 0, 0, 0, 0, 0, 0, 0x01630004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x015F0004u /*MASKRIO_DRV2G*/, "RIO_DRV2G", 2000000000.0, 5e-11, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x015DC004u /*MASKRIO_2G*/, 0, 0, 0, 0, 0, 0, 0x01630004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x01608004u /*MASKRIO_Edrv500M*/, "RIO_Edrv500M", 500000000.0, 2e-10, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x01630004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x0160C004u /*MASKRIO_Edrv750M*/, "RIO_Edrv750M", 750000000.0, 1.3333333333333334e-10, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x01630004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x015FC004u /*MASKRIO_Edrv1G*/, "RIO_Edrv1G", 1000000000.0, 1e-10, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x01630004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x01600004u /*MASKRIO_Edrv1_5G*/, "RIO_Edrv1_5G", 1500000000.0, 6.666666666666667e-11, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x01630004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x01604004u /*MASKRIO_Edrv2G*/, "RIO_Edrv2G", 2000000000.0, 5e-11, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x01630004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x0161C004u /*MASKRIO_RCV500M*/, "RIO_RCV500M", 500000000.0, 2e-10, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x01630004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x01620004u /*MASKRIO_RCV750M*/, "RIO_RCV750M", 750000000.0, 1.3333333333333334e-10, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x01630004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x01610004u /*MASKRIO_RCV1G*/, "RIO_RCV1G", 1000000000.0, 1e-10, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x01630004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x01614004u /*MASKRIO_RCV1_5G*/, "RIO_RCV1_5G", 1500000000.0, 6.666666666666667e-11, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x01630004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x01618004u /*MASKRIO_RCV2G*/, "RIO_RCV2G", 2000000000.0, 5e-11, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x01630004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x01624004u /*MASKRIO_Serial_1G*/, "RIO_Serial_1G", 1250000000.0, 8.000000000000001e-11, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x01624004u /*MASKRIO_Serial_1G*/, 0, 0, 0, 0, 0, 0, 0x01634004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x01628004u /*MASKRIO_Serial_2G*/, "RIO_Serial_2G", 2500000000.0, 4.0000000000000004e-11, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x01628004u /*MASKRIO_Serial_2G*/, 0, 0, 0, 0, 0, 0, 0x01634004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x0162C004u /*MASKRIO_Serial_3G*/, "RIO_Serial_3G", 3125000000.0, 3.2e-11, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x0162C004u /*MASKRIO_Serial_3G*/, 0, 0, 0, 0, 0, 0, 0x01634004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x01668004u /*MASKSFI5_XmitAdata2*/, "SFI5_XmitAdata2", 2488000000.0, 4.0192926045016075e-11, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x01638004u /*MASKSFI5_2*/, 0, 0, 0, 0, 0, 0, 0x015CC004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x01660004u /*MASKSFI5_XmitAclk2*/, "SFI5_XmitAclk2", 2488000000.0, 4.0192926045016075e-11, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x015CC004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x01678004u /*MASKSFI5_XmitCdata2*/, "SFI5_XmitCdata2", 2488000000.0, 4.0192926045016075e-11, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x015CC004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x01670004u /*MASKSFI5_XmitCclk2*/, "SFI5_XmitCclk2", 2488000000.0, 4.0192926045016075e-11, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x015CC004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x01648004u /*MASKSFI5_RcvBdata2*/, "SFI5_RcvBdata2", 2488000000.0, 4.0192926045016075e-11, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x015CC004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x01640004u /*MASKSFI5_RcvBclk2*/, "SFI5_RcvBclk2", 2488000000.0, 4.0192926045016075e-11, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x015CC004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x01658004u /*MASKSFI5_RcvDdata2*/, "SFI5_RcvDdata2", 2488000000.0, 4.0192926045016075e-11, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x015CC004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x01650004u /*MASKSFI5_RcvDclk2*/, "SFI5_RcvDclk2", 2488000000.0, 4.0192926045016075e-11, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x015CC004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x0166C004u /*MASKSFI5_XmitAdata3*/, "SFI5_XmitAdata3", 3125000000.0, 3.2e-11, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x0163C004u /*MASKSFI5_3*/, 0, 0, 0, 0, 0, 0, 0x015CC004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x01664004u /*MASKSFI5_XmitAclk3*/, "SFI5_XmitAclk3", 3125000000.0, 3.2e-11, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x015CC004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x0167C004u /*MASKSFI5_XmitCdata3*/, "SFI5_XmitCdata3", 3125000000.0, 3.2e-11, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x015CC004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x01674004u /*MASKSFI5_XmitCclk3*/, "SFI5_XmitCclk3", 3125000000.0, 3.2e-11, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x015CC004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x0164C004u /*MASKSFI5_RcvBdata3*/, "SFI5_RcvBdata3", 3125000000.0, 3.2e-11, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x015CC004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x01644004u /*MASKSFI5_RcvBclk3*/, "SFI5_RcvBclk3", 3125000000.0, 3.2e-11, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x015CC004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x0165C004u /*MASKSFI5_RcvDdata3*/, "SFI5_RcvDdata3", 3125000000.0, 3.2e-11, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x015CC004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x01654004u /*MASKSFI5_RcvDclk3*/, "SFI5_RcvDclk3", 3125000000.0, 3.2e-11, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x015CC004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x01688004u /*MASKVSROC192*/, "VSROC192", 1244160000.0, 8.037551440329219e-11, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x01688004u /*MASKVSROC192*/, 0, 0, 0, 1, 0, 0, 0x015CC004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x01680004u /*MASKTFI5_2*/, "TFI5_2", 2488000000.0, 4.0192926045016075e-11, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x01680004u /*MASKTFI5_2*/, 0, 0, 0, 0, 0, 0, 0x015CC004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x01684004u /*MASKTFI5_3*/, "TFI5_3", 3110400000.0, 3.2150205761316875e-11, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x01684004u /*MASKTFI5_3*/, 0, 0, 0, 0, 0, 0, 0x015CC004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x015C8004u /*MASK3GIO_Xmit*/, "3GIO_Xmit", 2500000000.0, 4.0000000000000004e-11, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x015C0004u /*MASK3GIO*/, 0, 0, 0, 0, 0, 0, 0x015C0004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
    {0x015C4004u /*MASK3GIO_Rcv*/, "3GIO_Rcv", 2500000000.0, 4.0000000000000004e-11, 1.0f, 0.0f, 0, 0, 0.5f, -0.5f, 0.0f, MASKcodeNRZ, 0x00EA8004u /*TRIGcustom*/, 0, 0, 0, 0, 0, 0, 0x015C0004u, -0.5f, 0.5f, -0.2f, 1.2f, {kVtx_eye_1, kVtx_eye_2, kVtx_eye_3}},
};

// Enumerators that name a group of rows, each with the row it stands for.
const StanMaskPair kStanMaskPairs[] = {
    {0x00CA0084u, 6},  // MASKE1
    {0x00E1C084u, 12},  // MASKSTM1E
    {0x00E20084u, 25},  // MASKSTS1
    {0x00E10084u, 10},  // MASKE4
    {0x00E14084u, 29},  // MASKFC133
    {0x010E8004u, 30},  // MASKFC266
    {0x010EC004u, 31},  // MASKFC531
    {0x007F4104u, 32},  // MASKFC1063
    {0x010F8004u, 35},  // MASKFC2125
    {0x00E18084u, 33},  // MASKGE125
    {0x00CC0084u, 61},  // MASK100BT
    {0x01150004u, 90},  // MASKusbFS
    {0x0116C004u, 84},  // MASKusbHS
    {0x01134004u, 96},  // MASKserialATAG1
    {0x01138004u, 97},  // MASKserialATAG2
    {0x0113C004u, 98},  // MASKserialATAG3
    {0x00828084u, 0},  // MASKuser
    {0x01550004u, 0},  // MASKuserOther
    {0x0157C004u, 105},  // MASKXAUI
    {0x015E0004u, 107},  // MASKRIO_500M
    {0x015E4004u, 108},  // MASKRIO_750M
    {0x015D4004u, 109},  // MASKRIO_1G
    {0x015D8004u, 110},  // MASKRIO_1_5G
    {0x015DC004u, 111},  // MASKRIO_2G
    {0x01638004u, 125},  // MASKSFI5_2
    {0x0163C004u, 133},  // MASKSFI5_3
    {0x015C0004u, 144},  // MASK3GIO
};

// Mask id 0: the user mask, no segments and every value 0 but the time per division.
const StanMaskRow kUserMaskRow = {MASKnone, "User Mask", 0.0, 1.0, 0.0f, 0.0f, 0, 0, 0.0f, 0.0f, 0.0f,
                                  0, 0, 0, 0, 0, 0, 0, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f, {}};

// The way from a mask id to its data for the functions below, which keeps the shift by one in a
// single place. It returns a reference to constant static data, so the result stays valid and must
// not be freed.
const StanMaskRow& row(int32_t index)
{
    // Both ends are inclusive because 0 is the user mask and the highest id is the table's size.
    // The -1 with which findStanMask reports an unknown enumerator would fail here, which is why
    // stanMaskIdtoEnum turns it into 0 first.
    SYS_ASSERT(index >= 0 && index <= kStanMaskMaxIndex);
    // Id 0 has to be taken out before the subtraction, as it would give element -1. Id 18, for
    // instance, reads element 17, the DS1 row.
    return index == 0 ? kUserMaskRow : kStanMasks[index - 1];
}

// Derives the vertical scale from the row instead of storing it. The kind decides whether the
// basis or the amplitude is the source, and the result is positive for the rows that have the
// value needed.
float vertScale(const StanMaskRow& r)
{
    switch (r.vertKind) {
    // Kind 1 with the basis 0.525 gives 0.525 * 4 / 3 = 0.7; the E4 zero pulse, kind 3 with 0.15,
    // gives 0.2.
    case 1: case 3: return r.vertBasis * 4.0f / 3.0f;
    // DS1 has kind 4 and the amplitude 3.6, which gives 0.72. The generic eye rows have kind 0
    // without an amplitude and get -1, as does the user mask, so a caller must test for a negative
    // result before using it as a scale.
    case 0: case 2: case 4: case 5: case 6: case 7: return r.amplitude != 0.0f ? r.amplitude / 5.0f : -1.0f;
    }
    // Reached by a kind above 7, which no listed row has.
    SYS_ASSERT(0);
    return 0.0f;
}

// Gives the vertical offset after the inversion setting is applied. Two reads of the same row can
// differ when invertY changes between them.
float vertOffset(const StanMaskRow& r)
{
    // For the usual pulse rows this gives 1.5, or -1.5 with the inversion on. The row's
    // invertAllowed flag is not consulted here.
    if (r.vertKind == 1)
        return invertY == ON ? -r.vertOffset : r.vertOffset;
    // Kinds 0 and 2 to 7 have no offset, whatever the row's offset field holds. The check keeps
    // the accepted range the same as in vertScale.
    SYS_ASSERT(r.vertKind <= 7);
    return 0.0f;
}

// Writes exactly as many bytes as the value's type has, and does so by memcpy because the
// destination is an untyped pointer whose type and alignment are not known here. The type of the
// argument thus fixes what the caller must supply, which is why some calls below convert first.
template <typename T>
void put(void* out, T value) { std::memcpy(out, &value, sizeof value); }

}  // namespace

// Reads one field of a mask into the caller's variable. The variable must have the very type the
// field is delivered in, as the void pointer hides a mismatch from the compiler: too small a
// variable is overrun, too large a one keeps old bytes in the rest. Stored fields are copied,
// while the vertical scale and offset are computed at the time of the call.
void rd_stan_mask_field(int32_t index, int32_t field, void* out)
{
    // The index is checked before anything else, so one out of range ends in the assertion of row
    // and not in a read outside the table.
    const StanMaskRow& r = row(index);
    if (index == 0) {
        // Callers take the id from stanMaskIdtoEnum, which gives 0 for the user mask.
        static std::atomic<bool> logged{false};
        // The exchange returns the old value and sets the flag in one step, so just one caller
        // logs even if several tasks arrive together. The message appears once per run and names
        // only the first field asked for; the read itself goes on and delivers the user row's
        // values.
        if (!logged.exchange(true))
            SYS_logMsg("rd_stan_mask_field: field %d of the user mask\n", field);
    }
    switch (field) {
    // Delivers the pointer, not the characters: the caller passes the address of a const char*,
    // and the text remains static storage.
    case stanFieldLabel: put(out, r.label); break;
    // The bit rate and the time per division are delivered as doubles of 8 bytes, unlike the float
    // fields that follow.
    case stanFieldBitRate: put(out, r.bitRate); break;
    // This is the table's value without the stretch for timing 0. For the time base setting of a
    // mask getStanMaskTimePerDiv gives the final number: 1.929 ns here against 2.505 ns there for
    // OC1.
    case stanFieldTimePerDiv: put(out, r.timePerDiv); break;
    case stanFieldVertBasis: put(out, r.vertBasis); break;
    case stanFieldVertOffsetBasis: put(out, r.vertOffset); break;
    // The computed scale, as opposed to the raw basis two cases above; it can be -1 for a row
    // without an amplitude.
    case stanFieldVertScale: put(out, vertScale(r)); break;
    case stanFieldVertOffset: put(out, vertOffset(r)); break;
    // Timing and vertical kind are delivered as single bytes. A caller that passes an int gets one
    // byte of it written and has to read them through a uint8_t.
    case stanFieldTiming: put(out, r.timing); break;
    case stanFieldVertKind: put(out, r.vertKind); break;
    case stanFieldRefLevel: put(out, r.refLevel); break;
    case stanFieldHorzRef: put(out, r.horzRef); break;
    // Delivers the address of the row's first segment pointer, so the caller's variable is a
    // pointer to constant pointers to float. It can then walk the list up to a null pointer or
    // kStanMaskMaxSegments; for the user mask the first entry is already null.
    case stanFieldSegments: put(out, &r.segments[0]); break;
    case stanFieldAmplitude: put(out, r.amplitude); break;
    // The line code, like the standard and the type, is a 32-bit enumerator; for the user mask all
    // three are 0 and match none of the code constants above.
    case stanFieldLineCode: put(out, r.lineCode); break;
    case stanFieldStandard: put(out, r.standard); break;
    // This field and the next are delivered as 16-bit unsigned values, in contrast to the flags
    // below, which are widened.
    case stanFieldPresample: put(out, r.presample); break;
    case stanFieldPulseBits: put(out, r.pulseBits); break;
    case stanFieldCmiForm: put(out, r.cmiForm); break;
    // The three 16-bit flags are widened before the copy so that callers can read them into an
    // int32_t. Without the conversion put would write two bytes and leave the other two of the
    // caller's variable unset.
    case stanFieldOptical: put(out, static_cast<int32_t>(r.optical)); break;
    case stanFieldInvertAllowed: put(out, static_cast<int32_t>(r.invertAllowed)); break;
    case stanFieldFlag20: put(out, static_cast<int32_t>(r.flag20)); break;
    case stanFieldType: put(out, r.type); break;
    // The extents are delivered one at a time as floats in the mask's normalized units, not in
    // seconds or volts.
    case stanFieldXMin: put(out, r.xMin); break;
    case stanFieldXMax: put(out, r.xMax); break;
    case stanFieldYMin: put(out, r.yMin); break;
    case stanFieldYMax: put(out, r.yMax); break;
    // An unknown field number leaves the caller's variable unwritten.
    default: SYS_ASSERT(0);
    }
}

namespace {

// The table index of a selection enumerator; -1 when it names no standard.
int32_t findStanMask(uint32_t selection)
{
    // Answered ahead of the search because MASKnone is the selection of the user row, which is not
    // part of kStanMasks.
    if (selection == MASKnone)
        return 0;
    // A plain search from the front, returning the position plus one as the mask id. For MASKDS3
    // it stops at element 21 and returns 22. Only the selection column is compared, so TRIGcustom,
    // which appears in many rows as the standard, is not found.
    for (int32_t i = 0; i < kStanMaskMaxIndex; ++i)
        if (kStanMasks[i].selection == selection)
            return i + 1;
    // Group enumerators come second, after no row has matched. MASKE1 has no row and gives 6, the
    // symmetric pair version. MASKuser and MASKuserOther are listed here with 0, so they count as
    // found and mean the user mask.
    for (const StanMaskPair& p : kStanMaskPairs)
        if (p.selection == selection)
            return p.index;
    // A negative value keeps an unknown enumerator apart from the user mask, which is a valid
    // result of 0.
    return -1;
}

}  // namespace

// True for MASKnone and the two user enumerators as well, as they give index 0. Code that has to
// tell an unknown enumerator from the user mask needs this test, since stanMaskIdtoEnum answers 0
// for both. Nothing is printed or logged here.
bool stanMaskKnown(uint32_t selection) { return findStanMask(selection) >= 0; }

// Turns a selection enumerator into the mask id that the other functions take. The result is
// within the table for any input, so it can be passed on to rd_stan_mask_field without a further
// check.
int32_t stanMaskIdtoEnum(uint32_t selection)
{
    const int32_t index = findStanMask(selection);
    if (index >= 0)
        return index;
    // Enumerator lists may offer a standard the table has no mask for; stopping the
    // constraint's task here would stop every setting, so the user mask answers.
    std::printf("\nstanMaskIdtoEnum() got unknown id 0x%lx \n", static_cast<unsigned long>(selection));
    // The console line above appears at each unknown selection, the log entry once per run. This
    // flag is separate from the one in rd_stan_mask_field, so neither message suppresses the
    // other.
    static std::atomic<bool> logged{false};
    if (!logged.exchange(true))
        SYS_logMsg("stanMaskIdtoEnum: unknown selection 0x%x taken as the user mask\n", selection);
    // The caller goes on with the user mask: bit rate 0, no segments and no line code.
    return 0;
}

// The way back from a mask id to an enumerator. It does not restore a group: MASKE1 becomes 6, and
// 6 gives MASKE1Sym. In the same way MASKuser becomes 0 and comes back as MASKnone.
uint32_t standardMaskId(int32_t index)
{
    if (index == 0)
        return MASKnone;
    // An id outside the table is an assertion in row, unlike an unknown enumerator in
    // stanMaskIdtoEnum, which is tolerated.
    return row(index).selection;
}

// Gives the time per division to set for a mask, in seconds. Id 0 is accepted: the user row has
// timing 0 and 1.0 s, so the result is about 1.2987 s and describes no real signal.
double getStanMaskTimePerDiv(int32_t index)
{
    const StanMaskRow& r = row(index);
    // The factor is 1 / 0.77. An eye of one bit, which would fill ten divisions at the stored
    // value, then takes 7.7 of them and leaves room at the sides: for OC1 1.929 ns becomes 2.505
    // ns, and 19.29 ns / 2.505 ns = 7.7. Rows with timing 1 keep their value, as E1 does with 48.8
    // ns.
    return r.timing == 0 ? r.timePerDiv * 1.2987012987012987 : r.timePerDiv;
}

// The parameter has no name because the length does not depend on the mask; any index is accepted
// without a range check.
int32_t getOpticalStanRecLen(int32_t)
{
    return 500;
}

// Tells whether the bandwidth, given in hertz, suffices for a standard. The menu calculation calls
// it with megahertz already multiplied by 1000000; passing the unscaled number would rule out
// practically each standard.
bool checkOneStdsBitRatevsBW(int32_t index, double bandwidthHz)
{
    const StanMaskRow& r = row(index);
    // At 1 GHz the optical FC1063OPT passes, as 1.0625 GHz * 0.77 = 0.818 GHz, while the
    // electrical FC1063E of the same bit rate needs more than 1.0625 GHz * 1.499 = 1.593 GHz and
    // fails. The comparison is strict, so a bandwidth exactly at the limit is not enough. The user
    // mask has bit rate 0 and passes with any bandwidth above 0.
    return r.bitRate * (r.optical != 0 ? 0.77 : 1.499) < bandwidthHz;
}
