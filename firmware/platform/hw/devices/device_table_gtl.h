// The trigger-logic and board-control device GTL: bus words at 0x80101000 + 4 x w
// (shared with the second trigger logic BTL, which has words 0-31). It carries the
// trigger and acquisition controls, the shift-register ports and strobes of the
// serially loaded parts, the IIC and SPI lines, the 50-ohm overload controls and the
// board identifier.
//
// Rows, in byte order of the names: R(name, word, first bit, width, members, shadow
// slot (-1: none), kind, attributes, initial value, value names). Kinds: RO read-only,
// DIRECT read-modify-write of the field, FULL store of the whole word, SHADOWED byte
// shadow stored whole, CVR byte shadow committed by setCVRAtten. Attributes: INIT
// initialised from the list, INIT0 initialised to 0, HIDDEN. Multi-member registers
// take one word per member (member m at word + m).
#pragma once
#include <array>
#include <cstdint>

#include "platform/hw/rax_types.h"

#define GTL_REGISTERS(R)                                                                    \
    R(50OHMFRC, 254, 4, 1, 1, -1, DIRECT, INIT0, 0, "INTERRUPT,NORMAL")                   \
    R(50OHMINTEN, 254, 6, 1, 1, -1, DIRECT, NONE, 0, "DISABLE,ENABLE")                    \
    R(50OHMSEL, 254, 5, 1, 1, -1, DIRECT, INIT0, 0, "OVCH,50OHMFRC")                      \
    R(A8ENABLE, 0x141, 0, 1, 1, -1, DIRECT, NONE, 0, "GTLI,BIT9ADDMODE")                  \
    R(ABENTR, 0x59, 0, 8, 6, -1, FULL, INIT0, 0, "")                                      \
    R(ABETC, 0x71, 3, 1, 1, -1, RO, NONE, 0, "")                                          \
    R(ACQABORTWIDTH, 0xF7, 1, 3, 1, -1, DIRECT, NONE, 0, "")                              \
    R(ACQAMINITEN, 0xF7, 0, 1, 1, -1, DIRECT, NONE, 0, "DISABLE,ENABLE")                  \
    R(ACQCTRLREG, 0x45, 0, 8, 1, -1, DIRECT, INIT, 5, "")                                 \
    R(ACQDIAG4R, 0x84, 0, 8, 1, -1, RO, NONE, 0, "")                                      \
    R(ACQDIAG4W, 0x84, 0, 8, 1, -1, FULL, NONE, 0, "")                                    \
    R(ACQINIT, 0x45, 0, 1, 1, -1, DIRECT, NONE, 0, "LO,HI")                               \
    R(ADCDAT, 201, 0, 8, 1, 1, SHADOWED, NONE, 0, "")                                     \
    R(ADC_Dither, 252, 5, 1, 1, -1, DIRECT, NONE, 0, "OFF,ON")                            \
    R(ADDRAM, 0x150, 0, 8, 16, -1, FULL, NONE, 0, "")                                     \
    R(AISTATE, 0x82, 0, 8, 1, -1, RO, NONE, 0, "")                                        \
    R(ALLACQMETA, 0xF7, 6, 1, 1, -1, DIRECT, NONE, 0, "NORMAL,CALL")                      \
    R(AMSTATE, 0x81, 0, 8, 1, -1, DIRECT, NONE, 0, "")                                    \
    R(ATSTATE, 0x83, 0, 8, 1, -1, RO, NONE, 0, "")                                        \
    R(ATTPREDAT, 203, 0, 8, 1, 2, SHADOWED, NONE, 0, "")                                  \
    R(ATTRLYDAT, 202, 0, 8, 1, 3, SHADOWED, NONE, 0, "")                                  \
    R(AUTOTRIGEN, 0xF5, 4, 1, 1, -1, DIRECT, NONE, 0, "DISABLE,ENABLE")                   \
    R(AVRReadData, 200, 3, 1, 1, -1, RO, NONE, 0, "LOW,HIGH")                             \
    R(AVRReset, 252, 3, 1, 1, -1, DIRECT, NONE, 0, "RUN,RESET")                           \
    R(AVRSpiMode, 252, 0, 1, 1, -1, DIRECT, NONE, 0, "MASTER,SLAVE")                      \
    R(AVRWriteClk, 252, 2, 1, 1, -1, DIRECT, NONE, 0, "HIGH,LOW")                         \
    R(AVRWriteData, 252, 1, 1, 1, -1, DIRECT, NONE, 0, "HIGH,LOW")                        \
    R(BITLOC, 0xF4, 4, 3, 1, -1, DIRECT, NONE, 0, "BIT0,BIT1,BIT2,BIT3,BIT4,BIT5")        \
    R(BLRDM, 0x85, 0, 8, 1, -1, RO, NONE, 0, "")                                          \
    R(BRATCTRL, 0xF4, 0, 8, 1, -1, FULL, NONE, 0, "")                                     \
    R(BRDID, 248, 0, 4, 1, -1, RO, NONE, 0,                                               \
      ",,,,Arrow,Bolt,Comet,Dart,Ember,,,,Flint,Gale,,Hawk")                               \
    R(BTLFORCETRIGADDR, 0xF3, 0, 6, 1, -1, DIRECT, INIT, 8, "")                           \
    R(BTLPMSAD, 0xF2, 0, 6, 1, -1, DIRECT, INIT, 27, "")                                  \
    R(BTLRDD, 0x86, 0, 8, 1, -1, RO, NONE, 0, "")                                         \
    R(BW1, 0xFB, 0, 1, 1, -1, DIRECT, INIT, 1, "")                                        \
    R(BW2, 0xFB, 1, 1, 1, -1, DIRECT, INIT, 1, "")                                        \
    R(BW3, 0xFB, 2, 1, 1, -1, DIRECT, INIT, 1, "")                                        \
    R(BW4, 0xFB, 3, 1, 1, -1, DIRECT, INIT, 1, "")                                        \
    R(CC_NXRST, 0x143, 0, 1, 1, 11, SHADOWED, NONE, 0, "")                                \
    R(CC_NXRST0, 0x143, 1, 1, 1, 11, SHADOWED, NONE, 0, "")                               \
    R(CC_ON, 0x140, 0, 1, 1, -1, DIRECT, NONE, 0, "OFF,ON")                               \
    R(CC_ON0, 0x140, 1, 1, 1, -1, DIRECT, NONE, 0, "OFF,ON")                              \
    R(CLKSEL, 0xF5, 6, 2, 1, -1, DIRECT, NONE, 0, "REFOSC,GTLCLK/2,GTLCLK")               \
    R(COUNTEREN, 0xF5, 1, 1, 1, -1, DIRECT, NONE, 0, "DISABLE,ENABLE")                    \
    R(CTRLSTR, 0x180, 0, 8, 128, -1, FULL, NONE, 0, "")                                   \
    R(DACDAT, 204, 0, 8, 1, 4, SHADOWED, NONE, 0, "")                                     \
    R(DBECNTR, 0x5F, 0, 8, 6, -1, FULL, INIT0, 0, "")                                     \
    R(DBETC, 0x71, 4, 1, 1, -1, RO, NONE, 0, "")                                          \
    R(DBTCNTR, 0x65, 0, 8, 6, -1, FULL, INIT0, 0, "")                                     \
    R(DBTLBITSREG, 0xF1, 0, 6, 1, -1, DIRECT, INIT, 29, "")                               \
    R(DBTTC, 0x71, 5, 1, 1, -1, RO, NONE, 0, "")                                          \
    R(DELCNTR, 0x6B, 0, 8, 6, -1, FULL, INIT0, 0, "")                                     \
    R(DIAGTESTREG, 0, 0, 8, 512, -1, DIRECT, HIDDEN, 0, "")                               \
    R(DMETADET, 0x43, 7, 1, 1, -1, RO, NONE, 0, "")                                       \
    R(DPTCNTR, 0x4D, 0, 8, 6, -1, FULL, INIT0, 0, "")                                     \
    R(DPTTC, 0x71, 1, 1, 1, -1, RO, NONE, 0, "")                                          \
    R(DRAVOCCTRLREG, 0xEF, 0, 8, 1, -1, FULL, NONE, 0, "")                                \
    R(DRAVOCREG, 0xF7, 0, 8, 1, -1, DIRECT, NONE, 0, "")                                  \
    R(DRAVOCRESET, 0xF7, 5, 1, 1, -1, DIRECT, NONE, 0, "NORMAL,RESET")                    \
    R(DSTRB0, 192, 0, 1, 1, -1, DIRECT, NONE, 0, "LO,HI")                                 \
    R(DSTRB1, 192, 1, 1, 1, -1, DIRECT, NONE, 0, "LO,HI")                                 \
    R(DSTRB2, 192, 2, 1, 1, -1, DIRECT, NONE, 0, "LO,HI")                                 \
    R(DSTRB3, 192, 3, 1, 1, -1, DIRECT, INIT0, 0, "LO,HI")                                \
    R(DSTRB4, 192, 4, 1, 1, -1, DIRECT, INIT0, 0, "LO,HI")                                \
    R(DSTRB5, 192, 5, 1, 1, -1, DIRECT, NONE, 0, "LO,HI")                                 \
    R(DSTRB6, 192, 6, 1, 1, -1, DIRECT, NONE, 0, "LO,HI")                                 \
    R(DTCDAT, 200, 0, 8, 1, 5, SHADOWED, NONE, 0, "")                                     \
    R(DTICOUNTH, 0x43, 0, 5, 1, -1, RO, NONE, 0, "")                                      \
    R(DTICOUNTL, 0x42, 0, 8, 1, -1, RO, NONE, 0, "")                                      \
    R(DTIDONE, 0x44, 4, 1, 1, -1, RO, NONE, 0, "")                                        \
    R(DTRIG, 0x44, 7, 1, 1, -1, RO, NONE, 0, "")                                          \
    R(DTRIGPK, 0x44, 2, 1, 1, -1, RO, NONE, 0, "")                                        \
    R(DWAIT, 0x46, 4, 4, 1, -1, DIRECT, INIT, 4, "")                                      \
    R(EEPROMWriteProtect, 249, 3, 1, 1, -1, DIRECT, INIT0, 0, "OFF,ON")                   \
    R(EPINTDIS, 0x45, 2, 1, 1, -1, DIRECT, NONE, 0, "ENABLE,DISABLE")                     \
    R(EPMDTRIGPK, 0x73, 0, 3, 1, -1, RO, NONE, 0, "")                                     \
    R(EPTHO, 0x44, 5, 1, 1, -1, RO, NONE, 0, "")                                          \
    R(EPTHOEN, 0x45, 7, 1, 1, -1, RO, NONE, 0, "")                                        \
    R(EPTHOPK, 0x44, 0, 1, 1, -1, RO, NONE, 0, "")                                        \
    R(EX1CNTR, 0x8F, 0, 8, 4, -1, FULL, INIT0, 0, "")                                     \
    R(EX2CNTR, 0x93, 0, 8, 4, -1, FULL, INIT0, 0, "")                                     \
    R(EX3CNTR, 0x97, 0, 8, 4, -1, FULL, INIT0, 0, "")                                     \
    R(EX4CNTR, 0x9B, 0, 8, 4, -1, FULL, INIT0, 0, "")                                     \
    R(EXTLDAT, 205, 0, 8, 1, 6, SHADOWED, NONE, 0, "")                                    \
    R(FASTBRAT, 0xF4, 3, 1, 1, -1, DIRECT, NONE, 0, "SLOW,FAST")                          \
    R(FEATUREREG, 0xFA, 0, 8, 1, -1, RO, NONE, 0, "")                                     \
    R(FEDGESEL, 0x45, 5, 2, 1, -1, DIRECT, NONE, 0, "LOW,FEDGEWR,REFOSC/8,REFOSC/16")     \
    R(FEDGEWR, 0x7A, 0, 1, 1, -1, FULL, NONE, 0, "")                                      \
    R(FEDGI, 0x7B, 0, 1, 1, -1, RO, NONE, 0, "")                                          \
    R(FORCETRIGSHADOW, 0xF6, 0, 6, 1, -1, DIRECT, INIT0, 0, "")                           \
    R(FREERUNR, 0x84, 3, 1, 1, -1, RO, NONE, 0, "")                                       \
    R(FREERUNW, 0x77, 3, 1, 1, 0, SHADOWED, NONE, 0, "")                                  \
    R(FTRIGREG, 0xEE, 0, 1, 1, 8, SHADOWED, NONE, 0, "NOTHING,FORCETRIG")                 \
    R(FTSTATE, 0x88, 0, 8, 1, -1, DIRECT, NONE, 0, "")                                    \
    R(GCOMPCTRLREG2, 0x143, 0, 8, 1, 11, SHADOWED, NONE, 0, "")                           \
    R(GTLCOMPRESULT, 0x144, 0, 8, 4, -1, RO, NONE, 0, "")                                 \
    R(HASTLUMEEN, 0x45, 1, 1, 1, -1, DIRECT, NONE, 0, "DISABLE,ENABLE")                   \
    R(HFSTEP, 0xFB, 4, 1, 1, -1, DIRECT, INIT, 1, "")                                     \
    R(HOLDTIVALR, 0x8B, 0, 1, 1, -1, RO, NONE, 0, "")                                     \
    R(HOLDTIVALUESW, 0x77, 4, 1, 1, 0, SHADOWED, NONE, 0, "")                             \
    R(HTR, 0x74, 0, 8, 1, -1, RO, NONE, 0, "")                                            \
    R(I2CCLK, 249, 0, 1, 1, -1, DIRECT, INIT, 1, "")                                      \
    R(I2CDATRD, 249, 2, 1, 1, -1, RO, NONE, 0, "")                                        \
    R(I2CDATWR, 249, 1, 1, 1, -1, DIRECT, INIT, 1, "")                                    \
    R(I2CDIAG, 249, 0, 4, 1, -1, DIRECT, NONE, 0, "")                                     \
    R(LNGAUTOCNTR, 0xA5, 0, 8, 5, -1, FULL, INIT0, 0, "")                                 \
    R(MASKBIT4EN, 0xF7, 4, 1, 1, -1, DIRECT, NONE, 0, "PASS,FORCE")                       \
    R(MBTLBITSREG, 0xF0, 0, 6, 1, -1, DIRECT, INIT, 28, "")                               \
    R(MISCFORCE, 0x77, 0, 8, 1, 0, SHADOWED, NONE, 0, "")                                 \
    R(MMETADET, 0x41, 7, 1, 1, -1, RO, NONE, 0, "")                                       \
    R(MPTCNTR, 0x53, 0, 8, 6, -1, FULL, INIT0, 0, "")                                     \
    R(MPTTC, 0x71, 2, 1, 1, -1, RO, NONE, 0, "")                                          \
    R(MTICOUNTH, 0x41, 0, 5, 1, -1, RO, NONE, 0, "")                                      \
    R(MTICOUNTL, 0x40, 0, 8, 1, -1, RO, NONE, 0, "")                                      \
    R(MTIDONE, 0x44, 3, 1, 1, -1, RO, NONE, 0, "")                                        \
    R(MTRIG, 0x44, 6, 1, 1, -1, RO, NONE, 0, "")                                          \
    R(MTRIGPK, 0x44, 1, 1, 1, -1, RO, NONE, 0, "")                                        \
    R(MULTRAM, 0x160, 0, 8, 32, -1, FULL, NONE, 0, "")                                    \
    R(MWAIT, 0x46, 0, 4, 1, -1, DIRECT, INIT, 4, "")                                      \
    R(NACQINTRPT, 0x76, 6, 1, 1, -1, RO, NONE, 0, "")                                     \
    R(NCVR, 7, 0, 2, 1, 9, CVR, INIT0, 0, "GND,1X,10X,100X")                              \
    R(NERICRD, 0x7C, 0, 8, 1, -1, RO, NONE, 0, "")                                        \
    R(NERICWR, 0x7C, 0, 8, 1, -1, FULL, NONE, 0, "")                                      \
    R(NGTLCLKI, 0x75, 0, 1, 1, -1, RO, NONE, 0, "")                                       \
    R(NOPTDIS, 0x45, 3, 1, 1, -1, DIRECT, NONE, 0, "DISABLE,ENABLE")                      \
    R(NPTAVAIL, 0x75, 4, 4, 1, -1, RO, NONE, 0, "")                                       \
    R(OPTINV, 0x45, 4, 1, 1, -1, DIRECT, NONE, 0, "NORMAL,INVERT")                        \
    R(OSCON, 0xFB, 5, 1, 1, -1, DIRECT, NONE, 0, "OFF,ON")                                \
    R(OVCH, 253, 0, 4, 1, -1, RO, NONE, 0, "")                                            \
    R(OVCHLAT, 253, 4, 4, 1, -1, RO, NONE, 0, "")                                         \
    R(OVCHRES, 120, 0, 8, 1, 10, SHADOWED, NONE, 0, "")                                   \
    R(OVLDIS, 254, 0, 4, 1, -1, DIRECT, NONE, 0, "")                                      \
    R(PKDETON, 0xF5, 0, 1, 1, -1, DIRECT, NONE, 0, "OFF,ON")                              \
    R(PKDTFREE, 0xF7, 7, 1, 1, -1, RO, NONE, 0, "")                                       \
    R(PLLClockRef, 252, 4, 1, 1, -1, DIRECT, INIT, 1, "EXTERNAL,INTERNAL")                \
    R(PRECNTR, 0x47, 0, 8, 6, -1, FULL, INIT0, 0, "")                                     \
    R(PRETC, 0x71, 0, 1, 1, -1, RO, NONE, 0, "")                                          \
    R(ProbeComp, 7, 6, 1, 1, 9, CVR, INIT0, 0, "1KHz,CVR")                                \
    R(REGDACQABTR, 0x8D, 0, 1, 1, -1, RO, NONE, 0, "")                                    \
    R(REGDACQABTW, 0x8C, 0, 1, 1, 12, SHADOWED, NONE, 0, "")                              \
    R(REGDACQFORCEDORAUTOEDR, 0x8D, 1, 1, 1, -1, RO, NONE, 0, "")                         \
    R(REGDACQFORCEDORAUTOEDW, 0x8C, 1, 1, 1, 12, SHADOWED, NONE, 0, "")                   \
    R(RUNEN, 0xF5, 5, 1, 1, -1, DIRECT, INIT0, 0, "")                                     \
    R(SCLK0P, 0xCE, 0, 1, 1, -1, DIRECT, NONE, 0, "")                                     \
    R(SCLK1P, 0xCE, 1, 1, 1, -1, DIRECT, NONE, 0, "")                                     \
    R(SCLK2P, 0xCE, 2, 1, 1, -1, DIRECT, NONE, 0, "")                                     \
    R(SCLK3P, 0xCE, 3, 1, 1, -1, DIRECT, NONE, 0, "")                                     \
    R(SCLK4P, 0xCE, 4, 1, 1, -1, DIRECT, NONE, 0, "")                                     \
    R(SCLK5P, 0xCE, 5, 1, 1, -1, DIRECT, NONE, 0, "")                                     \
    R(SCLKINVLAT, 0xCF, 0, 6, 1, -1, DIRECT, INIT, 63, "")                                \
    R(SCLKMODE, 0xC7, 0, 6, 1, -1, DIRECT, NONE, 0, "")                                   \
    R(SDOUTI, 0xC8, 0, 1, 1, -1, RO, NONE, 0, "")                                         \
    R(SERADC, 201, 0, 1, 1, -1, RO, NONE, 0, "")                                          \
    R(SERATTCNT, 203, 0, 1, 1, -1, RO, NONE, 0, "")                                       \
    R(SERATTREL, 202, 0, 1, 1, -1, RO, NONE, 0, "")                                       \
    R(SERDAC, 204, 0, 1, 1, -1, RO, NONE, 0, "")                                          \
    R(SERDTC, 200, 0, 1, 1, -1, RO, NONE, 0, "")                                          \
    R(SEREXTL, 205, 0, 1, 1, -1, RO, NONE, 0, "")                                         \
    R(SHAUTOCNTR, 0xA0, 0, 8, 5, -1, FULL, INIT0, 0, "")                                  \
    R(SPARE1, 0xC9, 0, 8, 1, -1, FULL, NONE, 0, "")                                       \
    R(STATUSREG, 0x44, 0, 8, 1, -1, RO, NONE, 0, "")                                      \
    R(SYNCACQDONE, 0x75, 1, 1, 1, -1, RO, NONE, 0, "")                                    \
    R(SYNCTRIG, 0xF5, 2, 1, 1, -1, DIRECT, NONE, 0, "")                                   \
    R(TCEXTL, 0x72, 0, 4, 1, -1, RO, NONE, 0, "")                                         \
    R(TCLONG, 0x71, 7, 1, 1, -1, RO, NONE, 0, "")                                         \
    R(TCSHORT, 0x71, 6, 1, 1, -1, RO, NONE, 0, "")                                        \
    R(TIDMAX, 0x14A, 0, 8, 2, -1, RO, NONE, 0, "")                                        \
    R(TIDMIN, 0x148, 0, 8, 2, -1, RO, NONE, 0, "")                                        \
    R(TIDONEDELAY, 0xED, 4, 4, 1, -1, DIRECT, NONE, 0, "")                                \
    R(TIDONEEN, 0xF5, 3, 1, 1, -1, DIRECT, NONE, 0, "OLD,NEW")                            \
    R(TIDONEMAIN, 0xED, 0, 4, 1, -1, DIRECT, NONE, 0, "")                                 \
    R(TIMMAX, 0x14E, 0, 8, 2, -1, RO, NONE, 0, "")                                        \
    R(TIMMIN, 0x14C, 0, 8, 2, -1, RO, NONE, 0, "")                                        \
    R(TIQUANTEN, 0xF4, 0, 3, 1, -1, DIRECT, NONE, 0, "NODATA,DELAY,MAIN,,PMS")            \
    R(TNBANK, 0x141, 1, 1, 1, -1, DIRECT, NONE, 0, "GTLII,GTL_COMP")                      \
    R(TNBANK1, 0x141, 2, 1, 1, -1, DIRECT, NONE, 0, "GTLII,GTL_COMP")                     \
    R(TRIGLITRES, 0x79, 0, 8, 1, 7, SHADOWED, NONE, 0, "")                                \
    R(TSTCLKREG, 0x7D, 0, 8, 1, -1, FULL, NONE, 0, "")                                    \
    R(TSTEN, 0x76, 1, 1, 1, -1, DIRECT, INIT0, 0, "NORMAL,DIAGEN")                        \
    R(TSTRES, 0x76, 0, 1, 1, -1, DIRECT, INIT0, 0, "NORMAL,RESET")                        \
    R(VERSIONREG, 0xFF, 0, 8, 1, -1, RO, NONE, 0, "")

enum GtlRegisterIndex : uint16_t {
#define GTL_ENUM(name, ...) GTL_##name,
    GTL_REGISTERS(GTL_ENUM)
#undef GTL_ENUM
    GTL_REGISTER_QTY
};

constexpr uint32_t GTL_BUS_BASE = 0x80101000;
constexpr int GTL_SHADOW_QTY = 13;

extern const RaxDevice GTL;
extern const std::array<RaxRegister, GTL_REGISTER_QTY> GTLRegisters;

inline const RaxRegister* gtlRegister(GtlRegisterIndex index) { return &GTLRegisters[index]; }
