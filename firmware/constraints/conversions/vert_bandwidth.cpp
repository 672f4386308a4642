#include "constraints/conversions/vert_bandwidth.h"

#include <cmath>

#include "platform/sys_assert.h"
#include "shellSym.h"

const float vertBWMantissas[VERT_BW_NUM_MANTISSAS] = {
    1.0f, 1.2f, 1.5f, 2.0f, 2.5f, 3.0f, 3.5f, 4.0f, 4.5f, 5.0f, 5.5f, 6.0f, 7.0f, 8.0f, 9.0f,
};

const int16_t BwBreakpoints[VERT_BW_NUM_BREAKPOINTS] = {
    1095, 1342, 1732, 2236, 2739, 3240, 3741, 4243, 4743, 5244, 5745, 6481, 7483, 8485,
};

// Enumerator identifiers of the definition (mvlscope.dbdef), in code order.
const uint32_t bandwidthEnums[VERT_BW_NUM_STEPS] = {
    0x01008004u,  // VERTbw1Hz
    0x01014004u,  // VERTbw1_2Hz
    0x01024004u,  // VERTbw1_5Hz
    0x011F8004u,  // VERTbw2Hz
    0x01204004u,  // VERTbw2_5Hz
    0x01258004u,  // VERTbw3Hz
    0x01408004u,  // VERTbw3_5Hz
    0x01458004u,  // VERTbw4Hz
    0x01464004u,  // VERTbw4_5Hz
    0x012C8004u,  // VERTbw5Hz
    0x01498004u,  // VERTbw5_5Hz
    0x014C8004u,  // VERTbw6Hz
    0x014F8004u,  // VERTbw7Hz
    0x01528004u,  // VERTbw8Hz
    0x013C0004u,  // VERTbw9Hz
    0x00F98004u,  // VERTbw10Hz
    0x00FB8004u,  // VERTbw12Hz
    0x00FD8004u,  // VERTbw15Hz
    0x011C8004u,  // VERTbw20Hz
    0x011E8004u,  // VERTbw25Hz
    0x01228004u,  // VERTbw30Hz
    0x013F8004u,  // VERTbw35Hz
    0x01428004u,  // VERTbw40Hz
    0x01448004u,  // VERTbw45Hz
    0x012B8004u,  // VERTbw50Hz
    0x01488004u,  // VERTbw55Hz
    0x014B8004u,  // VERTbw60Hz
    0x014E8004u,  // VERTbw70Hz
    0x01518004u,  // VERTbw80Hz
    0x013B0004u,  // VERTbw90Hz
    0x00F88004u,  // VERTbw100Hz
    0x00FA8004u,  // VERTbw120Hz
    0x00FC8004u,  // VERTbw150Hz
    0x01100004u,  // VERTbw200Hz
    0x011D8004u,  // VERTbw250Hz
    0x01218004u,  // VERTbw300Hz
    0x013E8004u,  // VERTbw350Hz
    0x01418004u,  // VERTbw400Hz
    0x01438004u,  // VERTbw450Hz
    0x012A8004u,  // VERTbw500Hz
    0x01478004u,  // VERTbw550Hz
    0x014A8004u,  // VERTbw600Hz
    0x014D8004u,  // VERTbw700Hz
    0x01508004u,  // VERTbw800Hz
    0x013A0004u,  // VERTbw900Hz
    0x010F4004u,  // VERTbw1kHz
    0x0101C004u,  // VERTbw1_2kHz
    0x0102C004u,  // VERTbw1_5kHz
    0x01210004u,  // VERTbw2kHz
    0x0120C004u,  // VERTbw2_5kHz
    0x01270004u,  // VERTbw3kHz
    0x01410004u,  // VERTbw3_5kHz
    0x01470004u,  // VERTbw4kHz
    0x0146C004u,  // VERTbw4_5kHz
    0x012E0004u,  // VERTbw5kHz
    0x014A0004u,  // VERTbw5_5kHz
    0x014D0004u,  // VERTbw6kHz
    0x01500004u,  // VERTbw7kHz
    0x01530004u,  // VERTbw8kHz
    0x013C8004u,  // VERTbw9kHz
    0x00FA0004u,  // VERTbw10kHz
    0x00FC0004u,  // VERTbw12kHz
    0x00FE0004u,  // VERTbw15kHz
    0x011D0004u,  // VERTbw20kHz
    0x011F0004u,  // VERTbw25kHz
    0x01230004u,  // VERTbw30kHz
    0x01400004u,  // VERTbw35kHz
    0x01430004u,  // VERTbw40kHz
    0x01450004u,  // VERTbw45kHz
    0x012C0004u,  // VERTbw50kHz
    0x01490004u,  // VERTbw55kHz
    0x014C0004u,  // VERTbw60kHz
    0x014F0004u,  // VERTbw70kHz
    0x01520004u,  // VERTbw80kHz
    0x013B8004u,  // VERTbw90kHz
    0x00F90004u,  // VERTbw100kHz
    0x00FB0004u,  // VERTbw120kHz
    0x00FD0004u,  // VERTbw150kHz
    0x011C0004u,  // VERTbw200kHz
    0x011E0004u,  // VERTbw250kHz
    0x01220004u,  // VERTbw300kHz
    0x013F0004u,  // VERTbw350kHz
    0x01420004u,  // VERTbw400kHz
    0x01440004u,  // VERTbw450kHz
    0x012B0004u,  // VERTbw500kHz
    0x01480004u,  // VERTbw550kHz
    0x014B0004u,  // VERTbw600kHz
    0x014E0004u,  // VERTbw700kHz
    0x01510004u,  // VERTbw800kHz
    0x013A8004u,  // VERTbw900kHz
    0x0100C004u,  // VERTbw1MHz
    0x01018004u,  // VERTbw1_2MHz
    0x01028004u,  // VERTbw1_5MHz
    0x011FC004u,  // VERTbw2MHz
    0x01208004u,  // VERTbw2_5MHz
    0x0125C004u,  // VERTbw3MHz
    0x0140C004u,  // VERTbw3_5MHz
    0x0145C004u,  // VERTbw4MHz
    0x01468004u,  // VERTbw4_5MHz
    0x012DC004u,  // VERTbw5MHz
    0x0149C004u,  // VERTbw5_5MHz
    0x014CC004u,  // VERTbw6MHz
    0x014FC004u,  // VERTbw7MHz
    0x0152C004u,  // VERTbw8MHz
    0x013C4004u,  // VERTbw9MHz
    0x00F9C004u,  // VERTbw10MHz
    0x00FBC004u,  // VERTbw12MHz
    0x00FDC004u,  // VERTbw15MHz
    0x011CC004u,  // VERTbw20MHz
    0x011EC004u,  // VERTbw25MHz
    0x0122C004u,  // VERTbw30MHz
    0x013FC004u,  // VERTbw35MHz
    0x0142C004u,  // VERTbw40MHz
    0x0144C004u,  // VERTbw45MHz
    0x012BC004u,  // VERTbw50MHz
    0x0148C004u,  // VERTbw55MHz
    0x014BC004u,  // VERTbw60MHz
    0x014EC004u,  // VERTbw70MHz
    0x0151C004u,  // VERTbw80MHz
    0x013B4004u,  // VERTbw90MHz
    0x00F8C004u,  // VERTbw100MHz
    0x00FAC004u,  // VERTbw120MHz
    0x00FCC004u,  // VERTbw150MHz
    0x01128004u,  // VERTbw200MHz
    0x011DC004u,  // VERTbw250MHz
    0x0121C004u,  // VERTbw300MHz
    0x013EC004u,  // VERTbw350MHz
    0x0141C004u,  // VERTbw400MHz
    0x0143C004u,  // VERTbw450MHz
    0x012AC004u,  // VERTbw500MHz
    0x0147C004u,  // VERTbw550MHz
    0x014AC004u,  // VERTbw600MHz
    0x014DC004u,  // VERTbw700MHz
    0x0150C004u,  // VERTbw800MHz
    0x013A4004u,  // VERTbw900MHz
    0x01004004u,  // VERTbw1GHz
    0x01010004u,  // VERTbw1_2GHz
    0x01020004u,  // VERTbw1_5GHz
    0x011F4004u,  // VERTbw2GHz
    0x01200004u,  // VERTbw2_5GHz
    0x01254004u,  // VERTbw3GHz
    0x01404004u,  // VERTbw3_5GHz
    0x01454004u,  // VERTbw4GHz
    0x01460004u,  // VERTbw4_5GHz
    0x012C4004u,  // VERTbw5GHz
    0x01494004u,  // VERTbw5_5GHz
    0x014C4004u,  // VERTbw6GHz
    0x014F4004u,  // VERTbw7GHz
    0x01524004u,  // VERTbw8GHz
    0x013BC004u,  // VERTbw9GHz
    0x00F94004u,  // VERTbw10GHz
    0x00FB4004u,  // VERTbw12GHz
    0x00FD4004u,  // VERTbw15GHz
    0x011C4004u,  // VERTbw20GHz
    0x011E4004u,  // VERTbw25GHz
    0x01224004u,  // VERTbw30GHz
    0x013F4004u,  // VERTbw35GHz
    0x01424004u,  // VERTbw40GHz
    0x01444004u,  // VERTbw45GHz
    0x012B4004u,  // VERTbw50GHz
    0x01484004u,  // VERTbw55GHz
    0x014B4004u,  // VERTbw60GHz
    0x014E4004u,  // VERTbw70GHz
    0x01514004u,  // VERTbw80GHz
    0x013AC004u,  // VERTbw90GHz
    0x00F84004u,  // VERTbw100GHz
    0x00FA4004u,  // VERTbw120GHz
    0x00FC4004u,  // VERTbw150GHz
    0x010FC004u,  // VERTbw200GHz
    0x011D4004u,  // VERTbw250GHz
    0x01214004u,  // VERTbw300GHz
    0x013E4004u,  // VERTbw350GHz
    0x01414004u,  // VERTbw400GHz
    0x01434004u,  // VERTbw450GHz
    0x012A4004u,  // VERTbw500GHz
    0x01474004u,  // VERTbw550GHz
    0x014A4004u,  // VERTbw600GHz
    0x014D4004u,  // VERTbw700GHz
    0x01504004u,  // VERTbw800GHz
    0x0139C004u,  // VERTbw900GHz
};

