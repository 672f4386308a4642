// Registers of the trigger event logic (device BTL) on the acquisition-board bus:
// 6-bit registers in the low bits of words 0-31 of the trigger-logic window at
// 0x80101000 (shared with the GTL, whose own registers start at word 64). Words 0-23
// hold the controls, 24-31 the read-only status; ALLBTLREGS (hidden, 32 elements)
// is each word whole, as change sets and dumps address the BTL. BTLCLKREG,
// MTRIGCTRL and STATUSREG are words 0, 8 and 27 whole; MISC1 and MISC2 are the two
// bits of FORCEHOLOAD under other names. MTRIGCTRL powers on as 0: it comes after
// MSRC in table order, so the device initialisation leaves word 8 at 0 (the trigger
// supervisor's set-up selects the source afterwards).
//
// Rows, in byte order of the names: R(name, word, first bit, width, members, shadow
// slot (-1: none), kind, attributes, initial value, value names); member m of a
// register is at word + m. Kinds: RO read-only, DIRECT read-modify-write of the
// field, FULL store of the whole word, SHADOWED 16-bit shadow slot stored whole
// (fields of one slot share its word). Attributes: INIT initialised from the list,
// INIT0 initialised to 0, HIDDEN (diagnostic overlays), NONE.
//
// The firmware's device table and the simulated board are both built from these
// rows: the board treats the bits of the visible read-only registers as status
// that stores do not change.
#pragma once

#define ACQBOARD_BTL_BASE 0x80101000u
#define ACQBOARD_BTL_WORDS 32

