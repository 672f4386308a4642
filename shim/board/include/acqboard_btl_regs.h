// Registers of the second trigger logic (device BTL) on the acquisition-board bus:
// 8-bit registers in the low byte of words 0-31 of the trigger-logic window at
// 0x80101000 (shared with the GTL, whose own registers start at word 64). Words 0-24
// hold the controls (ALLBTLREGS, hidden, overlays them whole), 25-30 the status.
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
    R(ALLBTLREGS, 0, 0, 8, 25, -1, DIRECT, HIDDEN, 0, "")    \
    R(BTLCLKREG, 0, 0, 8, 1, -1, DIRECT, INIT0, 0, "")       \
    R(CLKST, 25, 0, 1, 1, -1, RO, NONE, 0, "")               \
    R(COUNTERDIAG, 26, 0, 8, 1, -1, RO, NONE, 0, "")         \
    R(DANDNAND, 1, 0, 1, 1, -1, DIRECT, INIT0, 0, "")        \
    R(DBECLKSRC, 1, 1, 3, 1, -1, DIRECT, INIT0, 0, "")       \
    R(DBESRC, 1, 4, 3, 1, -1, DIRECT, INIT0, 0, "")          \
    R(DBEX3, 1, 7, 1, 1, -1, DIRECT, INIT0, 0, "")           \
    R(DBTDIT, 2, 0, 1, 1, -1, DIRECT, INIT0, 0, "")          \
    R(DBTX, 2, 1, 1, 1, -1, DIRECT, INIT0, 0, "")            \
    R(DBTX4, 2, 2, 1, 1, -1, DIRECT, INIT0, 0, "")           \
    R(DCLKSRCSEL2, 2, 3, 3, 1, -1, DIRECT, INIT0, 0, "")     \
    R(DCLKSRCSEL3, 3, 0, 3, 1, -1, DIRECT, INIT0, 0, "")     \
    R(DCLKSRCSEL4, 3, 3, 3, 1, -1, DIRECT, INIT0, 0, "")     \
    R(DELAYBTLBITS, 4, 0, 6, 1, -1, DIRECT, INIT, 0x1d, "")  \
    R(DENSRC, 5, 0, 3, 1, -1, DIRECT, INIT0, 0, "")          \
    R(DEVNTHSRC, 5, 3, 3, 1, -1, DIRECT, INIT0, 0, "")       \
    R(DINPUT2, 5, 6, 1, 1, -1, DIRECT, INIT0, 0, "")         \
    R(DINPUT3, 5, 7, 1, 1, -1, DIRECT, INIT0, 0, "")         \
    R(DINPUT4, 6, 0, 1, 1, -1, DIRECT, INIT0, 0, "")         \
    R(DMODE, 6, 1, 3, 1, -1, DIRECT, INIT0, 0, "")           \
    R(DPT, 27, 0, 1, 1, -1, RO, NONE, 0, "")                 \
    R(DPTENSRC, 6, 4, 3, 1, -1, DIRECT, INIT0, 0, "")        \
    R(DPTSRC, 7, 0, 3, 1, -1, DIRECT, INIT0, 0, "")          \
    R(DTRIGSRC, 7, 3, 3, 1, -1, DIRECT, INIT0, 0, "")        \
    R(DUT, 27, 1, 1, 1, -1, RO, NONE, 0, "")                 \
    R(EPTHO, 27, 2, 1, 1, -1, RO, NONE, 0, "")               \
    R(EVENTD, 27, 3, 1, 1, -1, RO, NONE, 0, "")              \
    R(EVNTDWIDTH, 8, 0, 3, 1, -1, DIRECT, INIT, 0x2, "")     \
    R(FORCEHOLOAD, 8, 3, 1, 1, -1, DIRECT, INIT0, 0, "")     \
    R(FORCETRIG, 8, 4, 1, 1, -1, DIRECT, NONE, 0, "")        \
    R(GFTCLK, 27, 4, 1, 1, -1, RO, NONE, 0, "")              \
    R(HOBEX, 8, 5, 1, 1, -1, DIRECT, INIT0, 0, "")           \
    R(HOBT, 8, 6, 1, 1, -1, DIRECT, INIT0, 0, "")            \
    R(HODIT, 8, 7, 1, 1, -1, DIRECT, INIT0, 0, "")           \
    R(LSBDELTA, 9, 0, 8, 1, -1, DIRECT, INIT, 0x1, "")       \
    R(LTRIGDX4, 10, 0, 1, 1, -1, DIRECT, INIT0, 0, "")       \
    R(LTRIGDX5, 10, 1, 1, 1, -1, DIRECT, INIT0, 0, "")       \
    R(MAINBTLBITS, 10, 2, 6, 1, -1, DIRECT, INIT, 0x1c, "")  \
    R(MAINORDELAY, 11, 0, 1, 1, -1, DIRECT, INIT0, 0, "")    \
    R(MANDNAND, 11, 1, 1, 1, -1, DIRECT, INIT0, 0, "")       \
    R(MCLKSRC34, 11, 2, 3, 1, -1, DIRECT, INIT0, 0, "")      \
    R(MCLKSRCSEL1, 11, 5, 3, 1, -1, DIRECT, INIT0, 0, "")    \
    R(MCLKSRCSEL2, 12, 0, 3, 1, -1, DIRECT, INIT0, 0, "")    \
    R(MCLKSRCSEL3, 12, 3, 3, 1, -1, DIRECT, INIT0, 0, "")    \
    R(MCLKSRCSEL4, 13, 0, 3, 1, -1, DIRECT, INIT0, 0, "")    \
    R(MENEDGENEG, 13, 3, 1, 1, -1, DIRECT, INIT0, 0, "")     \
    R(MENEDGEPOS, 13, 4, 1, 1, -1, DIRECT, INIT0, 0, "")     \
    R(MENRUNTNEG, 13, 5, 1, 1, -1, DIRECT, INIT0, 0, "")     \
    R(MENRUNTPOS, 13, 6, 1, 1, -1, DIRECT, INIT0, 0, "")     \
    R(MEVNT, 27, 5, 1, 1, -1, RO, NONE, 0, "")               \
    R(MEVNTHSRC, 14, 0, 3, 1, -1, DIRECT, INIT0, 0, "")      \
    R(MHOBTABE, 14, 3, 1, 1, -1, DIRECT, INIT0, 0, "")       \
    R(MINPUT1, 14, 4, 1, 1, -1, DIRECT, INIT0, 0, "")        \
    R(MINPUT2, 14, 5, 1, 1, -1, DIRECT, INIT0, 0, "")        \
    R(MINPUT3, 14, 6, 1, 1, -1, DIRECT, INIT0, 0, "")        \
    R(MINPUT4, 14, 7, 1, 1, -1, DIRECT, INIT0, 0, "")        \
    R(MISC0, 15, 0, 4, 1, -1, DIRECT, INIT0, 0, "")          \
    R(MISC1, 15, 4, 4, 1, -1, DIRECT, INIT0, 0, "")          \
    R(MISC10, 16, 0, 4, 1, -1, DIRECT, INIT0, 0, "")         \
    R(MISC2, 16, 4, 4, 1, -1, DIRECT, INIT0, 0, "")          \
    R(MISC3, 17, 0, 4, 1, -1, DIRECT, INIT0, 0, "")          \
    R(MISC4, 17, 4, 4, 1, -1, DIRECT, INIT0, 0, "")          \
    R(MISC5, 18, 0, 4, 1, -1, DIRECT, INIT0, 0, "")          \
    R(MISC6, 18, 4, 4, 1, -1, DIRECT, INIT0, 0, "")          \
    R(MISC7, 19, 0, 4, 1, -1, DIRECT, INIT0, 0, "")          \
    R(MISC8, 19, 4, 4, 1, -1, DIRECT, INIT0, 0, "")          \
    R(MISC9, 20, 0, 4, 1, -1, DIRECT, INIT0, 0, "")          \
    R(MPT, 27, 6, 1, 1, -1, RO, NONE, 0, "")                 \
    R(MPTSRC, 20, 4, 3, 1, -1, DIRECT, INIT0, 0, "")         \
    R(MSRC, 21, 0, 3, 1, -1, DIRECT, INIT, 0x1, "")          \
    R(MTRIGCTRL, 22, 0, 8, 1, -1, DIRECT, INIT0, 0, "")      \
    R(MUT, 27, 7, 1, 1, -1, RO, NONE, 0, "")                 \
    R(PCCLK, 28, 0, 1, 1, -1, RO, NONE, 0, "")               \
    R(PMS, 23, 0, 6, 1, -1, DIRECT, INIT, 0x1b, "")          \
    R(RESETCLK, 23, 6, 1, 1, -1, DIRECT, INIT0, 0, "")       \
    R(RUNMSRC, 24, 0, 3, 1, -1, DIRECT, INIT0, 0, "")        \
    R(STATUSREG, 29, 0, 8, 1, -1, RO, NONE, 0, "")           \
    R(TICLK, 30, 0, 1, 1, -1, RO, NONE, 0, "")               \
    R(TMTEN, 24, 3, 1, 1, -1, DIRECT, INIT0, 0, "")         
