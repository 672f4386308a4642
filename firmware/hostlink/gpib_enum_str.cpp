/*
 * Two linear searches translate between remote-command keywords and 32-bit enumerators, one in
 * each direction. Both first ask keywordsOf for the parameter's keyword table and then walk it
 * from the first row on, so an unknown parameter and an unknown entry give the same answer: null
 * for a keyword, 0 for an enumerator. The tables are constant and the functions keep no state, so
 * calls may come in any order.
 */
#include "hostlink/gpib_enum_str.h"

#include <strings.h>

namespace {

// One row serves both directions. If a table held the same keyword or enumerator twice, the
// earlier row would win and hide the later one.
struct EnumKeyword {
    // Spelled as a query answers it, capitals included: 0x00D6C084 gives "E1Symmetrical". The
    // capitals play no part in the search by keyword, which ignores case.
    const char* keyword;
    // Must not be 0, because gpibEnumFromStr returns 0 for "no match" and a caller could not tell
    // the two apart.
    uint32_t enumerator;
};

// The standard-mask keywords of the selection parameters.
const EnumKeyword kMaskStandards[] = {
    {"NONe", 0x00824084u},
    {"G703DS1", 0x00D54084u},
    {"E1Symmetrical", 0x00D6C084u},
    {"E1Coax", 0x00D68084u},
    {"CLOCKSymmetrical", 0x00D48084u},
    {"CLOCKCoax", 0x00D44084u},
    {"DS2RATESymmetrical", 0x01058004u},
    {"DS2RATECoax", 0x01054004u},
    {"E2", 0x00D70084u},
    {"RATE32Mbit", 0x010C4004u},
    {"E3", 0x00D74084u},
    {"G703DS3", 0x00D5C084u},
    {"RATE97Mbit", 0x010C8004u},
    {"E4_0", 0x00D78084u},
    {"E4_1", 0x00D7C084u},
    {"STM1E_0", 0x00D94084u},
    {"STM1E_1", 0x00D98084u},
    {"E5", 0x00D80084u},
    {"DS1", 0x00CC4084u},
    {"DS1A", 0x00D4C084u},
    {"DS1C", 0x00D50084u},
    {"DS2", 0x00D58084u},
    {"DS3", 0x00CC8084u},
    {"DS4NA", 0x00D60084u},
    {"DS4NA_Max", 0x00D64084u},
    {"STS1Pulse", 0x00DA4084u},
    {"STS1Eye", 0x00DA0084u},
    {"STS3", 0x00DA8084u},
    {"STS3_Max", 0x00DAC084u},
    {"ENET100STP", 0x00DD8084u},
    {"ENET100UTP", 0x00DDC084u},
    {"ENET1250", 0x00CCC104u},
    {"FC133", 0x0108C004u},
    {"FC266", 0x010B8084u},
    {"FC531", 0x010C0084u},
    {"FC1063", 0x00D84084u},
    {"FC1063Draft", 0x01084004u},
    {"FC2125", 0x00D88084u},
    {"FC133E", 0x01088004u},
    {"FC266E", 0x010B4084u},
    {"FC531E", 0x010BC084u},
    {"FC1063E", 0x0105C004u},
    {"FC1063E_NBT", 0x01078004u},
    {"FC1063E_NDT", 0x0107C004u},
    {"FC1063E_NGT", 0x01080004u},
    {"FC1063E_ABT", 0x01064004u},
    {"FC1063E_ADT", 0x0106C004u},
    {"FC1063E_AGT", 0x01074004u},
    {"FC1063E_ABR", 0x01060004u},
    {"FC1063E_ADR", 0x01068004u},
    {"FC1063E_AGR", 0x01070004u},
    {"FC2125E_NBT", 0x010A8004u},
    {"FC2125E_NDT", 0x010AC004u},
    {"FC2125E_NGT", 0x010B0004u},
    {"FC2125E_ABT", 0x01094004u},
    {"FC2125E_ADT", 0x0109C004u},
    {"FC2125E_AGT", 0x010A4004u},
    {"FC2125E_ABR", 0x01090004u},
    {"FC2125E_ADR", 0x01098004u},
    {"FC2125E_AGR", 0x010A0004u},
    {"OC1", 0x007FC084u},
    {"OC3", 0x00810104u},
    {"OC12", 0x00800104u},
    {"OC48", 0x00818104u},
    {"INF2_5G", 0x0112C004u},
    {"INF2_5GE", 0x01130004u},
    {"ATATXG1", 0x01194004u},
    {"ATARXG1", 0x01188004u},
    {"ATATXG2", 0x01198004u},
    {"ATARXG2", 0x0118C004u},
    {"ATATXG3", 0x0119C004u},
    {"ATARXG3", 0x01190004u},
    {"FST1", 0x01154004u},
    {"FST2", 0x01158004u},
    {"FST3", 0x0115C004u},
    {"FST4", 0x01160004u},
    {"FST5", 0x01164004u},
    {"FST6", 0x01168004u},
    {"HST1", 0x01170004u},
    {"HST2", 0x01174004u},
    {"HST3", 0x01178004u},
    {"HST4", 0x0117C004u},
    {"HST5", 0x01180004u},
    {"HST6", 0x01184004u},
    {"FW1394BS400BT1", 0x01114004u},
    {"FW1394BS400BT2", 0x01118004u},
    {"FW1394BS800BT1", 0x01120004u},
    {"FW1394BS800BT2", 0x01124004u},
    {"FW1394BS1600BT1", 0x01108004u},
    {"FW1394BS1600BT2", 0x0110C004u},
    {"FW1394BS400B", 0x01110084u},
    {"FW1394BS800B", 0x0111C084u},
    {"FW1394BS1600B", 0x01104084u},
    {"ENET1000BCX_NTP2", 0x01578004u},
    {"ENET1000BCX_ATP2", 0x01570004u},
    {"ENET1000BCX_ATP3", 0x01574004u},
    {"ENETXAUI_Near", 0x01584004u},
    {"ENETXAUI_Far", 0x01580004u},
    {"USERMask", 0x00828084u},
    {"OC48_FEC", 0x015D0004u},
    {"RIO_DRV500M", 0x015F4004u},
    {"RIO_DRV750M", 0x015F8004u},
    {"RIO_DRV1G", 0x015E8004u},
    {"RIO_DRV1_5G", 0x015EC004u},
    {"RIO_DRV2G", 0x015F0004u},
    {"RIO_EDRV500M", 0x01608004u},
    {"RIO_EDRV750M", 0x0160C004u},
    {"RIO_EDRV1G", 0x015FC004u},
    {"RIO_EDRV1_5G", 0x01600004u},
    {"RIO_EDRV2G", 0x01604004u},
    {"RIO_RCV500M", 0x0161C004u},
    {"RIO_RCV750M", 0x01620004u},
    {"RIO_RCV1G", 0x01610004u},
    {"RIO_RCV1_5G", 0x01614004u},
    {"RIO_RCV2G", 0x01618004u},
    {"RIO_SERIAL_1G", 0x01624004u},
    {"RIO_SERIAL_2G", 0x01628004u},
    {"RIO_SERIAL_3G", 0x0162C004u},
    {"SFI5_XMITADATA2", 0x01668004u},
    {"SFI5_XMITCDATA2", 0x01678004u},
    {"SFI5_XMITACLK2", 0x01660004u},
    {"SFI5_XMITCCLK2", 0x01670004u},
    {"SFI5_RCVBDATA2", 0x01648004u},
    {"SFI5_RCVDDATA2", 0x01658004u},
    {"SFI5_RCVBCLK2", 0x01640004u},
    {"SFI5_RCVDCLK2", 0x01650004u},
    {"SFI5_XMITADATA3", 0x0166C004u},
    {"SFI5_XMITCDATA3", 0x0167C004u},
    {"SFI5_XMITACLK3", 0x01664004u},
    {"SFI5_XMITCCLK3", 0x01674004u},
    {"SFI5_RCVBDATA3", 0x0164C004u},
    {"SFI5_RCVDDATA3", 0x0165C004u},
    {"SFI5_RCVBCLK3", 0x01644004u},
    {"SFI5_RCVDCLK3", 0x01654004u},
    {"VSROC192", 0x01688004u},
    {"TFI5_2", 0x01680004u},
    {"TFI5_3", 0x01684004u},
    {"PCIEXPRESS_Xmit", 0x015C8004u},
    {"PCIEXPRESS_Rcv", 0x015C4004u},
};

// The serial-trigger keywords of the two coding parameters.
const EnumKeyword kSerialTrig[] = {
    {"AMI", 0x00E64004u},
    {"HDB3", 0x00E74004u},
    {"B3ZS", 0x00E68004u},
    {"B6ZS", 0x010E0004u},
    {"B8ZS", 0x00E6C004u},
    {"CMI", 0x00E70004u},
    {"NRZ", 0x00E80004u},
    {"MLT3", 0x00E78004u},
    {"EDGE", 0x01544004u},
};

// Ties a parameter to its keyword table. Parameters may share a table, as the three mask
// selections do.
struct ParamKeywords {
    uint32_t paramId;
    const EnumKeyword* rows;
    // The array's size is lost once rows is a plain pointer, so the searches depend on this count
    // to stop.
    int count;
};

// Taking the table by reference lets the compiler deduce N. A tenth row in kSerialTrig would raise
// its count from 9 to 10 with no other edit.
template <int N>
constexpr ParamKeywords of(uint32_t id, const EnumKeyword (&rows)[N]) { return {id, rows, N}; }

// A parameter without a row here has no keywords in either direction.
const ParamKeywords kParams[] = {
    of(0x0179C2F0u /*mask_selection*/, kMaskStandards),
    of(0x017A0170u /*mask_selectionGPIB*/, kMaskStandards),
    of(0x01914270u /*maskAutoset_selection*/, kMaskStandards),
    of(0x018AC1F0u /*maskUser_commTrigger*/, kSerialTrig),
    of(0x018C41F0u /*maskPre_commTrigger*/, kSerialTrig),
};

// The result points into the constant kParams table, so it stays valid and nobody has to free it.
const ParamKeywords* keywordsOf(uint32_t paramId)
{
    for (const ParamKeywords& p : kParams)
        if (p.paramId == paramId)
            return &p;
    return nullptr;
}

}  // namespace

// Returns a pointer to a string literal, which must not be freed or changed. The parameter decides
// which table is searched: 0x00E64004 gives "AMI" for 0x018AC1F0 but null for 0x0179C2F0.
const char* gpibGetEnumStr(uint32_t paramId, uint32_t enumerator)
{
    const ParamKeywords* p = keywordsOf(paramId);
    // The null test stands before p->count, so an unknown parameter skips the loop and reaches the
    // null result.
    for (int i = 0; p != nullptr && i < p->count; ++i)
        if (p->rows[i].enumerator == enumerator)
            return p->rows[i].keyword;
    return nullptr;
}

uint32_t gpibEnumFromStr(uint32_t paramId, const char* mnemonic)
{
    const ParamKeywords* p = keywordsOf(paramId);
    // Compares whole keywords: "none" finds NONe, but "clocks" does not find CLOCKSymmetrical. The
    // mnemonic must be a terminated string, since strcasecmp reads it.
    for (int i = 0; p != nullptr && i < p->count; ++i)
        if (strcasecmp(p->rows[i].keyword, mnemonic) == 0)
            return p->rows[i].enumerator;
    return 0;
}
