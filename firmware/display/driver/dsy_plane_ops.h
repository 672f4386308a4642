// The clear/copy/decay engine of the display planes: clears, plain and decay
// copies into the update plane, their pixel values, the abort, the partial clear
// by pixel-access DMA and the roll of the upper and lower windows. A start keeps
// semWfm; the completion interrupt gives it back.
#pragma once
#include <cstdint>

enum DsyCcdOperation : uint16_t {
    DSYCP_ST_COPY = 0,
    DSYCP_ST_CLEAR = 1,
    DSYCP_ST_DECAY_COPY = 2,
};

// DSClrSel values.
enum DsyClearSel : uint16_t {
    DSYCL_REF = 0,
    DSYCL_TMPLS01 = 1,
    DSYCL_TMPL0 = 2,
    DSYCL_TMPL1 = 3,
    DSYCL_REFTMPLS01 = 4,
    DSYCL_UPDATE = 5,
    DSYCL_ACTIVE = 6,
    DSYCL_TEXTS01 = 7,
};
constexpr uint16_t DSYCP_NONE = 5;   // DSCpySel: no static plane

constexpr uint16_t DSY_MAX_PIX_VAL = 15;
constexpr uint16_t DSY_MAX_ID_PIX_VAL = 255;
constexpr uint16_t DSY_REF1 = 7, DSY_REF2 = 8, DSY_REF3 = 9, DSY_REF4 = 10;
constexpr uint16_t DSY_TMPL0 = 11, DSY_TMPL1 = 12;

// What the last plane preparation did: 0 clear or plain copy, 1 partial clear,
// 2 decay copy; -1 once read.
extern int32_t DsyWUStatus;
extern int32_t DsyHSCBufSize;   // words per partial-clear burst, at most 5000
extern int32_t DsyHSCPause;     // microseconds after each burst

void dsyDisStartClear(uint16_t operation, uint16_t selection);
void dsyDisStartCopy(uint16_t operation, uint16_t selection);
void dsyDisDecayAmount(uint16_t amount);
void dsyDisDecayAffect(uint16_t mask);
void dsyDisSetClearPixValue(uint16_t value);
void dsyDisSetIntensePixValue(uint16_t value);
void dsyDisSetStaticPixValue(uint16_t value, uint16_t space);
void dsyDisAbortWfm();
void dsyDisStartLwrHalfClear(uint16_t unused1, uint16_t unused2, uint16_t rowCount);
void dsyULRoll(uint16_t upperColumn, uint16_t lowerColumn, uint16_t splitControl);
