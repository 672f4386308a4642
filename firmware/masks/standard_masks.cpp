// The communication standards of the standard-mask table (index = position + 1).
#include "masks/standard_masks.h"

#include <cstring>

#include "platform/sys_assert.h"

namespace {

constexpr uint32_t MASKnone = 0x00824084u;
constexpr uint32_t MASKcodeAMI = 0x00E64004u;
constexpr uint32_t MASKcodeB3ZS = 0x00E68004u;
constexpr uint32_t MASKcodeB6ZS = 0x010E0004u;
constexpr uint32_t MASKcodeB8ZS = 0x00E6C004u;
constexpr uint32_t MASKcodeHDB3 = 0x00E74004u;
constexpr uint32_t MASKcodeCMI = 0x00E70004u;
constexpr uint32_t MASKcodeMLT3 = 0x00E78004u;
constexpr uint32_t MASKcodeNRZ = 0x00E80004u;

struct StanMaskRow {
    uint32_t selection;   // enumerator of the standard
    double bitRate;       // field 1
    uint32_t lineCode;    // field 13
    uint16_t presample;   // field 15
    uint16_t pulseBits;   // field 16
};

const StanMaskRow kStanMasks[] = {
    {0x00CA0084u, 2048000.0, MASKcodeHDB3, 2, 1},  // MASKE1
    {0x00D70084u, 8448000.0, MASKcodeHDB3, 2, 1},  // MASKE2
    {0x00D74084u, 34368000.0, MASKcodeHDB3, 2, 1},  // MASKE3
    {0x00D4C084u, 2048000.0, MASKcodeHDB3, 2, 1},  // MASKDS1A
    {0x01058004u, 6312000.0, MASKcodeB6ZS, 2, 1},  // MASKDS2RateSym
    {0x00D58084u, 6312000.0, MASKcodeB6ZS, 2, 1},  // MASKDS2
    {0x00CC8084u, 44736000.0, MASKcodeB3ZS, 2, 1},  // MASKDS3
    {0x00E20084u, 51840000.0, MASKcodeB3ZS, 2, 1},  // MASKSTS1
    {0x01054004u, 6312000.0, MASKcodeB8ZS, 2, 1},  // MASKDS2RateCoax
    {0x00CC4084u, 1544000.0, MASKcodeB8ZS, 2, 1},  // MASKDS1
    {0x00D50084u, 3152000.0, MASKcodeB8ZS, 2, 1},  // MASKDS1C
    {0x00E10084u, 139264000.0, MASKcodeCMI, 2, 1},  // MASKE4
    {0x00D60084u, 139264000.0, MASKcodeCMI, 2, 1},  // MASKDS4NA
    {0x00E1C084u, 155520000.0, MASKcodeCMI, 2, 1},  // MASKSTM1E
    {0x00DA8084u, 155520000.0, MASKcodeCMI, 2, 1},  // MASKSTS3
    {0x010C4004u, 32064000.0, MASKcodeAMI, 2, 1},  // MASKG703_32M
    {0x010C8004u, 97728000.0, MASKcodeAMI, 2, 1},  // MASKG703_97M
    {0x00CC0084u, 125000000.0, MASKcodeMLT3, 0, 0},  // MASK100BT
    {0x00E18084u, 1250000000.0, MASKcodeNRZ, 0, 0},  // MASKGE125
    {0x00E14084u, 132812500.0, MASKcodeNRZ, 0, 0},  // MASKFC133
    {0x010E8004u, 265625000.0, MASKcodeNRZ, 0, 0},  // MASKFC266
    {0x010EC004u, 531250000.0, MASKcodeNRZ, 0, 0},  // MASKFC531
    {0x007F4104u, 1062500000.0, MASKcodeNRZ, 0, 0},  // MASKFC1063
    {0x010F8004u, 2125000000.0, MASKcodeNRZ, 0, 0},  // MASKFC2125
    {0x007FC084u, 51840000.0, MASKcodeNRZ, 0, 0},  // MASKOC1
    {0x00810104u, 155520000.0, MASKcodeNRZ, 0, 0},  // MASKOC3
    {0x00800104u, 622080000.0, MASKcodeNRZ, 0, 0},  // MASKOC12
    {0x00818104u, 2488320000.0, MASKcodeNRZ, 0, 0},  // MASKOC48
    {0x0112C004u, 2500000000.0, MASKcodeNRZ, 0, 0},  // MASKinf2_5G
    {0x01134004u, 1500000000.0, MASKcodeNRZ, 0, 0},  // MASKserialATAG1
    {0x01138004u, 3000000000.0, MASKcodeNRZ, 0, 0},  // MASKserialATAG2
    {0x0113C004u, 6000000000.0, MASKcodeNRZ, 0, 0},  // MASKserialATAG3
    {0x01150004u, 12000000.0, MASKcodeNRZ, 0, 0},  // MASKusbFS
    {0x0116C004u, 480000000.0, MASKcodeNRZ, 0, 0},  // MASKusbHS
    {0x01110084u, 491520000.0, MASKcodeNRZ, 0, 0},  // MASK1394bS400b
    {0x0111C084u, 983040000.0, MASKcodeNRZ, 0, 0},  // MASK1394bS800b
    {0x01104084u, 1966080000.0, MASKcodeNRZ, 0, 0},  // MASK1394bS1600b
    {0x0157C004u, 3125000000.0, MASKcodeNRZ, 0, 0},  // MASKXAUI
    {0x01624004u, 1250000000.0, MASKcodeNRZ, 0, 0},  // MASKRIO_Serial_1G
    {0x01628004u, 2500000000.0, MASKcodeNRZ, 0, 0},  // MASKRIO_Serial_2G
    {0x0162C004u, 3125000000.0, MASKcodeNRZ, 0, 0},  // MASKRIO_Serial_3G
    {0x015D0004u, 2666060000.0, MASKcodeNRZ, 0, 0},  // MASKOC48_FEC
    {0x015E0004u, 500000000.0, MASKcodeNRZ, 0, 0},  // MASKRIO_500M
    {0x015E4004u, 750000000.0, MASKcodeNRZ, 0, 0},  // MASKRIO_750M
    {0x015D4004u, 1000000000.0, MASKcodeNRZ, 0, 0},  // MASKRIO_1G
    {0x015D8004u, 1500000000.0, MASKcodeNRZ, 0, 0},  // MASKRIO_1_5G
    {0x015DC004u, 2000000000.0, MASKcodeNRZ, 0, 0},  // MASKRIO_2G
    {0x01638004u, 2488320000.0, MASKcodeNRZ, 0, 0},  // MASKSFI5_2
    {0x0163C004u, 3125000000.0, MASKcodeNRZ, 0, 0},  // MASKSFI5_3
    {0x01688004u, 1244160000.0, MASKcodeNRZ, 0, 0},  // MASKVSROC192
    {0x01680004u, 2488320000.0, MASKcodeNRZ, 0, 0},  // MASKTFI5_2
    {0x01684004u, 3110400000.0, MASKcodeNRZ, 0, 0},  // MASKTFI5_3
    {0x015C0004u, 2500000000.0, MASKcodeNRZ, 0, 0},  // MASK3GIO
};
constexpr int32_t kNumStanMasks = static_cast<int32_t>(sizeof kStanMasks / sizeof kStanMasks[0]);
static_assert(kNumStanMasks <= kStanMaskMaxIndex);

}  // namespace

void rd_stan_mask_field(int32_t index, int32_t field, void* out)
{
    SYS_ASSERT(index >= 1 && index <= kNumStanMasks);
    const StanMaskRow& row = kStanMasks[index - 1];
    switch (field) {
    case stanFieldBitRate: std::memcpy(out, &row.bitRate, sizeof row.bitRate); break;
    case stanFieldLineCode: std::memcpy(out, &row.lineCode, sizeof row.lineCode); break;
    case stanFieldPresample: std::memcpy(out, &row.presample, sizeof row.presample); break;
    case stanFieldPulseBits: std::memcpy(out, &row.pulseBits, sizeof row.pulseBits); break;
    default: SYS_ASSERT(0);
    }
}

int32_t stanMaskIdtoEnum(uint32_t selection)
{
    if (selection == MASKnone)
        return 0;
    for (int32_t i = 0; i < kNumStanMasks; ++i)
        if (kStanMasks[i].selection == selection)
            return i + 1;
    SYS_ASSERT(0);
    return 0;
}
