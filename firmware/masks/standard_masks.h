// The standard-mask table as the trigger constraints read it: each standard's
// selection enumerator and the fields the communication trigger takes from it.
// Until the mask module's full table is there, it holds the communication standards
// of the trigger's standard menus and only fields 1, 13, 15 and 16.
#pragma once
#include <cstdint>

// Fields of rd_stan_mask_field.
enum StanMaskField : int32_t {
    stanFieldBitRate = 1,      // double, bits per second
    stanFieldLineCode = 13,    // uint32_t, a MASKcode… enumerator
    stanFieldPresample = 15,   // uint16_t, bits before the isolated pulse
    stanFieldPulseBits = 16,   // uint16_t, bits of the isolated pulse after them
};

// Highest index of the standard-mask table.
constexpr int32_t kStanMaskMaxIndex = 145;

// Writes field `field` of standard `index` (1-145) to out, typed as the field is.
// An index without a standard or a field the table does not hold is an assertion.
void rd_stan_mask_field(int32_t index, int32_t field, void* out);

// Table index of a standard's selection enumerator; 0 for MASKnone. An enumerator
// that names no standard is an assertion.
int32_t stanMaskIdtoEnum(uint32_t selection);