namespace {

int32_t decadeOf(uint16_t code) { return (code >> 8) & 0xF; }
int32_t mantissaOf(uint16_t code) { return code & 0xF; }

}  // namespace

uint16_t vertBWRangeForFloat(double hertz)
{
    // Written so that a NaN takes the lowest step too.
    if (!(hertz >= 1.0))
        hertz = 1.0;
    if (hertz > 9.0e11)
        hertz = 9.0e11;
    // 1.0541 = sqrt(90) / 9: from the geometric mean of 9 and 10 up, a value
    // belongs to the next decade.
    int32_t decade = static_cast<int32_t>(std::floor(std::log10(hertz * 1.0541)));
    int16_t m = static_cast<int16_t>(hertz * std::pow(10.0, 3 - decade));
    int32_t mantissa = 0;
    while (mantissa < VERT_BW_NUM_BREAKPOINTS && m >= BwBreakpoints[mantissa])
        ++mantissa;
    return static_cast<uint16_t>(decade << 8 | mantissa);
}

uint32_t vertEnumForBWRange(uint16_t code)
{
    int32_t position = mantissaOf(code) + decadeOf(code) * VERT_BW_NUM_MANTISSAS;
    SYS_ASSERT(mantissaOf(code) < VERT_BW_NUM_MANTISSAS && position < VERT_BW_NUM_STEPS);
    return bandwidthEnums[position];
}

