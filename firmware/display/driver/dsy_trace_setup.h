// The trace set-up record the trace pipeline fills for every trace it draws and the
// driver's trace operations read (intensity accumulation reads the record length,
// the format, the intensity and the counts).
#pragma once
#include <cstdint>

struct DsyIntenZone {
    uint16_t usMode;     // 0 off, 1 intensify points, 2 intensify a zone
    uint16_t usStart;    // column
    uint16_t usLength;   // columns
};

struct DsyTracePosition {
    uint16_t columnStart;
    int16_t rowOffset;
};

struct DsyTraceSetup {
    uint16_t usType;     // 0 normal, 1 Sornel (intensity accumulation)
    uint16_t usFormat;   // 0 vectors (YT), 1 dots (YT), 2 dots (XY)
    uint32_t ulWfmLen;
    uint32_t ulRecordLength;   // samples or output columns to draw
    uint32_t firstPoint;
    double dCompRatio;   // samples per column
    double points;
    double skipped;
    uint16_t vertMantissa;   // 1.0 = 0x4000
    int16_t vertExponent;
    int32_t vertOffsetWord;   // 1.0 = 2 to the power 30
    double vertScale, vertOffset;
    uint16_t topClipRow, bottomClipRow;
    uint16_t curveDataType;
    uint16_t wfmDataType;
    uint32_t curveStorageType;
    uint16_t drawEnable;
    uint16_t usDataFormat;
    uint16_t usPriority;
    uint16_t usDestSpace;
    uint16_t usTraceID;
    uint16_t usCSTraceVal;
    uint16_t intensity;   // percent
    uint8_t autoBright;
    uint8_t countsValid;
    int32_t minCount, maxCount;
    const DsyIntenZone* intense0;
    const DsyIntenZone* intense1;
    const DsyTracePosition* position;
    int16_t lowClip, highClip;
    uint16_t frameNumber;
    uint16_t selectedChannel;
    uint32_t accumulatedCount;
    uint32_t wordsPerPoint;   // 1 for YT, 2 for XY
    uint32_t xyRepeat;        // 1, or 4 when each XY point is drawn as four
    uint16_t xMantissa;       // the X axis's scale and offset for XY
    int16_t xExponent;
    int32_t xOffsetWord;
    int16_t xRowOffset;
};
