// The shared keyword lists that command records use as argument lists: lists too
// long to repeat in each record, or whose keywords depend on the hardware.
#include "gpib_enums.h"

#include "platform/hw_account.h"
#include "remote/parser/enum_list_srun.h"
#include "shellSym.h"

#include <vector>

EnumListSrun* EnumsChMath = nullptr;
EnumListSrun* EnumsChMathRef = nullptr;
EnumListSrun* EnumsChMathRefHist = nullptr;
EnumListSrun* EnumsWfmEncdgTypes = nullptr;
EnumListSrun* EnumsSpectralWindowTypes = nullptr;
EnumListSrun* EnumsDispGratTypes = nullptr;
EnumListSrun* EnumsAutosetFunctions = nullptr;
EnumListSrun* EnumsMeasIndicatorStates = nullptr;
EnumListSrun* EnumsMeasTypes = nullptr;
EnumListSrun* EnumsTriggerTypes = nullptr;
EnumListSrun* EnumsAuxSourceTypes = nullptr;
EnumListSrun* EnumsTrigCommSourceTypes = nullptr;
EnumListSrun* EnumsMaskStandards = nullptr;
EnumListSrun* EnumsOptMaskStandards = nullptr;
EnumListSrun* EnumsTrigCommStandards = nullptr;
EnumListSrun* EnumsTrigSerialStandards = nullptr;
EnumListSrun* EnumsTrigCommCodes = nullptr;
EnumListSrun* EnumsMaskSerialTrig = nullptr;
EnumListSrun* EnumsTrigHoldoffBy = nullptr;
EnumListSrun* EnumsDisplayFormats = nullptr;
EnumListSrun* EnumsTrigVideoClasses = nullptr;
EnumListSrun* EnumsTrigVideoFieldChoices = nullptr;
EnumListSrun* EnumsTrigSlopeTypes = nullptr;
EnumListSrun* EnumsTrigPulseClasses = nullptr;