uint16_t vertRangeForEnumBW(uint32_t enumerator)
{
    int32_t position = 0;
    while (position < VERT_BW_NUM_STEPS && bandwidthEnums[position] != enumerator)
        ++position;
    return static_cast<uint16_t>((position / VERT_BW_NUM_MANTISSAS) << 8 |
                                 position % VERT_BW_NUM_MANTISSAS);
}

float vertFloatBWforRange(uint16_t code)
{
    SYS_ASSERT(mantissaOf(code) < VERT_BW_NUM_MANTISSAS);
    return static_cast<float>(std::pow(10.0, decadeOf(code)) * vertBWMantissas[mantissaOf(code)]);
}

uint32_t vertEnumForFloatBW(double hertz) { return vertEnumForBWRange(vertBWRangeForFloat(hertz)); }

float vertDetentBW(double hertz) { return vertFloatBWforRange(vertBWRangeForFloat(hertz)); }

float vertFloatForEnumBW(uint32_t enumerator)
{
    return vertFloatBWforRange(vertRangeForEnumBW(enumerator));
}

// The kernel shell reaches every global function.
SHELL_FUNC(vertBWRangeForFloat);
SHELL_FUNC(vertEnumForBWRange);
SHELL_FUNC(vertRangeForEnumBW);
SHELL_FUNC(vertFloatBWforRange);
SHELL_FUNC(vertEnumForFloatBW);
SHELL_FUNC(vertDetentBW);
SHELL_FUNC(vertFloatForEnumBW);
