#include <cstdint>
#include <initializer_list>

#include "constraints/powerup_lists/powerup_lists_constraints.h"
#include "masks/mask_selection.h"
#include "paramdb/constraint_manager.h"
#include "paramdb/dbms_records.h"
#include "platform/hw_account.h"

namespace {

// Enumerators.
constexpr uint32_t TRIGrandom = 0x00E60004, TRIGholdoffByAuto = 0x00EC0004;
constexpr uint32_t AUXswPulse = 0x00E08084;
constexpr uint32_t TRIGcomm = 0x00E3C004, TRIGserial = 0x00E54004, TRIGvideoType = 0x003DC004;
constexpr uint32_t TRIGrecovered = 0x012D8004;
constexpr uint32_t MASKcodeManch = 0x00E7C004;
constexpr uint32_t AUTOSETvideoFields = 0x00F64004, AUTOSETvideoLines = 0x00F68004;
constexpr uint32_t GRATntsc = 0x00144084, GRATpal = 0x00148104;
constexpr uint32_t TRIGdc = 0x002EC004, TRIGnoiseRej = 0x008DC004;
constexpr uint32_t VERT1Mohm = 0x00410004;

// Argument positions (after the count and the notices).
enum : int {
    kH1 = 2,
    kAuxOut,
    kMaskType,
    kT1,
    kT2,
    kT3,
    kRecoveredClock,
    kAutosetVideo,
    kGraticule,
    kLineCode,
    kH2,
    kMaskStandard,
    kCoupling,
    kInputR = kCoupling + 4 + 1 + 1 + 1,   // four unused lists, a long and a list not used
    kTerminationReq = kInputR + 4,
    kTermination = kTerminationReq + 4,
};
constexpr int kChannels = 4;

// Each mask family's type in the mask-type list and its menu bits.
struct FamilyType {
    uint32_t type;
    const MaskMenuBits* bits;
};
const FamilyType kFamilyTypes[] = {
    {0x00CE4004 /*MASKtypeEthernet*/, &maskMenuBits_Ethernet},
    {0x00CEC084 /*MASKtypeSonet*/, &maskMenuBits_SONET},
    {0x01144084 /*MASKtypeInfiniband*/, &maskMenuBits_Infiniband},
    {0x01148004 /*MASKtypeSerialATA*/, &maskMenuBits_SerialATA},
    {0x0114C004 /*MASKtypeUSB*/, &maskMenuBits_USB},
    {0x01140004 /*MASKtype1394b*/, &maskMenuBits_1394b},
    {0x01630004 /*MASKRapidIO_LP_LVDS*/, &maskMenuBits_RapidIO},
    {0x01634004 /*MASKRapidIO_Serial*/, &maskMenuBits_RIOSerial},
    {0x015CC004 /*MASKIOF*/, &maskMenuBits_IOF},
    {0x015C0004 /*MASK3GIO*/, &maskMenuBits_3GIO},
};

dbmsRWEnumListType& list(void** args, int i) { return *static_cast<dbmsRWEnumListType*>(args[i]); }

bool anyBit(const MaskMenuBits& b) { return (b.word[0] | b.word[1] | b.word[2]) != 0; }

}  // namespace

// The menus follow the hardware: only on a recall (power-up included), since
// the lists are stored with the set-up and a recall brings back the old ones.
int32_t powerUpParamListsInit(int32_t, void** args)
{
    if (RecallInProgress == 0)
        return 0;

    list(args, kH1).setEnable(TRIGrandom, false);
    list(args, kH2).setEnable(TRIGrandom, false);
    list(args, kAuxOut).setEnable(AUXswPulse, true);

    if (maskMenuBitsUnset(maskMenuBits_Ethernet)) {
        dbmsRWEnumListType& standards = list(args, kMaskStandard);
        const dbmsEnumMaskType kept = standards.list.enableMask;
        powerupCalculationOfMaskMenuBits(&standards);
        standards.list.enableMask = kept;
    }
    for (const FamilyType& f : kFamilyTypes)
        list(args, kMaskType).setEnable(f.type, anyBit(*f.bits));

    const bool video = hwAccount.Scope_allowsVideo != 0;
    for (int t : {kT1, kT2, kT3}) {
        list(args, t).setEnable(TRIGcomm, true);
        list(args, t).setEnable(TRIGserial, true);
        list(args, t).setEnable(TRIGvideoType, video);
    }
    list(args, kRecoveredClock).setEnable(TRIGrecovered, hwAccount.Trig_hasClockRecovery != 0);
    list(args, kLineCode).setEnable(MASKcodeManch, false);
    list(args, kAutosetVideo).setEnable(AUTOSETvideoFields, video);
    list(args, kAutosetVideo).setEnable(AUTOSETvideoLines, video);
    list(args, kGraticule).setEnable(GRATntsc, video);
    list(args, kGraticule).setEnable(GRATpal, video);

    list(args, kH1).currentValue = TRIGholdoffByAuto;
    dbmsRWEnumListType& coupling = list(args, kCoupling);
    coupling.setEnable(TRIGdc, true);
    coupling.setEnable(TRIGnoiseRej, true);
    coupling.currentValue = TRIGdc;

    for (int ch = 0; ch < kChannels; ++ch) {
        *static_cast<float*>(args[kInputR + ch]) = 1e6f;
        *static_cast<uint32_t*>(args[kTerminationReq + ch]) = VERT1Mohm;
        *static_cast<uint32_t*>(args[kTermination + ch]) = VERT1Mohm;
    }
    return 0;
}