#define ACQBOARD_BTL_REGISTERS(R) \
    R(ALLBTLREGS, 0, 0, 6, 32, -1, DIRECT, HIDDEN, 0, "")          \
    R(BTLCLKREG, 0, 0, 6, 1, -1, DIRECT, NONE, 0, "")              \
    R(CLKST, 26, 0, 6, 1, -1, RO, NONE, 0, "")                     \
    R(COUNTERDIAG, 24, 0, 6, 1, -1, RO, NONE, 0, "")               \
    R(DANDNAND, 6, 0, 1, 1, -1, DIRECT, INIT0, 0, "AND,NAND")      \
    R(DBECLKSRC, 7, 5, 1, 1, -1, DIRECT, INIT0, 0, "EVNTD,EVNTBO") \
    R(DBESRC, 7, 4, 1, 1, -1, DIRECT, INIT0, 0, "MUT,ARMLATCH")    \
    R(DBEX3, 7, 0, 4, 1, -1, DIRECT, INIT0, 0, "")                 \
    R(DBTDIT, 31, 0, 5, 1, -1, RO, NONE, 0, "")                    \
    R(DBTX, 6, 1, 4, 1, -1, DIRECT, INIT0, 0, "")                  \
    R(DBTX4, 6, 5, 1, 1, -1, DIRECT, INIT0, 0, "SMUT,SDUT")        \
    R(DCLKSRCSEL2, 5, 0, 1, 1, -1, DIRECT, INIT0, 0, "ENABLE,DISABLE") \
    R(DCLKSRCSEL3, 5, 2, 1, 1, -1, DIRECT, INIT0, 0, "ENABLE,DISABLE") \
    R(DCLKSRCSEL4, 5, 4, 1, 1, -1, DIRECT, INIT0, 0, "ENABLE,DISABLE") \
    R(DELAYBTLBITS, 29, 0, 5, 1, -1, RO, NONE, 0, "")              \
    R(DENSRC, 9, 0, 2, 1, -1, DIRECT, INIT0, 0, "MUT,EODBT,EODBE,MUT+NMEP") \
    R(DEVNTHSRC, 4, 0, 4, 1, -1, DIRECT, INIT0, 0, "SLEWRATE,TQRUNT,EVNTE,RUNT,AQB,EVNTBO,STATE,NOTSTATE,OPTION,LINE,AUX,DIFF,NOTOPTION,NOTLINE,NOTAUX,NOTDIFF") \
    R(DINPUT2, 5, 1, 1, 1, -1, DIRECT, INIT0, 0, "EVNT2,NOTEVNT2") \
    R(DINPUT3, 5, 3, 1, 1, -1, DIRECT, INIT0, 0, "EVNT3,NOTEVNT3") \
    R(DINPUT4, 5, 5, 1, 1, -1, DIRECT, INIT0, 0, "EVNT4,NOTEVNT4") \
    R(DMODE, 9, 5, 1, 1, -1, DIRECT, INIT0, 0, "RUNS,TRIGGERABLE") \
    R(DPT, 13, 0, 4, 1, -1, DIRECT, INIT0, 0, "")                  \
    R(DPTENSRC, 13, 5, 1, 1, -1, DIRECT, INIT0, 0, "EODBT,SDUT")   \
    R(DPTSRC, 13, 4, 1, 1, -1, DIRECT, INIT, 0x1, "GFTCLK,GFTCLK/20") \
    R(DTRIGSRC, 9, 2, 3, 1, -1, DIRECT, INIT0, 0, ",,,LTRIGD,EVNT2,EVNT4,NOTEVNT2,NOTEVNT4") \
    R(DUT, 27, 5, 1, 1, -1, RO, NONE, 0, "NOTASSERT,ASSERT")       \
    R(EPTHO, 27, 3, 1, 1, -1, RO, NONE, 0, "NOTENDED,ENDED")       \
    R(EVENTD, 10, 0, 2, 1, -1, DIRECT, INIT0, 0, ",EVNTD,SLIVERD,SLIVERBO") \
    R(EVNTDWIDTH, 10, 2, 2, 1, -1, DIRECT, INIT0, 0, "")           \
    R(FORCEHOLOAD, 11, 4, 2, 1, -1, DIRECT, INIT0, 0, "OFF,,,FORCELOAD") \
    R(FORCETRIG, 8, 3, 1, 1, -1, DIRECT, INIT0, 0, "NORMAL,FORCETRIG") \
    R(GFTCLK, 0, 3, 1, 1, -1, DIRECT, INIT0, 0, "TICLK/4,TICLK/5") \
    R(HOBEX, 22, 0, 4, 1, -1, DIRECT, INIT0, 0, "")                \
    R(HOBT, 14, 0, 6, 8, -1, DIRECT, INIT0, 0, "")                 \
    R(HODIT, 30, 0, 5, 1, -1, RO, NONE, 0, "")                     \
    R(LSBDELTA, 25, 0, 4, 1, -1, RO, NONE, 0, "")                  \
    R(LTRIGDX4, 4, 4, 1, 1, -1, DIRECT, INIT0, 0, "")              \
    R(LTRIGDX5, 4, 5, 1, 1, -1, DIRECT, INIT0, 0, "")              \
    R(MAINBTLBITS, 28, 0, 5, 1, -1, RO, NONE, 0, "")               \
    R(MAINORDELAY, 25, 4, 1, 1, -1, RO, NONE, 0, "MAINFIRST,DELAYFIRST") \
    R(MANDNAND, 3, 0, 1, 1, -1, DIRECT, INIT0, 0, "AND,NAND")      \
    R(MCLKSRC34, 1, 3, 1, 1, -1, DIRECT, INIT0, 0, "EVNT4,EVNT3")  \
    R(MCLKSRCSEL1, 1, 4, 1, 1, -1, DIRECT, INIT0, 0, "ENABLE,DISABLE") \
    R(MCLKSRCSEL2, 2, 0, 1, 1, -1, DIRECT, INIT0, 0, "ENABLE,DISABLE") \
    R(MCLKSRCSEL3, 2, 2, 1, 1, -1, DIRECT, INIT0, 0, "ENABLE,DISABLE") \
    R(MCLKSRCSEL4, 2, 4, 1, 1, -1, DIRECT, INIT0, 0, "ENABLE,DISABLE") \
    R(MENEDGENEG, 1, 2, 1, 1, -1, DIRECT, INIT0, 0, "DISABLE,ENABLE") \
    R(MENEDGEPOS, 1, 1, 1, 1, -1, DIRECT, INIT0, 0, "DISABLE,ENABLE") \
    R(MENRUNTNEG, 1, 0, 1, 1, -1, DIRECT, INIT0, 0, "DISABLE,ENABLE") \
    R(MENRUNTPOS, 0, 5, 1, 1, -1, DIRECT, INIT0, 0, "DISABLE,ENABLE") \
    R(MEVNT, 3, 1, 1, 1, -1, DIRECT, INIT0, 0, "EVNTI,EVNTBO")     \
    R(MEVNTHSRC, 3, 2, 4, 1, -1, DIRECT, INIT0, 0, "SLEWRATE,TQRUNT,EVNTE,RUNT,AQB,EVNTBO,STATE,NOTSTATE,OPTION,LINE,AUX,DIFF,NOTOPTION,NOTLINE,NOTAUX,NOTDIFF") \
    R(MHOBTABE, 8, 5, 1, 1, -1, DIRECT, INIT0, 0, "MTHBT,MTABE")   \
    R(MINPUT1, 1, 5, 1, 1, -1, DIRECT, INIT0, 0, "EVNT1,NOTEVNT1") \
    R(MINPUT2, 2, 1, 1, 1, -1, DIRECT, INIT0, 0, "EVNT2,NOTEVNT2") \
    R(MINPUT3, 2, 3, 1, 1, -1, DIRECT, INIT0, 0, "EVNT3,NOTEVNT3") \
    R(MINPUT4, 2, 5, 1, 1, -1, DIRECT, INIT0, 0, "EVNT4,NOTEVNT4") \
    R(MISC0, 11, 3, 1, 1, -1, DIRECT, INIT0, 0, "")                \
    R(MISC1, 11, 4, 1, 1, -1, DIRECT, INIT0, 0, "")                \
    R(MISC10, 23, 5, 1, 1, -1, DIRECT, INIT0, 0, "HALF,WHOLE")     \
    R(MISC2, 11, 5, 1, 1, -1, DIRECT, INIT0, 0, "")                \
    R(MISC3, 22, 4, 1, 1, -1, DIRECT, INIT0, 0, "NORM,FEDGE")      \
    R(MISC4, 22, 5, 1, 1, -1, DIRECT, INIT0, 0, "OFF,ON")          \
    R(MISC5, 23, 0, 1, 1, -1, DIRECT, INIT0, 0, "SYSTEM,TSTSTB")   \
    R(MISC6, 23, 1, 1, 1, -1, DIRECT, INIT0, 0, "HOBT3,TSTSTB")    \
    R(MISC7, 23, 2, 1, 1, -1, DIRECT, INIT0, 0, "HOBT14,TSTSTB")   \
    R(MISC8, 23, 3, 1, 1, -1, DIRECT, INIT0, 0, "HOBT25,TSTSTB")   \
    R(MISC9, 23, 4, 1, 1, -1, DIRECT, INIT0, 0, "HOBT36,TSTSTB")   \
    R(MPT, 12, 0, 4, 1, -1, DIRECT, INIT0, 0, "")                  \
    R(MPTSRC, 12, 4, 1, 1, -1, DIRECT, INIT, 0x1, "GFTCLK,GFTCLK/20") \
    R(MSRC, 8, 0, 3, 1, -1, DIRECT, INIT, 0x4, "RUNT1,SPARE1,SPARE2,LTRIGM,EVNT1,EVNT3,NOTEVNT1,NOTEVNT3") \
    R(MTRIGCTRL, 8, 0, 6, 1, -1, DIRECT, INIT0, 0, "")             \
    R(MUT, 27, 4, 1, 1, -1, RO, NONE, 0, "NOTASSERT,ASSERT")       \
    R(PCCLK, 0, 1, 2, 1, -1, DIRECT, INIT, 0x2, "TICLK/99,TICLK/100,TICLK/10,TICLKby10a") \
    R(PMS, 27, 0, 3, 1, -1, RO, NONE, 0, "")                       \
    R(RESETCLK, 0, 4, 1, 1, -1, DIRECT, INIT, 0x1, "NORMAL,RESET") \
    R(RUNMSRC, 12, 5, 1, 1, -1, DIRECT, INIT0, 0, "RUNM,RUND")     \
    R(STATUSREG, 27, 0, 6, 1, -1, RO, NONE, 0, "")                 \
    R(TICLK, 0, 0, 1, 1, -1, DIRECT, INIT, 0x1, "BTLCLK,BTLCLK/4") \
    R(TMTEN, 8, 4, 1, 1, -1, DIRECT, INIT0, 0, "")