namespace {

template <int N>
EnumListSrun* listOf(const char* const (&keywords)[N])
{
    return new EnumListSrun(N, keywords);
}

const char* const kChMathRef[] = {"CH1",   "CH2",   "CH3",   "CH4",  "MATH1", "MATH2",
                                  "MATH3", "MATH4", "REF1",  "REF2", "REF3",  "REF4"};

const char* const kMeasTypes[] = {
    "AMPlitude",  "AREa",      "BURst",        "CARea",      "CMEan",      "CRMs",       "DELay",
    "FALL",       "FREQuency", "HIGH",         "HITs",       "LOW",        "MAXimum",    "MEAN",
    "MEDian",     "MINImum",   "NDUty",        "NOVershoot", "NWIdth",     "PDUty",      "PEAKHits",
    "PERIod",     "PHAse",     "PK2Pk",        "POVershoot", "PWIdth",     "RISe",       "RMS",
    "SIGMA1",     "SIGMA2",    "SIGMA3",       "STDdev",     "WAVEFORMS",  "UNDEFINED",  "NCROss",
    "PCROss",     "DISTDUty",  "EXTINCTDB",    "EXTINCTPCT", "EXTINCTRATIO", "EYEHeight", "EYEWIdth",
    "PBASe",      "PCTCROss",  "PKPKJitter",   "PKPKNoise",  "PTOP",       "QFACtor",    "RMSJitter",
    "RMSNoise",   "SIXSigmajit", "SNRatio"};

// "?" stands for the final digit 0 of a keyword ("E4_?" is the list's form of E4_0).
const char* const kMaskStandards[] = {
    "NONe", "G703DS1", "E1Symmetrical", "E1Coax", "CLOCKSymmetrical", "CLOCKCoax", "DS2RATESymmetrical",
    "DS2RATECoax", "E2", "RATE32Mbit", "E3", "G703DS3", "RATE97Mbit", "E4_1", "E4_?", "STM1E_1", "STM1E_?",
    "E5", "DS1", "DS1A", "DS1C", "DS2", "DS3", "DS4NA", "DS4NA_Max", "STS1Pulse", "STS1Eye", "STS3",
    "STS3_Max", "ENET100STP", "ENET100UTP", "ENET1250", "FC133", "FC266", "FC531", "FC1063", "FC1063Draft",
    "FC2125", "FC133E", "FC266E", "FC531E", "FC1063E", "FC1063E_NBT", "FC1063E_NDT", "FC1063E_NGT",
    "FC1063E_ABT", "FC1063E_ADT", "FC1063E_AGT", "FC1063E_ABR", "FC1063E_ADR", "FC1063E_AGR", "FC2125E_NBT",
    "FC2125E_NDT", "FC2125E_NGT", "FC2125E_ABT", "FC2125E_ADT", "FC2125E_AGT", "FC2125E_ABR", "FC2125E_ADR",
    "FC2125E_AGR", "OC1", "OC3", "OC12", "OC48", "INF2_5G", "INF2_5GE", "ATATXG1", "ATATXG2", "ATATXG3",
    "ATARXG1", "ATARXG2", "ATARXG3", "FS", "FST1", "FST2", "FST3", "FST4", "FST5", "FST6", "HST1", "HST2",
    "HST3", "HST4", "HST5", "HST6", "FW1394BS400BT1", "FW1394BS400BT2", "FW1394BS800BT1", "FW1394BS800BT2",
    "FW1394BS1600BT1", "FW1394BS1600BT2", "FW1394BS400B", "FW1394BS800B", "FW1394BS1600B", "ENET1000BCX_NTP2",
    "ENET1000BCX_ATP2", "ENET1000BCX_ATP3", "ENETXAUI_Near", "ENETXAUI_Far", "USERMask", "OC48_FEC",
    "RIO_DRV500M", "RIO_DRV750M", "RIO_DRV1G", "RIO_DRV1_5G", "RIO_DRV2G", "RIO_EDRV500M", "RIO_EDRV750M",
    "RIO_EDRV1G", "RIO_EDRV1_5G", "RIO_EDRV2G", "RIO_RCV500M", "RIO_RCV750M", "RIO_RCV1G", "RIO_RCV1_5G",
    "RIO_RCV2G", "RIO_SERIAL_1G", "RIO_SERIAL_2G", "RIO_SERIAL_3G", "SFI5_XMITADATA2", "SFI5_XMITCDATA2",
    "SFI5_XMITACLK2", "SFI5_XMITCCLK2", "SFI5_RCVBDATA2", "SFI5_RCVDDATA2", "SFI5_RCVBCLK2", "SFI5_RCVDCLK2",
    "SFI5_XMITADATA3", "SFI5_XMITCDATA3", "SFI5_XMITACLK3", "SFI5_XMITCCLK3", "SFI5_RCVBDATA3",
    "SFI5_RCVDDATA3", "SFI5_RCVBCLK3", "SFI5_RCVDCLK3", "VSROC192", "TFI5_2", "TFI5_3", "PCIEXPRESS_Xmit",
    "PCIEXPRESS_Rcv"};

const char* const kOptMaskStandards[] = {"OC1",          "OC3",          "OC12",          "OC48",
                                         "FC133",        "FC266",        "FC531",         "FC1063",
                                         "FC2125",       "ENET1250",     "FW1394BS400B",  "FW1394BS800B",
                                         "FW1394BS1600B", "INFINIBAND",  "OC48_FEC",      "VSROC192"};

const char* const kTrigCommStandards[] = {
    "E1", "DS2RATESymmetrical", "DS2RATECoax", "E2", "RATE32Mbit", "E3", "RATE97Mbit", "DS1", "DS1A", "DS1C",
    "DS2", "DS3", "STS1", "E4", "DS4NA", "STM1E", "STS3", "ENET1250", "FC133", "FC266", "FC531", "FC1063",
    "FC2125", "OC1", "OC3", "OC12", "OC48", "ENET100", "INF2_5G", "ATAG1", "ATAG2", "ATAG3", "FST", "HST",
    "FW1394BS400B", "FW1394BS800B", "FW1394BS1600B", "ENETXAUI", "CUSTom", "OC48_FEC", "RIO_500M", "RIO_750M",
    "RIO_1G", "RIO_1_5G", "RIO_2G", "SFI5_2", "SFI5_3", "PCIExpress", "RIO_SERIAL_1G", "RIO_SERIAL_2G",
    "RIO_SERIAL_3G", "VSROC192", "TFI5_2", "TFI5_3"};

const char* const kTrigSerialStandards[] = {"FC133",        "FC266",        "FC531",  "FC1063",
                                            "OC1",          "OC3",          "OC12",   "ENET1250",
                                            "FW1394BS400B", "FW1394BS800B", "CUSTom", "RIO_500M",
                                            "RIO_750M",     "RIO_1G",       "RIO_SERIAL_1G", "VSROC192"};

const char* const kCommCodes[] = {"AMI", "HDB3", "B3ZS", "B6ZS", "B8ZS", "CMI", "NRZ", "MLT3"};

// An inventory flag not yet computed counts as absent.
bool present(int16_t flag) { return flag != 0 && flag != NOTINIT; }


// The lists of an earlier start-up stay alive: command records made then may still
// point at them.
void retireEarlierLists()
{
    static auto* retired = new std::vector<EnumListSrun*>;
    static EnumListSrun** const kLists[] = {
        &EnumsChMath, &EnumsChMathRef, &EnumsChMathRefHist, &EnumsWfmEncdgTypes,
        &EnumsSpectralWindowTypes, &EnumsDispGratTypes, &EnumsAutosetFunctions,
        &EnumsMeasIndicatorStates, &EnumsMeasTypes, &EnumsTriggerTypes, &EnumsAuxSourceTypes,
        &EnumsTrigCommSourceTypes, &EnumsMaskStandards, &EnumsOptMaskStandards,
        &EnumsTrigCommStandards, &EnumsTrigSerialStandards, &EnumsTrigCommCodes, &EnumsMaskSerialTrig,
        &EnumsTrigHoldoffBy, &EnumsDisplayFormats, &EnumsTrigVideoClasses, &EnumsTrigVideoFieldChoices,
        &EnumsTrigSlopeTypes, &EnumsTrigPulseClasses};
    for (EnumListSrun** list : kLists) {
        if (*list != nullptr)
            retired->push_back(*list);
        *list = nullptr;
    }
}

}  // namespace

