// Calibrated DACs of the vertical system: a handle names a DAC register and the
// calibration constant that turns volts into a fraction of full scale; the layer
// clamps, quantises, writes and reports the value it achieved. Part handles share one
// DAC register among several contributors, each with its own scale, and write the sum
// of their codes.
#pragma once
#include <cstdint>

#include "platform/hw/rax_types.h"

struct CCTAG;
class CharBuf;
struct EveLogEvent;

// What a parent handle whose DAC is shared by several parts carries besides.
struct DacParts {
    uint32_t partCount;
    int32_t* partCodes;         // partCount codes per channel, channel-major
    const float* partScales;    // one per part
};

struct DACHANDLE {
    const char* name;
    // Simple handle: the DAC register. Part handle: null, and its part index (below 8).
    const RaxRegister* reg;
    intptr_t part;
    // Simple handle: volts per full scale (or null). Part handle: null, and its parent.
    const CCTAG* scaling;
    const DACHANDLE* parent;
    const DacParts* parts;      // a shared parent's parts, else null
};

constexpr float CAL_DAC_LIMIT = 0.9990234375f;   // 1023/1024 of full scale

extern const DACHANDLE CoarseDac;
extern const DACHANDLE FineDac;
extern const DACHANDLE BalanceDac;
extern const DACHANDLE VarigainDac;
// The probe offset DAC (a fraction of full scale: the probe record scales it).
extern const DACHANDLE ProbeOffsetDac;

extern const CCTAG CoarseDacScaling;
extern const CCTAG FineDacScaling;
extern const CCTAG BalanceDacScaling;

// Clamps and writes the fraction of full scale; returns the fraction achieved.
float calSetDac(const DACHANDLE* handle, int channel, RaxDeferredList* deferList, const char* prefix,
                float fraction);
// Drives the DAC to a value in its scaling's units; returns the value achieved.
float dacAchieveValue(const DACHANDLE* handle, int channel, int useNominal, RaxDeferredList* deferList,
                      float value);
float dacScalingOf(const DACHANDLE* handle, int channel, int useNominal);
const CCTAG* cctagOfDac(const DACHANDLE* handle);
const RaxRegister* regOfDac(const DACHANDLE* handle);
bool isVirtual(const DACHANDLE* handle);   // a part handle

// The coarse and fine offset pair; returns the fine DAC's achieved value.
float driveDualOffset(int channel, const DACHANDLE* coarse, const DACHANDLE* fine,
                      RaxDeferredList* deferList, float value);
