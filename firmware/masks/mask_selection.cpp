/*
 * Computes which standard masks each family menu offers at the instrument's acquisition bandwidth,
 * and derives the trigger pulse form from a standard's line code. The menu routine runs the rules
 * of one family after another through a single shared list record and copies the resulting enable
 * words into that family's global. The pulse form and the refusal action work on the shared
 * selection globals, the refusal putting them back to their state before the selection.
 */
#include "masks/mask_selection.h"

#include "platform/hw_account.h"
#include "platform/sys_assert.h"

int32_t maskEnumId = 0;
int32_t maskEnumIdForAutoset = 0;
int32_t maskEnumIdForAutosetBackup = 0;
uint8_t maskSelectionFromGPIB = 0;

// The third word is 0 because maskMenuBitsUnset tests just the first two; a family absent from
// kFamilies keeps this pattern.
#define UNSET_BITS {{~uint64_t{0}, ~uint64_t{0}, 0}}
MaskMenuBits maskMenuBits_Ethernet = UNSET_BITS, maskMenuBits_SONET = UNSET_BITS,
             maskMenuBits_FCOptical = UNSET_BITS, maskMenuBits_FCE = UNSET_BITS, maskMenuBits_USB = UNSET_BITS,
             maskMenuBits_IOF = UNSET_BITS, maskMenuBits_3GIO = UNSET_BITS, maskMenuBits_RapidIO = UNSET_BITS,
             maskMenuBits_RIOSerial = UNSET_BITS, maskMenuBits_Infiniband = UNSET_BITS,
             maskMenuBits_SerialATA = UNSET_BITS, maskMenuBits_1394b = UNSET_BITS,
             maskMenuBits_T1_102 = UNSET_BITS, maskMenuBits_ITU = UNSET_BITS, maskMenuBits_User = UNSET_BITS;
#undef UNSET_BITS

namespace {

constexpr uint32_t DBMStrue = 0x008B4004u;
constexpr uint32_t MASKpolarityNegative = 0x00CDC004u;
constexpr uint32_t TRIGeyeDiagram = 0x00E40084u;
constexpr uint32_t TRIGplusOne = 0x00E4C084u;
constexpr uint32_t TRIGminusOne = 0x00E48084u;
constexpr uint32_t TRIGzero = 0x00E58084u;
constexpr uint32_t MASKcodeAMI = 0x00E64004u;
constexpr uint32_t MASKcodeB3ZS = 0x00E68004u;
constexpr uint32_t MASKcodeB6ZS = 0x010E0004u;
constexpr uint32_t MASKcodeB8ZS = 0x00E6C004u;
constexpr uint32_t MASKcodeHDB3 = 0x00E74004u;
constexpr uint32_t MASKcodeCMI = 0x00E70004u;

// A menu entry: the enumerators enabled when the bandwidth suffices for mask
// id `condition` (0: always).
struct MenuRule {
    int32_t condition;
    uint32_t selections[10];
};
struct Family {
    MaskMenuBits* bits;
    const MenuRule* rules;
    int32_t count;
};

constexpr uint32_t MASKnone = 0x00824084u;
#include "mask_menu_rules.inc"

}  // namespace

void powerupCalculationOfMaskMenuBits(dbmsRWEnumListType* list)
{
    SYS_ASSERT(list != nullptr);
    const double bandwidth = static_cast<double>(hwAccount.Acq_bandwidth) * 1000000.0;
    for (const Family& f : kFamilies) {
        // Starting each family from an empty mask keeps the entries of the family before it out of
        // this one.
        list->list.enableMask = {};
        for (int32_t r = 0; r < f.count; ++r) {
            const MenuRule& rule = f.rules[r];
            if (rule.condition != 0 && !checkOneStdsBitRatevsBW(rule.condition, bandwidth))
                continue;
            // A rule with fewer than ten enumerators is padded with zeros, so zero slots are
            // passed over.
            for (uint32_t s : rule.selections)
                if (s != 0)
                    list->setEnable(s, true);
        }
        for (int w = 0; w < 3; ++w)
            f.bits->word[w] = list->list.enableMask.word[w];
    }
}

void maskSetTrigPulseForm(uint32_t pulseTrigger, uint32_t polarity, uint32_t* pulseForm, uint32_t* cmiPulseForm)
{
    // Without a kept standard both outputs keep what the caller put in them.
    if (maskEnumIdForAutoset == 0)
        return;
    uint32_t code = 0;
    rd_stan_mask_field(maskEnumIdForAutoset, stanFieldLineCode, &code);
    const bool pulse = pulseTrigger == DBMStrue;
    const bool negative = polarity == MASKpolarityNegative;
    if (code == MASKcodeAMI || code == MASKcodeB3ZS || code == MASKcodeB8ZS || code == MASKcodeHDB3 ||
        code == MASKcodeB6ZS) {
        *pulseForm = !pulse ? TRIGeyeDiagram : negative ? TRIGminusOne : TRIGplusOne;
    } else if (code == MASKcodeCMI) {
        // Without a pulse trigger the form decides: DS4NA (form 2) gives the eye diagram, the E4
        // zero pulse (form 0) gives TRIGzero.
        int32_t form = 0;
        rd_stan_mask_field(maskEnumIdForAutoset, stanFieldCmiForm, &form);
        *cmiPulseForm = pulse ? (negative ? TRIGplusOne : TRIGminusOne) : form == 2 ? TRIGeyeDiagram : TRIGzero;
    }
}

void maskSelectionFailed(int32_t value)
{
    // The value travels one higher than the index: 7 restores standard 6 and 1 restores none.
    maskEnumId = value - 1;
    maskSelectionFromGPIB = 0;
    maskEnumIdForAutoset = maskEnumIdForAutosetBackup;
}