void initLongEnumLists()
{
    retireEarlierLists();
    EnumsChMath = new EnumListSrun(8, kChMathRef);
    EnumsChMathRef = listOf(kChMathRef);
    EnumsChMathRefHist = listOf(kChMathRef);
    EnumsChMathRefHist->addEnum("HIStogram");
    EnumsWfmEncdgTypes = new EnumListSrun(
        {"ASCIi", "FAStest", "RIBinary", "RPBinary", "FPBinary", "SRIbinary", "SRPbinary", "SFPbinary"});
    EnumsSpectralWindowTypes = new EnumListSrun({"RECTANGular", "HAMMing", "HANNing", "KAISERBessel",
                                                 "BLACKMANHarris", "FLATTOP2", "GAUSSian", "MVLEXPonential"});
    EnumsDispGratTypes = new EnumListSrun({"CROSSHair", "FRAme", "FULl", "GRId"});
    EnumsAutosetFunctions = new EnumListSrun({"EXECute", "UNDo"});
    EnumsMeasIndicatorStates =
        new EnumListSrun({"OFF", "MEAS1", "MEAS2", "MEAS3", "MEAS4", "MEAS5", "MEAS6", "MEAS7", "MEAS8"});
    // 52 keywords, more than a list takes at construction.
    EnumsMeasTypes = new EnumListSrun(EnumListSrun::kMaxInitialKeywords, kMeasTypes);
    for (size_t i = EnumListSrun::kMaxInitialKeywords; i < sizeof kMeasTypes / sizeof kMeasTypes[0]; ++i)
        EnumsMeasTypes->addEnum(kMeasTypes[i]);
    EnumsTriggerTypes = new EnumListSrun({"EDGE", "LOGIc", "PULse"});
    EnumsAuxSourceTypes = new EnumListSrun({"ATRIGger", "BTRIGger", "MAIn", "DELayed"});
    EnumsTrigCommSourceTypes = new EnumListSrun({"DATa", "CLOCk"});
    EnumsMaskStandards = new EnumListSrun(EnumListSrun::kMaxInitialKeywords, kMaskStandards);
    for (size_t i = EnumListSrun::kMaxInitialKeywords; i < sizeof kMaskStandards / sizeof kMaskStandards[0]; ++i)
        EnumsMaskStandards->addEnum(kMaskStandards[i]);
    EnumsOptMaskStandards = listOf(kOptMaskStandards);
    EnumsTrigCommStandards = new EnumListSrun(EnumListSrun::kMaxInitialKeywords, kTrigCommStandards);
    for (size_t i = EnumListSrun::kMaxInitialKeywords;
         i < sizeof kTrigCommStandards / sizeof kTrigCommStandards[0]; ++i)
        EnumsTrigCommStandards->addEnum(kTrigCommStandards[i]);
    EnumsTrigSerialStandards = listOf(kTrigSerialStandards);
    EnumsTrigCommCodes = listOf(kCommCodes);
    EnumsMaskSerialTrig = new EnumListSrun({"ON", "OFF"});
    for (const char* code : kCommCodes)
        EnumsMaskSerialTrig->addEnum(code);
    EnumsMaskSerialTrig->addEnum("EDGE");
    EnumsTrigHoldoffBy = new EnumListSrun({"TIMe", "DEFAult", "AUTO"});
    EnumsDisplayFormats = new EnumListSrun({"YT", "XY", "XYZ"});
    EnumsTrigVideoClasses = new EnumListSrun({"HD1080SF24", "HD1080I50", "HD1080I60", "HD1080P24", "HD1080P25",
                                              "HD480P60", "HD720P60", "CUSTom", "NTSc", "PAL", "SECAM"});
    EnumsTrigVideoFieldChoices =
        new EnumListSrun({"ALLFields", "ALLLines", "EVEN", "FIELD1", "FIELD2", "NUMERic", "ODD"});
    EnumsTrigSlopeTypes = new EnumListSrun({"RISe", "FALL"});
    EnumsTrigPulseClasses = new EnumListSrun({"GLItch", "RUNT", "WIDth", "TRANsition", "TIMEOut"});

    // The hardware-dependent keywords, in this order.
    if (present(hwAccount.Trig_hasClockRecovery))
        EnumsTrigCommSourceTypes->addEnum("RECOVered");
    if (present(hwAccount.Scope_allowsComm)) {
        EnumsTriggerTypes->addEnum("COMMunication");
        EnumsAuxSourceTypes->addEnum("EVENT");
    }
    EnumsTriggerTypes->addEnum("SERIAL");
    if (present(hwAccount.Scope_allowsVideo)) {
        EnumsTriggerTypes->addEnum("VIDeo");
        EnumsAutosetFunctions->addEnum("VIDeo");
        EnumsAutosetFunctions->addEnum("VLInes");
        EnumsAutosetFunctions->addEnum("VFIelds");
        EnumsDispGratTypes->addEnum("IRE");
        EnumsDispGratTypes->addEnum("MV");
        EnumsDispGratTypes->addEnum("PAL");
        EnumsDispGratTypes->addEnum("NTSc");
    }
}

SHELL_FUNC(initLongEnumLists);
