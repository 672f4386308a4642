// The standard-mask table: 145 standard masks of public communication standards
// by mask id (1-145; 0 is the user mask), their fields by number, the mapping from
// the mask-selection enumerators to the ids, and the rules computed from the
// table: time per division, whether the bandwidth suffices for a mask, the masks
// each family menu offers, and the trigger pulse form.
#pragma once
#include <cstdint>

// Fields of rd_stan_mask_field.
enum StanMaskField : int32_t {
    stanFieldLabel = 0,          // const char*
    stanFieldBitRate = 1,        // double, bits per second
    stanFieldTimePerDiv = 2,     // double, s/div basis
    stanFieldVertBasis = 3,      // float
    stanFieldVertOffsetBasis = 4,  // float
    stanFieldVertScale = 5,      // float, computed
    stanFieldVertOffset = 6,     // float, computed
    stanFieldTiming = 7,         // uint8_t, 0: an eye mask
    stanFieldVertKind = 8,       // uint8_t, 0-7
    stanFieldRefLevel = 9,       // float
    stanFieldHorzRef = 10,       // float
    stanFieldSegments = 11,      // const float* const*: ten vertex arrays, null after the last
    stanFieldAmplitude = 12,     // float
    stanFieldLineCode = 13,      // uint32_t, a MASKcode… enumerator
    stanFieldStandard = 14,      // uint32_t
    stanFieldPresample = 15,     // uint16_t, bits before the isolated pulse
    stanFieldPulseBits = 16,     // uint16_t, bits of the isolated pulse after them
    stanFieldCmiForm = 17,       // int32_t
    stanFieldOptical = 18,       // int32_t
    stanFieldInvertAllowed = 19, // int32_t
    stanFieldFlag20 = 20,        // int32_t
    stanFieldType = 21,          // uint32_t, a family type enumerator
    stanFieldXMin = 22,          // float each, extents of the finite vertices
    stanFieldXMax = 23,
    stanFieldYMin = 24,
    stanFieldYMax = 25,
};

// Highest index of the standard-mask table.
constexpr int32_t kStanMaskMaxIndex = 145;
// Segments a standard holds at most, and vertices a segment.
constexpr int32_t kStanMaskMaxSegments = 10;

// Writes field `field` of mask id `index` to out, typed as the field is; id 0 is the
// user mask (no segments, every value 0 but a time per division of 1.0). An id
// above 145 or a field above 25 is an assertion.
void rd_stan_mask_field(int32_t index, int32_t field, void* out);

// Table index of a standard's selection enumerator; 0 for MASKnone, MASKuser and
// MASKuserOther. An enumerator that names no standard prints a console line and
// gives 0 (the user mask).
int32_t stanMaskIdtoEnum(uint32_t selection);
// Whether stanMaskIdtoEnum knows a selection enumerator: a standard the table
// holds, MASKnone or a user mask.
bool stanMaskKnown(uint32_t selection);

// The selection enumerator of mask id 0-145 (id 0: MASKnone); out of range is an assertion.
uint32_t standardMaskId(int32_t index);

// Time/div of standard index: field 2, × 1/0.77 for an eye mask (field 7 = 0).
double getStanMaskTimePerDiv(int32_t index);
// Record length of an optical standard: 500 for every standard.
int32_t getOpticalStanRecLen(int32_t index);
// Whether bandwidthHz suffices for standard index: bit rate × 0.77 (optical) or
// × 1.499 (electrical) strictly below it.
bool checkOneStdsBitRatevsBW(int32_t index, double bandwidthHz);

// The autoset's inversion state (ON/OFF): field 6 of a kind-1 mask changes sign while ON.
extern uint32_t invertY;
